// wkrt-cli archive, verify over the unpacked archive, and games, beside the real window.

#include "app/form1.h"
#include "app/radio_group.h"
#include "cli_run.h"
#include "files/journal_file.h"
#include "tests/app/window_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <zip.h>

using krt::test::CliRun;
using krt::test::RecordingDialogs;
using krt::test::RunCli;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

/// Unpacks a zip file into `into` through libzip, as an unzip would.
bool Unpack(const QString& zipPath, const QString& into) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    if (!z)
        return false;
    bool ok = true;
    // The loop ends through ok and not by a return, so the archive is closed after a failed entry
    // too.
    for (zip_int64_t i = 0; ok && i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        // zip_fread gives the number of bytes read, or -1, so comparing it with the entry's size
        // catches a short read as well as an error.
        ok = f && zip_fread(f, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
        if (f)
            zip_fclose(f);
        // Nothing is put between the two parts, so the target folder has to be passed with its
        // trailing slash.
        const QString path = into + QString::fromUtf8(st.name);
        // A zip need not hold entries for its folders, so the parent is made from the file's own
        // path.
        ok = ok && QDir().mkpath(QFileInfo(path).path());
        if (ok)
            Spit(path, bytes);
    }
    zip_close(z);
    return ok;
}

// GoogleTest builds a new fixture for each test, so a test starts with an empty game folder in a
// temporary directory of its own, removed with the fixture.
class GamesCli : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        // Both root and folder end in a slash, because the tests append file names to them
        // directly.
        root = dir.path() + "/";
        folder = root + "norvik2/";
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    /// A game played in the window with its journal kept, reported and closed.
    void playGame() {
        Spit(folder + krt::JournalFile::FileName, "");
        RecordingDialogs dialogs;
        TForm1 form(folder, dialogs);
        // The handler is called by hand so that the start does not wait for an event loop; the
        // timer is stopped first so that it cannot fire as well.
        form.Timer1->stop();
        form.Timer1Timer();
        form.RG1->setItemIndex(krt::PlaceRaceCluster);
        form.Image1MouseDown(100, 100);
        form.Image1MouseDown(300, 200);
        form.SpeedButton4Click();
        form.SpeedButton5Click();
        // A failed ASSERT leaves this helper and not the test that called it; the test is still
        // marked as failed.
        ASSERT_TRUE(form.FormCloseQuery());
    }
    QTemporaryDir dir;
    QString root, folder;
};

TEST_F(GamesCli, AnUnpackedArchiveVerifiesByItsManifestAndItsJournal) {
    playGame();
    const CliRun archived = RunCli({"archive", folder, "--out", root + "norvik2.zip"});
    ASSERT_EQ(archived.exit, 0) << archived.err.toStdString();
    EXPECT_TRUE(archived.out.endsWith("Ok. -> " + root + "norvik2.zip\n"));
    EXPECT_TRUE(archived.out.contains("norvik2/SHA256SUMS\n"));
    ASSERT_TRUE(Unpack(root + "norvik2.zip", root + "unpacked/"));
    const QString unpacked = root + "unpacked/norvik2";
    // These five files are the ones the manifest lists, hence the "5 checked" below.
    for (const char* name : {"!CL.txt", "!PL.txt", "wKRT.ini", "norvik2.rep", "wKRT.journal"})
        EXPECT_EQ(Slurp(unpacked + "/" + name), Slurp(folder + name)) << name;

    const CliRun verified = RunCli({"verify", unpacked});
    EXPECT_EQ(verified.exit, 0) << verified.out.toStdString() << verified.err.toStdString();
    EXPECT_TRUE(verified.out.contains("The files match SHA256SUMS (5 checked).\n"));
    EXPECT_TRUE(verified.out.contains("The files match the journal"));

    // Without its journal the manifest alone speaks; a changed file fails it.
    QFile::remove(unpacked + "/wKRT.journal");
    Spit(unpacked + "/norvik2.rep", "changed\r\n");
    const CliRun changed = RunCli({"verify", unpacked});
    EXPECT_EQ(changed.exit, 1);
    // One file changed and one absent make 2 of 5: an absent file counts as differing, and the
    // other three still match.
    EXPECT_TRUE(changed.out.contains("differs  norvik2.rep is not what SHA256SUMS says it was\n"));
    EXPECT_TRUE(changed.out.contains("absent   wKRT.journal (SHA256SUMS)\n"));
    EXPECT_TRUE(changed.out.contains("The files do not match SHA256SUMS: 2 of 5 differ.\n"));
}

TEST_F(GamesCli, ArchiveRefusesWrongCommandLinesAndWhatIsNoGame) {
    // Exit 2 stands for a command line that is wrong in itself, exit 1 for a well-formed one whose
    // folder cannot be archived.
    struct Case {
        QStringList args;
        int exit;
        QString err;
    };
    // Serves as the path that is not a folder, and is the one file that may be left in root at the
    // end.
    Spit(root + "plain.txt", "x");
    const Case cases[] = {
        {{"archive", folder}, 2, "wkrt-cli: archive takes FOLDER --out FILE.zip\n"},
        {{"archive", folder, "--out"}, 2, "wkrt-cli: --out needs a FILE\n"},
        {{"archive", folder, folder, "--out", "x.zip"}, 2, "wkrt-cli: archive takes one FOLDER\n"},
        {{"archive", folder, "--zip", "x.zip"}, 2, "wkrt-cli: unknown option: --zip\n"},
        {{"archive", root + "plain.txt", "--out", root + "x.zip"},
         1,
         "wkrt-cli: not a folder: " + root + "plain.txt\n"},
        {{"archive", folder, "--out", root + "x.zip"},
         1,
         "wkrt-cli: no game files in " + folder + "\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.exit, c.exit) << c.args.join(' ').toStdString();
        // Compares the start alone, so the tool may print more after its message.
        EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
    }
    // No x.zip may be left behind by a refused run. The empty game folder does not show up, as the
    // filter takes files and not directories.
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList({"plain.txt"}));
}

TEST_F(GamesCli, GamesListsTheKnownGamesWithTheirCounts) {
    const QString games = root + "data/wkrt/games/";
    ASSERT_TRUE(QDir().mkpath(games + "alpha"));
    Spit(games + "alpha/wKRT.ini", "[COMMON]\r\nGameName=alpha\r\nGameSize=300\r\nRaces=2\r\n");
    Spit(games + "alpha/!PL.txt", "a\r\nb\r\nc\r\n");
    // Started directly and not through RunCli, because this run needs its own environment: the
    // system's, with XDG_DATA_HOME turned to the test's data folder.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", root + "data");
    p.setProcessEnvironment(env);
    p.start(KRT_CLI_PROGRAM, {"games"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QStringList lines =
        QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The heading and one game. The empty piece after the last line end is dropped by
    // SkipEmptyParts.
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("Changed"));
    // GameSize 300, Races 2 and the three lines of !PL.txt, then the name; the blanks are part of
    // the check, so a change of column widths fails here.
    EXPECT_TRUE(lines[1].contains("  300     2       3  alpha") &&
                lines[1].endsWith(games + "alpha/"))
        << lines[1].toStdString();
}

} // namespace
