// The journal on the disk: only ever appended to, and on the disk before the files it explains.

#include "files/journal_file.h"
#include "files/text_file.h"
#include "tests/files/file_bytes.h"
#include "tests/files/file_faults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace krt;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

class JournalOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + "/";
        journalPath = folder + JournalFile::FileName;
    }
    QTemporaryDir dir;
    QString folder, journalPath;
};

TEST_F(JournalOnDisk, IsSyncedBeforeTheFilesItExplainsAreReplaced) {
    Spit(journalPath, "");
    JournalFile journal(folder);
    ASSERT_FALSE(journal.open());
    const ino_t inode = krt::test::InodeOf(journalPath);
    krt::test::SyncLog log;
    ScopedWriteCalls seam(log);

    // A line that waits (an undo) is written by the window's timer without a sync...
    journal.recorder()->undo();
    ASSERT_FALSE(journal.flushLater());
    EXPECT_TRUE(log.syncs.empty());
    EXPECT_EQ(Slurp(journalPath), std::string(JournalHeader) + "\r\nundo\r\n");
    // ...and a save's line, which files follow, reaches the disk before they are written.
    journal.recorder()->save(JournalSave::All, GameParameters{});
    ASSERT_FALSE(WriteWholeFile(folder + "!CL.txt", "1 1 1\r\n"));
    ASSERT_EQ(log.syncs.size(), 3u);
    EXPECT_EQ(log.syncs[0].inode, inode);
    EXPECT_FALSE(log.syncs[0].folder);
    EXPECT_NE(log.syncs[1].inode, inode); // the list's temporary file
    EXPECT_TRUE(log.syncs[2].folder);
    EXPECT_EQ(Slurp(journalPath).substr(Slurp(journalPath).size() - 10), "save all\r\n");
}

TEST_F(JournalOnDisk, AFailedAppendTakesBackWhatItWroteAndATornJournalIsLeftAlone) {
    const std::string old = std::string(JournalHeader) + "\nrun cl=- pl=- ini=-\n";
    Spit(journalPath, old);
    {
        JournalFile journal(folder);
        ASSERT_FALSE(journal.open());
        EXPECT_EQ(journal.state(), JournalFile::State::On) << "LF line ends read as any other";
        krt::test::DiskFull full(krt::test::FullAt::Middle, 3); // "sav" goes in, then no more
        ScopedWriteCalls seam(full);
        journal.recorder()->save(JournalSave::All, GameParameters{});
        EXPECT_EQ(journal.takeError(), "Cannot create file " + journalPath);
        EXPECT_EQ(journal.state(), JournalFile::State::Failed);
        EXPECT_EQ(journal.trouble(), JournalFile::Trouble::AppendFailed);
        EXPECT_GT(full.faults, 0);
    }
    EXPECT_EQ(Slurp(journalPath), old) << "whole lines only, the old ones kept";

    const std::string torn = old + "redraw\nplace 3";
    Spit(journalPath, torn);
    JournalFile journal(folder);
    EXPECT_EQ(journal.open(), "Cannot create file " + journalPath);
    EXPECT_EQ(journal.trouble(), JournalFile::Trouble::TornLastLine);
    EXPECT_EQ(journal.troubleLine(), 4);
    EXPECT_TRUE(JournalTroubleReason(journal).contains("its last line 4 has no line end"));
    EXPECT_EQ(journal.recorder(), nullptr);
    EXPECT_FALSE(journal.flush());
    EXPECT_EQ(Slurp(journalPath), torn) << "never cut";
}

} // namespace
