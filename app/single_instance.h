#pragma once

// The single-instance guard: one copy of a program file name runs at a time per user.
//
// The marker is a Linux abstract-namespace socket bound to a name made from the program's file
// name without its extension and the user id. Binding is one atomic create-or-fail step of the
// kernel, the name lives only as long as the socket, and the kernel closes the socket when the
// process ends in any way (SIGKILL included), so no file is ever left on disk. Scoping the name
// to the user keeps another user's copy from refusing ours.

#include <QString>
#include <functional>
#include <string>
#include <sys/types.h>

namespace krt {

/// The key of the marker: "krt-instance-uid<uid>/" + programName without its last extension
/// ("wKRT.exe" and "wKRT" both give the key of "wKRT"). A name too long for a socket address
/// is shortened and ended with a hash of the whole name, so it stays unique and usable.
std::string InstanceMarkerKey(const QString& programFileName, uid_t uid);

enum class MarkerClaim {
    /// This process created the marker; it holds it until the process ends.
    Created,
    /// Another process holds a marker of that key.
    AlreadyExists,
    /// No marker could be created (no socket, or the system refused the name).
    Failed,
};

/// Creates the marker of `key` in one atomic step. On Created the socket stays open for the rest
/// of the process: it is deliberately never closed.
MarkerClaim ClaimInstanceMarker(const std::string& key);

/// True when a marker of `key` is held by some process (reads /proc/net/unix; for tests).
bool InstanceMarkerHeld(const std::string& key);

/// "Ошибка выделения памяти"
QString MarkerFailedMessage();
/// "Одна копия приложения : \"<file name>\" - уже работает"
QString AlreadyRunningMessage(const QString& programFileName);

/// The guard of the program start. `programPath` is the full path of the running program;
/// returns true when this process has just created the marker. Otherwise, when `showMessages`
/// is set, `show` receives the message that tells the user why the start is refused.
bool CheckSingleInstance(bool showMessages, const QString& programPath,
                         const std::function<void(const QString&)>& show);

} // namespace krt
