#pragma once

// Full disks for the file tests: a seam that makes the disk full at a chosen point of a write
// (any user), and a real tmpfs of a few pages mounted for one test (root only).

#include "files/text_file.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace krt::test {

/// Where the disk is full.
enum class FullAt {
    FirstByte, ///< not one byte can be written
    Middle,    ///< the first `room` bytes go in, then the disk is full
    Flush,     ///< every write is taken, the flush to the disk fails
};

inline const char* FullAtName(FullAt at) {
    switch (at) {
    case FullAt::FirstByte:
        return "first byte";
    case FullAt::Middle:
        return "middle";
    case FullAt::Flush:
        return "flush";
    }
    return "?";
}

/// Write calls of a full disk; `faults` counts the calls it failed, so a test can tell that the
/// fault was really met.
class DiskFull : public WriteCalls {
  public:
    explicit DiskFull(FullAt at, std::size_t room = 4096) : at_(at), room_(room) {
        if (at == FullAt::FirstByte)
            room_ = 0;
    }
    ssize_t write(int fd, const char* data, std::size_t size) override {
        if (at_ == FullAt::Flush)
            return WriteCalls::write(fd, data, size);
        if (room_ == 0) {
            ++faults;
            errno = ENOSPC;
            return -1;
        }
        const ssize_t n = WriteCalls::write(fd, data, std::min(size, room_));
        if (n > 0)
            room_ -= static_cast<std::size_t>(n);
        return n;
    }
    int flush(int fd) override {
        if (at_ != FullAt::Flush)
            return WriteCalls::flush(fd);
        ++faults;
        errno = ENOSPC;
        return -1;
    }
    int faults = 0;

  private:
    FullAt at_;
    std::size_t room_;
};

/// Write calls of a disk that takes the first `calls` writes whole and is full from then on, so
/// a test can make a sequence of saves fail at each of its writes in turn.
class FullAfterWrites : public WriteCalls {
  public:
    explicit FullAfterWrites(int calls) : left_(calls) {}
    ssize_t write(int fd, const char* data, std::size_t size) override {
        if (left_ <= 0) {
            ++faults;
            errno = ENOSPC;
            return -1;
        }
        --left_;
        return WriteCalls::write(fd, data, size);
    }
    int faults = 0;

  private:
    int left_;
};

/// Write calls that note every flush to the disk: of a folder or of a file, which file (its
/// inode), and what `watched` held at that moment. `failFolders` makes the flush of a folder
/// fail as an I/O error would.
class SyncLog : public WriteCalls {
  public:
    struct Sync {
        bool folder = false;
        ino_t inode = 0;
        std::string watchedBytes;
    };
    explicit SyncLog(QString watched = {}) : watched_(std::move(watched)) {}
    int flush(int fd) override {
        struct stat st {};
        ::fstat(fd, &st);
        Sync s{S_ISDIR(st.st_mode), st.st_ino, {}};
        if (!watched_.isEmpty()) {
            QFile f(watched_);
            if (f.open(QIODevice::ReadOnly))
                s.watchedBytes = f.readAll().toStdString();
        }
        syncs.push_back(s);
        if (s.folder && failFolders) {
            errno = EIO;
            return -1;
        }
        return WriteCalls::flush(fd);
    }
    std::vector<Sync> syncs;
    bool failFolders = false;

  private:
    QString watched_;
};

/// The inode of the file at `path`, 0 when there is none.
inline ino_t InodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

/// A tmpfs of `bytes` mounted on a fresh folder while the object lives. When it cannot be
/// mounted (not root, no permission), mounted() is false and reason says why.
class SmallTmpfs {
  public:
    explicit SmallTmpfs(std::uint64_t bytes) {
        if (::geteuid() != 0) {
            reason = "mounting a tmpfs needs root";
            return;
        }
        path_ = dir_.path();
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, options.c_str()) !=
            0) {
            reason = std::string("mount -t tmpfs failed: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallTmpfs() {
        if (mounted_ && ::umount2(QFile::encodeName(path_).constData(), 0) != 0)
            ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    /// The mounted folder, ending in "/".
    QString folder() const { return path_ + QLatin1Char('/'); }

    std::uint64_t freeBytes() const {
        struct statvfs st {};
        if (::statvfs(QFile::encodeName(path_).constData(), &st) != 0)
            return 0;
        return std::uint64_t{st.f_bavail} * st.f_frsize;
    }

    /// Fills the file system with a filler file until exactly `bytes` (whole pages) are free.
    bool leaveFree(std::uint64_t bytes) {
        const std::string filler = QFile::encodeName(folder() + "filler").toStdString();
        ::unlink(filler.c_str());
        const std::uint64_t free = freeBytes();
        if (free < bytes)
            return false;
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        std::string chunk(65536, 'f');
        std::uint64_t left = free - bytes;
        while (left > 0) {
            const ssize_t n =
                ::write(fd, chunk.data(), std::min<std::uint64_t>(left, chunk.size()));
            if (n <= 0)
                break;
            left -= static_cast<std::uint64_t>(n);
        }
        ::close(fd);
        return left == 0 && freeBytes() == bytes;
    }

    /// Makes the whole file system read-only, as a read-only install is.
    bool makeReadOnly() {
        return ::mount(nullptr, QFile::encodeName(path_).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    std::string reason;

  private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
};

/// The names in a folder, hidden ones included.
inline QStringList NamesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

/// Ends the test process when a call blocks longer than `seconds` (a named pipe opened for
/// reading without a writer would wait forever); the guard's end disarms it.
class BlockGuard {
  public:
    explicit BlockGuard(unsigned seconds) { ::alarm(seconds); }
    ~BlockGuard() { ::alarm(0); }
};

} // namespace krt::test
