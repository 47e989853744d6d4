/*
 * Checks the ini functions against real files, down to the exact bytes on disk. Each test works in
 * its own temporary folder: it may prepare a file with Spit, then calls the functions by path and
 * compares what they return, or what Slurp finds afterwards. The table-driven cases cover the
 * layout a write must keep or create, and the plain tests cover reading, whole numbers, refused
 * names and failing paths. Writes return an optional error message, so EXPECT_FALSE on one means
 * it succeeded, while reads fall back to the caller's default.
 */
#include "files/ini_file.h"
#include "tests/files/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace krt;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

// One write into a file that holds `before` (no file at all when `before` is absent), and the
// exact bytes it must leave.
struct WriteCase {
    // Also the source of the generated test name, so two cases must still differ once punctuation
    // and blanks have become underscores.
    const char* what;
    // Absent and empty are separate cases: with no value the write has to create the file, with an
    // empty string it finds one of zero bytes.
    std::optional<std::string> before;
    const char* section;
    const char* key;
    std::string value;
    // The whole file, line ends included, so a change to any line the write should not touch fails
    // the case too.
    std::string after;
};

// Test names and failure messages name the case, not its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.what;
}

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, LeavesExactlyTheseBytes) {
    const WriteCase& c = GetParam();
    QTemporaryDir dir;
    QString path = dir.filePath("wKRT.ini");
    if (c.before)
        Spit(path, *c.before);
    EXPECT_FALSE(WriteIniString(path, c.section, c.key, c.value));
    // If the write left no file, Slurp gives "<unreadable>", which matches no expected text.
    EXPECT_EQ(Slurp(path), c.after);
    // Only the file itself is left in the folder: the atomic save cleaned up behind it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// "\xC8\xE3\xF0\xE0" is "Игра" in Windows-1251.
const std::string Odd = "; made by hand\r\n"
                        "top=before any section\r\n"
                        "\t\xC8\xE3\xF0\xE0 \xFF\x01\r\n"
                        "[broken header\r\n"
                        "no equals sign here\r\n";

// Line ends follow the file: CRLF for a new or empty one, LF where the file already uses LF. In
// the last case each CR or LF of the value turns into a space and the ends are trimmed, so
// "a\r\n[WORK]\nGridSize=1\r" is stored as "a  [WORK] GridSize=1" on one line. When adding bytes
// as \x escapes, don't let a hex digit follow directly, because the escape would swallow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"rewrite in place", "[COMMON]\r\nGameName=old\r\nGameSize=200\r\n", "COMMON",
                  "GameName", "new", "[COMMON]\r\nGameName=new\r\nGameSize=200\r\n"},
        WriteCase{"case-blind match keeps the file's spelling up to the equals sign",
                  "  [ common ]  ; general\r\n  gamename   =   old value  \r\n", "COMMON",
                  "GameName", "x", "  [ common ]  ; general\r\n  gamename   =x\r\n"},
        WriteCase{"blanks before the old value go", "[CLASTER]\r\nNormal= 2\r\n", "CLASTER",
                  "Normal", "2", "[CLASTER]\r\nNormal=2\r\n"},
        WriteCase{"blanks typed around the value go", "[COMMON]\r\nGameName=  x  \r\n", "COMMON",
                  "GameName", "  x  ", "[COMMON]\r\nGameName=x\r\n"},
        WriteCase{"empty value rewritten", "[C]\r\nK=\r\n", "C", "K", "7", "[C]\r\nK=7\r\n"},
        WriteCase{"missing key goes after the section's last entry",
                  "[COMMON]\r\nA=1\r\n; about WORK\r\n\r\n[WORK]\r\nB=2\r\n", "COMMON", "Races",
                  "0", "[COMMON]\r\nA=1\r\nRaces=0\r\n; about WORK\r\n\r\n[WORK]\r\nB=2\r\n"},
        WriteCase{"section without entries gets the key under its header",
                  "[COMMON]\r\n; none yet\r\n[WORK]\r\n", "common", "Races", "0",
                  "[COMMON]\r\nRaces=0\r\n; none yet\r\n[WORK]\r\n"},
        WriteCase{"missing section goes at the end after an empty line", "[X]\r\nA=1\r\n", "WORK",
                  "GridSize", "50", "[X]\r\nA=1\r\n\r\n[WORK]\r\nGridSize=50\r\n"},
        WriteCase{"no second empty line", "[X]\r\nA=1\r\n\r\n", "WORK", "GridSize", "50",
                  "[X]\r\nA=1\r\n\r\n[WORK]\r\nGridSize=50\r\n"},
        WriteCase{"missing file is created", std::nullopt, "WORK", "GridSize", "50",
                  "[WORK]\r\nGridSize=50\r\n"},
        WriteCase{"empty file", std::string(), "WORK", "GridSize", "50",
                  "[WORK]\r\nGridSize=50\r\n"},
        WriteCase{"LF file keeps LF", "[X]\nA=1\nB=2\n", "x", "a", "9", "[X]\nA=9\nB=2\n"},
        WriteCase{"LF file without last line end", "[X]\nA=1", "X", "B", "3", "[X]\nA=1\nB=3\n"},
        WriteCase{"odd lines and lines before the first section stay byte for byte",
                  Odd + "[COMMON]\r\nGameName=a\r\n\xC8\xE3\xF0\xE0=\xE0\r\n", "COMMON", "top", "1",
                  Odd + "[COMMON]\r\nGameName=a\r\n\xC8\xE3\xF0\xE0=\xE0\r\ntop=1\r\n"},
        WriteCase{"first of duplicate keys wins", "[C]\r\nK=1\r\nk=2\r\n", "C", "K", "9",
                  "[C]\r\nK=9\r\nk=2\r\n"},
        WriteCase{"first of duplicate sections is the one written",
                  "[C]\r\nA=1\r\n[D]\r\n[c]\r\nK=2\r\n", "C", "K", "5",
                  "[C]\r\nA=1\r\nK=5\r\n[D]\r\n[c]\r\nK=2\r\n"},
        WriteCase{"value is trimmed", std::nullopt, "COMMON", "GameName", "  \xC8\xE3\xF0\xE0 7  ",
                  "[COMMON]\r\nGameName=\xC8\xE3\xF0\xE0 7\r\n"},
        WriteCase{"a line break in a value cannot start a line or a section", "[C]\r\nK=1\r\n", "C",
                  "K", "a\r\n[WORK]\nGridSize=1\r", "[C]\r\nK=a  [WORK] GridSize=1\r\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "LF file keeps LF"
        // becomes "LF_file_keeps_LF".
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(IniRead, ValuesDefaultsAndTheLengthLimit) {
    QTemporaryDir dir;
    QString path = dir.filePath("wKRT.ini");
    // No file exists yet, and the default comes back trimmed just as a stored value would.
    EXPECT_EQ(ReadIniString(path, "COMMON", "GameName", "  norvik2 "), "norvik2");
    // Shows that the cut comes before the trim. The first 2047 characters are 2046 x's and one
    // space, and trimming then drops that space; trimming first would leave it at the end of the
    // result.
    const std::string longValue = std::string(2046, 'x') + "  tail";
    Spit(path, "top=above\r\n"
               "[COMMON]\r\n"
               "GameName=  \xC8\xE3\xF0\xE0  \r\n"
               "Empty=\r\n"
               "Blank=   \r\n"
               "Tab=\tx\t\r\n"
               "Eq=a=b\r\n"
               "Long=" +
                   longValue +
                   "\r\n"
                   "Longer=" +
                   std::string(3000, 'y') +
                   "\r\n"
                   "Dup=first\r\n"
                   "DUP=second\r\n"
                   "[WORK]\r\n"
                   "Top=work\r\n");
    EXPECT_EQ(ReadIniString(path, "common", "gamename", "d"), "\xC8\xE3\xF0\xE0");
    // A key that is present but empty or blank gives an empty string; the default is for a missing
    // key, section or file.
    EXPECT_EQ(ReadIniString(path, "COMMON", "Empty", "d"), "");
    EXPECT_EQ(ReadIniString(path, "COMMON", "Blank", "d"), "");
    // Reading trims spaces only, so tabs stay part of the value.
    EXPECT_EQ(ReadIniString(path, "COMMON", "Tab", "d"), "\tx\t");
    EXPECT_EQ(ReadIniString(path, "COMMON", "Eq", "d"), "a=b");
    EXPECT_EQ(ReadIniString(path, "COMMON", "Long", "d"), std::string(2046, 'x'));
    EXPECT_EQ(ReadIniString(path, "COMMON", "Longer", "d"), std::string(2047, 'y'));
    EXPECT_EQ(ReadIniString(path, "COMMON", "Dup", "d"), "first");
    EXPECT_EQ(ReadIniString(path, "COMMON", "Missing", " d "), "d");
    EXPECT_EQ(ReadIniString(path, "NOSECTION", "GameName", "d"), "d");
    // An entry above every section belongs to none.
    EXPECT_EQ(ReadIniString(path, "COMMON", "top", "d"), "d");
    EXPECT_EQ(ReadIniString(path, "WORK", "top", "d"), "work");
}

TEST(IniRead, WholeNumbers) {
    QTemporaryDir dir;
    QString path = dir.filePath("wKRT.ini");
    EXPECT_EQ(ReadIniInt(path, "COMMON", "GameSize", 200), 200);
    Spit(path, "[COMMON]\nA= -12 \nB=\nC=abc\nD=1.0\nE=99999999999\nF=12x\nG=+7\n");
    // The entire value must be a number that fits 32 bits, otherwise the default 5 is returned:
    // "1.0" and "12x" are not cut down to 1 and 12, and 99999999999 is too large. H is not in the
    // file at all.
    const std::pair<const char*, std::int32_t> cases[] = {{"A", -12}, {"B", 5}, {"C", 5}, {"D", 5},
                                                          {"E", 5},   {"F", 5}, {"G", 7}, {"H", 5}};
    for (auto [key, want] : cases)
        EXPECT_EQ(ReadIniInt(path, "COMMON", key, 5), want) << key;
}

TEST(IniWriteInt, WritesPlainDecimal) {
    QTemporaryDir dir;
    QString path = dir.filePath("wKRT.ini");
    // The lowest 32-bit value is spelled as a subtraction because 2147483648 alone does not fit an
    // int.
    EXPECT_FALSE(WriteIniInt(path, "W", "A", -2147483647 - 1));
    EXPECT_FALSE(WriteIniInt(path, "W", "B", 0));
    EXPECT_EQ(Slurp(path), "[W]\r\nA=-2147483648\r\nB=0\r\n");
    EXPECT_EQ(ReadIniInt(path, "w", "a", 1), -2147483647 - 1);
}

TEST(IniNames, NamesThatWouldBreakTheFileAreRefused) {
    QTemporaryDir dir;
    QString path = dir.filePath("wKRT.ini");
    const std::string before = "[C]\r\nK=1\r\n";
    Spit(path, before);
    // Each name would be lost or read back as something else. For instance, key "K=1" would give
    // the line "K=1=v", which reads as K holding "1=v", and ";K" would turn the entry into a
    // comment.
    const std::pair<const char*, const char*> bad[] = {
        {"C]", "K"},   {"C\r\n[D", "K"}, {"", "K"},   {"  ", "K"},  {"C", "K=1"},
        {"C", "K\nX"}, {"C", ""},        {"C", ";K"}, {"C", " [K"}, {"C", "\t"}};
    for (auto [section, key] : bad) {
        auto err = WriteIniString(path, section, key, "v");
        // ASSERT rather than EXPECT, since the next line dereferences the error.
        ASSERT_TRUE(err) << section << "/" << key;
        EXPECT_EQ(*err, "Unable to write to " + path);
        // Reading with a refused name gives the default without an error, even though the file
        // does hold K=1 under [C].
        EXPECT_EQ(ReadIniString(path, section, key, "d"), "d");
        EXPECT_EQ(ReadIniInt(path, section, key, 3), 3);
    }
    EXPECT_EQ(Slurp(path), before);
}

TEST(IniFailures, UnwritableOrUnreadableFileIsReportedAndKept) {
    QTemporaryDir dir;
    // A regular file where the folder should be: nothing can be created there.
    Spit(dir.filePath("plain"), "x");
    QString inFile = dir.filePath("plain/wKRT.ini");
    auto err = WriteIniString(inFile, "C", "K", "v");
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "Unable to write to " + inFile);
    err = WriteIniInt(inFile, "C", "K", 1);
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "Unable to write to " + inFile);

    // A folder standing where the file should be cannot be read; it must not be replaced.
    QString folder = dir.filePath("wKRT.ini");
    ASSERT_TRUE(QDir(dir.path()).mkdir("wKRT.ini"));
    // The file inside lets the end of the test prove that the folder's content survived, not just
    // that some folder stands there.
    Spit(folder + "/inside", "kept");
    // An unreadable path looks like a missing entry to a reader; only the write below reports it.
    EXPECT_EQ(ReadIniString(folder, "C", "K", "d"), "d");
    EXPECT_EQ(ReadIniInt(folder, "C", "K", 4), 4);
    err = WriteIniString(folder, "C", "K", "v");
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "Unable to write to " + folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(Slurp(folder + "/inside"), "kept");
}

} // namespace
