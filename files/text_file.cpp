#include "files/text_file.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The write is our own rather than QSaveFile's: Qt 6.4's QSaveFile renames the file even when
// its last flush fails (a full disk then leaves a cut file and reports success), and its
// temporary name is longer than the final one, so a name near the file system's limit could
// never be replaced.

namespace krt {

namespace {

WriteCalls systemCalls;
WriteCalls* currentCalls = &systemCalls;

std::string Encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> RealPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string out(resolved);
    std::free(resolved);
    return out;
}

// What stands at a path, looked at with lstat (nothing is opened).
struct PathLook {
    enum class Kind { Missing, Regular, Unusable };
    Kind kind = Kind::Missing;
    std::string target; // Regular: the file itself, or the regular file a link points to
    mode_t mode = 0;    // Regular: the file's permission bits
};

PathLook Look(const std::string& path, LinkRule links) {
    PathLook look;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // ENOTDIR: a file stands where a folder of the path should be, so nothing is there.
        look.kind = (errno == ENOENT || errno == ENOTDIR) ? PathLook::Kind::Missing
                                                          : PathLook::Kind::Unusable;
        return look;
    }
    look.kind = PathLook::Kind::Unusable;
    if (S_ISREG(st.st_mode)) {
        look.kind = PathLook::Kind::Regular;
        look.target = path;
        look.mode = st.st_mode & 07777;
        return look;
    }
    if (!S_ISLNK(st.st_mode) || links == LinkRule::Refuse)
        return look;
    const std::optional<std::string> target = RealPath(path);
    const std::optional<std::string> folder = RealPath(FolderOf(path));
    if (!target || !folder)
        return look; // dangling, or a loop
    const std::string inside = *folder == "/" ? "/" : *folder + "/";
    if (target->compare(0, inside.size(), inside) != 0)
        return look;
    if (::stat(target->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return look;
    look.kind = PathLook::Kind::Regular;
    look.target = *target;
    look.mode = st.st_mode & 07777;
    return look;
}

QString Failure(const char* what, const QString& path) {
    return QStringLiteral("%1 %2").arg(QLatin1String(what), path);
}

constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTempStart = ".wKRT-";
constexpr std::string_view kTempEnd = ".tmp";
constexpr std::size_t kTempRandom = 6;

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string TemporaryName() {
    unsigned char random[kTempRandom];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // No entropy yet (very early boot): any varying bytes will do, O_EXCL keeps it safe.
        static unsigned counter = 0;
        unsigned long mix = static_cast<unsigned long>(::getpid()) * 2654435761u ^
                            static_cast<unsigned long>(std::time(nullptr)) ^ ++counter * 40503u;
        for (unsigned char& b : random) {
            b = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
        }
    }
    std::string name(kTempStart);
    for (unsigned char b : random)
        name += kNameChars[b % (sizeof kNameChars - 1)];
    name += kTempEnd;
    return name;
}

// A whole-file lock on an open file description; released when the descriptor closes.
bool LockFile(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The temporary file beside `target`: created new (never through a link), locked while the
// save runs so that a start-up's clean-up passes it by, with the old file's permissions.
int CreateTemporary(const std::string& target, const PathLook& look, std::string& tempPath) {
    const std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + "/" + TemporaryName();
        const int fd =
            ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        LockFile(fd, F_WRLCK); // best effort: only the clean-up looks at it
        if (look.kind == PathLook::Kind::Regular)
            ::fchmod(fd, look.mode); // as the old file had; a file system without modes refuses
        return fd;
    }
    return -1;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = currentCalls->write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool Flush(int fd) {
    while (currentCalls->flush(fd) != 0) {
        if (errno == EINTR)
            continue;
        // A file system that has no flush at all still took every byte write() accepted.
        return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
    }
    return true;
}

} // namespace

ssize_t WriteCalls::write(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}

int WriteCalls::flush(int fd) {
    return ::fsync(fd);
}

bool WriteAllTo(int fd, std::string_view bytes) {
    return WriteAllBytes(fd, bytes);
}

bool SyncToDisk(int fd) {
    return Flush(fd);
}

ScopedWriteCalls::ScopedWriteCalls(WriteCalls& calls) : previous_(currentCalls) {
    currentCalls = &calls;
}

ScopedWriteCalls::~ScopedWriteCalls() {
    currentCalls = previous_;
}

FileRead ReadWholeFile(const QString& path) {
    FileRead r;
    auto failed = [&] {
        r.status = FileRead::Status::Failed;
        r.error = QStringLiteral("Cannot open file %1").arg(path);
        r.bytes.clear();
        return r;
    };
    const PathLook look = Look(Encoded(path), LinkRule::FollowInsideFolder);
    if (look.kind == PathLook::Kind::Missing)
        return r;
    if (look.kind == PathLook::Kind::Unusable)
        return failed();
    // O_NONBLOCK: should a pipe have taken the file's place since the look, opening it must
    // not wait for a writer; fstat then refuses it.
    const int fd =
        ::open(look.target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failed();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed();
    }
    r.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return failed();
        }
        if (n == 0)
            break;
        r.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    r.status = FileRead::Status::Loaded;
    return r;
}

// Flushes the folder of `path` after a rename in it, so that the rename itself is on the disk.
bool SyncFolderOf(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool synced = Flush(fd);
    ::close(fd);
    return synced;
}

// The atomic replacement of WriteWholeFile with the content `write(fd)` puts into the file.
template <class Write>
std::optional<QString> WriteFileWith(const QString& path, const char* what, LinkRule links,
                                     Write write) {
    const PathLook look = Look(Encoded(path), links);
    if (look.kind == PathLook::Kind::Unusable)
        return Failure(what, path);
    const std::string target = look.kind == PathLook::Kind::Regular ? look.target : Encoded(path);
    std::string temp;
    const int fd = CreateTemporary(target, look, temp);
    if (fd < 0)
        return Failure(what, path);
    // The rename comes while the temporary file is still open and locked; the descriptor's
    // close afterwards cannot lose data that fsync has already put on the disk.
    bool written = false;
    try {
        written = write(fd);
    } catch (...) {
        // Out of memory while making the bytes: no temporary file is left behind.
        ::unlink(temp.c_str());
        ::close(fd);
        throw;
    }
    const bool renamed = written && Flush(fd) && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!renamed)
        ::unlink(temp.c_str());
    ::close(fd);
    // A folder that cannot be flushed holds the new file, but it may come back old after a
    // power cut: nothing is reported as saved that is not on the disk.
    if (!renamed || !SyncFolderOf(target))
        return Failure(what, path);
    return std::nullopt;
}

std::optional<QString> WriteWholeFile(const QString& path, const std::string& bytes,
                                      const char* what, LinkRule links) {
    return WriteFileWith(path, what, links, [&bytes](int fd) { return WriteAllBytes(fd, bytes); });
}

std::optional<QString> WriteLineFile(const QString& path, const LineList& lines, const char* what,
                                     LinkRule links) {
    // The file's bytes go out a block at a time: a long list never has them all in memory at
    // once, as LinesToBytes would.
    return WriteFileWith(path, what, links, [&lines](int fd) {
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        std::string block;
        block.reserve(kBlock + 2);
        for (const std::string_view line : lines) {
            block += line;
            block += "\r\n";
            if (block.size() >= kBlock) {
                if (!WriteAllBytes(fd, block))
                    return false;
                block.clear();
            }
        }
        return WriteAllBytes(fd, block);
    });
}

bool PathEntryExists(const QString& path) {
    struct stat st {};
    return ::lstat(Encoded(path).c_str(), &st) == 0;
}

PathUse LookAtPath(const QString& path) {
    switch (Look(Encoded(path), LinkRule::FollowInsideFolder).kind) {
    case PathLook::Kind::Missing:
        return PathUse::Missing;
    case PathLook::Kind::Regular:
        return PathUse::File;
    case PathLook::Kind::Unusable:
        break;
    }
    return PathUse::Unusable;
}

bool IsSymbolicLink(const QString& path) {
    struct stat st {};
    return ::lstat(Encoded(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

ListRead LoadLineFile(const QString& path) {
    FileRead f = ReadWholeFile(path);
    ListRead r;
    r.status = f.status;
    r.error = f.error;
    if (f.status == FileRead::Status::Loaded)
        r.lines = LinesFromBytes(f.bytes);
    return r;
}

std::optional<QString> SaveLineFile(const QString& path, const LineList& lines) {
    return WriteLineFile(path, lines);
}

bool IsOwnTemporaryName(std::string_view name) {
    if (name.size() != kTempStart.size() + kTempRandom + kTempEnd.size() ||
        name.substr(0, kTempStart.size()) != kTempStart ||
        name.substr(name.size() - kTempEnd.size()) != kTempEnd)
        return false;
    for (char c : name.substr(kTempStart.size(), kTempRandom))
        if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

bool IsQtSaveLeftoverName(std::string_view name, std::string_view fileName) {
    if (fileName.empty() || name.size() != fileName.size() + 1 + kTempRandom ||
        name.substr(0, fileName.size()) != fileName || name[fileName.size()] != '.')
        return false;
    const std::string_view suffix = name.substr(fileName.size() + 1);
    int upper = 0;
    for (char c : suffix) {
        if (!IsAsciiLetter(c))
            return false;
        upper += IsAsciiUpper(c) ? 1 : 0;
    }
    const bool oneCase = upper == 0 || upper == static_cast<int>(kTempRandom);
    const bool capitalised = upper == 1 && IsAsciiUpper(suffix.front());
    return !oneCase && !capitalised;
}

QStringList RemoveSaveLeftovers(const QString& folder, const QStringList& fileNames, uid_t owner) {
    QStringList removed;
    std::vector<std::string> names;
    for (const QString& f : fileNames)
        names.push_back(Encoded(f));
    DIR* dir = ::opendir(Encoded(folder).c_str());
    if (!dir)
        return removed;
    const int dfd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        bool ours = IsOwnTemporaryName(name);
        for (const std::string& f : names)
            ours = ours || IsQtSaveLeftoverName(name, f);
        if (!ours)
            continue;
        struct stat before {};
        if (::fstatat(dfd, entry->d_name, &before, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(before.st_mode) || before.st_uid != owner)
            continue;
        const int fd =
            ::openat(dfd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened {};
        const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == before.st_dev &&
                          opened.st_ino == before.st_ino;
        // A save that still runs holds its temporary file locked.
        const bool idle = LockFile(fd, F_RDLCK) || (errno != EAGAIN && errno != EACCES);
        if (same && idle && ::unlinkat(dfd, entry->d_name, 0) == 0)
            removed << QFile::decodeName(entry->d_name);
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

} // namespace krt
