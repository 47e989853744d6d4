#pragma once

// The program's parameters in the settings file "wKRT.ini": what LoadSettings reads at
// start-up, what SaveSettings writes on close and on the Save command, and the fixed ABOUT
// section written on close.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace krt {

/// The thirteen stored parameters; a default-made value holds the read defaults.
struct Settings {
    std::string gameName = "norvik2"; // Windows-1251 bytes
    std::int32_t gameSize = 200;
    std::int32_t races = 0;
    std::int32_t clasterSize = 25;
    std::int32_t hw = 1;
    std::int32_t dw = 2;
    std::int32_t normal = 3;
    std::int32_t big = 2;
    std::int32_t super = 1;
    std::int32_t rich = 2;
    std::int32_t trash = 3;
    std::int32_t pixPerYe = 2;
    std::int32_t gridSize = 50;

    friend bool operator==(const Settings&, const Settings&) = default;
};

/// The author line and the contact of the ABOUT section and of the About box.
inline constexpr const char* AboutAuthor = "wKRT developers, 2002";
inline constexpr const char* AboutContact = "none";

/// Reads the thirteen entries one by one (COMMON, CLASTER, WORK); each missing or unreadable
/// entry gives its default. Never fails. Values are returned as stored: bringing them into a
/// control's range is the window's job.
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

} // namespace krt
