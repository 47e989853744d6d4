#pragma once

// Game folders: one folder per game, each holding that game's "!CL.txt", "!PL.txt", "wKRT.ini",
// reports and journal beside a program file of its own, since the program keeps its files beside
// itself. This layer finds the games folder, checks names and folders, lists the known games
// with what their files say, keeps the list of recent ones, places the program file into a
// folder, and makes and copies game folders. It writes nothing outside the folder it is given.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace krt {

/// Where a user's games live.
struct GamePlaces {
    /// The user's program folder, ending in "/": $XDG_DATA_HOME/wkrt/ when XDG_DATA_HOME is an
    /// absolute path, else $HOME/.local/share/wkrt/; empty when neither names a folder. The
    /// program run without a game folder keeps its files here, as it always did.
    QString dataFolder;
    /// dataFolder + "games/": the folder under which new games are made.
    QString gamesFolder;
    /// The recent games, one folder a line, most recent first.
    QString recentFile() const { return gamesFolder + QStringLiteral(".recent"); }
};

/// The places from the environment, by the rules the launcher follows.
GamePlaces UserGamePlaces();
/// The places under a given program folder (tests, and a program folder given by hand).
GamePlaces GamePlacesUnder(const QString& dataFolder);

/// The longest game name, in characters.
inline constexpr int MaxGameNameLength = 100;

/// Why `name` (as typed, before trimming) cannot name a new game folder, or nothing when it
/// can: empty, longer than MaxGameNameLength, holding "/", NUL or another control character,
/// starting with a dot (so neither "." nor ".." nor a hidden folder), or holding a character that
/// Windows-1251 has not (the name is the game's name in "wKRT.ini" too).
std::optional<QString> GameNameProblem(const QString& name);

/// The name trimmed of the blanks around it, as a new folder and the game name take it.
QString TrimmedGameName(const QString& name);

/// The bare names of the game's files in `folder` that exist as regular files (or links the
/// file layer reads): "!CL.txt", "!PL.txt", "wKRT.ini", "wKRT.journal" and every "*.rep", in
/// that order, the reports sorted by name.
QStringList GameFileNames(const QString& folder);

/// Why `folder` cannot be used as a game folder, in the window's words, or nothing when it can:
/// it is not a folder, it is a symbolic link (or lies below one) from inside the games folder to
/// outside it, it cannot be written, it holds files but none of a game ("files of another
/// program"; the games folder in the program folder is its own), or its program file's place
/// (`programName`) is taken by something that is not a file. A missing folder is a problem
/// here: only new games are made.
std::optional<QString> GameFolderProblem(const QString& folder, const GamePlaces& places,
                                         const QString& programName = QStringLiteral("wKRT"));

/// What a game folder's files say.
struct GameSummary {
    /// The folder, absolute, with symbolic links resolved, ending in "/".
    QString folder;
    /// GameName of its "wKRT.ini" (its default when missing), as Unicode.
    QString name;
    int size = 0;
    int races = 0;
    /// The lines of "!PL.txt".
    int planets = 0;
    /// The latest change of its game files (of the folder when it has none).
    QDateTime changed;
};

/// Whether a summary counts the planet lines, which means reading the whole planet list.
enum class PlanetCount { Counted, Skipped };

/// The summary of `folder`, or nothing when it is no folder or holds no game file and no
/// program file. With PlanetCount::Skipped, `planets` stays 0 and only the small files are read.
std::optional<GameSummary> SummarizeGame(const QString& folder,
                                         PlanetCount count = PlanetCount::Counted);

/// The known games, the latest changed first: the program folder's own game, every folder in
/// the games folder (a symbolic link there only when it stays inside the games folder; names
/// starting with a dot are left out) and the recent folders elsewhere, each once.
std::vector<GameSummary> KnownGames(const GamePlaces& places);

/// The recent game folders that are still folders, most recent first.
QStringList RecentGames(const GamePlaces& places);

/// Puts `folder` first in the recent list (at most 20 are kept), written atomically. Nothing is
/// written when `folder` is the program folder and no list exists yet: a user who never opens
/// another game gets no new file. Returns the error text of a failed write.
std::optional<QString> RecordRecentGame(const GamePlaces& places, const QString& folder);

/// Puts `folders` first in the recent list, in their order: a switch from one game to another
/// keeps both, the program folder's too.
std::optional<QString> RecordRecentGames(const GamePlaces& places, const QStringList& folders);

/// `path` made absolute and clean, ending in "/".
QString FolderPath(const QString& path);

/// A new game folder: `places.gamesFolder` + the trimmed name, made with mode 0700 (the games
/// folder too, when missing). `path` ends in "/". `error` is the window's text when the name is
/// bad (GameNameProblem), something already stands at that path, or the folder cannot be made.
struct MadeFolder {
    QString path;
    std::optional<QString> error;
};
MadeFolder MakeGameFolder(const GamePlaces& places, const QString& name);

/// Removes a folder made by MakeGameFolder whose filling failed: the given bare names and the
/// file layer's temporary files in it, then the folder itself if it is then empty. Nothing
/// else is touched.
void RemoveMadeFolder(const QString& folder, const QStringList& names);

/// Places the program file `program` into `folder` under its own file name: a hard link where
/// the file system allows it, else a copy (mode 0755), put in place atomically. A file there
/// that already is the program (the same file or the same bytes) is kept. Returns the error
/// text ("Cannot create file <path>") when it cannot be placed.
std::optional<QString> PlaceProgram(const QString& program, const QString& folder);

/// Copies the game's files (GameFileNames) from `from` into `to`, each replaced atomically and
/// never through a symbolic link. Stops at the first failure with its text; `copied` receives
/// the names written.
std::optional<QString> CopyGameFiles(const QString& from, const QString& to, QStringList* copied);

} // namespace krt
