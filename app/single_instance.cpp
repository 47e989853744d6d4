#include "app/single_instance.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace krt {

namespace {

// Room for the name in an abstract address: sun_path less its leading NUL.
constexpr std::size_t kMaxKeyLength = sizeof(sockaddr_un::sun_path) - 1;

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

} // namespace

std::string InstanceMarkerKey(const QString& programFileName, uid_t uid) {
    // The extension goes as the program's own file name ("wKRT.exe" gives "wKRT").
    QString name = QFileInfo(programFileName).fileName();
    int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    std::string key = "krt-instance-uid" + std::to_string(uid) + "/" + name.toStdString();
    if (key.size() > kMaxKeyLength) {
        std::string hash = Fnv1a64Hex(key);
        key = key.substr(0, kMaxKeyLength - hash.size() - 1) + "#" + hash;
    }
    return key;
}

MarkerClaim ClaimInstanceMarker(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength)
        return MarkerClaim::Failed;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return MarkerClaim::Failed;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, key.data(), key.size());
    auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + key.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
        int err = errno;
        ::close(fd);
        return err == EADDRINUSE ? MarkerClaim::AlreadyExists : MarkerClaim::Failed;
    }
    // fd stays open: the marker must live exactly as long as this process.
    return MarkerClaim::Created;
}

bool InstanceMarkerHeld(const std::string& key) {
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = QByteArray(" @") + QByteArray::fromStdString(key);
    for (const QByteArray& line : table.readAll().split('\n')) {
        if (line.endsWith(wanted))
            return true;
    }
    return false;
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
    switch (ClaimInstanceMarker(InstanceMarkerKey(programPath, ::getuid()))) {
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
