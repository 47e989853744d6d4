/*
 * Checks how settings are stored in an INI file and read back, with defaults for what is absent. A
 * save fills the COMMON, CLASTER and WORK sections and the close adds ABOUT; both edit the
 * existing text in place, so in a new file the order of the two calls decides which section comes
 * first. The expected bytes stand in two constants that the tests join in either order. Later
 * tests make writes fail and compare the one-write functions with the key-by-key ones.
 */
#include "files/ini_file.h"
#include "files/settings.h"
#include "tests/files/file_bytes.h"
#include "tests/files/file_faults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace krt;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

// What a save of Stored() must give in a new file, byte for byte. A blank line parts the sections
// and none follows the last.
const std::string Parameters = "[COMMON]\r\n"
                               "GameName=\xC8\xE3\xF0\xE0 7\r\n"
                               "GameSize=300\r\n"
                               "Races=4\r\n"
                               "\r\n"
                               "[CLASTER]\r\n"
                               "ClasterSize=30\r\n"
                               "HW=2\r\n"
                               "DW=3\r\n"
                               "Normal=4\r\n"
                               "Big=5\r\n"
                               "Super=6\r\n"
                               "Rich=7\r\n"
                               "Trash=8\r\n"
                               "\r\n"
                               "[WORK]\r\n"
                               "PixPerYe=0\r\n"
                               "GridSize=-1\r\n";

const std::string About = "[ABOUT]\r\n"
                          "About=Vantor PLUS. RorIzi\r\n"
                          "Program=wKRT.exe\r\n"
                          "Version=1.00  (20.07.2002)\r\n"
                          "Author=wKRT developers, 2002\r\n"
                          "e-mail=none\r\n";

// Each value differs from the one in a default Settings, so a key skipped on writing or reading
// shows up. The spaces around the name are there to be trimmed, and 0 and -1 show that no range is
// applied.
Settings Stored() {
    Settings s;
    s.gameName = "  \xC8\xE3\xF0\xE0 7 ";
    s.gameSize = 300;
    s.races = 4;
    s.clasterSize = 30;
    s.hw = 2;
    s.dw = 3;
    s.normal = 4;
    s.big = 5;
    s.super = 6;
    s.rich = 7;
    s.trash = 8;
    s.pixPerYe = 0;
    s.gridSize = -1;
    return s;
}

TEST(Settings, NoFileGivesEveryReadDefault) {
    QTemporaryDir dir;
    Settings s = LoadSettings(dir.filePath("wKRT.ini"));
    // Comparing with Settings{} alone would pass whatever its defaults are, so several are also
    // pinned as literals below.
    EXPECT_EQ(s, Settings{});
    EXPECT_EQ(s.gameName, "norvik2");
    EXPECT_EQ(s.pixPerYe, 2);
    EXPECT_EQ(s.gridSize, 50);
    EXPECT_EQ(s.gameSize, 200);
    EXPECT_EQ(s.clasterSize, 25);
    EXPECT_EQ(s.big, 2);
    EXPECT_EQ(s.super, 1);
}

TEST(Settings, SaveWritesTheFixedOrderAndLoadReadsItBack) {
    QTemporaryDir dir;
    QString path = dir.filePath("wKRT.ini");
    ASSERT_FALSE(SaveSettings(path, Stored()));
    EXPECT_EQ(Slurp(path), Parameters);
    EXPECT_FALSE(SettingsFileError(path));

    Settings back = LoadSettings(path);
    // The name comes back without its outer spaces because they were already dropped on writing,
    // as the bytes above show.
    Settings want = Stored();
    want.gameName = "\xC8\xE3\xF0\xE0 7";
    EXPECT_EQ(back, want);

    // A second save rewrites in place; the close then adds ABOUT behind.
    ASSERT_FALSE(SaveSettings(path, back));
    ASSERT_FALSE(WriteAboutSection(path));
    EXPECT_EQ(Slurp(path), Parameters + "\r\n" + About);
}

TEST(Settings, AboutFirstWhenTheCloseCreatesTheFile) {
    QTemporaryDir dir;
    QString path = dir.filePath("wKRT.ini");
    ASSERT_FALSE(WriteAboutSection(path));
    EXPECT_EQ(Slurp(path), About);
    // The existing ABOUT keeps its place and the new sections go behind it after a blank line, the
    // reverse of the order in the test above.
    ASSERT_FALSE(SaveSettings(path, Stored()));
    EXPECT_EQ(Slurp(path), About + "\r\n" + Parameters);
    // Hand edits of ABOUT are written back at the next close.
    Spit(path, "[about]\r\nauthor=someone else\r\n");
    ASSERT_FALSE(WriteAboutSection(path));
    // Section and key names match without regard to case and keep the spelling found in the file.
    // The value of author is replaced where it stands, and the four missing keys are added behind
    // it in their usual order.
    EXPECT_EQ(Slurp(path), "[about]\r\nauthor=wKRT developers, 2002\r\n"
                           "About=Vantor PLUS. RorIzi\r\nProgram=wKRT.exe\r\n"
                           "Version=1.00  (20.07.2002)\r\ne-mail=none\r\n");
}

TEST(Settings, StoredOddValuesReadAsTheirDefaults) {
    QTemporaryDir dir;
    QString path = dir.filePath("wKRT.ini");
    // An empty text value is kept as empty, while an empty or non-numeric number falls back to its
    // default: "big" gives 200 and nothing gives 0. Spaces around a number are ignored, so " 20 "
    // reads as 20.
    Spit(path, "[COMMON]\r\nGameName=\r\nGameSize=big\r\nRaces=\r\n"
               "[WORK]\r\nPixPerYe=99\r\nGridSize= 20 \r\n");
    Settings s = LoadSettings(path);
    EXPECT_EQ(s.gameName, "");
    EXPECT_EQ(s.gameSize, 200);
    EXPECT_EQ(s.races, 0);
    EXPECT_EQ(s.pixPerYe, 99); // the window brings it into the control's range
    EXPECT_EQ(s.gridSize, 20);
    EXPECT_EQ(s.hw, 1);
}

TEST(Settings, UnknownKeysAndSectionsSurviveASave) {
    QTemporaryDir dir;
    QString path = dir.filePath("wKRT.ini");
    const std::string before = "; the game master's notes\r\n"
                               "[COMMON]\r\n"
                               "GameName=old\r\n"
                               "Mine=keep me\r\n"
                               "[EXTRA]\r\n"
                               "GameSize=1\r\n"
                               "[WORK]\r\n"
                               "GridSize=10\r\n"
                               "Zoom=3\r\n";
    Spit(path, before);
    Settings s;
    ASSERT_FALSE(SaveSettings(path, s));
    // Missing keys go to the end of their own section, so GameSize and Races land after Mine and
    // before [EXTRA], whose own GameSize stays 1. CLASTER is missing altogether and is appended
    // last, even though a new file has it before WORK.
    EXPECT_EQ(Slurp(path), "; the game master's notes\r\n"
                           "[COMMON]\r\n"
                           "GameName=norvik2\r\n"
                           "Mine=keep me\r\n"
                           "GameSize=200\r\n"
                           "Races=0\r\n"
                           "[EXTRA]\r\n"
                           "GameSize=1\r\n"
                           "[WORK]\r\n"
                           "GridSize=50\r\n"
                           "Zoom=3\r\n"
                           "PixPerYe=2\r\n"
                           "\r\n"
                           "[CLASTER]\r\n"
                           "ClasterSize=25\r\n"
                           "HW=1\r\n"
                           "DW=2\r\n"
                           "Normal=3\r\n"
                           "Big=2\r\n"
                           "Super=1\r\n"
                           "Rich=2\r\n"
                           "Trash=3\r\n");
}

TEST(Settings, AWriteErrorStopsTheSequenceAndNamesTheFile) {
    QTemporaryDir dir;
    Spit(dir.filePath("plain"), "x");
    QString path = dir.filePath("plain/wKRT.ini");
    auto err = SaveSettings(path, Settings{});
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "Unable to write to " + path);
    err = WriteAboutSection(path);
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "Unable to write to " + path);

    // A settings file that cannot be read is left alone rather than replaced by defaults.
    QString unreadable = dir.filePath("wKRT.ini");
    EXPECT_FALSE(SettingsFileError(unreadable)); // missing is no error
    ASSERT_TRUE(QDir(dir.path()).mkdir("wKRT.ini"));
    EXPECT_EQ(SettingsFileError(unreadable), "Cannot open file " + unreadable);
    // An unreadable file loads as plain defaults, just as a missing one does; SettingsFileError is
    // what tells the two apart.
    EXPECT_EQ(LoadSettings(unreadable), Settings{});
    err = SaveSettings(unreadable, Settings{});
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "Unable to write to " + unreadable);
    EXPECT_TRUE(QDir(unreadable).exists());
}

TEST(Settings, AFullDiskStopsTheSequenceAndKeepsTheOldFile) {
    using krt::test::FullAt;
    for (FullAt at : {FullAt::FirstByte, FullAt::Middle, FullAt::Flush}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("wKRT.ini");
        // A save carries comment lines over, so the 5000 characters make the new content long as
        // well as the old.
        const std::string old = Parameters + "; " + std::string(5000, 'c') + "\r\n";
        Spit(path, old);
        krt::test::DiskFull full(at);
        ScopedWriteCalls seam(full);
        // A braced list is evaluated from left to right, so the save runs first and the ABOUT
        // write second, both on the same simulated disk.
        for (auto err : {SaveSettings(path, Settings{}), WriteAboutSection(path)}) {
            ASSERT_TRUE(err) << krt::test::FullAtName(at);
            EXPECT_EQ(*err, "Unable to write to " + path);
        }
        EXPECT_EQ(Slurp(path), old) << krt::test::FullAtName(at);
        EXPECT_EQ(krt::test::NamesIn(dir.path()), QStringList{"wKRT.ini"});
    }
}

TEST(Settings, TheCloseAndTheSaveInOneWriteGiveTheBytesOfTheKeyByKeyWrites) {
    const char* starts[] = {
        nullptr, // no file
        "",
        "[COMMON]\r\nGameSize=1\r\n",
        "; mine\n[Mine]\nfoo=bar\n[WORK]\nGridSize = 7\n[CLASTER]\nHW=9", // LF, no last end
        "[ABOUT]\rAbout=changed by hand\r[COMMON]\rRaces=2\r\r",          // CR alone
        "\r\n[common]\r\ngamename=  old \r\n[COMMON]\r\nGameName=second\r\n",
    };
    for (const char* start : starts) {
        SCOPED_TRACE(start ? start : "no file");
        QTemporaryDir dir;
        const QString keyByKey = dir.filePath("a.ini"), once = dir.filePath("b.ini");
        const QString saveByKey = dir.filePath("c.ini"), saveOnce = dir.filePath("d.ini");
        // A null start leaves all four paths without a file, which is a different case from the
        // empty file that "" makes.
        if (start)
            for (const QString& p : {keyByKey, once, saveByKey, saveOnce})
                Spit(p, start);
        // ABOUT is written first because, in a new file, the order of the calls sets the order of
        // the sections. The single write on close has to match that, so swapping these two lines
        // would break the comparison.
        ASSERT_FALSE(WriteAboutSection(keyByKey));
        ASSERT_FALSE(SaveSettings(keyByKey, Stored()));
        ASSERT_FALSE(WriteSettingsOnClose(once, Stored()));
        EXPECT_EQ(Slurp(once), Slurp(keyByKey));
        ASSERT_FALSE(SaveSettings(saveByKey, Stored()));
        ASSERT_FALSE(krt::WriteSettingsOnSave(saveOnce, Stored()));
        EXPECT_EQ(Slurp(saveOnce), Slurp(saveByKey));
    }

    QTemporaryDir dir;
    const QString unreadable = dir.filePath("wKRT.ini");
    ASSERT_TRUE(QDir(dir.path()).mkdir("wKRT.ini"));
    EXPECT_EQ(WriteSettingsOnClose(unreadable, Settings{}), "Unable to write to " + unreadable);
    EXPECT_EQ(krt::WriteSettingsOnSave(unreadable, Settings{}), "Unable to write to " + unreadable);
    EXPECT_TRUE(QDir(unreadable).exists());
}

} // namespace
