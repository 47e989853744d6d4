#pragma once

// The program's parameters in the settings file "wKRT.ini": what LoadSettings reads at
// start-up, what SaveSettings writes on close and on the Save command, and the fixed ABOUT
// section written on close.

#include "game/parameters.h"

#include <QString>
#include <optional>

namespace krt {

/// The author line and the contact of the ABOUT section and of the About box.
inline constexpr const char* AboutAuthor = "wKRT developers, 2002";
inline constexpr const char* AboutContact = "none";

/// Reads the thirteen entries one by one (COMMON, CLASTER, WORK); each missing or unreadable
/// entry gives its default. Never fails. Values are returned as stored: the game's load brings
/// them into the controls' ranges (InControlRanges).
Settings LoadSettings(const QString& iniPath);

/// "Cannot open file <path>" when the settings file exists but cannot be read. LoadSettings
/// then gives the defaults, and every write refuses to replace the unread file, so the window
/// can tell the user at start-up instead of only when saving fails.
std::optional<QString> SettingsFileError(const QString& iniPath);

/// Writes all thirteen entries in their fixed order, the game name trimmed. Stops at the first
/// write that fails and returns its error ("Unable to write to <path>").
std::optional<QString> SaveSettings(const QString& iniPath, const Settings& settings);

/// Writes the ABOUT section's entries in their fixed order; stops at the first failure.
std::optional<QString> WriteAboutSection(const QString& iniPath);

/// The close's writes, WriteAboutSection then SaveSettings, made on the file's lines in memory
/// and put on disk in one atomic replace: the same bytes as the key by key writes, with one
/// file replaced instead of eighteen. A file that cannot be read is not replaced. Returns
/// "Unable to write to <path>" on failure.
std::optional<QString> WriteSettingsOnClose(const QString& iniPath, const Settings& settings);

/// The Save command's writes, SaveSettings alone, made in memory and put on disk in one atomic
/// replace like WriteSettingsOnClose: a failure leaves the old file whole.
std::optional<QString> WriteSettingsOnSave(const QString& iniPath, const Settings& settings);

} // namespace krt
