// Game folders: names, folders that can or cannot hold a game, the known and recent games, the
// program file placed into a folder, and new and copied game folders.

#include "games/game_folders.h"
#include "tests/files/file_bytes.h"
#include "tests/files/file_faults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using krt::test::Slurp;
using krt::test::Spit;

class GameFolders : public ::testing::Test {
  protected:
    // Everything a test makes lies under this temporary folder, which QTemporaryDir deletes with
    // the fixture, so the tests share no files.
    QString root() const { return dir.path() + "/"; }
    // This names the folders without making them; a test that needs the data or games folder on
    // disk calls mkdir for it.
    krt::GamePlaces places() const { return krt::GamePlacesUnder(root() + "wkrt/"); }
    QString mkdir(const QString& path) {
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        // The path comes back in the form the library uses, with a slash at the end, so callers
        // can append a file name and compare it directly with the folders in results and messages.
        return krt::FolderPath(path);
    }
    static ino_t Inode(const QString& path) {
        // Within one file system, two names with the same inode number are the same file, which is
        // how a hard link is told from a copy. A failed stat gives 0.
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    }
    QTemporaryDir dir;
};

TEST(GameNames, BadNamesAreRefusedWithTheirReason) {
    struct Case {
        QString name;
        const char* reason; // nullptr: the name is good
    };
    // The cases sit on the borders of the rules: 100 characters pass and 101 do not, two dots
    // inside a name are fine but a leading dot is not. Where two rules apply the expected text
    // fixes their order: "../up" starts with a dot, yet the slash is what gets reported. The name
    // with a zero character is joined from pieces because a C string literal would end at that
    // character.
    const Case cases[] = {
        {"norvik3", nullptr},
        {"  Партия 7  ", nullptr}, // blanks around it go
        {"a..b", nullptr},
        {QString(100, 'x'), nullptr},
        {"", "Имя партии пусто"},
        {"   ", "Имя партии пусто"},
        {QString(101, 'x'), "Имя партии длиннее 100 знаков"},
        {QString(300, QChar(0x0416)), "Имя партии длиннее 100 знаков"},
        {"a/b", "Имя партии не может содержать «/»"},
        {"../up", "Имя партии не может содержать «/»"},
        {"/", "Имя партии не может содержать «/»"},
        {QString("a") + QChar(0) + "b", "Имя партии не может содержать управляющие знаки"},
        {"tab\there", "Имя партии не может содержать управляющие знаки"},
        {"line\nbreak", "Имя партии не может содержать управляющие знаки"},
        {".", "Имя партии не может начинаться с точки"},
        {"..", "Имя партии не может начинаться с точки"},
        {".hidden", "Имя партии не может начинаться с точки"},
        {QString::fromUtf8("游戏"),
         "В имени партии есть знаки, которых нет в кодировке Windows-1251"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> problem = krt::GameNameProblem(c.name);
        // A good name must give no reason; for a bad one, "(none)" turns an absent reason into a
        // readable mismatch instead of an access to an empty optional.
        if (!c.reason)
            EXPECT_FALSE(problem) << c.name.toStdString() << ": " << problem->toStdString();
        else
            EXPECT_EQ(problem.value_or("(none)").toStdString(), c.reason) << c.name.toStdString();
    }
}

TEST_F(GameFolders, ANewFolderIsMadeOnlyUnderTheGamesFolderAndNeverOverAnything) {
    const krt::MadeFolder made = krt::MakeGameFolder(places(), "  norvik3 ");
    ASSERT_FALSE(made.error) << made.error->toStdString();
    // The blanks around "  norvik3 " are gone from the folder's name.
    EXPECT_EQ(made.path, root() + "wkrt/games/norvik3/");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(made.path).constData(), &st), 0);
    // Access for the owner alone. A plain mkdir under the common umask 022 would leave 0755, so
    // the mode has to be set on purpose.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Something at the name already, a folder, a file or a link, is never taken.
    Spit(root() + "wkrt/games/taken", "mine");
    // The link points nowhere, so an existence check that follows links would call the name free.
    // The name has to count as taken all the same.
    ASSERT_EQ(::symlink("/nowhere", QFile::encodeName(root() + "wkrt/games/dangling").constData()),
              0);
    for (const char* name : {"norvik3", "taken", "dangling"}) {
        const krt::MadeFolder again = krt::MakeGameFolder(places(), name);
        // ASSERT rather than EXPECT, because the next line dereferences the error.
        ASSERT_TRUE(again.error) << name;
        EXPECT_TRUE(again.error->startsWith(QString("Партия «%1» уже есть").arg(name)))
            << again.error->toStdString();
    }
    EXPECT_EQ(Slurp(root() + "wkrt/games/taken"), "mine");
    // A bad name makes nothing, anywhere.
    for (const char* name : {"../escape", "..", "a/b"})
        EXPECT_TRUE(krt::MakeGameFolder(places(), name).error) << name;
    // From the games folder, "../escape" would have landed here.
    EXPECT_FALSE(QFileInfo::exists(root() + "wkrt/escape"));
    // QDir::System is needed for the dangling link, which Qt otherwise leaves out of the listing.
    EXPECT_EQ(QDir(root() + "wkrt/games")
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
              QStringList({"dangling", "norvik3", "taken"}));
}

TEST_F(GameFolders, AFolderIsAGameFolderWhenEmptyOrHoldingAGame) {
    const krt::GamePlaces p = places();
    const QString empty = mkdir(root() + "empty");
    const QString game = mkdir(root() + "game");
    Spit(game + "!CL.txt", "1.00 2.00 1\r\n");
    // A file that is not the game's does not spoil a folder that also holds a game file; the
    // documents folder below has a foreign file alone and is refused.
    Spit(game + "notes.txt", "the game master's own notes");
    const QString foreign = mkdir(root() + "documents");
    Spit(foreign + "thesis.odt", "x");
    const QString clash = mkdir(root() + "clash");
    // A folder stands where the program file would have to go.
    mkdir(clash + "wKRT");
    // This one folder is tried twice: chosen directly it is accepted, but reached through the link
    // "linked" in the games folder it is refused. The link "alias" stays inside the games folder
    // and passes.
    const QString outside = mkdir(root() + "outside");
    mkdir(p.gamesFolder);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(p.gamesFolder + "linked").constData()),
              0);
    const QString inner = mkdir(p.gamesFolder + "inner");
    ASSERT_EQ(::symlink(QFile::encodeName(inner).constData(),
                        QFile::encodeName(p.gamesFolder + "alias").constData()),
              0);

    EXPECT_FALSE(krt::GameFolderProblem(empty, p));
    EXPECT_FALSE(krt::GameFolderProblem(game, p));
    EXPECT_FALSE(krt::GameFolderProblem(p.gamesFolder + "alias", p)) << "a link inside is fine";
    EXPECT_FALSE(krt::GameFolderProblem(outside, p)) << "chosen directly, a folder anywhere";
    Spit(p.dataFolder + "wKRT", "the user's copy");
    EXPECT_FALSE(krt::GameFolderProblem(p.dataFolder, p)) << "the program folder with games/ in it";
    // "(none)" stands for a folder without a problem, so a wrongly accepted folder shows up as a
    // text mismatch.
    auto problem = [&](const QString& folder) {
        return krt::GameFolderProblem(folder, p).value_or("(none)").toStdString();
    };
    // The path is given without a slash at the end, and the message shows it with one.
    EXPECT_EQ(problem(root() + "missing"),
              "Папки партии нет: " + (root() + "missing/").toStdString());
    EXPECT_EQ(problem(foreign), "В папке " + foreign.toStdString() +
                                    " лежат файлы другой программы, а файлов партии нет");
    EXPECT_EQ(problem(clash),
              "В папке " + clash.toStdString() + " на месте программы wKRT лежит не файл");
    EXPECT_EQ(problem(p.gamesFolder + "linked"),
              "Папка " + (p.gamesFolder + "linked/").toStdString() +
                  " — символическая ссылка за пределы папки партий " + p.gamesFolder.toStdString());
    // Root may write whatever the mode bits say, so the folder would not count as locked in a run
    // as root.
    if (::geteuid() != 0) {
        const QString locked = mkdir(root() + "locked");
        ::chmod(QFile::encodeName(locked).constData(), 0555);
        EXPECT_EQ(problem(locked), "В папку партии нельзя писать: " + locked.toStdString());
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
}

TEST_F(GameFolders, KnownGamesComeWithTheirFilesSummaryLatestChangedFirst) {
    const krt::GamePlaces p = places();
    mkdir(p.dataFolder);
    // The data folder is a game itself here, listed beside those in its games folder.
    Spit(p.dataFolder + "!CL.txt", "");
    Spit(p.dataFolder + "wKRT.ini", "[COMMON]\r\nGameName=norvik2\r\n");
    const QString a = mkdir(p.gamesFolder + "alpha");
    // The name is stored in Windows-1251, one byte a letter, and must come back as the Unicode
    // text "Альфа" below.
    Spit(a + "wKRT.ini",
         "[COMMON]\r\nGameName=\xc0\xeb\xfc\xf4\xe0\r\nGameSize=400\r\nRaces=3\r\n");
    // Four planets: the last line counts although it has no line end.
    Spit(a + "!PL.txt", "1\r\n2\r\n3\r\n4");
    const QString elsewhere = mkdir(root() + "elsewhere/beta");
    Spit(elsewhere + "!PL.txt", "1\r\n");
    // The hidden folder, the folder without game files and the link that leads out of the games
    // folder must all stay off the list, which leaves three games.
    mkdir(p.gamesFolder + ".hidden");
    Spit(p.gamesFolder + ".hidden/!CL.txt", "");
    mkdir(p.gamesFolder + "notagame");
    const QString outside = mkdir(root() + "outside");
    Spit(outside + "!CL.txt", "");
    ::symlink(QFile::encodeName(outside).constData(),
              QFile::encodeName(p.gamesFolder + "linked").constData());
    // Changes a minute apart: the data folder's oldest, the one elsewhere newest.
    auto age = [](const QString& folder, int minutesAgo) {
        for (const QString& f : QDir(folder).entryList(QDir::Files)) {
            // setFileTime works on an open file, hence the open. The ages are set after the game
            // files are written, since a later write would set the time to now again.
            QFile file(folder + f);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                             QFileDevice::FileModificationTime);
        }
    };
    age(p.dataFolder, 30);
    age(a, 20);
    age(elsewhere, 10);
    // This game lies outside the games folder, so the recent list is what makes it known.
    ASSERT_FALSE(krt::RecordRecentGame(p, elsewhere));

    const std::vector<krt::GameSummary> games = krt::KnownGames(p);
    // ASSERT, because the checks below index three elements.
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].folder, elsewhere);
    EXPECT_EQ(games[0].planets, 1);
    EXPECT_EQ(games[1].folder, a);
    EXPECT_EQ(games[1].name, "Альфа");
    EXPECT_EQ(games[1].size, 400);
    EXPECT_EQ(games[1].races, 3);
    EXPECT_EQ(games[1].planets, 4);
    EXPECT_EQ(games[2].folder, p.dataFolder);
    EXPECT_EQ(games[2].name, "norvik2");
    // The data folder's ini has no GameSize line, so 200 is the size given when none is set.
    EXPECT_EQ(games[2].size, 200);
    EXPECT_GT(games[0].changed, games[1].changed);
}

TEST_F(GameFolders, TheRecentListStartsOnlyWithAnotherGameAndKeepsTheLatestFirst) {
    const krt::GamePlaces p = places();
    mkdir(p.dataFolder);
    // A user who never opens another game: no new file at all.
    ASSERT_FALSE(krt::RecordRecentGame(p, p.dataFolder));
    EXPECT_FALSE(QFileInfo::exists(p.recentFile()));
    EXPECT_FALSE(QFileInfo::exists(p.gamesFolder));

    const QString a = mkdir(p.gamesFolder + "a"), b = mkdir(root() + "b");
    ASSERT_FALSE(krt::RecordRecentGame(p, a));
    ASSERT_FALSE(krt::RecordRecentGame(p, b));
    ASSERT_FALSE(krt::RecordRecentGame(p, p.dataFolder));
    ASSERT_FALSE(krt::RecordRecentGame(p, a));
    // Recorded in the order a, b, data folder, a. The second record of a moves it to the front
    // instead of listing it twice, and the data folder now has a place because other games were
    // opened.
    EXPECT_EQ(krt::RecentGames(p), QStringList({a, p.dataFolder, b}));
    // A folder gone since is left out.
    QDir(b).removeRecursively();
    EXPECT_EQ(krt::RecentGames(p), QStringList({a, p.dataFolder}));
}

TEST_F(GameFolders, TheProgramFileIsAHardLinkKeptWhenItIsTheProgramAndReplacedWhenNot) {
    const QString program = root() + "wKRT";
    Spit(program, "#!/bin/sh\n");
    ::chmod(QFile::encodeName(program).constData(), 0755);
    const QString game = mkdir(root() + "game");
    ASSERT_FALSE(krt::PlaceProgram(program, game));
    // The same inode shows a hard link rather than a copy.
    EXPECT_EQ(Inode(game + "wKRT"), Inode(program));
    ASSERT_FALSE(krt::PlaceProgram(program, game)) << "placed again, nothing changes";
    // An old copy of another version is replaced; something that is no file is refused.
    QFile::remove(game + "wKRT");
    // The name was removed first because it is a hard link to the program: writing through it
    // could change the program's own bytes.
    Spit(game + "wKRT", "old version");
    ASSERT_FALSE(krt::PlaceProgram(program, game));
    EXPECT_EQ(Inode(game + "wKRT"), Inode(program));
    const QString clash = mkdir(root() + "clash");
    mkdir(clash + "wKRT");
    // A folder in the way is reported and left standing, not deleted to make room.
    EXPECT_EQ(krt::PlaceProgram(program, clash).value_or(""),
              "Cannot create file " + clash + "wKRT");
    EXPECT_TRUE(QDir(clash + "wKRT").exists());
    // No temporary file stays beside the program after the replacement.
    EXPECT_EQ(QDir(game).entryList(QDir::Files | QDir::Hidden), QStringList({"wKRT"}));
}

TEST_F(GameFolders, ACopyOnAnotherFileSystemIsAnExecutableCopyAndAFullDiskLeavesNothing) {
    // /dev/shm is a file system of its own where it exists: no hard link reaches it.
    QTemporaryDir other(QStringLiteral("/dev/shm/krt-games-XXXXXX"));
    struct stat here {
    }, there{};
    // A hard link cannot cross file systems, so the copy is exercised only when the two device
    // numbers differ. Otherwise the test is skipped, since a link would be possible and prove
    // nothing.
    if (!other.isValid() || ::stat(QFile::encodeName(root()).constData(), &here) != 0 ||
        ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QString program = root() + "wKRT";
    Spit(program, std::string(100000, 'p'));
    const QString game = krt::FolderPath(other.path());
    {
        krt::test::DiskFull full(krt::test::FullAt::Middle, 5000);
        krt::ScopedWriteCalls seam(full);
        EXPECT_EQ(krt::PlaceProgram(program, game).value_or(""),
                  "Cannot create file " + game + "wKRT");
    }
    // Neither a partial program nor a hidden temporary file may stay in the folder.
    EXPECT_EQ(QDir(game).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The seam's scope has ended, so the same call now goes through in the folder the failure left
    // empty.
    ASSERT_FALSE(krt::PlaceProgram(program, game));
    EXPECT_EQ(Slurp(game + "wKRT"), Slurp(program));
    // This test sets no mode on the source file, yet the copy must be executable.
    EXPECT_TRUE(QFileInfo(game + "wKRT").isExecutable());
}

TEST_F(GameFolders, CopiedGameFilesAreTheSameBytesAndAFullDiskStopsTheCopy) {
    const QString from = mkdir(root() + "from"), to = mkdir(root() + "to");
    Spit(from + "!CL.txt", "1.00 2.00 1\r\n");
    Spit(from + "!PL.txt", std::string(50000, 'x'));
    Spit(from + "wKRT.ini", "[COMMON]\r\nGameName=g\r\n");
    Spit(from + "g.rep", "report");
    Spit(from + "old name.rep", "older report");
    Spit(from + "notes.txt", "not the game's");
    Spit(from + "wKRT", "program");
    QStringList copied;
    ASSERT_FALSE(krt::CopyGameFiles(from, to, &copied));
    // The list is compared in order, the reports last; notes.txt and the program wKRT are not
    // copied.
    EXPECT_EQ(copied, QStringList({"!CL.txt", "!PL.txt", "wKRT.ini", "g.rep", "old name.rep"}));
    for (const QString& name : copied)
        EXPECT_EQ(Slurp(to + name), Slurp(from + name)) << name.toStdString();
    // Equal counts mean that nothing was written beyond the names reported.
    EXPECT_EQ(QDir(to).entryList(QDir::Files | QDir::Hidden).size(), copied.size());

    const QString full = mkdir(root() + "full");
    // Emptied so that the list below speaks for the second copy alone.
    copied.clear();
    {
        // The small !CL.txt of 13 bytes gets through, and the copy stops at !PL.txt with its
        // 50000.
        krt::test::DiskFull disk(krt::test::FullAt::Middle, 1000);
        krt::ScopedWriteCalls seam(disk);
        EXPECT_EQ(krt::CopyGameFiles(from, full, &copied).value_or(""),
                  "Cannot create file " + full + "!PL.txt");
    }
    // A file is reported once it is complete, so the one that failed is absent. This list is what
    // RemoveMadeFolder is given to undo the copy.
    EXPECT_EQ(copied, QStringList({"!CL.txt"}));
    krt::RemoveMadeFolder(full, copied);
    EXPECT_FALSE(QFileInfo::exists(full));
    // The source must survive both the failed copy and the cleanup.
    EXPECT_EQ(Slurp(from + "!PL.txt"), std::string(50000, 'x'));
}

} // namespace
