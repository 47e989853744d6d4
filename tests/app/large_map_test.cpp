// Large maps in the real window offscreen: list files of megabytes are read and written on a
// worker while the window answers and locks the other commands out, and the page "Проверка"
// lists a crowded kind of finding in part while the status line counts all of it.

#include "app/check_page.h"
#include "app/form1.h"
#include "app/map_view_widget.h"
#include "app/radio_group.h"
#include "files/text_file.h"
#include "text/fields.h"
#include "text/line_list.h"
#include "window_support.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using krt::test::RecordingDialogs;
using krt::test::Slurp;

namespace {

class LargeMapWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
    }
    std::unique_ptr<TForm1> created() {
        auto form = std::make_unique<TForm1>(folder, dialogs);
        form->Timer1->stop();
        form->resize(1000, 800);
        return form;
    }
    // `count` planet lines at spots of a 300 light-year square, each of its own name and number.
    static krt::LineList PlanetLines(int count) {
        krt::LineList lines;
        for (int i = 0; i < count; ++i)
            lines.add(std::to_string(i + 1) + " " + krt::FixedText(300.0 * (i % 997) / 997, 2) +
                      " " + krt::FixedText(300.0 * (i % 991) / 991, 2) + " N-" + std::to_string(i) +
                      "-1 100.00 0.00 0.00 5.00 Drive 0.00 0.00 0.00 0.00 " + "<\\Uninhabited\\>");
        return lines;
    }
    ino_t inode(const QString& path) const {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
    // Runs `command` with `during` queued: it runs only if the window answers meanwhile, and
    // tells whether the window was locked then.
    template <class Command, class During>
    bool answersLocked(TForm1& f, Command command, During during) {
        bool answered = false, locked = false;
        QTimer::singleShot(0, &f, [&] {
            answered = true;
            locked = f.busy();
            during();
        });
        command();
        QCoreApplication::processEvents();
        return answered && locked;
    }

    QTemporaryDir dir;
    QString folder;
    RecordingDialogs dialogs;
};

TEST_F(LargeMapWindow, ListsOfMegabytesAreReadAndWrittenWhileTheWindowAnswersLocked) {
    const krt::LineList planets = PlanetLines(40000);
    ASSERT_FALSE(krt::SaveLineFile(folder + "!PL.txt", planets));
    const std::string bytes = Slurp(folder + "!PL.txt");
    ASSERT_GT(bytes.size(), std::size_t{1} << 20);

    auto f = created();
    // The start-up answers while it reads; a command asked for meanwhile does nothing.
    EXPECT_TRUE(answersLocked(
        *f, [&] { f->Timer1Timer(); }, [&] { f->SpeedButton2Click(); }));
    EXPECT_EQ(f->planets(), planets);
    EXPECT_TRUE(dialogs.boxes.empty()) << "New map was not even asked for";

    // The Save command writes the same bytes back, and answers meanwhile.
    const ino_t before = inode(folder + "!PL.txt");
    EXPECT_TRUE(answersLocked(
        *f, [&] { f->SpeedButton3Click(); }, [&] { f->SpeedButton2Click(); }));
    EXPECT_NE(inode(folder + "!PL.txt"), before) << "the file was replaced";
    EXPECT_EQ(Slurp(folder + "!PL.txt"), bytes);
    EXPECT_EQ(f->planets().count(), 40000);

    // A close asked for again while the close writes is that very close: the files are written
    // once.
    bool closed = false;
    EXPECT_TRUE(answersLocked(
        *f, [&] { closed = f->close(); }, [&] { f->close(); }));
    EXPECT_TRUE(closed);
    const ino_t written = inode(folder + "!PL.txt");
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(inode(folder + "!PL.txt"), written);
    EXPECT_EQ(Slurp(folder + "!PL.txt"), bytes);
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(LargeMapWindow, AListReadAheadOfTheStartUpCountsOnlyWhileTheFileIsTheSame) {
    // A large list is read from window creation on; the tick takes that read only when the
    // file is still the one read, whether it was replaced or rewritten in place meanwhile.
    const krt::LineList first = PlanetLines(40000);
    krt::LineList second = first;
    second.put(0, std::string(second.get(0)).replace(0, 1, "7")); // the same size
    struct Case {
        const char* name;
        std::function<void(const QString&)> change;
        const krt::LineList* loaded;
    };
    const Case cases[] = {
        {"unchanged", [](const QString&) {}, &first},
        {"replaced", [&](const QString& path) { ASSERT_FALSE(krt::SaveLineFile(path, second)); },
         &second},
        {"rewritten in place",
         [&](const QString& path) { krt::test::Spit(path, krt::LinesToBytes(second)); }, &second},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(krt::SaveLineFile(folder + "!PL.txt", first));
        auto f = created();
        // Long enough for the read ahead to end, and for a file time to tell a change.
        QTest::qWait(200);
        c.change(folder + "!PL.txt");
        f->Timer1Timer();
        EXPECT_EQ(f->planets(), *c.loaded) << c.name;
    }
}

TEST_F(LargeMapWindow, TheCheckListsACrowdedKindInPartAndTheStatusLineCountsAllOfIt) {
    // 5000 planets outside the map of 200 (and no race cluster): 2000 of them are listed, the
    // line after them counts the other 3000, and the status line all 5000.
    krt::LineList planets;
    for (int i = 0; i < 5000; ++i)
        planets.add(std::to_string(i + 1) + " 250.00 " + krt::FixedText(i * 0.01, 2) + " N-" +
                    std::to_string(i) + "-1 100.00 0.00 0.00 5.00 Drive 0.00 0.00 0.00 0.00 " +
                    "<\\Uninhabited\\>");
    ASSERT_FALSE(krt::SaveLineFile(folder + "!PL.txt", planets));
    auto f = created();
    f->Timer1Timer();
    const krt::CheckPage& page = f->checkPage();
    ASSERT_FALSE(page.checking());
    QAbstractItemModel* m = page.LB_Check->model();
    ASSERT_EQ(m->rowCount(), 1 + 2000 + 1);
    EXPECT_EQ(m->index(2001, 0).data().toString(), "предупреждение: … и ещё 3 000 таких же");
    EXPECT_TRUE(m->index(2000, 0).data().toString().startsWith("предупреждение: Планета N-1999-1"));
    EXPECT_EQ(f->LabelStatus->text(),
              "Расы: 0, кластеры: 0, планеты: 5000, ошибки: 1, предупреждения: 5000");
}

TEST_F(LargeMapWindow, TheIndexOfALargeMapIsBuiltWhileTheWindowAnswers) {
    // 50 000 planets: the pointer's first tooltip starts the index on a worker and shows the
    // map's own hint meanwhile; once it is built the tooltip names the planet, also one placed
    // while the index was being built.
    krt::LineList planets = PlanetLines(50000);
    ASSERT_FALSE(krt::SaveLineFile(folder + "!PL.txt", planets));
    auto f = created();
    f->Timer1Timer();
    krt::MapViewControls& view = f->mapView();
    // Planets 2 and 3 stand at about (0.30, 0.30) and (0.60, 0.61): pixel (1, 1) at scale 2,
    // the later one named first.
    EXPECT_EQ(view.tooltipAt(QPointF(1.5, 1.5), 1), "");
    EXPECT_TRUE(view.indexing());
    f->RG1->setItemIndex(krt::PlaceSinglePlanet);
    f->CB_What->setCurrentIndex(6); // HW
    f->Image1MouseDown(300, 300);
    ASSERT_EQ(f->planets().count(), 50001);
    QElapsedTimer since;
    since.start();
    while (view.indexing() && since.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(view.tooltipAt(QPointF(1.5, 1.5), 1).contains("\nПланета 2: "));
    EXPECT_TRUE(view.tooltipAt(QPointF(300.5, 300.5), 1).startsWith("Планета 50001: HW"));
}

} // namespace
