/*
 * Stamps a list file, reads it and splits its lines ahead of time, then releases the result later
 * only if the path's stamp has not changed. ReadListEarly runs first and its result goes to
 * StillCurrent, which may return nothing, so a caller needs an ordinary read to fall back on.
 */
#include "files/list_prefetch.h"

#include "files/game_files.h"

#include <QFile>
#include <sys/stat.h>

namespace krt {

bool operator==(const FileStamp& a, const FileStamp& b) {
    auto same = [](const timespec& x, const timespec& y) {
        return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec;
    };
    if (a.exists != b.exists)
        return false;
    // Two stamps of absent files are equal whatever else they hold. The change time also shows a
    // rewrite that kept the size and set the modification time back.
    return !a.exists || (a.device == b.device && a.inode == b.inode && a.size == b.size &&
                         same(a.modified, b.modified) && same(a.changed, b.changed));
}

FileStamp StampOf(const QString& path) {
    FileStamp s;
    struct stat st {};
    // Any stat failure, not only a missing file, leaves exists false.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

EarlyListRead ReadListEarly(const QString& path) {
    EarlyListRead early;
    early.stamp = StampOf(path);
    early.file = ReadListFile(path).file;
    if (early.file.state == ListFile::State::Read)
        early.file.lines = LinesFromBytes(early.file.bytes);
    early.steady = StampOf(path) == early.stamp;
    return early;
}

std::optional<ListFile> StillCurrent(EarlyListRead early, const QString& path) {
    if (!early.steady || !(StampOf(path) == early.stamp))
        return std::nullopt;
    return std::move(early.file);
}

} // namespace krt
