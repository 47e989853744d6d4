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
#include <optional>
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

// ---- the game of the running copy, and the hand-over to the next one ----------------------
//
// The marker file holds the game folder of the copy that holds its lock, so that the launcher
// can say which game is open. A copy that switches to another game starts its successor with
// the locked marker open (the same open file, so the lock is never free in between): the
// successor takes it over at its start, and the old copy's end no longer frees it.

/// The environment variable that tells a successor the number of the marker's descriptor it
/// inherited. CheckSingleInstance takes it over and removes the variable.
inline constexpr const char* InstanceHandoverVariable = "WKRT_INSTANCE_FD";

/// Takes the marker over from `fd`, inherited from the copy before: only when it is the
/// marker file at `markerPath` (the same file, a regular file of the user's own) and its lock
/// can be had on it, which is already this open file's. On Created the descriptor is kept for
/// the rest of the process, closed on exec; otherwise it is closed when it is the marker file.
MarkerClaim AdoptInstanceMarker(const std::string& markerPath, int fd);

/// The descriptor of the marker this process holds, -1 when none.
int HeldInstanceMarker();

/// Writes `folder` into the marker this process holds, replacing what it held. False when
/// this process holds no marker or the write fails.
bool RecordInstanceGame(const QString& folder);

/// Nothing when no process holds the marker at `markerPath`; else the game folder that its
/// holder recorded (empty when it has recorded none yet).
std::optional<QString> RunningInstanceGame(const std::string& markerPath);

/// Starts `program` in `folder` (its working folder) as this program's successor: the held
/// marker is handed over to it (see above). Returns "Cannot start <program>" when it could not
/// be started; the marker then stays this process's. `pid`, when given, gets the child's id.
std::optional<QString> StartSuccessor(const QString& program, const QString& folder,
                                      pid_t* pid = nullptr);

} // namespace krt
