#pragma once

// The last step of the Report command that the core leaves to the window and the tool: saving
// the report text beside the program under the game's name.

#include "game/game.h"
#include "text/line_list.h"

#include <QString>
#include <optional>
#include <string>

namespace krt {

struct ReportSave {
    /// AppFolder + the cleaned game name + ".rep", whether or not the save succeeded.
    QString path;
    /// "Cannot create file <path>" when the file could not be written.
    std::optional<QString> error;
};

/// The report file's full path: `appFolder` (ending in "/") followed by ReportFileName of the
/// Windows-1251 game name, read as Unicode, and ".rep". The name never holds a separator, so
/// the file always lies directly in `appFolder`.
QString ReportFilePath(const QString& appFolder, const std::string& gameName);

/// Replaces the report file whole and atomically with the memo's lines (Windows-1251 bytes,
/// CR LF after every line). The name on disk is in the file system's encoding. Only a regular
/// file of that name is replaced; a symbolic link, folder, pipe, socket or device there gives
/// the error and stays as it is.
ReportSave SaveReportFile(const QString& appFolder, const std::string& gameName,
                          const LineList& memo);

/// Replaces the report file that the game's Report command assembled (its stem and bytes),
/// whole and atomically, in `appFolder`.
ReportSave SaveReportFile(const QString& appFolder, const GameReport& report);

} // namespace krt
