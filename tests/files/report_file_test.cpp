/*
 * Saves reports into temporary folders and checks the returned path, the bytes on disk and the
 * error text. A game name in Windows-1251 goes in and a file name under the given folder comes
 * out; the tests then read that path back. Listing the folder afterwards shows whether anything
 * else was left there. Failures are provoked by names, entries and permissions that the file
 * system itself refuses.
 */
#include "files/cp1251.h"
#include "files/report_file.h"
#include "tests/files/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace krt;
using krt::test::Slurp;

namespace {

// Folders, hidden and system entries are listed too, so a stray temporary file or a misplaced
// folder makes a comparison fail.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

TEST(SaveReportFile, CyrillicNameOnDiskWindows1251Inside) {
    ASSERT_TRUE(Cp1251Available());
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const std::string game = "\xC8\xE3\xF0\xE0 7"; // "Игра 7"
    const LineList memo{"Vantor PLUS " + game + " FULL Report Turn 0 ", "", "\xDF"};

    // The old report is 49 bytes and the new one 45, so writing over it without cutting it would
    // leave a four-byte tail that the comparison below catches.
    QFile old(folder + QString::fromUtf8("Игра_7.rep"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, longer report that must go away whole\r\n");
    old.close();

    ReportSave save = SaveReportFile(folder, game, memo);
    EXPECT_FALSE(save.error);
    EXPECT_EQ(save.path, folder + QString::fromUtf8("Игра_7.rep"));
    EXPECT_EQ(Slurp(save.path), LinesToBytes(memo));
    EXPECT_EQ(FilesIn(folder), QStringList{QString::fromUtf8("Игра_7.rep")});
}

TEST(SaveReportFile, NameNeverLeavesTheFolder) {
    struct Case {
        std::string game;
        QString file;
    };
    // A slash, backslash, colon, question mark or zero byte turns into one underscore, while two
    // spaces together give a single one. Dots stay, since without a separator they name no parent
    // folder. The length 9 keeps the zero byte, at which a plain literal would end.
    const Case cases[] = {
        {std::string("!PL.txt\0x", 9), "!PL.txt_x.rep"},
        {"..", "...rep"},
        {".", "..rep"},
        {"../escape", ".._escape.rep"},
        {"..\\..\\escape", ".._.._escape.rep"},
        {"/etc/passwd", "_etc_passwd.rep"},
        {"  ", "_.rep"},
        {"a/b:c?", "a_b_c_.rep"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        ReportSave save = SaveReportFile(folder, c.game, LineList{"x"});
        EXPECT_FALSE(save.error) << c.game.c_str();
        EXPECT_EQ(save.path, folder + c.file) << c.game.c_str();
        EXPECT_EQ(FilesIn(folder), QStringList{c.file}) << c.game.c_str();
        EXPECT_EQ(QFileInfo(save.path).absolutePath(), dir.path()) << c.game.c_str();
    }
}

TEST(SaveReportFile, NamesTooLongForTheFileSystemGiveTheCreateError) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // 300 bytes, and 200 Cyrillic letters that take 400 bytes in UTF-8: both over 255.
    const std::string games[] = {std::string(300, 'a'), std::string(200, '\xE0')};
    // The Cyrillic name has only 204 characters with its ending, so it tells a limit on bytes from
    // one on characters. The name is not shortened: the save fails and still returns the path it
    // tried.
    for (const auto& game : games) {
        ReportSave save = SaveReportFile(folder, game, LineList{"x"});
        ASSERT_TRUE(save.error);
        EXPECT_EQ(*save.error, "Cannot create file " + save.path);
        EXPECT_EQ(save.path.left(folder.size()), folder);
    }
    EXPECT_TRUE(FilesIn(folder).isEmpty());
}

TEST(SaveReportFile, AnExistingReportWithTheLongestNameIsReplaced) {
    // 251 + ".rep" = 255 bytes, the most a name may hold; 125 Cyrillic letters and "x" take 251
    // bytes in UTF-8 too.
    const std::string games[] = {std::string(251, 'a'), std::string(125, '\xE0') + "x"};
    for (const auto& game : games) {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        const QString path = ReportFilePath(folder, game);
        // Measured in the encoded form that reaches the disk. At exactly 255 bytes, no temporary
        // name made by adding to this one would fit.
        ASSERT_EQ(QFile::encodeName(QFileInfo(path).fileName()).size(), 255);
        krt::test::Spit(path, "old report\r\n");
        ReportSave save = SaveReportFile(folder, game, LineList{"new"});
        EXPECT_FALSE(save.error);
        EXPECT_EQ(Slurp(path), "new\r\n");
        EXPECT_EQ(FilesIn(folder).size(), 1);
    }
}

TEST(SaveReportFile, UncreatableFileGivesTheCreateError) {
    QTemporaryDir dir;
    // A regular file standing where the folder should be, and a folder standing where the
    // report should be: both refuse the file whoever runs the test.
    QFile blocker(dir.filePath("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("game.rep"));
    const QString folders[] = {dir.filePath("notafolder") + "/", dir.path() + "/"};
    for (const QString& folder : folders) {
        ReportSave save = SaveReportFile(folder, "game", LineList{"x"});
        EXPECT_EQ(save.path, folder + "game.rep");
        ASSERT_TRUE(save.error);
        EXPECT_EQ(*save.error, "Cannot create file " + folder + "game.rep");
    }
}

TEST(SaveReportFile, ReadOnlyFolderGivesTheCreateError) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ReportSave save = SaveReportFile(dir.path() + "/", "game", LineList{"x"});
    // Write access comes back before the assertions, because a failing ASSERT leaves the test at
    // once and clearing entries out of the folder needs it.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(save.error);
    EXPECT_EQ(*save.error, "Cannot create file " + save.path);
}

} // namespace
