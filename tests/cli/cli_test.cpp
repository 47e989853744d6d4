// wkrt-cli as a process: the same bytes as the real window for the same folder (Generate then
// Report, each a run of its own), its command line, and the folders and files it refuses.

#include "app/form1.h"
#include "app/map_view_widget.h"
#include "tests/app/window_support.h"
#include "tests/cli/cli_run.h"
#include "tests/files/link_cases.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/resource.h>

using krt::test::CliRun;
using krt::test::RecordingDialogs;
using krt::test::RunCli;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

/// Every file of the folder with its bytes.
std::map<QString, std::string> Files(const QString& folder) {
    // The map is keyed by bare file name, so the files of two different folders can be compared
    // with ==, which checks names and bytes at once. Directories are not listed, and the folder
    // must end in a slash because the name is simply appended to it.
    std::map<QString, std::string> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files[name] = Slurp(folder + name);
    return files;
}

// Gives each test a temporary directory of its own, which QTemporaryDir deletes with the fixture.
// The tests run the tool as a separate process on that directory and then judge its exit status,
// its two output streams and the bytes left on disk.
class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        // The slash at the end is relied on by path() and Files() and by the tests that append a
        // file name directly.
        folder = dir.path() + QLatin1Char('/');
    }
    QString path(const char* name) const { return folder + QLatin1String(name); }

    QTemporaryDir dir;
    QString folder;
};

// A folder with a bit of everything the start-up corrects: cluster lines with blanks and an
// unusable one (written back by the first redraw), a scale out of its range, a game name with
// blanks, a stale race count, hand-made lines of the settings file and a planet list to throw
// away.
void SeedFolder(const QString& folder) {
    // Four of these lines have a third field other than 0: those at 50, 150, 100 and 190.5, the
    // last with a 2. That gives the four races the tool reports. The line ends are mixed on
    // purpose of coverage: CRLF, a bare LF, and none after the last line.
    Spit(folder + "!CL.txt", "  50.00 50.00 1 \r\n150.00 60.00 1\r\nabc\r\n100.00 150.00 1\r\n"
                             "30.00 170.00 0\n190.5 12 2");
    Spit(folder + "!PL.txt", "1 2.00 3.00 Alpha <\\Race001\\>\r\n");
    // The report test sees each oddity again: the blanks around the game name are gone from the
    // report's heading, and PixPerYe=0 comes back as 1. Races=7 disagrees with the four race
    // clusters until Generate has run.
    Spit(folder + "wKRT.ini", "; by hand\r\n[COMMON]\r\nGameName=  Big game  \r\nRaces=7\r\n"
                              "[CLASTER]\r\nTrash=5\r\nMine=1\r\n[WORK]\r\nPixPerYe=0\r\n");
}

// Seeds two folders alike, works one through the window and the other through the tool, and
// compares the folders after each step. Equal planet lists also need both sides to draw the same
// random numbers from a fresh start, so a change to the seeding on one side alone shows up here.
TEST_F(Cli, GenerateThenReportGiveTheWindowsBytes) {
    const QString windowFolder = folder + "window/";
    const QString toolFolder = folder + "tool/";
    ASSERT_TRUE(QDir().mkpath(windowFolder));
    ASSERT_TRUE(QDir().mkpath(toolFolder));
    SeedFolder(windowFolder);
    SeedFolder(toolFolder);

    RecordingDialogs dialogs; // every question answered with OK
    // Each press gets a form of its own that starts up, works and closes, because each run of the
    // tool is a new process. Keeping one form for both presses would carry state in memory that
    // the tool can only get from the files.
    auto runWindow = [&](QToolButton* TForm1::*button) {
        TForm1 form(windowFolder, dialogs);
        // The timer is stopped and its handler called by hand, so the start-up work runs once, at
        // a known point before the click, without waiting for an event loop.
        form.Timer1->stop();
        form.Timer1Timer();
        (form.*button)->click();
        // The close is part of what is compared, since it writes files back. As this is a fatal
        // assertion inside a lambda, a failure leaves the lambda but not the test.
        ASSERT_TRUE(form.FormCloseQuery());
    };
    runWindow(&TForm1::SpeedButton4);
    const CliRun generated = RunCli({"generate", toolFolder});
    EXPECT_EQ(generated.exit, 0) << generated.err.toStdString();
    EXPECT_EQ(generated.out.toStdString(), "Races: 4, planets: 64\n");
    EXPECT_EQ(Files(toolFolder), Files(windowFolder));

    // A hand edit between the runs: only the start-up's redraw writes this line back trimmed.
    for (const QString& f : {windowFolder, toolFolder})
        Spit(f + "!CL.txt", Slurp(f + "!CL.txt") + "  7 7 0  \r\n");
    // The added line has a 0 as its third field, so it is no race cluster and the planet list made
    // before still fits the race count.
    runWindow(&TForm1::SpeedButton5);
    const CliRun reported = RunCli({"report", toolFolder});
    EXPECT_EQ(reported.exit, 0) << reported.err.toStdString();
    EXPECT_EQ(reported.out, "Ok. -> " + toolFolder + "Big_game.rep\n");
    EXPECT_TRUE(dialogs.errors().empty());

    const auto files = Files(toolFolder);
    EXPECT_EQ(files, Files(windowFolder));
    // The four are the cluster list, the planet list, the settings and the report. A leftover
    // temporary file on both sides would pass the comparison above but not this count.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_NE(files.at("wKRT.ini").find("PixPerYe=1\r\n"), std::string::npos);
    // The unusable third line becomes an empty line and is not removed, so the clusters after it
    // keep their places in the list.
    EXPECT_EQ(files.at("!CL.txt").find("50.00 50.00 1\r\n150.00 60.00 1\r\n\r\n"), 0u);
    EXPECT_NE(files.at("!CL.txt").find("\r\n7 7 0\r\n"), std::string::npos);
    // The game name keeps its inner blank in the heading, while the file name has an underscore
    // there.
    EXPECT_EQ(files.at("Big_game.rep").find("Vantor PLUS Big game FULL Report Turn 0 \r\n"), 0u);
}

TEST_F(Cli, CommandLineErrorsGiveUsageAndTouchNothing) {
    SeedFolder(folder);
    // The seeded files hold several things a start-up would correct, so even a run that only
    // started up and closed would change this snapshot.
    const auto before = Files(folder);
    struct Case {
        QStringList args;
        const char* says;
    };
    // Covers a missing command, an unknown command, an unknown option before and after a command,
    // and too few and too many folders.
    const Case cases[] = {
        {{}, "no command given"},
        {{"frobnicate", folder}, "unknown command: frobnicate"},
        {{"--frobnicate"}, "unknown option: --frobnicate"},
        {{"generate"}, "generate takes one FOLDER"},
        {{"report", folder, folder}, "report takes one FOLDER"},
        {{"generate", "-n", folder}, "unknown option: -n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = RunCli(c.args);
        // Status 2 stands for a wrong command line. Work that was understood but could not be done
        // ends with 1, as the tests below expect.
        EXPECT_EQ(r.exit, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("--help")) << r.err.toStdString();
    }
    EXPECT_EQ(Files(folder), before);

    // The synopsis names every form of the command line, one a line, before anything else.
    const QStringList forms = {"generate FOLDER",
                               "report FOLDER",
                               "render FOLDER --png FILE [--scale N] [--marks]",
                               "replay JOURNAL --out DIR",
                               "verify FOLDER [--allow-absent]",
                               "check FOLDER",
                               "balance FOLDER [--csv FILE] [--torus | --flat]",
                               "place FOLDER --races N [--empty M] [--shape spread|lattice|ring] "
                               "[--seed S] [--flat] [--no-margin]",
                               "archive FOLDER --out FILE.zip",
                               "games",
                               "--help"};
    // --help alone is answered before the tool starts anything; every command's --help prints
    // the same text, and every command the text lists is one the tool knows.
    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.exit, 0);
    const QStringList lines = help.out.split('\n');
    // Has to be fatal: the loop and the check after it index lines up to forms.size(), which needs
    // at least one line more than there are forms.
    ASSERT_GT(lines.size(), forms.size());
    // The first form follows "Usage: " and the others seven blanks, the same width, so the forms
    // line up in one column.
    for (qsizetype i = 0; i < forms.size(); ++i)
        EXPECT_EQ(lines[i].toStdString(),
                  ((i == 0 ? "Usage: wkrt-cli " : "       wkrt-cli ") + forms[i]).toStdString());
    EXPECT_TRUE(lines[forms.size()].isEmpty()) << lines[forms.size()].toStdString();
    EXPECT_TRUE(help.out.endsWith("command line.\n")) << help.out.toStdString();
    EXPECT_EQ(RunCli({"-h"}).out, help.out);
    for (const char* command : {"generate", "report", "render", "replay", "verify", "check",
                                "balance", "place", "archive", "games"}) {
        SCOPED_TRACE(command);
        // The line break, the two blanks before and the one after tie the match to an entry of the
        // command list. The bare word could also be met in the synopsis or in running text.
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))));
        // No folder is given, yet the status must be 0: --help has to be handled before the
        // arguments of the command are counted.
        const CliRun own = RunCli({command, "--help"});
        EXPECT_EQ(own.exit, 0);
        EXPECT_EQ(own.out, help.out);
    }
}

TEST_F(Cli, RefusesWhatIsNoFolderAndFilesItCannotReadNamingThePath) {
    Spit(path("plain"), "x");
    // One game folder serves the last three cases, so each of them has to leave it empty for the
    // next.
    ASSERT_TRUE(QDir(folder).mkpath("game"));
    const QString game = folder + "game/";
    struct Case {
        const char* name;
        QString folder;
        // A directory under the file's name cannot be opened as a file whatever rights the user
        // has. Taking away read permission would not stop a test run as root.
        const char* unreadable; // made a directory inside the game folder
        QString says;
    };
    const Case cases[] = {
        {"missing folder", folder + "nothing", nullptr, "not a folder: " + folder + "nothing"},
        {"a plain file", path("plain"), nullptr, "not a folder: " + path("plain")},
        {"an empty path", "", nullptr, "not a folder: "},
        {"cluster list", game, "!CL.txt", "Cannot open file " + game + "!CL.txt"},
        {"planet list", game, "!PL.txt", "Cannot open file " + game + "!PL.txt"},
        {"settings", game, "wKRT.ini", "Cannot open file " + game + "wKRT.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.unreadable) {
            ASSERT_TRUE(QDir(game).mkdir(c.unreadable));
        }
        for (const char* command : {"generate", "report"}) {
            const CliRun r = RunCli({command, c.folder});
            EXPECT_EQ(r.exit, 1);
            // Compared whole and not by a part, so a second message or a warning on the error
            // stream fails the case too.
            EXPECT_EQ(r.err, "wkrt-cli: " + c.says + "\n");
            EXPECT_TRUE(r.out.isEmpty());
        }
        // Files() does not list directories, so the one standing in for the unreadable file does
        // not count here.
        EXPECT_TRUE(Files(game).empty()) << "nothing written";
        if (c.unreadable) {
            // Clears the obstacle, so that the next case meets its own file name and not this one.
            // rmdir removes only an empty directory, so the assertion also shows that nothing was
            // put inside.
            ASSERT_TRUE(QDir(game).rmdir(c.unreadable));
        }
    }
    EXPECT_EQ(Slurp(path("plain")), "x");
}

TEST_F(Cli, AReportThatCannotBeDoneOrWrittenFailsAndWritesNothingElse) {
    // Nothing to report: no planets.
    Spit(path("!CL.txt"), "50 50 1\r\n");
    CliRun r = RunCli({"report", folder});
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.startsWith("wkrt-cli: nothing to report in " + folder))
        << r.err.toStdString();
    // Just the cluster list: the failed report created neither a settings file nor a planet list.
    EXPECT_EQ(Files(folder).size(), 1u);

    // The report needs planets before it gets as far as creating its file, so the second failure
    // can only be reached after a Generate.
    ASSERT_EQ(RunCli({"generate", folder}).exit, 0);
    const auto generated = Files(folder);
    // The folder sets no game name, and the report then goes to norvik2.rep. A directory of that
    // name makes creating the file fail.
    ASSERT_TRUE(QDir(folder).mkdir("norvik2.rep"));
    r = RunCli({"report", folder});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "wkrt-cli: Cannot create file " + folder + "norvik2.rep\n");
    EXPECT_EQ(Files(folder), generated) << "the lists keep their numbers";
}

// Replaces one game file at a time by a link to a file outside the game folder, and checks that
// the command fails with both the target and the folder unchanged. The last part covers the
// opposite case, a link that stays inside.
TEST_F(Cli, NeverWritesThroughALinkOutOfTheFolder) {
    const QString game = folder + "game/";
    ASSERT_TRUE(QDir().mkpath(game));
    Spit(game + "!CL.txt", "50 50 1\r\n");
    Spit(path("outside.txt"), "keep");
    struct Case {
        const char* link;
        const char* command;
    };
    for (const Case& c : {Case{"!PL.txt", "generate"}, Case{"wKRT.ini", "generate"},
                          Case{"norvik2.rep", "report"}, Case{"!CL.txt", "report"}}) {
        SCOPED_TRACE(c.link);
        if (std::string(c.command) == "report") {
            // Run while the files are still plain ones, so that the report has planets and the
            // link is the only thing in its way.
            ASSERT_EQ(RunCli({"generate", game}).exit, 0);
        }
        const QString link = game + c.link;
        // The content is kept so that the file can be put back after the case. For a file that
        // does not exist yet Slurp gives "<unreadable>", and then there is nothing to put back.
        const std::string kept = Slurp(link);
        // QFile::link does not replace an existing file, so the name has to be free first.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(path("outside.txt"), link));
        // Taken with the link already in place. Files() reads through it, so the comparison after
        // the run covers the linked content as well.
        const auto before = Files(game);
        const CliRun r = RunCli({c.command, game});
        EXPECT_EQ(r.exit, 1);
        // The three files the start-up reads are refused as unreadable before anything is
        // written; the report, which is only written, by the link rule.
        if (std::string(c.link) == "norvik2.rep")
            EXPECT_EQ(r.err, "wkrt-cli: not written: " + link +
                                 " is a symbolic link that leads out of the folder\n");
        else
            EXPECT_EQ(r.err, "wkrt-cli: Cannot open file " + link + "\n");
        EXPECT_EQ(Slurp(path("outside.txt")), "keep");
        EXPECT_EQ(Files(game), before);
        // Removes the link itself and not its target. It has to go before Spit, which would
        // otherwise meet the link under that name.
        QFile::remove(link);
        if (kept != "<unreadable>")
            Spit(link, kept);
    }

    // A link to a file of the folder itself is written through as usual.
    ASSERT_TRUE(QFile::rename(game + "!PL.txt", game + "planets.txt"));
    ASSERT_TRUE(QFile::link(game + "planets.txt", game + "!PL.txt"));
    EXPECT_EQ(RunCli({"generate", game}).exit, 0);
    // Still a link, so the list was written into planets.txt. Saving by renaming a new file over
    // the name would have left a plain file here.
    EXPECT_TRUE(QFileInfo(game + "!PL.txt").isSymLink());
    EXPECT_EQ(Slurp(game + "planets.txt").substr(0, 2), "1 ");
}

TEST_F(Cli, AGenerateTooLargeIsRefusedAndRunningOutOfMemoryIsAFailure) {
    Spit(path("!CL.txt"), "100 100 1\r\n");
    // One race cluster with 10000000 planets of this kind and 13 others from the default counts
    // gives the 10000013 of the message, above the limit of 4000000.
    Spit(path("wKRT.ini"), "[CLASTER]\r\nHW=10000000\r\n");
    const auto before = Files(folder);
    CliRun r = RunCli({"generate", folder});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err, "wkrt-cli: too many planets: the counts of a race cluster in " + folder +
                         "wKRT.ini times its race clusters give 10000013 planets, and one "
                         "Generate makes at most 4000000; nothing was written\n");
    EXPECT_EQ(Files(folder), before);

#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit below";
#else
    // Within the limit, but more than 400 MB of address space give: the allocation that fails
    // ends the tool as a failure with a message, and no file is touched.
    Spit(path("wKRT.ini"), "[CLASTER]\r\nHW=3999000\r\n");
    // Taken again because the settings file has just been rewritten. 3999000 and the 13 others
    // make 3999013 planets, just below the limit, so the count check lets the run through to the
    // allocation.
    const auto within = Files(folder);
    // RunCli offers no way to limit the child, so the process is set up here.
    QProcess p;
    // The modifier runs in the child before the program is started, so the limit binds the tool
    // and not the test process. 400ul << 20 is 419430400 bytes, set as both the soft and the hard
    // limit.
    p.setChildProcessModifier([] {
        const struct rlimit limit { 400ul << 20, 400ul << 20 };
        ::setrlimit(RLIMIT_AS, &limit);
    });
    p.start(QStringLiteral(KRT_CLI_PROGRAM), {"generate", folder});
    ASSERT_TRUE(p.waitForFinished(60000));
    // An exception nobody catches would abort the process and be reported as a crash. A normal
    // exit shows that the tool handled the failed allocation itself.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()),
              "wkrt-cli: out of memory; the files not written yet are as they were\n");
    EXPECT_EQ(Files(folder), within);
    // The cluster list and the settings file. Hidden files are counted, so a temporary file with a
    // leading dot would be noticed too.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
#endif
}

TEST_F(Cli, FollowsTheLinksOfTheFolderAsTheWindowDoes) {
    // The same table as the window's test: a link is used exactly when the window uses it.
    for (const krt::test::LinkCase& c : krt::test::LinkCases()) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, so links and files of one case cannot affect the next.
        QTemporaryDir base;
        const QString b = base.path() + "/";
        ASSERT_TRUE(krt::test::MakeLinkCase(b, c));
        const QString link = b + "game/!CL.txt";
        // Noted before the run, to show afterwards that the link was neither replaced nor pointed
        // elsewhere.
        const QString target = QFile::symLinkTarget(link);
        const CliRun r = RunCli({"generate", b + "game"});
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays";
        EXPECT_EQ(QFile::symLinkTarget(link), target);
        // usedFile names the file the link leads to when it may be used, relative to the base
        // directory. It is null where the link must be refused.
        if (c.usedFile) {
            EXPECT_EQ(r.exit, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, "Races: 1, planets: 14\n");
            // The close writes the cluster list back through the link.
            EXPECT_EQ(Slurp(b + c.usedFile), "50.00 50.00 1\r\n");
            EXPECT_TRUE(QFileInfo::exists(b + "game/!PL.txt"));
        } else {
            EXPECT_EQ(r.exit, 1);
            EXPECT_EQ(r.err, "wkrt-cli: Cannot open file " + link + "\n");
            EXPECT_FALSE(QFileInfo::exists(b + "game/!PL.txt")) << "nothing written";
            // Not every case has this file. Where it exists, a refused run must leave its content
            // as the case set it up.
            if (QFileInfo::exists(b + "out/real.txt")) {
                EXPECT_EQ(Slurp(b + "out/real.txt"), krt::test::kLinkedClusters);
            }
        }
    }
}

} // namespace

namespace {

TEST_F(Cli, RenderPrintsNoWarningOfQtsOwn) {
    Spit(path("!CL.txt"), "50 50 1\r\n");
    // Started directly because the child needs a changed environment, which RunCli does not take.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR"); // Qt would say it is not set
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KRT_CLI_PROGRAM), {"render", folder, "--png", path("map.png")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()), "");
    EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardOutput()),
              "Ok. -> " + path("map.png") + "\n");
}

// Saves the plain and the marked picture from the window, renders both with the tool and compares
// the PNG files byte for byte. Besides the pictures, the folder must stay as it was seeded.
TEST_F(Cli, RenderGivesTheWindowsPictureBytesAndWritesNoGameFile) {
    SeedFolder(folder);
    const auto game = Files(folder);
    RecordingDialogs dialogs;
    {
        TForm1 form(folder, dialogs);
        form.Timer1->stop();
        form.Timer1Timer();
        // The index chosen in the save dialog decides the picture: 0 gives the plain one and 1 the
        // one with marks. saveAnswer must be set before the action is triggered, as it is the
        // reply the dialog gives.
        for (int filter : {0, 1}) {
            dialogs.saveAnswer = {path(filter ? "window-marked.png" : "window.png"), filter};
            form.mapView().savePictureAction->trigger();
        }
    }
    const CliRun exact = RunCli({"render", folder, "--png", path("tool.png")});
    EXPECT_EQ(exact.exit, 0) << exact.err.toStdString();
    EXPECT_EQ(exact.out, "Ok. -> " + path("tool.png") + "\n");
    // The option stands before the folder here and --png after it, so this also checks that
    // options and the folder may come in any order.
    const CliRun marked = RunCli({"render", "--marks", folder, "--png", path("tool-marked.png")});
    EXPECT_EQ(marked.exit, 0) << marked.err.toStdString();

    auto files = Files(folder);
    // Has to come before the comparisons, because operator[] on a map adds an empty entry for a
    // missing name. If both pictures were missing, two empty strings would compare equal.
    ASSERT_EQ(files.count("window.png"), 1u);
    EXPECT_EQ(files["tool.png"], files["window.png"]);
    EXPECT_EQ(files["tool-marked.png"], files["window-marked.png"]);
    // Without this, the test would pass even if the marks were drawn on neither side.
    EXPECT_NE(files["tool.png"], files["tool-marked.png"]);
    EXPECT_EQ(QImage(path("tool.png")).size(), QSize(200, 200)) << "PixPerYe=0 counts as 1";
    for (const char* png : {"tool.png", "tool-marked.png", "window.png", "window-marked.png"})
        files.erase(png);
    // With the four pictures taken out of the map, what is left must equal the seeded files, the
    // untrimmed cluster lines and PixPerYe=0 included. The form above is destroyed without
    // FormCloseQuery, so it takes no part in writing.
    EXPECT_EQ(files, game) << "the game's files are only read";

    const CliRun scaled = RunCli({"render", folder, "--png", path("s.png"), "--scale", "3"});
    EXPECT_EQ(scaled.exit, 0) << scaled.err.toStdString();
    // 200 light years at 3 pixels each give 600. The option takes the place of the scale in the
    // settings.
    EXPECT_EQ(QImage(path("s.png")).size(), QSize(600, 600));

    const CliRun failed = RunCli({"render", folder, "--png", path("missing/m.png")});
    EXPECT_EQ(failed.exit, 1);
    EXPECT_TRUE(failed.err.contains("wkrt-cli: Cannot create file " + path("missing/m.png")))
        << failed.err.toStdString();
    // The missing directory is not created on the way to the failure.
    EXPECT_FALSE(QFileInfo::exists(path("missing")));

    struct Case {
        QStringList args;
        const char* says;
    };
    // 21 is the first number past the upper end of the scale, and "two" is no number at all. Both
    // get the same message, with the value repeated.
    const Case usage[] = {
        {{"render", folder}, "render needs --png FILE"},
        {{"render", "--png", path("x.png")}, "render takes one FOLDER"},
        {{"render", folder, folder, "--png", path("x.png")}, "render takes one FOLDER"},
        {{"render", folder, "--png"}, "--png needs a value"},
        {{"render", folder, "--png", path("x.png"), "--scale", "21"},
         "--scale takes a whole number from 1 to 20: 21"},
        {{"render", folder, "--png", path("x.png"), "--scale", "two"},
         "--scale takes a whole number from 1 to 20: two"},
        {{"render", folder, "--png", path("x.png"), "--zoom"}, "unknown option: --zoom"},
    };
    for (const Case& c : usage) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path("x.png")));
    const CliRun help = RunCli({"render", "--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(help.out.contains("  render FOLDER --png FILE [--scale N] [--marks]"));
}

// ---- the map check and the fairness table ----------------------------------------------------

TEST_F(Cli, CheckPrintsTheFindingsAndFailsOnAnErrorWithoutWriting) {
    // There is no planet list and no settings file, so the race count on record is 0 against two
    // race clusters. The unusable line between them has the label N=1.
    Spit(path("!CL.txt"), "50.00 50.00 1\r\nabc\r\n150.00 150.00 1\r\n");
    const auto before = Files(folder);
    CliRun r = RunCli({"check", folder});
    EXPECT_EQ(r.exit, 1) << "the race clusters have no planets";
    EXPECT_TRUE(r.out.contains("ошибка: Список планет устарел: кластеров рас 2, а «Расы=» 0"))
        << r.out.toStdString();
    // The unusable line is still there: the check reads the files before any redraw.
    EXPECT_TRUE(r.out.contains("предупреждение: Строка кластера N=1 не читается и будет очищена "
                               "при перерисовке: «abc» (кластеры N=1)"))
        << r.out.toStdString();
    // Findings are the result of the command and go to standard output even when the status is 1.
    // The error stream is for a check that could not be made.
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_EQ(Files(folder), before);

    // Generate removes both causes: it makes planets for the two race clusters, and its start-up
    // empties the unusable line, which then gives no finding.
    ASSERT_EQ(RunCli({"generate", folder}).exit, 0);
    r = RunCli({"check", folder});
    EXPECT_EQ(r.exit, 0) << r.out.toStdString();
    // Generate's own numbering repeats per cluster by design: not worth a note.
    EXPECT_EQ(r.out, "Замечаний нет\n");
}

TEST_F(Cli, BalancePrintsTheTableAndWritesTheCsvOnlyWhenAsked) {
    Spit(path("!CL.txt"), "50.00 50.00 1\r\n150.00 150.00 1\r\n");
    ASSERT_EQ(RunCli({"generate", folder}).exit, 0);
    const auto before = Files(folder);
    CliRun r = RunCli({"balance", folder});
    EXPECT_EQ(r.exit, 0);
    const QStringList lines = r.out.split('\n');
    // The heading, the column names, one line for each of the two races and the min/max line,
    // which are the indexes used below.
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[0].contains("прямые линии в пределах карты")) << lines[0].toStdString();
    // The clusters lie 100 apart in x and in y, so the nearest rival is at the square root of
    // 20000, 141.42.
    EXPECT_TRUE(lines[2].startsWith("Race001\tN=0\t50.00\t50.00\t141.42\t"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[4].startsWith("мин/макс\t"));
    EXPECT_EQ(Files(folder), before);

    r = RunCli({"balance", "--csv", folder + "t.csv", folder});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    const std::string csv = Slurp(folder + "t.csv");
    EXPECT_EQ(csv.rfind("Раса,Кластер,X,Y,", 0), 0u);
    // The CSV gives the cluster as the bare number 1, where the text form writes labels such as
    // N=0.
    EXPECT_NE(csv.find("\r\nRace002,1,150.00,150.00,141.42,"), std::string::npos);
    // The own share closes the value columns, before the list of low cells.
    EXPECT_NE(csv.find(",Своя доля до 3R: планет,Своя доля до 3R: размер,Своя доля до 3R: ресурсы,"
                       "Ниже медианы на 20 %\r\n"),
              std::string::npos);

    const QString nowhere = folder + "no/such/t.csv";
    r = RunCli({"balance", folder, "--csv", nowhere});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err.trimmed(), "wkrt-cli: Cannot create file " + nowhere);

    // The wrap-around distance on request; straight stays the default.
    r = RunCli({"balance", folder, "--torus"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_TRUE(r.out.startsWith("Справедливость стартов. Расстояния: кратчайшие, с переходом "
                                 "через край карты"))
        << r.out.toStdString();
    // On a map of 200 a difference of 100 is just as long round the edge as straight across, so
    // this pair keeps its 141.42 and only the heading tells the two ways of measuring apart.
    EXPECT_TRUE(r.out.contains("\nRace001\tN=0\t50.00\t50.00\t141.42\t")) << "the same pair";
    EXPECT_EQ(RunCli({"balance", folder, "--flat"}).out, RunCli({"balance", folder}).out);

    struct Case {
        QStringList args;
        const char* says;
    };
    const Case usage[] = {
        {{"balance"}, "balance takes one FOLDER"},
        {{"balance", folder, "--torus", "--flat"}, "--torus and --flat exclude each other"},
        {{"balance", folder, "--csv"}, "--csv takes one FILE"},
        {{"balance", folder, folder}, "balance takes one FOLDER"},
        {{"check", "-x", folder}, "unknown option: -x"},
        {{"check"}, "check takes one FOLDER"},
    };
    for (const Case& c : usage) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        r = RunCli(c.args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
}

// ---- the race layout ------------------------------------------------------------------------

TEST_F(Cli, PlaceAppendsTheLayoutAsACloseWritesItAndPrintsTheRatio) {
    // The tool's folder and the window's: the window starts with the lines the tool appended
    // already in its list, and closes.
    const QString windowFolder = folder + "window/";
    // Both folders lie inside the fixture's directory, and Files() does not descend, so each is
    // compared by its own files alone.
    const QString toolFolder = folder + "tool/";
    ASSERT_TRUE(QDir().mkpath(windowFolder));
    ASSERT_TRUE(QDir().mkpath(toolFolder));
    const std::string settings = "[COMMON]\r\nGameSize=300\r\n[CLASTER]\r\nClasterSize=30\r\n";
    // The blanks around this line show that the tool trims the lines already there, as a close of
    // the window does. Its third field is 0, so it takes none of the nine race places.
    Spit(toolFolder + "!CL.txt", " 0 0 0 \r\n");
    Spit(toolFolder + "wKRT.ini", settings);
    // An empty journal is put there first. Runs in a folder without one leave none behind, as the
    // four files counted in the generate and report test show.
    Spit(toolFolder + "wKRT.journal", "");

    const CliRun r = RunCli(
        {"place", toolFolder, "--races", "9", "--shape", "lattice", "--empty", "1", "--seed", "3"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // Nine races on a map of 300 make a lattice of 3 by 3 with a step of 100, the first at 50.
    // Across the edge, 250 to 50 is 100 as well, so the smallest and the largest distance agree
    // and their ratio is 1.
    EXPECT_EQ(r.out, "Placed: races 9, empty clusters 1\n"
                     "Nearest rival (wrap-around): smallest 100.00, largest 100.00, min/max 1.00\n"
                     "Решётка 3 x 3; мест: 9\n");
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const std::string lines = Slurp(toolFolder + "!CL.txt");
    EXPECT_EQ(lines.rfind("0 0 0\r\n50.00 50.00 1\r\n150.00 50.00 1\r\n", 0), 0u) << lines;
    // One line from before, nine races and one empty cluster make 11.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 11);

    // The window gets the finished list and the original settings, so any difference after its
    // close is something the tool wrote differently.
    Spit(windowFolder + "!CL.txt", lines);
    Spit(windowFolder + "wKRT.ini", settings);
    {
        RecordingDialogs dialogs;
        TForm1 form(windowFolder, dialogs);
        form.Timer1->stop();
        form.Timer1Timer();
        ASSERT_TRUE(form.FormCloseQuery());
    }
    auto withoutJournal = [](std::map<QString, std::string> files) {
        files.erase("wKRT.journal");
        return files;
    };
    // Only the tool's folder was given a journal, so that file is left out of the comparison.
    EXPECT_EQ(withoutJournal(Files(toolFolder)), Files(windowFolder));

    // The layout is one journal entry, and the folder verifies against its journal.
    const std::string journal = Slurp(toolFolder + "wKRT.journal");
    // The entry counts the 10 added lines, nine races and one empty cluster, and not the line that
    // was there before. Blanks inside a line are written as \s, so the plain blank separates one
    // line from the next.
    EXPECT_NE(journal.find("\r\nlayout 10 50.00\\s50.00\\s1 "), std::string::npos) << journal;
    const CliRun verify = RunCli({"verify", toolFolder});
    EXPECT_EQ(verify.exit, 0) << verify.out.toStdString() << verify.err.toStdString();
}

TEST_F(Cli, PlaceRefusesWhatCannotBeMetAndWrongCommandLinesWritingNothing) {
    // One race cluster in the middle of a map with the default size of 200 and radius of 25. The
    // refusals that depend on space have to take it into account.
    Spit(path("!CL.txt"), "100.00 100.00 1\r\n");
    const auto before = Files(folder);
    struct Case {
        QStringList args;
        int exit;
        const char* says;
    };
    // A number that reads well but cannot be used, such as -2 races or the seed 4294967296, one
    // past the largest 32-bit value, is refused with 1. A missing, repeated or unreadable value is
    // a wrong command line and gives 2. In a 4 by 4 lattice with a step of 50 some point always
    // lies within 35.36 of the standing cluster, less than the 50 two radii need.
    const Case cases[] = {
        {{"place", folder, "--races", "17"},
         1,
         "wkrt-cli: 17 рас радиуса 25 не помещаются на карте 200 св.лет без перекрытия: не "
         "более 12"},
        {{"place", folder, "--races", "16", "--shape", "lattice"},
         1,
         "wkrt-cli: Решётка перекрывается с кластерами, что уже стоят на карте: выберите "
         "«Равномерно»"},
        {{"place", folder, "--races", "-2"}, 1, "wkrt-cli: Число рас не может быть отрицательным"},
        {{"place", folder, "--races", "3", "--seed", "4294967296"},
         1,
         "wkrt-cli: Зерно расстановки: целое число от 0 до 4294967295"},
        {{"place", folder}, 2, "place needs --races N"},
        {{"place", "--races", "3"}, 2, "place takes one FOLDER"},
        {{"place", folder, "--races"}, 2, "--races takes a whole number"},
        {{"place", folder, "--races", "many"}, 2, "--races takes a whole number"},
        {{"place", folder, "--races", "3", "--races", "4"}, 2, "--races given twice"},
        {{"place", folder, "--races", "3", "--shape", "star"},
         2,
         "--shape takes spread, lattice or ring"},
        {{"place", folder, "--races", "3", "--wide"}, 2, "unknown option: --wide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.exit, c.exit);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.says)) ||
                    r.err.contains(QString::fromUtf8(c.says)))
            << r.err.toStdString();
        // The pointer to --help belongs to wrong command lines only. A layout that cannot be met
        // is explained by its message alone.
        EXPECT_EQ(r.err.contains("--help"), c.exit == 2);
    }
    EXPECT_EQ(Files(folder), before);

    const CliRun help = RunCli({"place", "--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(help.out.contains("  place FOLDER --races N [--empty M] [--shape "
                                  "spread|lattice|ring] [--seed S] [--flat] [--no-margin]\n"))
        << help.out.toStdString();
}

} // namespace
