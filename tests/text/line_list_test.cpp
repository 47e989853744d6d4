#include "text/line_list.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <random>

using namespace krt;

namespace {

struct SplitCase {
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(LinesFromBytes, EndsLinesAtCrLfOrCrLf) {
    const SplitCase cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {"a\nb\n", {"a", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("x\0y\xE9\xFF\r\n", 7), {std::string("x\0y\xE9\xFF", 5)}},
        {"\r", {""}},
        {"  \t \r\n", {"  \t "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinesFromBytes(c.bytes).toStrings(), c.lines) << '"' << c.bytes << '"';
}

TEST(LinesToBytes, WritesCrLfAfterEveryLine) {
    EXPECT_EQ(LinesToBytes(LineList{}), "");
    EXPECT_EQ(LinesToBytes(LineList{"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(LinesToBytes(LineList{""}), "\r\n");
}

TEST(LinesToBytes, WhatTheProgramWroteLoadsBackAndSavesToTheSameBytes) {
    LineList list{"20.20 33.33 1", "", std::string("\xC8\xE3\xF0\xE0\0", 5), "  x  "};
    std::string bytes = LinesToBytes(list);
    LineList again = LinesFromBytes(bytes);
    EXPECT_EQ(again, list);
    EXPECT_EQ(LinesToBytes(again), bytes);
}

TEST(LineList, EditsInPlace) {
    LineList a{"1", "2", "3"};
    a.remove(1);
    a.put(0, "one");
    a.add("4");
    EXPECT_EQ(a.toStrings(), (std::vector<std::string>{"one", "3", "4"}));
    LineList b{"x"};
    b.append(a);
    EXPECT_EQ(b.count(), 4);
    b.assign(a);
    EXPECT_EQ(b, a);
    b.clear();
    EXPECT_TRUE(b.empty());
}

// The lines share one buffer, so a line given as a view of the same list must survive the
// buffer moving or being packed together under it.
TEST(LineList, TakesViewsOfItsOwnLines) {
    LineList a{"first", "second"};
    for (int k = 0; k < 12; ++k)
        a.add(a.get(a.count() - 1)); // each add may move the buffer the view points into
    EXPECT_EQ(a.get(13), "second");
    a.put(0, a.get(1));           // longer: appended
    a.put(1, a.get(1).substr(2)); // shorter, from the line itself
    a.insert(0, a.get(2));
    a.replace(1, 2, a); // the list's own lines in place of two of them
    EXPECT_EQ(a.count(), 15 - 2 + 15);
    EXPECT_EQ(a.get(0), "second");
    EXPECT_EQ(a.get(1), "second");
    EXPECT_EQ(a.get(2), "second");
    EXPECT_EQ(a.get(3), "cond");
    a.append(a);
    EXPECT_EQ(a.count(), 56);
    EXPECT_EQ(a.get(28), a.get(0));
}

// A list of views points into another list's bytes: it holds them through every later change of
// either list, a view from anywhere else is refused, and two views of the same bytes stay two
// lines when one of them is rewritten.
TEST(LineList, ViewsIntoAnotherListsBufferKeepTheirBytes) {
    auto source = std::make_unique<LineList>(LineList{"12 5.00 7.00 N-1 <\\U\\>", "13 x y"});
    LineList views = LineList::OverBufferOf(*source);
    EXPECT_TRUE(views.addView(source->get(0).substr(3, 4)));
    EXPECT_TRUE(views.addView(source->get(1)));
    EXPECT_TRUE(views.addView(source->get(1).substr(0, 2)));
    EXPECT_TRUE(views.addView(source->get(1).substr(0, 0)));
    const std::string elsewhere = "13 x y";
    EXPECT_FALSE(views.addView(elsewhere));
    EXPECT_FALSE(LineList().addView(source->get(0)));
    EXPECT_TRUE(views.sharesBufferWith(*source));
    EXPECT_EQ(views.textBytes(), 4u + 6u + 2u);
    const std::vector<std::string> kept{"5.00", "13 x y", "13", ""};
    EXPECT_EQ(views.toStrings(), kept);

    source->put(1, "99");
    source->add("14");
    source->put(0, std::string(300, 'z'));
    EXPECT_FALSE(views.sharesBufferWith(*source));
    EXPECT_EQ(views.toStrings(), kept);
    source.reset();
    EXPECT_EQ(views.toStrings(), kept);

    views.put(2, "1"); // the same bytes as the start of line 1
    EXPECT_EQ(views.get(1), "13 x y");
    EXPECT_EQ(views.get(2), "1");
    views.add("15");
    views.remove(0);
    EXPECT_EQ(views.toStrings(), (std::vector<std::string>{"13 x y", "1", "", "15"}));
}

// A new order of a copy's lines, or a line removed from it, costs new entries only: the bytes
// stay shared, and the original keeps its order.
TEST(LineList, ReorderingOrRemovingKeepsSharingTheBytes) {
    const LineList original{"a", "bb", "ccc"};
    LineList copy = original;
    copy.reorder(std::vector<int>{2, 0, 1});
    EXPECT_FALSE(copy.sharesWith(original));
    EXPECT_TRUE(copy.sharesBufferWith(original));
    copy.remove(1);
    EXPECT_TRUE(copy.sharesBufferWith(original));
    EXPECT_EQ(copy.toStrings(), (std::vector<std::string>{"ccc", "bb"}));
    EXPECT_EQ(copy.textBytes(), 5u);
    copy.put(0, "c"); // a change of bytes: a buffer of its own
    EXPECT_FALSE(copy.sharesBufferWith(original));
    EXPECT_EQ(copy.toStrings(), (std::vector<std::string>{"c", "bb"}));
    EXPECT_EQ(original.toStrings(), (std::vector<std::string>{"a", "bb", "ccc"}));
}

// Every way of changing the list against a plain vector of strings, with lines long enough
// that the bytes left behind by puts and removes pass the mark where the buffer is packed again.
TEST(LineList, StaysTheSameAsOneStringALineThroughEveryEdit) {
    std::mt19937 random(20261219);
    auto text = [&random] {
        std::string t(std::uniform_int_distribution<int>(0, 3000)(random), 'a');
        for (char& c : t)
            c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        return t;
    };
    LineList list;
    std::vector<std::string> model;
    // Copies taken on the way share the lines until the list changes; each must keep the lines
    // of its moment through every later edit.
    std::vector<std::pair<LineList, std::vector<std::string>>> copies;
    for (int step = 0; step < 3000; ++step) {
        if (step % 250 == 0)
            copies.emplace_back(list, model);
        if (step % 250 == 125) { // the back halves of the lines, as views into their buffer
            LineList views = LineList::OverBufferOf(list);
            std::vector<std::string> halves;
            for (int i = 0; i < list.count(); ++i) {
                const std::string_view line = list.get(i);
                ASSERT_TRUE(views.addView(line.substr(line.size() / 2)));
                halves.emplace_back(line.substr(line.size() / 2));
            }
            copies.emplace_back(std::move(views), std::move(halves));
        }
        const int n = static_cast<int>(model.size());
        auto any = [&](int count) {
            return std::uniform_int_distribution<int>(0, count - 1)(random);
        };
        switch (any(n == 0 ? 1 : 7)) {
        case 0: {
            const std::string t = text();
            list.add(t);
            model.push_back(t);
            break;
        }
        case 1: {
            const int i = any(n), j = any(n);
            list.put(i, list.get(j).substr(0, list.get(j).size() / 2));
            model[static_cast<std::size_t>(i)] = model[static_cast<std::size_t>(j)].substr(
                0, model[static_cast<std::size_t>(j)].size() / 2);
            break;
        }
        case 2: {
            const int i = any(n);
            const std::string t = text();
            list.put(i, t);
            model[static_cast<std::size_t>(i)] = t;
            break;
        }
        case 3: {
            const int i = any(n);
            list.remove(i);
            model.erase(model.begin() + i);
            break;
        }
        case 4: {
            const int i = any(n + 1);
            const std::string t = text();
            list.insert(i, t);
            model.insert(model.begin() + i, t);
            break;
        }
        case 5: {
            const int at = any(n + 1), count = any(n - at + 1);
            const LineList incoming{text(), text()};
            list.replace(at, count, incoming);
            model.erase(model.begin() + at, model.begin() + at + count);
            model.insert(model.begin() + at,
                         {std::string(incoming.get(0)), std::string(incoming.get(1))});
            break;
        }
        case 6: {
            std::vector<std::uint32_t> order(static_cast<std::size_t>(n));
            std::iota(order.begin(), order.end(), 0u);
            std::shuffle(order.begin(), order.end(), random);
            list.reorder(order);
            std::vector<std::string> reordered;
            for (std::uint32_t k : order)
                reordered.push_back(model[k]);
            model.swap(reordered);
            break;
        }
        }
        ASSERT_EQ(list.count(), static_cast<int>(model.size())) << step;
    }
    EXPECT_EQ(list.toStrings(), model);
    EXPECT_EQ(list, LineList(model));
    for (const auto& [copy, then] : copies)
        EXPECT_EQ(copy.toStrings(), then);
    std::size_t bytes = 0;
    for (const std::string& line : model)
        bytes += line.size();
    EXPECT_EQ(list.textBytes(), bytes);
    // What the edits left behind has been given back at least once on the way.
    EXPECT_LT(list.heldBytes(), 4 * bytes + (std::size_t{1} << 20));
}

} // namespace
