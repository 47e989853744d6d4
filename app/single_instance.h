#pragma once

// The single-instance guard: one copy of a program file name runs at a time per user.
//
// The marker is a lock on a file "krt-instance-<program name without extension>.lock" in a
// folder only the user can create files in: $XDG_RUNTIME_DIR (the session's own folder), or,
// when that is not set or not private to the user, the folder "wkrt" in the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state), under the user's home, with mode 0700. No folder that
// other users can write into (such as /tmp) is used, so nobody else can put something in the
// marker's place first. Taking the lock is one atomic step of the kernel, and the kernel drops
// it when the process ends in any way (SIGKILL included), so a file left behind marks nothing.
// As the lock lives in the file system, copies in another network namespace see it too.

#include <QString>
#include <functional>
#include <string>
#include <sys/types.h>

namespace krt {

/// The marker's file name for a program: "krt-instance-" + programName without its folder and
/// its last extension ("wKRT.exe" and "wKRT" both give "krt-instance-wKRT.lock"). A name too
/// long for the file system is shortened and ended with a hash of the whole name, so it stays
/// unique and usable.
std::string InstanceMarkerName(const QString& programFileName);

/// The marker folder used when $XDG_RUNTIME_DIR will not do: `xdgStateHome` + "/wkrt" when
/// that is an absolute path, else `home` (or, when that is not an absolute path, the home
/// folder of the account of `uid`) + "/.local/state/wkrt". Empty when there is no home.
std::string InstanceFallbackFolder(const char* xdgStateHome, const char* home, uid_t uid);

/// The folder of the markers of user `uid`: `xdgRuntimeDir` when it names (absolute path, no
/// symbolic link) a folder owned by `uid` that nobody else may enter; otherwise
/// `fallbackFolder` (absolute), made with mode 0700 when missing, as are the folders on its way,
/// and used only when it is a folder owned by `uid` (its mode is narrowed to 0700 when wider).
/// Empty when neither will do.
std::string InstanceMarkerFolder(const char* xdgRuntimeDir, uid_t uid,
                                 const std::string& fallbackFolder);

/// The marker of the running program for this process's user and environment; empty when no
/// marker folder can be used.
std::string InstanceMarkerPath(const QString& programFileName);

enum class MarkerClaim {
    /// This process created the marker; it holds it until the process ends.
    Created,
    /// Another process holds the marker.
    AlreadyExists,
    /// No marker could be created (no folder, or a file there that is not the user's own).
    Failed,
};

/// Takes the marker at `markerPath` in one atomic step. On Created the file stays open and
/// locked for the rest of the process: it is deliberately never closed.
MarkerClaim ClaimInstanceMarker(const std::string& markerPath);

/// True when some process holds the marker at `markerPath` (for tests; takes no lock).
bool InstanceMarkerHeld(const std::string& markerPath);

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
