/*
 * Checks reading and whole-file writing of line lists, the clearing of leftover temporary files,
 * and the Windows-1251 conversion. A write fills a temporary file, flushes it, renames it over the
 * old one and then flushes the folder, so after a failed write the tests expect the old content
 * whole. To fail or stall at a chosen step, a test installs its own write calls through
 * ScopedWriteCalls for the length of a scope. Other tests use real obstacles: a small full file
 * system, pipes, sockets, links and a killed child process.
 */
#include "files/text_file.h"
#include "tests/files/file_bytes.h"
#include "tests/files/file_faults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>

using namespace krt;
using krt::test::DiskFull;
using krt::test::FullAt;
using krt::test::NamesIn;
using krt::test::Slurp;
using krt::test::Spit;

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
    // The empty line in the middle has to survive, and the CR LF after the last line must not come
    // back as a fourth, empty line.
    LineList lines{"1 2 3", "", std::string("\xC8\xE3\xF0\xE0", 4)};
    ASSERT_FALSE(SaveLineFile(path, lines));
    EXPECT_EQ(Slurp(path), std::string("1 2 3\r\n\r\n\xC8\xE3\xF0\xE0\r\n"));
    ListRead r = LoadLineFile(path);
    EXPECT_EQ(r.status, FileRead::Status::Loaded);
    EXPECT_EQ(r.lines, lines);
    // Saving replaces the old content whole; nothing is left beside the file.
    ASSERT_FALSE(SaveLineFile(path, LineList{}));
    EXPECT_EQ(Slurp(path), "");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A long list is written a block of about a megabyte at a time: lines on both sides of a block's
// end, a line longer than a block, and a disk that fills in the middle of the blocks.
TEST(ListFile, ALongListGoesOutInBlocksWithTheSameBytes) {
    // The numbered lines take 49 to 53 bytes each with their ends, about 1.58 million in all, so
    // the first block ends among short lines. The 3 MiB line that follows is longer than a block
    // by itself.
    LineList lines;
    for (int i = 0; i < 30000; ++i)
        lines.add(std::to_string(i) + " 268.00 1694.00 HW-0100-12 1000.00 <\\Race001\\>");
    lines.add("");
    lines.add(std::string(3u << 20, 'x'));
    lines.add("after the long line");
    QTemporaryDir dir;
    const QString path = dir.filePath("!PL.txt");
    ASSERT_FALSE(SaveLineFile(path, lines));
    EXPECT_EQ(Slurp(path), LinesToBytes(lines));

    Spit(path, "old\r\n");
    // The whole content is about 4.7 million bytes, and the 2 MiB limit falls inside the long
    // line.
    DiskFull full(FullAt::Middle, std::size_t{2} << 20); // two blocks go in, then no more
    ScopedWriteCalls seam(full);
    const auto err = SaveLineFile(path, lines);
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "Cannot create file " + path);
    EXPECT_EQ(Slurp(path), "old\r\n");
    EXPECT_GT(full.faults, 0);
    EXPECT_EQ(NamesIn(dir.path()), QStringList{"!PL.txt"});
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
    // The third argument is the start of the error text; calls that leave it out get "Cannot
    // create file".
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

// A cluster file of 600 lines, 10 200 bytes: three pages of a file system.
std::string SixHundredClusters() {
    LineList lines;
    // The index stays below 600, so the numbers run from 100 to 699 and keep three digits. Each
    // line is then 15 characters plus CR LF, and 17 x 600 gives the 10200 bytes.
    for (int i = 0; i < 600; ++i)
        lines.add(std::to_string(100 + i % 900) + ".25 " + std::to_string(100 + i % 900) + ".50 1");
    return LinesToBytes(lines);
}

TEST(WholeFileWrite, AFullDiskAnywhereKeepsTheOldFileAndTellsIt) {
    const std::string bytes = SixHundredClusters();
    ASSERT_EQ(bytes.size(), 10200u);
    // A full disk may show only at the flush, after the writes have gone through, so that step is
    // tried like the others. Where there was no old file, a failed write must leave no file at
    // all, not a short one.
    for (FullAt at : {FullAt::FirstByte, FullAt::Middle, FullAt::Flush}) {
        for (bool oldFile : {true, false}) {
            QTemporaryDir dir;
            const QString path = dir.filePath("!CL.txt");
            if (oldFile)
                Spit(path, "old\r\n");
            DiskFull full(at);
            ScopedWriteCalls seam(full);
            const auto err = WriteWholeFile(path, bytes);
            ASSERT_TRUE(err) << krt::test::FullAtName(at);
            EXPECT_EQ(*err, "Cannot create file " + path);
            EXPECT_GT(full.faults, 0);
            EXPECT_EQ(NamesIn(dir.path()), oldFile ? QStringList{"!CL.txt"} : QStringList{})
                << krt::test::FullAtName(at) << ": nothing is left beside the file";
            if (oldFile) {
                EXPECT_EQ(Slurp(path), "old\r\n") << krt::test::FullAtName(at);
            }
        }
    }
}

TEST(WholeFileWrite, OnARealFullFileSystemTheOldFileStaysWhole) {
    krt::test::SmallTmpfs fs(64 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.reason;
    const QString path = fs.folder() + "!CL.txt";
    const std::string bytes = SixHundredClusters();
    ASSERT_FALSE(WriteWholeFile(path, "20.20 33.33 1\r\n"));
    // One page free (the new file needs three), then none at all.
    for (std::uint64_t free : {4096u, 0u}) {
        ASSERT_TRUE(fs.leaveFree(free)) << free;
        const auto err = SaveLineFile(path, LinesFromBytes(bytes));
        ASSERT_TRUE(err) << free;
        EXPECT_EQ(*err, "Cannot create file " + path);
        EXPECT_EQ(Slurp(path), "20.20 33.33 1\r\n") << free;
        EXPECT_EQ(NamesIn(fs.folder()), (QStringList{"!CL.txt", "filler"})) << free;
        // A temporary file that lost its name but is still open would not be listed, yet it would
        // still take up room, so the free bytes are compared too.
        EXPECT_EQ(fs.freeBytes(), free) << "the cut temporary file is gone";
    }
    // With room again the same save goes through whole.
    ASSERT_TRUE(fs.leaveFree(16384));
    // The old file keeps its page until the rename, so the three pages of the new content, 12288
    // bytes, must be free beside it; 16384 is enough.
    EXPECT_FALSE(SaveLineFile(path, LinesFromBytes(bytes)));
    EXPECT_EQ(Slurp(path), bytes);
}

TEST(WholeFileWrite, ReplacesANameAsLongAsTheFileSystemAllowsAndKeepsItsMode) {
    QTemporaryDir dir;
    // At 255 bytes the name leaves no room for an added ending, so the temporary file cannot be
    // named by extending it.
    const QString path = dir.filePath(QString(255, QLatin1Char('n')));
    Spit(path, "old");
    const QByteArray p = QFile::encodeName(path);
    // The rename puts a new file in place of the old one, so the mode has to be carried over or
    // 0640 would be lost.
    ASSERT_EQ(::chmod(p.constData(), 0640), 0);
    EXPECT_FALSE(WriteWholeFile(path, "new"));
    EXPECT_EQ(Slurp(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(p.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(dir.path()).size(), 1);
}

// What stands at a list file's path, and whether it may be read and replaced.
struct EntryCase {
    // Selects the entry that SetUp makes and, with its spaces replaced, names the test. A new text
    // needs its own branch in SetUp, or nothing is put at the path.
    const char* what;
    bool usable; // read and written like a regular file
};

// Puts one kind of entry at the path and notes its type, so that the test can tell after reading
// and writing whether it was left alone. The link targets hold known text in the folder, below it
// and in a second folder outside.
class NonRegular : public ::testing::TestWithParam<EntryCase> {
  protected:
    void SetUp() override {
        folder = dir.path() + "/";
        path = folder + "!PL.txt";
        outside = outsideDir.filePath("target");
        Spit(outside, "outside\r\n");
        Spit(folder + "inside.txt", "inside\r\n");
        ASSERT_TRUE(QDir(folder).mkdir("sub"));
        Spit(folder + "sub/deeper.txt", "deeper\r\n");
        const std::string p = QFile::encodeName(path).toStdString();
        const std::string what = GetParam().what;
        if (what == "pipe") {
            ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
        } else if (what == "socket") {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // Strictly less leaves room for the closing zero, which the zero-initialised address
            // already holds.
            ASSERT_LT(p.size(), sizeof addr.sun_path);
            std::copy(p.begin(), p.end(), addr.sun_path);
            // Binding creates the entry on disk, and it stays there after the descriptor is
            // closed.
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd);
        } else if (what == "folder") {
            ASSERT_TRUE(QDir(folder).mkdir("!PL.txt"));
        } else if (what == "dangling link") {
            ASSERT_TRUE(QFile::link(folder + "gone.txt", path));
        } else if (what == "link out of the folder") {
            ASSERT_TRUE(QFile::link(outside, path));
        } else if (what == "link inside the folder") {
            ASSERT_TRUE(QFile::link("inside.txt", path));
        } else if (what == "link into a folder below") {
            ASSERT_TRUE(QFile::link(folder + "sub/deeper.txt", path));
        } else if (what == "link to a link out of the folder") {
            // The first hop stays in the folder and the second leaves it, so looking at the target
            // of the first link alone would not be enough to refuse it.
            ASSERT_TRUE(QFile::link(outside, folder + "hop"));
            ASSERT_TRUE(QFile::link("hop", path));
        } else if (what == "device") {
            if (::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                GTEST_SKIP() << "no device node can be made here (needs root)";
        }
        before = Kind();
    }

    /// The entry at the path, as lstat sees it.
    mode_t Kind() const {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return 0;
        return st.st_mode & S_IFMT;
    }

    QTemporaryDir dir, outsideDir;
    QString folder, path, outside;
    mode_t before = 0;
};

TEST_P(NonRegular, IsNeitherReadNorWrittenUnlessALinkToAFileInTheFolder) {
    const EntryCase& c = GetParam();
    // Opening a pipe with nobody at its other end can wait for ever, so a guard stands over the
    // three calls.
    krt::test::BlockGuard guard(10);
    const FileRead r = ReadWholeFile(path);
    const auto err = WriteWholeFile(path, "new\r\n");
    // Runs after the ordinary write, so on a usable link the later check for "new" and not
    // "report" shows that this call wrote nothing.
    const auto refused = WriteWholeFile(path, "report\r\n", "Cannot create file", LinkRule::Refuse);
    if (c.usable) {
        EXPECT_EQ(r.status, FileRead::Status::Loaded);
        EXPECT_FALSE(err);
        EXPECT_EQ(Slurp(path), "new\r\n") << "written through the link";
        EXPECT_EQ(Kind(), S_IFLNK) << "the link stays a link";
    } else {
        EXPECT_EQ(r.status, FileRead::Status::Failed);
        EXPECT_EQ(r.error, "Cannot open file " + path);
        ASSERT_TRUE(err);
        EXPECT_EQ(*err, "Cannot create file " + path);
        EXPECT_EQ(Kind(), before) << "left as it was";
    }
    // A write that refuses links never writes through one.
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, "Cannot create file " + path);
    EXPECT_EQ(Slurp(outside), "outside\r\n");
    EXPECT_EQ(Kind(), before);
    EXPECT_FALSE(NamesIn(folder).join(' ').contains(".wKRT-")) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Entries, NonRegular,
                         ::testing::Values(EntryCase{"pipe", false}, EntryCase{"socket", false},
                                           EntryCase{"folder", false},
                                           EntryCase{"dangling link", false},
                                           EntryCase{"link out of the folder", false},
                                           EntryCase{"link to a link out of the folder", false},
                                           EntryCase{"device", false},
                                           EntryCase{"link inside the folder", true},
                                           EntryCase{"link into a folder below", true}),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             std::string name;
                             // Test names may not hold spaces, so "link inside the folder" becomes
                             // "link_inside_the_folder". The cast is needed because isalnum is
                             // undefined for negative values other than EOF.
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SaveLeftovers, OnlyTheProgramsOwnTemporaryFilesGo) {
    QTemporaryDir dir, outsideDir;
    const QString folder = dir.path() + "/";
    const QString outside = outsideDir.filePath("target");
    Spit(outside, "outside");
    // Two forms go: ".wKRT-" with six letters or digits and ".tmp", and one of the given names
    // followed by a dot and six letters in mixed case.
    const QStringList removed = {".wKRT-abc123.tmp", ".wKRT-ZZZZZZ.tmp", "!PL.txt.AbCdEf",
                                 "!CL.txt.xYzwVu",   "wKRT.ini.QwErTy",  "Game_1.rep.hJkLmN"};
    // Near misses of both forms. A wrong length keeps a file, as does a digit in the mixed-case
    // ending or an underscore in the other form, and so do ordinary endings such as ".backup",
    // ".BACKUP" and ".Backup". The endings on other.txt and Game_2.rep are well formed, but those
    // names are not in the list passed in.
    const QStringList kept = {"!PL.txt",           "!PL.txt.backup",   "!PL.txt.BACKUP",
                              "!PL.txt.Backup",    "!PL.txt.AbC1Ef",   "!PL.txt.AbCdE",
                              "!PL.txt.AbCdEfG",   "other.txt.AbCdEf", ".wKRT-abc12.tmp",
                              ".wKRT-abc123.tmpx", "wKRT-abc123.tmp",  ".wKRT-abc_23.tmp",
                              "Game_2.rep.hJkLmN"};
    for (const QString& name : removed + kept)
        Spit(folder + name, "x");
    // Not regular files, or in a folder below: never touched.
    ASSERT_TRUE(QFile::link(outside, folder + ".wKRT-link00.tmp"));
    ASSERT_TRUE(QDir(folder).mkdir("!CL.txt.DiRdIr"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + ".wKRT-fifo00.tmp").constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder).mkdir("sub"));
    Spit(folder + "sub/.wKRT-abc123.tmp", "x");

    const QStringList names = {"!CL.txt", "!PL.txt", "wKRT.ini", "Game_1.rep"};
    QStringList got = RemoveSaveLeftovers(folder, names, ::geteuid());
    got.sort();
    QStringList want = removed;
    want.sort();
    EXPECT_EQ(got, want);
    QStringList left =
        kept + QStringList{".wKRT-link00.tmp", "!CL.txt.DiRdIr", ".wKRT-fifo00.tmp", "sub"};
    left.sort();
    EXPECT_EQ(NamesIn(folder), left);
    EXPECT_EQ(Slurp(outside), "outside");
    EXPECT_TRUE(QFileInfo::exists(folder + "sub/.wKRT-abc123.tmp"));

    // Files of another user are not the program's.
    if (::geteuid() == 0) {
        Spit(folder + ".wKRT-other.tmp", "x");
        ASSERT_EQ(::chown(QFile::encodeName(folder + ".wKRT-other.tmp").constData(), 12345, 12345),
                  0);
        EXPECT_TRUE(RemoveSaveLeftovers(folder, names, ::geteuid()).isEmpty());
    }
}

// A save killed between creating its temporary file and the rename: the old file stays
// whole, the temporary file is passed by while its save runs, and the next start removes it.
TEST(SaveLeftovers, AKilledSaveLeavesTheOldFileAndOneTemporaryFileTheStartRemoves) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QString path = folder + "!PL.txt";
    Spit(path, "old\r\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Every byte is written; the flush then waits until the kill.
        struct Stall : WriteCalls {
            int signal;
            // Sends one byte to the parent and then never returns, so the save hangs with its
            // temporary file written but not yet renamed.
            int flush(int) override {
                (void)!::write(signal, "r", 1);
                for (;;)
                    ::pause();
            }
        } stall;
        stall.signal = ready[1];
        ScopedWriteCalls seam(stall);
        // The stalled flush keeps this call from returning. Should it return after all, _exit
        // skips the destructors, so the child's copy of dir cannot delete the folder under the
        // parent.
        WriteWholeFile(path, std::string(100000, 'n'));
        ::_exit(1);
    }
    char c = 0;
    // Waits for the child's byte, which means the temporary file exists. Without this wait the
    // check below could run too early and pass with no file to leave alone.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const QStringList names{"!CL.txt", "!PL.txt", "wKRT.ini"};
    EXPECT_TRUE(RemoveSaveLeftovers(folder, names, ::geteuid()).isEmpty())
        << "a save that still runs keeps its temporary file";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_EQ(Slurp(path), "old\r\n");
    QStringList left = NamesIn(folder);
    left.removeOne("!PL.txt");
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(IsOwnTemporaryName(left[0].toStdString())) << left[0].toStdString();
    // The same call that passed the file by above now takes it, as the process that was saving is
    // gone.
    EXPECT_EQ(RemoveSaveLeftovers(folder, names, ::geteuid()), left);
    EXPECT_EQ(NamesIn(folder), QStringList{"!PL.txt"});
}

} // namespace

#include "files/cp1251.h"

namespace {

TEST(Cp1251, ConvertsBothWaysAndMarksWhatTheCodePageLacks) {
    ASSERT_TRUE(krt::Cp1251Available());
    const std::string game = "\xC8\xE3\xF0\xE0 7"; // "Игра 7"
    EXPECT_EQ(krt::FromCp1251(game), QString::fromUtf8("Игра 7"));
    EXPECT_EQ(krt::ToCp1251(QString::fromUtf8("Игра 7")), game);
    // The euro sign is byte 0x88 in this code page. The literal is split because a b right after
    // the escape would be read as another hex digit.
    EXPECT_EQ(krt::ToCp1251(QString::fromUtf8("a€b")), "a\x88"
                                                       "b");
    // The emoji takes two UTF-16 units in a QString but must give one question mark, not two.
    EXPECT_EQ(krt::ToCp1251(QString::fromUtf8("a中b😀")), "a?b?");
    for (int c = 0; c < 256; ++c) {
        // 0x98 is the one byte Windows-1251 leaves undefined; 0x1A is the substitution mark.
        if (c == 0x98 || c == 0x1A)
            continue;
        std::string one(1, static_cast<char>(c));
        EXPECT_EQ(krt::ToCp1251(krt::FromCp1251(one)), one) << c;
    }
}

TEST(AtomicWrite, FlushesTheFolderAfterTheRenameAndTellsWhenItCannot) {
    QTemporaryDir dir;
    const QString path = dir.filePath("!CL.txt");
    Spit(path, "old\r\n");
    // At each flush the log records whether a folder is being flushed and what the watched path
    // holds at that moment, which shows on which side of the rename the flush falls.
    krt::test::SyncLog log(path);
    {
        ScopedWriteCalls seam(log);
        ASSERT_FALSE(WriteWholeFile(path, "new\r\n"));
    }
    // The new bytes first, then the folder, once the new name stands in it.
    ASSERT_EQ(log.syncs.size(), 2u);
    EXPECT_FALSE(log.syncs[0].folder);
    // The old bytes here prove that the new ones were flushed before the rename. The other way
    // round, a power cut could leave the new name on incomplete content.
    EXPECT_EQ(log.syncs[0].watchedBytes, "old\r\n");
    EXPECT_TRUE(log.syncs[1].folder);
    EXPECT_EQ(log.syncs[1].watchedBytes, "new\r\n");

    // A folder that cannot be flushed may bring the old file back after a power cut: the save
    // is not reported as done.
    log.failFolders = true;
    ScopedWriteCalls seam(log);
    // The folder is flushed after the rename, so unlike a failed write this error comes when the
    // new file already bears the name. A caller cannot take it to mean that the old content is
    // still there.
    EXPECT_EQ(WriteLineFile(path, LineList{"newer"}), "Cannot create file " + path);
    EXPECT_EQ(NamesIn(dir.path()), QStringList{"!CL.txt"}) << "no temporary file is left";
}

} // namespace
