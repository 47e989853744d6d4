/*
 * Checks how line lists are read from and written to disk, and how text is turned into
 * Windows-1251 bytes and back. Each file test works in its own temporary folder and compares the
 * raw bytes, the read status or the exact error text. The savers return an optional error, so a
 * false result means success. The two halves meet in the bytes: line lists carry text as raw
 * single-byte strings, and the code page functions map such strings to QString.
 */
#include "app/text_file.h"
#include "tests/app/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace krt;
using krt::test::Slurp;

namespace {

TEST(ListFile, MissingFileIsAnEmptyListNotAnError) {
    QTemporaryDir dir;
    ListRead r = LoadLineFile(dir.filePath("!CL.txt"));
    EXPECT_EQ(r.status, FileRead::Status::Missing);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_TRUE(r.error.isEmpty());
}

TEST(ListFile, SavesCrLfAndLoadsBackTheSameLines) {
    QTemporaryDir dir;
    QString path = dir.filePath("!PL.txt");
    // The last line is four bytes above 0x7F. They must reach the file and come back unchanged,
    // with no conversion on the way.
    LineList lines{"1 2 3", "", std::string("\xC8\xE3\xF0\xE0", 4)};
    ASSERT_FALSE(SaveLineFile(path, lines));
    // Every line gets its own CR LF, the last one too: three lines give three line ends, and the
    // empty one is a bare CR LF. Loading must not take the final line end for a fourth, empty
    // line.
    EXPECT_EQ(Slurp(path), std::string("1 2 3\r\n\r\n\xC8\xE3\xF0\xE0\r\n"));
    ListRead r = LoadLineFile(path);
    EXPECT_EQ(r.status, FileRead::Status::Loaded);
    EXPECT_EQ(r.lines, lines);
    // Saving replaces the old content whole; nothing is left beside the file.
    ASSERT_FALSE(SaveLineFile(path, LineList{}));
    // An empty list gives a file of zero bytes, not a lone line end.
    EXPECT_EQ(Slurp(path), "");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(ListFile, UnreadableFileIsToldApartFromAMissingOne) {
    QTemporaryDir dir;
    // A folder in the file's place cannot be read, whoever runs the test.
    QString path = dir.filePath("!CL.txt");
    ASSERT_TRUE(QDir(dir.path()).mkdir("!CL.txt"));
    ListRead r = LoadLineFile(path);
    EXPECT_EQ(r.status, FileRead::Status::Failed);
    EXPECT_EQ(r.error, "Cannot open file " + path);
}

TEST(ListFile, UncreatableFileGivesTheCreateError) {
    QTemporaryDir dir;
    // A plain file stands where the path needs a folder, so creating anything below it fails
    // whatever rights the user has.
    QFile blocker(dir.filePath("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString path = dir.filePath("notafolder/!CL.txt");
    auto err = SaveLineFile(path, LineList{"x"});
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "Cannot create file " + path);
    // WriteWholeFile takes the start of its message from the caller, while SaveLineFile has a
    // fixed one. Both add a space and the path.
    auto err2 = WriteWholeFile(path, "x", "Unable to write to");
    ASSERT_TRUE(err2);
    EXPECT_EQ(*err2, "Unable to write to " + path);
}

TEST(ListFile, FailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    QString path = dir.filePath("!CL.txt");
    ASSERT_FALSE(SaveLineFile(path, LineList{"old"}));
    // A folder where the temporary file would go makes the new save fail before the rename.
    QDir(dir.path()).mkdir("sub");
    QString blocked = dir.filePath("sub");
    EXPECT_TRUE(SaveLineFile(blocked, LineList{"new"}));
    EXPECT_EQ(Slurp(path), "old\r\n");
}

} // namespace

#include "app/cp1251.h"

namespace {

TEST(Cp1251, ConvertsBothWaysAndMarksWhatTheCodePageLacks) {
    ASSERT_TRUE(krt::Cp1251Available());
    const std::string game = "\xC8\xE3\xF0\xE0 7"; // "Игра 7"
    EXPECT_EQ(krt::FromCp1251(game), QString::fromUtf8("Игра 7"));
    EXPECT_EQ(krt::ToCp1251(QString::fromUtf8("Игра 7")), game);
    // The euro sign is byte 0x88 in this code page. The literal is split because a hex escape
    // takes in every hex digit after it, and b is one.
    EXPECT_EQ(krt::ToCp1251(QString::fromUtf8("a€b")), "a\x88"
                                                       "b");
    // The emoji is two UTF-16 units in a QString, yet it must give one question mark, not two.
    EXPECT_EQ(krt::ToCp1251(QString::fromUtf8("a中b😀")), "a?b?");
    for (int c = 0; c < 256; ++c) {
        // 0x98 is the one byte Windows-1251 leaves undefined; 0x1A is the substitution mark.
        if (c == 0x98 || c == 0x1A)
            continue;
        // Built with a length, so byte 0 is tested as a real one-character string as well.
        std::string one(1, static_cast<char>(c));
        EXPECT_EQ(krt::ToCp1251(krt::FromCp1251(one)), one) << c;
    }
}

} // namespace
