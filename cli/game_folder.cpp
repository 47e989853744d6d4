/*
 * Loads a game folder's two lists and settings into a Game and writes them back from one. load
 * comes before a command and saveAsOnClose after it, with the Game passed between them by the
 * caller; the object itself holds just the path. A Failure with text means stop, and std::nullopt
 * means go on. Neither load nor saveAsOnClose calls check or the link refusals, so the caller has
 * to run those first.
 */
#include "cli/game_folder.h"

#include "files/game_files.h"
#include "files/settings.h"
#include "files/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace krt::cli {

namespace {

const QString kClusterFile = QStringLiteral("!CL.txt");
const QString kPlanetFile = QStringLiteral("!PL.txt");
const QString kSettingsFile = QStringLiteral("wKRT.ini");

} // namespace

// given_ keeps the user's spelling for messages, while folder_ is a ready prefix: "maps" becomes
// "maps/", and "maps/" stays as it is.
GameFolder::GameFolder(const QString& folder)
    : given_(folder),
      folder_(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) {}

Failure GameFolder::check() const {
    // An empty path would otherwise name the root folder.
    if (given_.isEmpty() || !QFileInfo(folder_).isDir())
        return QStringLiteral("not a folder: %1").arg(given_);
    return std::nullopt;
}

Failure GameFolder::load(Game& game, DrawSurface& surface) const {
    const ListFileRead clusters = ReadListFile(filePath(kClusterFile));
    if (clusters.file.state == ListFile::State::Unreadable)
        return clusters.error;
    const ListFileRead planets = ReadListFile(filePath(kPlanetFile));
    if (planets.file.state == ListFile::State::Unreadable)
        return planets.error;
    const QString ini = filePath(kSettingsFile);
    if (Failure e = SettingsFileError(ini))
        return e;
    // The game is first touched here, after the last step that can return a failure.
    game.load(clusters.file, planets.file, LoadSettings(ini));
    game.redraw(surface);
    return std::nullopt;
}

Failure GameFolder::refuseLinksOut(const std::vector<QString>& paths) const {
    // The file layer's own rule, the one the window follows: a link is used only when it leads
    // to a regular file inside the folder or a folder below it.
    for (const QString& path : paths)
        if (IsSymbolicLink(path) && LookAtPath(path) != PathUse::File)
            return QStringLiteral("not written: %1 is a symbolic link that leads out of the "
                                  "folder")
                .arg(path);
    return std::nullopt;
}

Failure GameFolder::refuseCloseLinksOut() const {
    return refuseLinksOut({filePath(kClusterFile), filePath(kPlanetFile), filePath(kSettingsFile)});
}

Failure GameFolder::saveAsOnClose(const Game& game) const {
    const QString ini = filePath(kSettingsFile);
    // Both lists are taken from the game before the first write. If a later write fails, the files
    // written before it keep their new contents.
    const ListBytes lists = game.save();
    if (Failure e = WriteWholeFile(filePath(kClusterFile), lists.clusters))
        return e;
    if (Failure e = WriteWholeFile(filePath(kPlanetFile), lists.planets))
        return e;
    return WriteSettingsOnClose(ini, game.params);
}

} // namespace krt::cli
