// Undo, redo and the journal in the real window offscreen: every command undone gives the
// state before it (the random source included), the next command after an undo gives what it
// would have given without the undone one, the history survives saves and its budget, and the
// journal's troubles never stop the program.

#include "app/form1.h"
#include "app/line_list_model.h"
#include "app/map_view_widget.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "app/undo_history.h"
#include "files/journal_file.h"
#include "window_support.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

using krt::LineList;
using krt::test::RecordingDialogs;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

// Gives each test one folder and one set of recorded dialogs. Opening a second window in the same
// test therefore acts as a restart of the program over the files the first one left.
class UndoWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
    }
    // Returns a window whose start-up is already done: the timer is stopped and its handler called
    // once by hand, so no test depends on the timing of the event loop.
    std::unique_ptr<TForm1> started() {
        auto form = std::make_unique<TForm1>(folder, dialogs);
        form->Timer1->stop();
        form->Timer1Timer();
        return form;
    }
    // Selects the mode and the kind first, then clicks the map at x, y, as a user would.
    static void place(TForm1& f, int mode, int kind, int x, int y) {
        f.RG1->setItemIndex(mode);
        f.CB_What->setCurrentIndex(kind);
        f.Image1MouseDown(x, y);
    }
    QString path(const char* name) const { return folder + QLatin1String(name); }

    QTemporaryDir dir;
    QString folder;
    RecordingDialogs dialogs;
};

// Plays two runs from the same start. The first places a race cluster and Q; the second places the
// cluster, then P, undoes P and places Q. The planet lists can match only if the undo also puts
// the random source back to where it stood before P.
TEST_F(UndoWindow, ThePlanetPlacedAfterAnUndoIsTheOneItWouldHaveBeenWithoutTheUndoneOne) {
    LineList alone, afterUndo;
    {
        auto f = started();
        place(*f, krt::PlaceRaceCluster, 0, 100, 100);
        place(*f, krt::PlaceSinglePlanet, 4, 40, 40); // Q
        alone = f->planets();
    }
    auto f = started();
    place(*f, krt::PlaceRaceCluster, 0, 100, 100);
    place(*f, krt::PlaceSinglePlanet, 2, 10, 10); // P
    f->history().undoButton()->click();
    EXPECT_TRUE(f->planets().empty());
    place(*f, krt::PlaceSinglePlanet, 4, 40, 40); // Q
    EXPECT_EQ(f->planets(), alone);
    // Also shows that the second run began afresh: a cluster left over from the first would make
    // this 2.
    EXPECT_EQ(f->clusters().count(), 1);
}

// Runs each command as do, undo, redo, comparing whole snapshots. Every case ends redone, so the
// next one starts from its result and the order of the table matters: the deletions and the status
// change need the clusters and planets made before them.
TEST_F(UndoWindow, EveryCommandUndoneGivesTheStateBeforeItAndRedoTheStateAfter) {
    Spit(path("!CL.txt"), "50 50 1\r\n120 80 1\r\n130 170 0\r\n");
    auto f = started();
    f->SpeedButton4->click();
    place(*f, krt::PlaceSinglePlanet, 3, 10, 10); // the random source moves on from 0
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"place race cluster", [&] { place(*f, krt::PlaceRaceCluster, 0, 300, 300); }},
        {"place empty cluster", [&] { place(*f, krt::PlaceEmptyCluster, 0, 200, 40); }},
        {"place single planet", [&] { place(*f, krt::PlaceSinglePlanet, 5, 44, 44); }},
        {"toggle status",
         [&] {
             f->setClusterIndex(1);
             f->N4->trigger();
         }},
        {"delete cluster",
         [&] {
             f->setClusterIndex(0);
             f->N3->trigger();
         }},
        {"delete planet",
         [&] {
             // Index 2 needs at least three planets, which the generation and the single
             // placements before it provide.
             f->setPlanetIndex(2);
             f->N5->trigger();
         }},
        {"generate",
         [&] {
             f->SE_Normal->writeValue(5);
             f->SpeedButton4->click();
         }},
        {"report", [&] { f->SpeedButton5->click(); }},
        {"new map", [&] { f->SpeedButton2->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const krt::Snapshot before = f->game().snapshot();
        c.run();
        const krt::Snapshot after = f->game().snapshot();
        // A command that changed nothing would let the undo and redo checks pass without testing
        // anything, so the test stops here.
        ASSERT_NE(after, before);
        ASSERT_TRUE(f->history().undoButton()->isEnabled());
        f->history().undoButton()->click();
        EXPECT_EQ(f->game().snapshot(), before);
        // The snapshot covers the game's state only. The races field and the cluster list are read
        // as well, because an undo has to bring the window's controls along.
        EXPECT_EQ(f->SE_Races->readValue(), before.races);
        EXPECT_EQ(f->clusterModel().rowCount(), before.clusters.count()) << "the list shown";
        ASSERT_TRUE(f->history().redoButton()->isEnabled());
        f->history().redoButton()->click();
        EXPECT_EQ(f->game().snapshot(), after);
        EXPECT_EQ(f->SE_Races->readValue(), after.races);
    }
    // The report file written stays; undoing the report only puts the old numbers back.
    EXPECT_TRUE(QFile::exists(path("norvik2.rep")));
    EXPECT_TRUE(dialogs.errors().empty());
}

// Makes two steps with three known states (loaded, generated, reported), waits until the steps are
// deflated, then walks back through the states and forward again. Each snapshot must equal the one
// taken before the deflating.
TEST_F(UndoWindow, StepsDeflatedInTheBackgroundUndoAndRedoAlike) {
    Spit(path("!CL.txt"), "50 50 1\r\n120 80 1\r\n130 170 0\r\n");
    auto f = started();
    f->history().deflateFromForTests(1);
    const krt::Snapshot loaded = f->game().snapshot();
    f->SpeedButton4->click();
    const krt::Snapshot generated = f->game().snapshot();
    f->SpeedButton5->click();
    const krt::Snapshot reported = f->game().snapshot();
    // The workers' results come back through the event loop.
    QElapsedTimer waited;
    waited.start();
    // Events have to be processed here, or the finished work would never be handed over. The 10000
    // ms limit keeps a lost result from hanging the test, and the ASSERT after the loop turns it
    // into a failure.
    while (!f->history().steps().toDeflate(1).empty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(f->history().steps().toDeflate(1).empty());

    f->history().undoButton()->click();
    EXPECT_EQ(f->game().snapshot(), generated);
    f->history().undoButton()->click();
    EXPECT_EQ(f->game().snapshot(), loaded);
    f->history().redoButton()->click();
    f->history().redoButton()->click();
    EXPECT_EQ(f->game().snapshot(), reported);
    EXPECT_TRUE(dialogs.errors().empty());
}

// Follows one history of 120 placements through saves, shortcuts and a shrunken budget, checking
// that Qt's undo stack and the history's own steps agree.
TEST_F(UndoWindow, KeysSavesAndTheBudgetKeepTheHistoryInStep) {
    auto f = started();
    for (int i = 0; i < 120; ++i)
        place(*f, krt::PlaceEmptyCluster, 0, 10 + i, 10);
    f->SpeedButton3->click();
    f->N1->trigger();
    EXPECT_EQ(f->history().stack().count(), 120) << "a save keeps the history";

    // Emits the shortcut's signal directly, so the window needs neither to be shown nor to have
    // the focus. An ASSERT that fails in here leaves only the lambda, not the test.
    auto press = [&](const char* name) {
        auto* s = f->findChild<QShortcut*>(QLatin1String(name));
        ASSERT_NE(s, nullptr) << name;
        emit s->activated();
    };
    press("SpeedButtonUndoShortcut");
    press("SpeedButtonUndoShortcut");
    // Two undos take 120 clusters to 118, and one redo brings back 119.
    EXPECT_EQ(f->clusters().count(), 118);
    press("SpeedButtonRedoShortcut");
    EXPECT_EQ(f->clusters().count(), 119);
    const auto* redo = f->findChild<QShortcut*>(QStringLiteral("SpeedButtonRedoShortcut"));
    // The lists are compared in order, so Ctrl+Shift+Z has to stay the first key.
    EXPECT_EQ(redo->keys(), (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                                 QKeySequence(QStringLiteral("Ctrl+Y"))}));
    EXPECT_EQ(f->findChild<QShortcut*>(QStringLiteral("SpeedButtonUndoShortcut"))->key(),
              QKeySequence(QKeySequence::Undo));
    EXPECT_NE(f->history().undoButton()->toolTip().indexOf("остается на диске"), -1);

    // Beyond its budget the history drops its oldest steps: the stack follows.
    const std::size_t before = f->history().steps().dropped();
    // Half of the bytes now in use is too little for the steps already held, so oldest steps have
    // to go by the time the next command is recorded.
    f->history().limitForTests(f->history().steps().bytes() / 2);
    place(*f, krt::PlaceRaceCluster, 0, 300, 300);
    EXPECT_GT(f->history().steps().dropped(), before);
    // Count and index must both match. If the stack kept entries for dropped steps, an undo would
    // ask for a state the history no longer holds.
    EXPECT_EQ(static_cast<std::size_t>(f->history().stack().count()), f->history().steps().count());
    EXPECT_EQ(static_cast<std::size_t>(f->history().stack().index()), f->history().steps().index());
    while (f->history().undoButton()->isEnabled())
        f->history().undoButton()->click();
    // The window started without a cluster list, so undoing a complete history would end at 0
    // clusters. With the oldest steps dropped, the undo button goes grey earlier.
    EXPECT_GT(f->clusters().count(), 0) << "the oldest states are gone";
}

// Takes the window through start, placement, save and close with the journal file in each
// condition. The label gives the expected status text, and box says whether an error box is due.
TEST_F(UndoWindow, AJournalInTroubleNeverStopsTheProgram) {
    Spit(path("!CL.txt"), "50 50 1\r\n");
    const QString journal = path("wKRT.journal");
    struct Case {
        const char* name;
        std::function<void()> make;
        QString label;
        bool box;
    };
    const std::string head = std::string(krt::JournalHeader) + "\r\n";
    const Case cases[] = {
        {"no journal", [] {}, "Журнал: нет", false},
        {"an empty file starts it", [&] { Spit(journal, ""); }, "Журнал: ведется", false},
        {"a torn last line", [&] { Spit(journal, head + "run cl=- pl=- ini=-\r\nred"); },
         "Журнал: не пишется", true},
        {"LF line ends", [&] { Spit(journal, "wKRT journal 1\nrun cl=- pl=- ini=-\nredraw\n"); },
         "Журнал: ведется", false},
        {"CR line ends", [&] { Spit(journal, "wKRT journal 1\rrun cl=- pl=- ini=-\rredraw\r"); },
         "Журнал: ведется", false},
        {"a line it cannot read", [&] { Spit(journal, head + "garbage\r\n"); },
         "Журнал: ведется, строка 2 не читается", false},
        {"a folder in its place", [&] { ASSERT_TRUE(QDir(folder).mkdir("wKRT.journal")); },
         "Журнал: не пишется", true},
        {"a link", [&] { ASSERT_TRUE(QFile::link(path("!CL.txt"), journal)); },
         "Журнал: не пишется", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // isFile follows links, so the link case reads the list file here. A folder or an absent
        // journal gives an empty string.
        const std::string before = QFileInfo(journal).isFile() ? Slurp(journal) : std::string();
        dialogs.boxes.clear();
        {
            auto f = started();
            EXPECT_EQ(f->clusters().count(), 1) << "the start-up went on";
            auto* label = f->findChild<QLabel*>(QStringLiteral("LabelJournal"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->parentWidget(), f->Panel1);
            EXPECT_EQ(label->text(), c.label);
            if (std::string(c.name) == "a torn last line") {
                EXPECT_TRUE(label->toolTip().contains("Последняя строка 3 журнала не окончена"))
                    << label->toolTip().toStdString();
            }
            place(*f, krt::PlaceEmptyCluster, 0, 10, 10);
            f->SpeedButton3->click();
            EXPECT_TRUE(f->FormCloseQuery());
            const std::vector<QString> errors = dialogs.errors();
            // Exactly one box is allowed: the placement, the save and the close that follow the
            // start must not repeat the error.
            if (c.box)
                EXPECT_EQ(errors, std::vector<QString>{"Cannot create file " + journal + "."});
            else
                EXPECT_TRUE(errors.empty());
        }
        // Checked only after the window is destroyed, and only for a real file. A link is left out
        // because its target is the cluster list, which the save rewrites.
        if (QFileInfo(journal).isFile() && !QFileInfo(journal).isSymLink()) {
            const std::string text = Slurp(journal);
            EXPECT_EQ(text.substr(0, before.size()), before) << "only ever appended to";
            if (std::string(c.name) == "a torn last line") {
                // Anything appended would run on from the unfinished word and spoil the new line
                // as well.
                EXPECT_EQ(text, before) << "left alone";
            } else {
                // The new lines end in CR LF even where the old ones end in LF or CR alone, so the
                // replay below has to read a file with mixed line ends.
                EXPECT_GT(text.size(), before.size());
                EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "whole lines only";
                krt::JournalReplay replay;
                const krt::JournalReplayResult played = krt::ReplayJournal(text, replay);
                // The bad line stays in the file with new records after it, and the replay has to
                // name it by its number.
                if (std::string(c.name) == "a line it cannot read")
                    EXPECT_EQ(played.error->line, 2);
                else
                    EXPECT_EQ(played.error, std::nullopt);
            }
        }
        // All cases share one folder, so each has to clear up for the next. remove takes away a
        // file or the link itself, not the link's target; a folder needs rmdir. The list is
        // written anew because the case saved an extra cluster.
        QFile::remove(journal);
        QDir(folder).rmdir("wKRT.journal");
        Spit(path("!CL.txt"), "50 50 1\r\n");
    }
}

// The journal is started from the window: asked once, the empty file made, and kept from the
// next start on; a "no" makes nothing.
TEST_F(UndoWindow, TheViewMenuStartsAJournalAtTheNextStart) {
    Spit(path("!CL.txt"), "50 50 1\r\n");
    const QString journal = path("wKRT.journal");
    {
        auto f = started();
        QAction* start = f->history().startJournalAction();
        EXPECT_TRUE(f->mapView().viewMenu->actions().contains(start));
        EXPECT_TRUE(start->isEnabled());
        // The recorded dialogs give this answer to the question, so it has to be set before the
        // action is triggered.
        dialogs.answer = false;
        start->trigger();
        EXPECT_FALSE(QFileInfo::exists(journal)) << "nothing without a yes";
        EXPECT_EQ(f->history().journalLabel()->text(), "Журнал: нет");

        dialogs.answer = true;
        // Drops the question that was refused above, so the count below covers the second one
        // only.
        dialogs.boxes.clear();
        start->trigger();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text, "Вести журнал игры в файле wKRT.journal? Журнал "
                                         "начнется при следующем запуске программы.");
        // The file is made empty: its presence is what the next start looks for, and the header is
        // written then.
        EXPECT_EQ(Slurp(journal), "");
        EXPECT_EQ(f->history().journalLabel()->text(), "Журнал: со следующего запуска");
        EXPECT_FALSE(start->isEnabled());
        EXPECT_TRUE(f->FormCloseQuery());
    }
    EXPECT_EQ(Slurp(journal), "") << "this run is not in it: it did not start with the journal";
    {
        // The second window finds the empty file, starts the journal in it and no longer offers to
        // start one.
        auto f = started();
        EXPECT_EQ(f->history().journalLabel()->text(), "Журнал: ведется");
        EXPECT_FALSE(f->history().startJournalAction()->isEnabled());
    }
    // rfind with position 0 tries the match only at the start of the text, so 0 means the file
    // begins with the header.
    EXPECT_EQ(Slurp(journal).rfind(krt::JournalHeader, 0), 0u);
}

} // namespace
