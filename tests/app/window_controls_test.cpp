// The window's own controls on their own: spin edits with the program's range rules and list
// views over LineLists.

#include "app/line_list_model.h"
#include "app/spin_edit.h"
#include "window_support.h"

#include <QLineEdit>
#include <QListView>
#include <gtest/gtest.h>
#include <limits>

using krt::LineList;
using krt::LineListModel;
using krt::SpinEdit;

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

class Controls : public ::testing::Test {
  protected:
    void SetUp() override { krt::test::EnsureApp(); }
};

TEST_F(Controls, SpinEditWithoutRangeTakesEveryWholeNumber) {
    SpinEdit s;
    for (std::int32_t v : {0, -5, 1000000, kMax, kMin}) {
        s.writeValue(v);
        EXPECT_EQ(s.readValue(), v);
    }
}

TEST_F(Controls, SpinEditWithRangeStoresTheNearestBound) {
    SpinEdit s;
    s.setRange(1, 20);
    const std::pair<int, int> cases[] = {{0, 1}, {-7, 1}, {1, 1}, {13, 13}, {20, 20}, {25, 20}};
    for (auto [set, shown] : cases) {
        s.writeValue(set);
        EXPECT_EQ(s.readValue(), shown) << set;
        EXPECT_EQ(s.text(), QString::number(shown)) << set;
    }
}

TEST_F(Controls, SpinEditReadsTheTypedTextOrItsMinimum) {
    SpinEdit free;
    SpinEdit scale;
    scale.setRange(1, 20);
    struct Case {
        const char* text;
        int free, scale;
    };
    // Text that is no whole number reads as the minimum: 0 without a range, 1 for the scale.
    const Case cases[] = {
        {"", 0, 1},       {"-", 0, 1},    {"12x", 0, 1}, {"99999999999", 0, 1},
        {" 42 ", 42, 42}, {"-3", -3, -3}, // typed and not yet corrected: read as it stands
        {"25", 25, 25},
    };
    for (const Case& c : cases) {
        free.lineEdit()->setText(QString::fromLatin1(c.text));
        scale.lineEdit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(free.readValue(), c.free) << c.text;
        EXPECT_EQ(scale.readValue(), c.scale) << c.text;
    }
}

TEST_F(Controls, SpinEditCorrectsTypedTextToTheNearestBoundOnLeaving) {
    SpinEdit s;
    s.setRange(1, 20);
    s.writeValue(5);
    s.lineEdit()->setText("25");
    s.interpretText(); // what leaving the field does
    EXPECT_EQ(s.readValue(), 20);
    s.lineEdit()->setText("0");
    s.interpretText();
    EXPECT_EQ(s.readValue(), 1);
    s.lineEdit()->setText("");
    s.interpretText(); // nothing to correct: the last value comes back
    EXPECT_EQ(s.readValue(), 1);
}

TEST_F(Controls, SpinEditStepsByOneAndALockedOneDoesNot) {
    SpinEdit s;
    s.writeValue(3);
    s.stepBy(1);
    EXPECT_EQ(s.readValue(), 4);
    s.setLocked(true);
    s.stepBy(1);
    s.stepBy(-1);
    EXPECT_EQ(s.readValue(), 4);
}

TEST_F(Controls, ListViewShowsAHundredThousandLinesOfItsLineList) {
    LineList lines;
    for (int i = 0; i < 100000; ++i)
        lines.add(std::to_string(i) + " \xC8\xE3\xF0\xE0");
    LineListModel model(lines);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(200, 300);
    view.show();
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_EQ(model.index(99999).data().toString(), "99999 Игра");

    // The LineList is the store: a core change shows after a reload.
    lines.put(0, "zero");
    lines.remove(99999);
    model.reload();
    EXPECT_EQ(model.rowCount(), 99999);
    EXPECT_EQ(model.index(0).data().toString(), "zero");
}

TEST_F(Controls, ReloadClearsTheSelectionAndAnEditKeepsIt) {
    LineList lines{"a", "b", "c"};
    LineListModel model(lines);
    QListView view;
    view.setModel(&model);
    view.selectionModel()->select(model.index(1), QItemSelectionModel::ClearAndSelect);
    lines.put(1, "B");
    model.linesEdited();
    EXPECT_TRUE(view.selectionModel()->isSelected(model.index(1)));
    EXPECT_EQ(model.index(1).data().toString(), "B");
    lines.remove(0);
    model.linesEdited(); // the count changed: shown anew
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(Controls, SortedModeSortsTheStoreAndKeepsItsOrderWhenLeft) {
    LineList lines{"98 x", "12093 y", "5540021 z", "1 a", "10 b"};
    LineListModel model(lines);
    model.setSorted(true);
    EXPECT_EQ(lines, (LineList{"1 a", "10 b", "12093 y", "5540021 z", "98 x"}));
    lines.add("0 new");
    model.reload(); // sorted again while the mode is on
    EXPECT_EQ(lines.get(0), "0 new");
    model.setSorted(false);
    lines.add("00 last");
    model.reload();
    EXPECT_EQ(lines.get(lines.count() - 1), "00 last");
    EXPECT_EQ(model.index(0).data().toString(), "0 new");
}

} // namespace
