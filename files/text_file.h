#pragma once

// Whole-file reads and atomic whole-file writes. The core turns lines into bytes and back;
// this layer alone touches the disk. Paths are QStrings in the file system's encoding, so a
// folder or a game name outside Windows-1251 still names the right file.
//
// Only regular files are read or replaced. What stands at a path is looked at without opening
// it, so a named pipe, a socket or a device is never opened and nothing can block. A symbolic
// link counts as the file it points to when that is a regular file inside the path's own folder
// (or a folder below it); any other link, and every pipe, socket, device or folder, is a path
// that is neither read nor written.
//
// A write never touches the old file until the new bytes are all on the disk: they go into a
// temporary file in the same folder, named ".wKRT-" + six letters or digits + ".tmp" (short, so
// that it fits wherever the final name fits), are flushed to the disk (fsync), and only then is
// the temporary file renamed over the old one; the folder is flushed after the rename, so that
// the new name survives a power cut too. Any failure before the rename removes the temporary
// file and leaves the old file exactly as it was.

#include "text/line_list.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace krt {

struct FileRead {
    enum class Status { Loaded, Missing, Failed };
    Status status = Status::Missing;
    std::string bytes;
    /// "Cannot open file <path>" when the file exists but cannot be read.
    QString error;
};

/// Reads a whole file. A missing file is no error; one that exists but cannot be read, or that
/// is no regular file (see above), is.
FileRead ReadWholeFile(const QString& path);

/// Whether a write may replace a symbolic link's target.
enum class LinkRule {
    /// A link to a regular file inside the path's folder is written through (the link stays).
    FollowInsideFolder,
    /// Any symbolic link at the path refuses the write.
    Refuse,
};

/// Replaces the file with `bytes` atomically (see above), so an interrupted or failed save
/// leaves the old file or the new one, never a part. Returns the error text "<what> <path>"
/// on failure; `what` defaults to "Cannot create file".
std::optional<QString> WriteWholeFile(const QString& path, const std::string& bytes,
                                      const char* what = "Cannot create file",
                                      LinkRule links = LinkRule::FollowInsideFolder);

/// WriteWholeFile of LinesToBytes(lines), without making those bytes all at once.
std::optional<QString> WriteLineFile(const QString& path, const LineList& lines,
                                     const char* what = "Cannot create file",
                                     LinkRule links = LinkRule::FollowInsideFolder);

/// True when anything at all stands at `path`: a file, a folder, a pipe, or a symbolic link,
/// dangling or not.
bool PathEntryExists(const QString& path);

/// What stands at a path by the one rule every read and write of this layer follows (see
/// above), so that the window and the command-line tool use and refuse the same paths.
enum class PathUse {
    /// Nothing stands there.
    Missing,
    /// A regular file, or a symbolic link to a regular file inside the path's own folder or a
    /// folder below it: it is read, and a write replaces the file it leads to.
    File,
    /// Anything else (a folder, a pipe, a socket, a device, a link that is dangling, loops or
    /// leads out of the folder): neither read nor written.
    Unusable,
};
PathUse LookAtPath(const QString& path);

/// True when `path` itself is a symbolic link (dangling or not).
bool IsSymbolicLink(const QString& path);

struct ListRead {
    FileRead::Status status = FileRead::Status::Missing;
    LineList lines;
    QString error;
};

/// Loads a list file (lines end at CR, LF or CR LF).
ListRead LoadLineFile(const QString& path);
/// Saves a list file (CR LF after every line), atomically.
std::optional<QString> SaveLineFile(const QString& path, const LineList& lines);

/// True for the names this layer gives its temporary files: ".wKRT-", six ASCII letters or
/// digits, ".tmp".
bool IsOwnTemporaryName(std::string_view name);

/// True for a name that Qt's QSaveFile, which earlier versions of the program saved with,
/// left behind for `fileName`: `fileName`, ".", and six ASCII letters in mixed case. A suffix
/// that reads as a word typed in one case or capitalised ("backup", "BACKUP", "Backup") is not
/// taken for one, so a person's own copy of a file is never removed.
bool IsQtSaveLeftoverName(std::string_view name, std::string_view fileName);

/// Removes what interrupted saves left in `folder` (not in folders below it): files with the
/// program's own temporary names, and QSaveFile leftovers of the `fileNames` given. Only
/// regular files owned by `owner` are removed, never symbolic links, and never a temporary file
/// that a running save still holds. Returns the names removed.
QStringList RemoveSaveLeftovers(const QString& folder, const QStringList& fileNames, uid_t owner);

/// Writes all of `bytes` to the open file `fd` through the write calls below, going on after
/// short writes and interruptions. False on any failure (errno set).
bool WriteAllTo(int fd, std::string_view bytes);

/// Flushes the open file or folder `fd` to the disk (fsync through the write calls below). A
/// file system that has no flush at all counts as flushed.
bool SyncToDisk(int fd);

/// The system calls a whole-file write makes, replaceable for tests: a test makes the disk
/// full at a chosen byte or at the flush without filling a real disk. The program never
/// replaces them.
class WriteCalls {
  public:
    virtual ~WriteCalls() = default;
    /// As write(2): the number of bytes written, or -1 with errno set.
    virtual ssize_t write(int fd, const char* data, std::size_t size);
    /// As fsync(2): 0, or -1 with errno set.
    virtual int flush(int fd);
};

/// Every whole-file write uses `calls` while this object lives.
class ScopedWriteCalls {
  public:
    explicit ScopedWriteCalls(WriteCalls& calls);
    ~ScopedWriteCalls();
    ScopedWriteCalls(const ScopedWriteCalls&) = delete;
    ScopedWriteCalls& operator=(const ScopedWriteCalls&) = delete;

  private:
    WriteCalls* previous_;
};

} // namespace krt
