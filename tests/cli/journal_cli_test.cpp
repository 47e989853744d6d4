// A game recorded by the real window offscreen in two runs with a hand edit between them,
// played back by wkrt-cli replay to the same bytes and checked by wkrt-cli verify, also after
// a run of the tool itself; a game laid out with the window's race layout, likewise; and the
// lines and command lines the two subcommands refuse.

#include "app/form1.h"
#include "app/layout_dialog.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "app/undo_history.h"
#include "files/journal_file.h"
#include "tests/app/window_support.h"
#include "tests/cli/cli_run.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <gtest/gtest.h>

using krt::test::CliRun;
using krt::test::RecordingDialogs;
using krt::test::RunCli;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

// Gives the hash as lower-case hex, the form in which replay prints it.
QString Sha(const QString& path) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(Slurp(path)), QCryptographicHash::Sha256)
            .toHex());
}

// The game lives in a subfolder, which leaves the directory above it free for replay's output and
// for files that must not be mixed with the game's.
class JournalCli : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1String("/game/");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // Opens a new window over the same folder, which is one run in the journal. The caller owns it
    // and destroys it to end the run. The timer is stopped and its handler called by hand, so the
    // start needs no event loop and happens once.
    std::unique_ptr<TForm1> started() {
        auto form = std::make_unique<TForm1>(folder, dialogs);
        form->Timer1->stop();
        form->Timer1Timer();
        return form;
    }
    // Chooses the mode and the item in CB_What, then goes straight to the mouse handler, so x and
    // y are positions in the image and no real click is sent.
    static void place(TForm1& f, int mode, int kind, int x, int y) {
        f.RG1->setItemIndex(mode);
        f.CB_What->setCurrentIndex(kind);
        f.Image1MouseDown(x, y);
    }
    // Takes Latin-1 names; a Cyrillic report name has to be joined to folder as a QString.
    QString path(const char* name) const { return folder + QLatin1String(name); }

    QTemporaryDir dir;
    QString folder;
    // Kept in the fixture and not in started(), so that it outlives the windows and gathers the
    // errors of several runs.
    RecordingDialogs dialogs;
};

// The two windows write a journal and the game files side by side. Replay must get the same bytes
// from the journal alone, and verify must agree with the folder, until files are taken away or
// changed.
TEST_F(JournalCli, ReplayRebuildsARecordedGameWithAHandEditAndVerifyFindsWhereFilesPart) {
    Spit(path("!CL.txt"), "  50 50 1 \r\n120 80 1\r\n");
    // The blank in the name becomes an underscore in the report's file name, Big_game.rep.
    Spit(path("wKRT.ini"), "[COMMON]\r\nGameName=Big game\r\n");
    Spit(path("wKRT.journal"), "");
    {
        auto f = started();
        place(*f, krt::PlaceRaceCluster, 0, 300, 200);
        f->SE_HW->writeValue(2);
        f->SpeedButton4->click();
        // Placed and taken back, then another planet is put close by, so a replay that skipped the
        // undo would end with one planet too many.
        place(*f, krt::PlaceSinglePlanet, 4, 30, 40);
        f->history().undoButton()->click();
        place(*f, krt::PlaceSinglePlanet, 6, 31, 41);
        f->setPlanetIndex(3);
        f->N5->trigger();
        // Undo and redo cancel out, so what N5 did stands when the report is written.
        f->history().undoButton()->click();
        f->history().redoButton()->click();
        f->SpeedButton5->click(); // the first report
        ASSERT_TRUE(f->FormCloseQuery());
    }
    // A hand edit between the runs.
    Spit(path("!CL.txt"), Slurp(path("!CL.txt")) + " 7 7 0 \r\n");
    {
        auto f = started();
        f->setClusterIndex(1);
        f->N4->trigger();
        f->SpeedButton4->click();
        // The new title gives the second report a file name of its own, so the first run's report
        // stays on the disk and four files are compared below.
        f->Edit1->setText(QStringLiteral("Второй тур"));
        f->SpeedButton5->click();
        f->history().undoButton()->click(); // the report file stays
        f->SpeedButton3->click();
        place(*f, krt::PlaceEmptyCluster, 0, 5, 5); // after the last save: never on the disk
        ASSERT_TRUE(f->FormCloseQuery());
    }
    ASSERT_TRUE(dialogs.errors().empty());
    const std::string journal = Slurp(path("wKRT.journal"));
    // Equal counts show that no line end lost its CR or its LF.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'),
              std::count(journal.begin(), journal.end(), '\r'))
        << "CR LF only";

    const QString out = dir.path() + "/out";
    const CliRun replay = RunCli({"replay", path("wKRT.journal"), "--out", out});
    ASSERT_EQ(replay.exit, 0) << replay.err.toStdString();
    const QString report2 = QStringLiteral("Второй_тур.rep");
    // Built in the order in which replay must list the files: the hash, two blanks and the name.
    // The whole output is compared, so a further file or another order fails too.
    QStringList expected;
    for (const QString& name : {QStringLiteral("!CL.txt"), QStringLiteral("!PL.txt"),
                                QStringLiteral("Big_game.rep"), report2}) {
        EXPECT_EQ(Slurp(out + "/" + name), Slurp(folder + name)) << name.toStdString();
        expected << Sha(folder + name) + "  " + name;
    }
    EXPECT_EQ(replay.out, expected.join('\n') + '\n');

    CliRun verify = RunCli({"verify", folder});
    EXPECT_EQ(verify.exit, 0) << verify.out.toStdString() << verify.err.toStdString();
    EXPECT_TRUE(verify.out.endsWith("The files match the journal (4 checked).\n"))
        << verify.out.toStdString();

    // The tool's own run goes into the journal, so the folder still verifies.
    ASSERT_EQ(RunCli({"generate", folder}).exit, 0);
    // Checks the generated files against the entries the tool has just added, not against those of
    // the two window runs alone.
    verify = RunCli({"verify", folder});
    EXPECT_EQ(verify.exit, 0) << verify.out.toStdString();

    // A folder holding the journal alone, or one whose report was deleted, proves nothing: the
    // files the journal wrote are absent, and that fails unless asked to pass them by.
    {
        QTemporaryDir alone;
        const QString only = alone.path() + "/";
        ASSERT_TRUE(QFile::copy(folder + "wKRT.journal", only + "wKRT.journal"));
        CliRun v = RunCli({"verify", only});
        EXPECT_EQ(v.exit, 1) << v.out.toStdString();
        EXPECT_TRUE(v.out.contains("absent   !CL.txt (line ")) << v.out.toStdString();
        EXPECT_TRUE(v.out.contains("The files do not match the journal. They part at line "))
            << v.out.toStdString();
        // The option stands before the folder here and after it further down; both orders have to
        // work.
        v = RunCli({"verify", "--allow-absent", only});
        EXPECT_EQ(v.exit, 0) << v.out.toStdString();
        // Files passed by are not counted as checked, hence 0 with success.
        EXPECT_TRUE(v.out.endsWith("The files match the journal (0 checked).\n"))
            << v.out.toStdString();

        // Copies the folder without the second report. QFile::copy does not overwrite, so the
        // journal already there makes its own copy fail, which is why it is removed and copied
        // again below.
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            if (name != report2)
                QFile::copy(folder + name, only + name);
        QFile::remove(only + "wKRT.journal");
        ASSERT_TRUE(QFile::copy(folder + "wKRT.journal", only + "wKRT.journal"));
        v = RunCli({"verify", only});
        EXPECT_EQ(v.exit, 1) << v.out.toStdString();
        EXPECT_TRUE(v.out.contains(QStringLiteral("absent   %1").arg(report2)))
            << v.out.toStdString();
        EXPECT_EQ(RunCli({"verify", only, "--allow-absent"}).exit, 0);
    }

    // A player who got other bytes learns which entry wrote the ones the journal gives.
    Spit(folder + report2, Slurp(folder + report2) + "x\r\n");
    verify = RunCli({"verify", folder});
    EXPECT_EQ(verify.exit, 1);
    // Finds the last line that starts with "report", counted from 1. There are two such lines, and
    // the later one wrote the file changed above. The text was read before the tool added its run,
    // but lines are added at the end, so the numbers still hold.
    const int reportLine = [&] {
        int line = 0, at = 0;
        const krt::LineList lines = krt::LinesFromBytes(journal);
        for (const std::string& l : lines.toStrings()) {
            ++line;
            if (l.rfind("report", 0) == 0)
                at = line;
        }
        return at;
    }();
    EXPECT_TRUE(verify.out.contains(
        QStringLiteral("differs  %1 is not what line %2 wrote").arg(report2).arg(reportLine)))
        << verify.out.toStdString();
    EXPECT_TRUE(verify.out.contains(QStringLiteral("They part at line %1: report").arg(reportLine)))
        << verify.out.toStdString();
}

// Two race layouts from the window's dialog, one of them undone, then Generate and Report: the
// journal holds each layout's lines, and the tool plays them back to the same files.
TEST_F(JournalCli, ARaceLayoutFromTheWindowReplaysAndVerifiesToTheSameFiles) {
    Spit(path("!CL.txt"), "30.00 170.00 1\r\n");
    Spit(path("wKRT.journal"), "");
    {
        auto f = started();
        // Presses the layout button and answers its dialog. The handler must be set before the
        // click, because the click returns after the dialog has been dealt with. It holds
        // references to this call's parameters, so it is cleared before they go out of scope.
        const auto layOut = [&](krt::LayoutShape shape, int races, int empties) {
            dialogs.onModal = [&](QDialog& d) {
                // The cast is not checked, so no other dialog may open while this handler is set.
                auto& dialog = static_cast<krt::LayoutDialog&>(d);
                krt::LayoutOptions o;
                o.shape = shape;
                o.races = races;
                o.empties = empties;
                // A fixed seed, the same for both layouts, keeps the test from depending on
                // chance.
                o.seed = 11;
                dialog.setOptions(o);
                dialog.okButton->click();
            };
            f->BtnLayout->click();
            dialogs.onModal = {};
        };
        layOut(krt::LayoutShape::Spread, 9, 2);
        f->history().undoButton()->click();
        layOut(krt::LayoutShape::Ring, 6, 1);
        // The cluster from !CL.txt, 6 races and 1 empty one make 8; the 11 clusters of the first
        // layout are gone through the undo.
        ASSERT_EQ(f->clusters().count(), 8);
        f->SpeedButton4->click();
        f->SpeedButton5->click();
        ASSERT_TRUE(f->FormCloseQuery());
    }
    ASSERT_TRUE(dialogs.errors().empty());
    const std::string journal = Slurp(path("wKRT.journal"));
    // The number is how many clusters were laid out, 9 + 2 = 11 and 6 + 1 = 7, and not the seed,
    // which is 11 both times. The undone layout stays in the journal, followed by its undo. The
    // leading line end ties the match to the start of a line.
    EXPECT_NE(journal.find("\r\nlayout 11 "), std::string::npos) << journal;
    EXPECT_NE(journal.find("\r\nlayout 7 "), std::string::npos) << journal;

    const QString out = dir.path() + "/out";
    const CliRun replay = RunCli({"replay", path("wKRT.journal"), "--out", out});
    ASSERT_EQ(replay.exit, 0) << replay.err.toStdString();
    // No GameName is set here, and the report is still norvik2.rep though the folder is called
    // game.
    for (const char* name : {"!CL.txt", "!PL.txt", "norvik2.rep"})
        EXPECT_EQ(Slurp(out + "/" + name), Slurp(path(name))) << name;
    const CliRun verify = RunCli({"verify", folder});
    EXPECT_EQ(verify.exit, 0) << verify.out.toStdString() << verify.err.toStdString();
    EXPECT_TRUE(verify.out.endsWith("The files match the journal (3 checked).\n"))
        << verify.out.toStdString();
}

TEST_F(JournalCli, TheToolOnlyAppendsToAJournalAndLeavesATornOneAlone) {
    Spit(path("!CL.txt"), "50 50 1\r\n");
    // Line ends changed to LF by a copy: read as they are, the new lines follow them.
    const std::string lf = std::string(krt::JournalHeader) + "\n";
    Spit(path("wKRT.journal"), lf);
    ASSERT_EQ(RunCli({"generate", folder}).exit, 0);
    const std::string grown = Slurp(path("wKRT.journal"));
    // The old bytes must still stand at the front, LF included: the tool may add to a journal but
    // not rewrite its line ends.
    EXPECT_EQ(grown.substr(0, lf.size()), lf);
    EXPECT_GT(grown.size(), lf.size());
    const CliRun verified = RunCli({"verify", folder});
    EXPECT_EQ(verified.exit, 0) << verified.out.toStdString();

    // A last line without its line end: the run goes on, the journal is not touched.
    const std::string torn = grown + "redraw";
    Spit(path("wKRT.journal"), torn);
    // A journal that cannot be added to is worth a warning and not a failure, so the exit code
    // stays 0.
    const CliRun r = RunCli({"generate", folder});
    EXPECT_EQ(r.exit, 0);
    EXPECT_TRUE(r.err.contains("has no line end, so it is left as it is")) << r.err.toStdString();
    EXPECT_EQ(Slurp(path("wKRT.journal")), torn);
}

TEST_F(JournalCli, ALongReplaySaysHowFarItIsAndStopsOnCtrlCWritingNothing) {
    // Two hundred crowded clusters: a Generate of some seconds.
    std::string clusters;
    // The points run in a slanting line from 50.00 50.00 to 647.00 448.00, 3 across and 2 down at
    // a time.
    for (int i = 0; i < 200; ++i)
        clusters += std::to_string(50 + 3 * i) + ".00 " + std::to_string(50 + 2 * i) + ".00 1\r\n";
    const std::string sha =
        QCryptographicHash::hash(QByteArray::fromStdString(clusters), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    Spit(path("wKRT.journal"), std::string(krt::JournalHeader) + "\r\nrun cl=" + sha +
                                   " pl=- ini=- clbytes=" + krt::EscapeField(clusters) +
                                   "\r\ngenerate normal=1000\r\nsave all\r\nclose\r\n");
    const QString out = dir.path() + "/out";
    QProcess p;
    // Started directly and not through RunCli, since the signal has to be sent while the tool is
    // still running.
    p.start(QStringLiteral(KRT_CLI_PROGRAM), {"replay", path("wKRT.journal"), "--out", out});
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray err;
    QElapsedTimer waited;
    waited.start();
    // Stops at the message, after 30 seconds or when the tool ends, whichever comes first. The
    // text is gathered in err because the message may arrive in pieces.
    while (!err.contains("replaying line 3 of 5") && waited.elapsed() < 30000 &&
           p.state() == QProcess::Running) {
        p.waitForReadyRead(200);
        err += p.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("wkrt-cli: replaying line 3 of 5 (Ctrl+C stops)\n"))
        << err.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(10000));
    err += p.readAllStandardError();
    // A process killed by the signal itself would show as CrashExit; NormalExit means the tool
    // caught Ctrl+C and left by its own way.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.endsWith("wkrt-cli: interrupted; nothing was written\n")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out)) << "nothing in --out, not even the folder";
}

TEST_F(JournalCli, NamesTheLineItCannotReadAndRefusesWrongCommandLines) {
    const std::string head = std::string(krt::JournalHeader) + "\r\nrun cl=- pl=- ini=-\r\n";
    Spit(path("wKRT.journal"), head + "place 10\r\n");
    // Both subcommands must refuse the journal with the same text, and with nothing else on the
    // error stream. The line has its line end, so it counts as complete and wrong, not torn.
    for (const QStringList& args :
         {QStringList{"replay", path("wKRT.journal"), "--out", dir.path() + "/out"},
          QStringList{"verify", folder}}) {
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.exit, 1);
        EXPECT_EQ(r.err, "wkrt-cli: " + path("wKRT.journal") +
                             ":3: cannot read the line: place needs 2 numbers\n");
    }
    // A torn last line is left out with a warning.
    Spit(path("wKRT.journal"), head + "place 10");
    // The same words without the line end are forgiven. No save is left in the journal, so there
    // is no file to check and verify succeeds.
    CliRun r = RunCli({"verify", folder});
    EXPECT_EQ(r.exit, 0) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(path("wKRT.journal") + ":3: warning: the last line is torn"));

    // As with archive, 2 is for a wrong command line and 1 for a path that cannot be used.
    struct Case {
        QStringList args;
        int exit;
        QString says;
    };
    // Used twice below, as the folder to verify and as the folder to write to.
    Spit(dir.path() + "/plain", "x");
    const Case cases[] = {
        {{"replay", path("wKRT.journal")}, 2, "replay takes JOURNAL --out DIR"},
        {{"replay", path("wKRT.journal"), "--out"}, 2, "--out needs a DIR"},
        {{"replay", "a", "b", "--out", "c"}, 2, "replay takes one JOURNAL"},
        {{"verify"}, 2, "verify takes one FOLDER"},
        {{"verify", "-q", folder}, 2, "unknown option: -q"},
        {{"verify", dir.path() + "/plain"}, 1, "not a folder: " + dir.path() + "/plain"},
        {{"verify", dir.path()}, 1, "no journal: " + dir.path() + "/wKRT.journal"},
        {{"replay", path("wKRT.journal"), "--out", dir.path() + "/plain"},
         1,
         "not a folder: " + dir.path() + "/plain"},
    };
    for (const Case& c : cases) {
        // Names the command line in a failure, since the cases share the same checks.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        r = RunCli(c.args);
        EXPECT_EQ(r.exit, c.exit);
        // Looks for the text anywhere in the output, because the journal still has its torn line
        // and a warning about it may come before the message.
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

} // namespace
