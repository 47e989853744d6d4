/*
 * Reads a folder's lists and settings into a fresh Game and stops at the first failure. It repeats
 * the steps of GameFolder::load without the redraw, so a change to the reading order or the checks
 * there probably belongs here too.
 */
#include "cli/map_reading.h"

#include "cli/game_folder.h"
#include "files/cp1251.h"
#include "files/game_files.h"
#include "files/settings.h"

namespace krt::cli {

FolderLists ReadFolderLists(const QString& folder) {
    FolderLists out;
    const GameFolder f(folder);
    // The assignment is the test: a text stays in out.failure, and nullopt lets the reading go on.
    if ((out.failure = f.check()))
        return out;
    if (!Cp1251Available()) {
        out.failure = QStringLiteral("the Windows-1251 text converter of Qt is not available (Qt "
                                     "was built without ICU), so the game's files cannot be read");
        return out;
    }
    const ListFileRead clusters = ReadListFile(f.filePath(QStringLiteral("!CL.txt")));
    if (clusters.file.state == ListFile::State::Unreadable) {
        out.failure = clusters.error;
        return out;
    }
    const ListFileRead planets = ReadListFile(f.filePath(QStringLiteral("!PL.txt")));
    if (planets.file.state == ListFile::State::Unreadable) {
        out.failure = planets.error;
        return out;
    }
    const QString ini = f.filePath(QStringLiteral("wKRT.ini"));
    if ((out.failure = SettingsFileError(ini)))
        return out;
    // Reached with failure still empty; on the early returns above the game is as constructed.
    out.game.load(clusters.file, planets.file, LoadSettings(ini));
    return out;
}

} // namespace krt::cli
