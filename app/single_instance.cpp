#include "app/single_instance.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int err = errno;
        ::close(fd);
        return (err == EAGAIN || err == EACCES) ? MarkerClaim::AlreadyExists : MarkerClaim::Failed;
    }
    // fd stays open: the lock must live exactly as long as this process.
    return MarkerClaim::Created;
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

} // namespace krt
