#pragma once

// A list file read ahead, while the window waits for its start-up tick: a large list takes a
// good part of the start-up to read and split into lines. The read made early counts at the
// tick only when the file is still the very one that was read (the same file, size and times),
// so the start-up loads what the files hold at the tick, as ever.

#include "game/game.h"

#include <QString>
#include <ctime>
#include <optional>
#include <sys/types.h>

namespace krt {

/// What the file system tells of a path, symbolic links followed: which file it is, its size
/// and the times of its last change of content and of anything.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    friend bool operator==(const FileStamp& a, const FileStamp& b);
};
FileStamp StampOf(const QString& path);

/// A list file read as ReadListFile reads it, with its lines split, and its stamp.
struct EarlyListRead {
    ListFile file;
    FileStamp stamp;
    /// The stamps taken before and after the read agree: nothing changed the file meanwhile.
    bool steady = false;
};
EarlyListRead ReadListEarly(const QString& path);

/// The early read's file when `path` still has the stamp it had then; none otherwise.
std::optional<ListFile> StillCurrent(EarlyListRead early, const QString& path);

} // namespace krt
