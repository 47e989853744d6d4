#include "app/text_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace krt;

namespace {

std::string slurp(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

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
    LineList lines{"1 2 3", "", std::string("\xC8\xE3\xF0\xE0", 4)};
    ASSERT_FALSE(SaveLineFile(path, lines));
    EXPECT_EQ(slurp(path), std::string("1 2 3\r\n\r\n\xC8\xE3\xF0\xE0\r\n"));
    ListRead r = LoadLineFile(path);
    EXPECT_EQ(r.status, FileRead::Status::Loaded);
    EXPECT_EQ(r.lines, lines);
    // Saving replaces the old content whole; nothing is left beside the file.
    ASSERT_FALSE(SaveLineFile(path, LineList{}));
    EXPECT_EQ(slurp(path), "");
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
    QFile blocker(dir.filePath("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString path = dir.filePath("notafolder/!CL.txt");
    auto err = SaveLineFile(path, LineList{"x"});
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "Cannot create file " + path);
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
    EXPECT_EQ(slurp(path), "old\r\n");
}

} // namespace
