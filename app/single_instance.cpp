#include "app/single_instance.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace krt {

namespace {

std::string Fnv1a64Hex(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// A folder (not a link to one) of `uid` that nobody else may enter or write into.
bool IsPrivateFolder(const std::string& path, uid_t uid, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & 077) == 0;
}

// The marker this process holds (deliberately never closed), -1 when none.
int heldMarker = -1;

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

} // namespace

std::string InstanceMarkerName(const QString& programFileName) {
    // The extension goes as the program's own file name ("wKRT.exe" gives "wKRT").
    QString name = QFileInfo(programFileName).fileName();
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    const std::string stem = QFile::encodeName(name).toStdString();
    std::string marker = "krt-instance-" + stem + ".lock";
    if (marker.size() > NAME_MAX) {
        const std::string hash = Fnv1a64Hex(marker);
        marker = marker.substr(0, NAME_MAX - hash.size() - 6) + "#" + hash + ".lock";
    }
    return marker;
}

std::string InstanceFallbackFolder(const char* xdgStateHome, const char* home, uid_t uid) {
    if (xdgStateHome && xdgStateHome[0] == '/')
        return std::string(xdgStateHome) + "/wkrt";
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        // No usable HOME: the home folder of the user's account.
        if (const passwd* account = ::getpwuid(uid);
            account && account->pw_dir && account->pw_dir[0] == '/')
            base = account->pw_dir;
        else
            return {};
    }
    return base + "/.local/state/wkrt";
}

std::string InstanceMarkerFolder(const char* xdgRuntimeDir, uid_t uid,
                                 const std::string& fallbackFolder) {
    struct stat st {};
    if (xdgRuntimeDir && xdgRuntimeDir[0] == '/' && IsPrivateFolder(xdgRuntimeDir, uid, st))
        return xdgRuntimeDir;
    if (fallbackFolder.empty() || fallbackFolder.front() != '/')
        return {};
    // The folders on the way are made as mkdir -p makes them, each missing one private.
    for (std::size_t slash = fallbackFolder.find('/', 1); slash != std::string::npos;
         slash = fallbackFolder.find('/', slash + 1))
        if (::mkdir(fallbackFolder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    if (::mkdir(fallbackFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    if (::lstat(fallbackFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(fallbackFolder.c_str(), 0700) != 0)
        return {};
    return IsPrivateFolder(fallbackFolder, uid, st) ? fallbackFolder : std::string();
}

std::string InstanceMarkerPath(const QString& programFileName) {
    const uid_t uid = ::geteuid();
    const std::string folder = InstanceMarkerFolder(
        std::getenv("XDG_RUNTIME_DIR"), uid,
        InstanceFallbackFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), uid));
    if (folder.empty())
        return {};
    return folder + "/" + InstanceMarkerName(programFileName);
}

namespace {

// Takes the marker's lock on `fd` and keeps `fd` open: the lock must live exactly as long as
// this process. A lock someone else holds closes `fd` and says so.
MarkerClaim LockAndHold(int fd) {
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int err = errno;
        ::close(fd);
        return (err == EAGAIN || err == EACCES) ? MarkerClaim::AlreadyExists : MarkerClaim::Failed;
    }
    heldMarker = fd;
    return MarkerClaim::Created;
}

} // namespace

MarkerClaim ClaimInstanceMarker(const std::string& markerPath) {
    if (markerPath.empty())
        return MarkerClaim::Failed;
    const int fd = ::open(markerPath.c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0)
        return MarkerClaim::Failed;
    // Only a regular file of the user's own is a marker: nobody else can hold or remove it.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return MarkerClaim::Failed;
    }
    return LockAndHold(fd);
}

bool InstanceMarkerHeld(const std::string& markerPath) {
    const int fd = ::open(markerPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct flock probe = WholeFile(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

QString MarkerFailedMessage() {
    return QStringLiteral("Ошибка выделения памяти");
}

QString AlreadyRunningMessage(const QString& programFileName) {
    return QStringLiteral("Одна копия приложения : \"") + QFileInfo(programFileName).fileName() +
           QStringLiteral("\" - уже работает");
}

bool CheckSingleInstance(bool showMessages, const QString& programPath,
                         const std::function<void(const QString&)>& show) {
    // A copy that switched games handed its marker over: taken over, nobody could start in
    // between. The variable goes, so that no program this one starts takes it for its own.
    if (const char* handed = std::getenv(InstanceHandoverVariable)) {
        char* end = nullptr;
        const long fd = std::strtol(handed, &end, 10);
        const bool number = end != handed && *end == '\0' && fd > 2 && fd < INT_MAX;
        ::unsetenv(InstanceHandoverVariable);
        if (number && AdoptInstanceMarker(InstanceMarkerPath(programPath), static_cast<int>(fd)) ==
                          MarkerClaim::Created)
            return true;
    }
    switch (ClaimInstanceMarker(InstanceMarkerPath(programPath))) {
    case MarkerClaim::Created:
        return true;
    case MarkerClaim::AlreadyExists:
        if (showMessages)
            show(AlreadyRunningMessage(programPath));
        return false;
    case MarkerClaim::Failed:
        break;
    }
    if (showMessages)
        show(MarkerFailedMessage());
    return false;
}

MarkerClaim AdoptInstanceMarker(const std::string& markerPath, int fd) {
    struct stat held {};
    struct stat there {};
    if (markerPath.empty() || ::fstat(fd, &held) != 0 || ::lstat(markerPath.c_str(), &there) != 0)
        return MarkerClaim::Failed;
    // Any other descriptor is left alone: it is not the marker's to close.
    if (held.st_dev != there.st_dev || held.st_ino != there.st_ino)
        return MarkerClaim::Failed;
    if (!S_ISREG(held.st_mode) || held.st_uid != ::geteuid() ||
        ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        ::close(fd);
        return MarkerClaim::Failed;
    }
    // The lock of this very open file is had again at once; that of another one is not.
    return LockAndHold(fd);
}

int HeldInstanceMarker() {
    return heldMarker;
}

bool RecordInstanceGame(const QString& folder) {
    if (heldMarker < 0)
        return false;
    const QByteArray bytes = QFile::encodeName(folder);
    return ::ftruncate(heldMarker, 0) == 0 &&
           ::pwrite(heldMarker, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0) ==
               bytes.size();
}

std::optional<QString> RunningInstanceGame(const std::string& markerPath) {
    if (markerPath.empty())
        return std::nullopt;
    const int fd = ::open(markerPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    struct flock probe = WholeFile(F_WRLCK);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_OFD_GETLK, &probe) != 0 ||
        probe.l_type == F_UNLCK) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    char block[4096];
    ssize_t n;
    while (bytes.size() < 65536 && (n = ::read(fd, block, sizeof block)) > 0)
        bytes.append(block, n);
    ::close(fd);
    return QFile::decodeName(bytes);
}

std::optional<QString> StartSuccessor(const QString& program, const QString& folder,
                                      pid_t* started) {
    const QString failed = QStringLiteral("Cannot start %1").arg(program);
    // The successor gets a copy of the held descriptor that is not closed on exec; this
    // process's own stays as it is, and the copy here is closed once the child has it.
    const int passed = heldMarker >= 0 ? ::fcntl(heldMarker, F_DUPFD, 3) : -1;
    const std::string handover = std::string(InstanceHandoverVariable) + "=";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, handover.c_str(), handover.size()) != 0)
            env.emplace_back(*e);
    if (passed >= 0)
        env.push_back(std::string(InstanceHandoverVariable) + "=" + std::to_string(passed));
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = QFile::encodeName(program).toStdString();
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string dir = QFile::encodeName(folder).toStdString();
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (passed >= 0)
        ::close(passed);
    if (err != 0)
        return failed;
    if (started)
        *started = pid;
    return std::nullopt;
}

} // namespace krt
