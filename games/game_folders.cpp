/*
 * Finds, checks, lists and creates game folders, and fills them with the program and another
 * game's files. Paths are brought to one form before they are compared: FolderPath makes them
 * absolute and clean, RealFolder also resolves links, and both end in a slash that the comparisons
 * rely on. KnownGames gathers candidates from the data folder, the games folder and the recent
 * list, and SummarizeGame decides which of them are games. Nothing is cached between calls, so a
 * result holds only for the moment it was taken.
 */
#include "games/game_folders.h"

#include "files/cp1251.h"
#include "files/journal_file.h"
#include "files/settings.h"
#include "files/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace krt {

namespace {

const QString kClusterFile = QStringLiteral("!CL.txt");
const QString kPlanetFile = QStringLiteral("!PL.txt");
const QString kSettingsFile = QStringLiteral("wKRT.ini");
constexpr int kRecentKept = 20;

// System calls need the name in the file system's bytes, not in QString's UTF-16.
std::string Encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString WithSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

/// The real path of an existing folder, ending in "/"; empty when it cannot be resolved.
QString RealFolder(const QString& folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? QString() : WithSlash(real);
}

// Both paths must be in the same form and `folder` must end in a slash: /g/duel2/ is then not
// inside /g/duel/. A folder is not inside itself, and nothing is inside an empty path.
bool IsInside(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.startsWith(folder) && path.size() > folder.size();
}

/// The game files' names a folder holds are its own; so are the program's temporary files and
/// what an interrupted save leaves.
bool IsGameFileName(const QString& name) {
    return name == kClusterFile || name == kPlanetFile || name == kSettingsFile ||
           name == JournalFile::FileName || name.endsWith(QStringLiteral(".rep"));
}

// Names that do not make a folder look like another program's. The .wKRT prefix also covers the
// temporary link PlaceProgram makes.
bool IsOwnName(const QString& name, const QString& programName) {
    return IsGameFileName(name) || name == programName ||
           name.startsWith(QStringLiteral(".wKRT")) || name.endsWith(QStringLiteral(".check.txt"));
}

bool IsRegularOrInnerLink(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.isFile();
    // A link the file layer reads: to a regular file inside the same folder (or below it).
    const QString target = info.canonicalFilePath();
    // The link's own folder is resolved as well, since the target is a real path: a game folder
    // reached through a link would otherwise never match. A dangling link has an empty target and
    // is refused.
    const QString folder = RealFolder(info.absolutePath());
    return !target.isEmpty() && IsInside(target, folder) && QFileInfo(target).isFile();
}

// The newest time among the named files. With no names, or none that has a time, the folder's own
// time stands in.
QDateTime LatestChange(const QString& folder, const QStringList& names) {
    QDateTime latest;
    for (const QString& name : names) {
        const QDateTime t = QFileInfo(folder + name).lastModified();
        if (!latest.isValid() || t > latest)
            latest = t;
    }
    return latest.isValid() ? latest : QFileInfo(folder).lastModified();
}

int CountLines(const std::string& bytes) {
    // As LineList loads them: a line ends at CR, LF or CR LF; a last line without an end counts.
    int lines = 0;
    // "a\r\nb" counts 2: CR and LF are taken together as one end, and `b` is the last line without
    // one. "a\n\n" also counts 2, and an empty file 0.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            ++lines;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (bytes[i] == '\n') {
            ++lines;
        }
    }
    if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n')
        ++lines;
    return lines;
}

/// Makes `folder` and the folders above it that are missing, each with mode 0700.
bool MakeFolders(const QString& folder) {
    // The path must be absolute, because the loop builds it up again from the root: /a/b makes /a,
    // then /a/b.
    const QString clean = QDir::cleanPath(folder);
    QString path;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        // EEXIST is accepted for whatever has the name, even a file; the isDir test at the end
        // settles whether the result is a folder.
        if (::mkdir(Encoded(path).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
}

} // namespace

GamePlaces GamePlacesUnder(const QString& dataFolder) {
    // An empty data folder leaves both paths empty. The functions below take an empty gamesFolder
    // as having no place for games.
    GamePlaces p;
    if (dataFolder.isEmpty())
        return p;
    p.dataFolder = WithSlash(dataFolder);
    p.gamesFolder = p.dataFolder + QStringLiteral("games/");
    return p;
}

GamePlaces UserGamePlaces() {
    // XDG_DATA_HOME counts only as an absolute path, as the XDG base directory rules say.
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.startsWith(QLatin1Char('/')))
        return GamePlacesUnder(QDir::cleanPath(xdg) + QStringLiteral("/wkrt/"));
    const QString home = qEnvironmentVariable("HOME");
    if (home.startsWith(QLatin1Char('/')))
        return GamePlacesUnder(QDir::cleanPath(home) + QStringLiteral("/.local/share/wkrt/"));
    return {};
}

QString TrimmedGameName(const QString& name) {
    return name.trimmed();
}

// Expects the name as typed and judges it trimmed, the same way MakeGameFolder uses it. The first
// rule broken gives the message.
std::optional<QString> GameNameProblem(const QString& typed) {
    const QString name = TrimmedGameName(typed);
    if (name.isEmpty())
        return QStringLiteral("Имя партии пусто");
    if (name.size() > MaxGameNameLength)
        return QStringLiteral("Имя партии длиннее %1 знаков").arg(MaxGameNameLength);
    // The name becomes one folder directly under the games folder, and a slash would make it a
    // path.
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("Имя партии не может содержать «/»");
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return QStringLiteral("Имя партии не может содержать управляющие знаки");
    // This rules out `.` and `..` too, and KnownGames passes over folders whose names start with a
    // dot.
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("Имя партии не может начинаться с точки");
    // The settings keep the game's name in Windows-1251, so it has to survive the way there and
    // back unchanged.
    if (FromCp1251(ToCp1251(name)) != name)
        return QStringLiteral("В имени партии есть знаки, которых нет в кодировке Windows-1251");
    return std::nullopt;
}

QString FolderPath(const QString& path) {
    // Works on the text of the path alone: /g/a/../b becomes /g/b/, links are not followed and the
    // folder need not exist.
    return WithSlash(QDir::cleanPath(QDir(path).absolutePath()));
}

QStringList GameFileNames(const QString& folder) {
    const QString dir = WithSlash(folder);
    QStringList names;
    // The order is fixed: lists, settings, journal, then the reports by name. ArchiveGame and
    // CopyGameFiles go through the files in it.
    for (const QString& name : {kClusterFile, kPlanetFile, kSettingsFile, JournalFile::FileName})
        if (IsRegularOrInnerLink(dir + name))
            names << name;
    // The filter can also let links through, so each report still passes the same test as the
    // fixed names.
    QStringList reports = QDir(dir).entryList(
        {QStringLiteral("*.rep")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : reports)
        if (IsRegularOrInnerLink(dir + name))
            names << name;
    return names;
}

// Returns the first reason against using the folder, or nothing when it will do. The checks go
// from the folder itself to its contents, since the later ones need a folder that exists.
std::optional<QString> GameFolderProblem(const QString& given, const GamePlaces& places,
                                         const QString& programName) {
    const QString folder = FolderPath(given);
    const QFileInfo info(folder);
    if (!info.isDir())
        return QStringLiteral("Папки партии нет: %1").arg(folder);
    const QString real = RealFolder(folder);
    const QString games = places.gamesFolder.isEmpty() ? QString() : FolderPath(places.gamesFolder);
    const QString realGames = games.isEmpty() ? QString() : RealFolder(games);
    // Only a folder whose written path lies under the games folder is held to this. One chosen
    // elsewhere may be a link, as nothing suggests that it belongs there.
    if (IsInside(folder, games) && !IsInside(real, realGames.isEmpty() ? games : realGames))
        return QStringLiteral("Папка %1 — символическая ссылка за пределы папки партий %2")
            .arg(folder, games);
    if (::access(Encoded(folder).c_str(), W_OK | X_OK) != 0)
        return QStringLiteral("В папку партии нельзя писать: %1").arg(folder);
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the program's place is refused like a
    // folder. A missing entry is fine.
    if (::lstat(Encoded(folder + programName).c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return QStringLiteral("В папке %1 на месте программы %2 лежит не файл")
            .arg(folder, programName);
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    const bool hasGame = std::any_of(entries.begin(), entries.end(), IsGameFileName);
    // The program folder holds the games folder too.
    const bool programFolder =
        !places.dataFolder.isEmpty() && real == RealFolder(places.dataFolder);
    const bool foreign = std::any_of(entries.begin(), entries.end(), [&](const QString& name) {
        return !IsOwnName(name, programName) && !(programFolder && name == QStringLiteral("games"));
    });
    // Foreign files matter only when there is no game: notes.txt alone is refused, notes.txt
    // beside !CL.txt is accepted, and so is an empty folder.
    if (!hasGame && foreign)
        return QStringLiteral("В папке %1 лежат файлы другой программы, а файлов партии нет")
            .arg(folder);
    return std::nullopt;
}

// Gives nothing when the folder does not resolve or holds neither a game file nor the program. The
// program alone is enough, so a folder without saved files still counts.
std::optional<GameSummary> SummarizeGame(const QString& given, PlanetCount count) {
    const QString real = RealFolder(given);
    if (real.isEmpty() || !QFileInfo(real).isDir())
        return std::nullopt;
    const QStringList names = GameFileNames(real);
    if (names.isEmpty() && !QFileInfo(real + QStringLiteral("wKRT")).isFile())
        return std::nullopt;
    GameSummary s;
    // The real path, by which KnownGames recognises one folder reached in several ways.
    s.folder = real;
    const Settings settings = LoadSettings(real + kSettingsFile);
    s.name = FromCp1251(settings.gameName);
    s.size = settings.gameSize;
    s.races = settings.races;
    // Counting reads the whole planet list, so it is done only on request. A list that cannot be
    // read counts as 0.
    if (count == PlanetCount::Counted) {
        const FileRead planets = ReadWholeFile(real + kPlanetFile);
        s.planets = planets.status == FileRead::Status::Loaded ? CountLines(planets.bytes) : 0;
    }
    s.changed = LatestChange(real, names);
    return s;
}

QStringList RecentGames(const GamePlaces& places) {
    QStringList out;
    if (places.gamesFolder.isEmpty())
        return out;
    const FileRead read = ReadWholeFile(places.recentFile());
    // A missing or unreadable list gives no recent games and no error.
    if (read.status != FileRead::Status::Loaded)
        return out;
    for (const QString& line :
         QString::fromUtf8(read.bytes.data(), static_cast<qsizetype>(read.bytes.size()))
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Folders that are gone are left out of the result but stay in the file until
        // RecordRecentGames next writes it.
        if (!line.startsWith(QLatin1Char('/')) || !QFileInfo(line).isDir())
            continue;
        const QString folder = FolderPath(line);
        if (!out.contains(folder))
            out << folder;
    }
    return out;
}

std::optional<QString> RecordRecentGame(const GamePlaces& places, const QString& given) {
    if (places.gamesFolder.isEmpty())
        return std::nullopt;
    const QString folder = FolderPath(given);
    // While there is no recent file, playing in the data folder does not create one; KnownGames
    // looks in that folder anyway. Once the file exists, this folder is recorded like the others.
    if (!PathEntryExists(places.recentFile()) &&
        RealFolder(folder) == RealFolder(places.dataFolder))
        return std::nullopt;
    return RecordRecentGames(places, {folder});
}

// Moves the given folders to the front in their order, without duplicates: with A, B, C recorded,
// giving C makes C, A, B.
std::optional<QString> RecordRecentGames(const GamePlaces& places, const QStringList& given) {
    if (places.gamesFolder.isEmpty())
        return std::nullopt;
    QStringList first;
    for (const QString& folder : given)
        if (!first.contains(FolderPath(folder)))
            first << FolderPath(folder);
    QStringList recent = RecentGames(places);
    // Nothing is written when the list already starts with these folders, which also covers an
    // empty `given`.
    if (recent.mid(0, first.size()) == first)
        return std::nullopt;
    for (const QString& folder : first)
        recent.removeAll(folder);
    recent = first + recent;
    // Cut from the end, where the folders recorded longest ago stand.
    while (recent.size() > kRecentKept)
        recent.removeLast();
    if (!MakeFolders(places.gamesFolder))
        return QStringLiteral("Cannot create file %1").arg(places.recentFile());
    const QByteArray text = (recent.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    return WriteWholeFile(places.recentFile(), text.toStdString(), "Cannot create file",
                          LinkRule::Refuse);
}

std::vector<GameSummary> KnownGames(const GamePlaces& places) {
    std::vector<GameSummary> games;
    std::set<QString> seen;
    auto take = [&](const QString& folder) {
        std::optional<GameSummary> s = SummarizeGame(folder);
        // insert reports whether the real path is new, so a game in the games folder that is also
        // a recent one appears once.
        if (s && seen.insert(s->folder).second)
            games.push_back(*s);
    };
    if (!places.dataFolder.isEmpty())
        take(places.dataFolder);
    if (!places.gamesFolder.isEmpty()) {
        const QString games = FolderPath(places.gamesFolder);
        const QString realGames = RealFolder(games);
        for (const QString& name :
             QDir(games).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (name.startsWith(QLatin1Char('.')))
                continue;
            // A link that leads out of the games folder is no game of it.
            if (!IsInside(RealFolder(games + name), realGames))
                continue;
            take(games + name);
        }
    }
    for (const QString& folder : RecentGames(places))
        take(folder);
    // The newest change comes first. The sort is stable, so games with equal times keep the order
    // they were taken in: data folder, games folder, recent list.
    std::stable_sort(games.begin(), games.end(), [](const GameSummary& a, const GameSummary& b) {
        return a.changed > b.changed;
    });
    return games;
}

// Creates an empty folder only; its files come from PlaceProgram and CopyGameFiles. An existing
// entry of that name is an error, so a folder returned without one was made by this call.
MadeFolder MakeGameFolder(const GamePlaces& places, const QString& typed) {
    MadeFolder made;
    if (std::optional<QString> problem = GameNameProblem(typed)) {
        made.error = problem;
        return made;
    }
    if (places.gamesFolder.isEmpty()) {
        made.error = QStringLiteral("Нет папки для партий: не заданы ни XDG_DATA_HOME, ни HOME");
        return made;
    }
    const QString name = TrimmedGameName(typed);
    const QString games = FolderPath(places.gamesFolder);
    // Set before anything is made, so from here on `path` is filled in even when `error` is set.
    made.path = games + name + QLatin1Char('/');
    if (!MakeFolders(games)) {
        made.error = QStringLiteral("Не удалось создать папку партий %1").arg(games);
        return made;
    }
    if (PathEntryExists(games + name)) {
        made.error = QStringLiteral("Партия «%1» уже есть: %2").arg(name, made.path);
        return made;
    }
    if (::mkdir(Encoded(games + name).c_str(), 0700) != 0) {
        // Another process may have made the folder since the test above; mkdir notices this and
        // the user gets the same message.
        made.error = errno == EEXIST
                         ? QStringLiteral("Партия «%1» уже есть: %2").arg(name, made.path)
                         : QStringLiteral("Не удалось создать папку партии %1").arg(made.path);
        return made;
    }
    return made;
}

// Undoes a folder that was made and partly filled. It deletes only `names` and the program's
// temporary files, and rmdir removes only an empty folder, so anything else keeps itself and the
// folder. Failures are not reported.
void RemoveMadeFolder(const QString& given, const QStringList& names) {
    const QString folder = WithSlash(given);
    for (const QString& name : names)
        ::unlink(Encoded(folder + name).c_str());
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (IsOwnTemporaryName(Encoded(name)))
            ::unlink(Encoded(folder + name).c_str());
    ::rmdir(Encoded(folder).c_str());
}

// Puts the program into the folder under its own file name, as a hard link where possible and as a
// copy otherwise. Returns nothing when it is in place.
std::optional<QString> PlaceProgram(const QString& program, const QString& given) {
    const QString folder = WithSlash(given);
    const QString target = folder + QFileInfo(program).fileName();
    const auto failed = [&] { return QStringLiteral("Cannot create file %1").arg(target); };
    // Zeroed, so that `there` does not look like a regular file when the target is missing; the
    // comparison before the copy depends on this.
    struct stat source {
    }, there{};
    if (::stat(Encoded(program).c_str(), &source) != 0 || !S_ISREG(source.st_mode))
        return QStringLiteral("Cannot open file %1").arg(program);
    if (::lstat(Encoded(target).c_str(), &there) == 0) {
        if (!S_ISREG(there.st_mode))
            return failed();
        // The same device and inode mean the link is already there. Going on would leave the
        // temporary name behind, since rename does nothing between two links to one file.
        if (there.st_dev == source.st_dev && there.st_ino == source.st_ino)
            return std::nullopt;
    }
    // A hard link under a temporary name, renamed over the old file: a copy that runs from
    // the old file keeps it.
    const QString temp = folder + QStringLiteral(".wKRT.new.%1").arg(::getpid());
    ::unlink(Encoded(temp).c_str());
    if (::link(Encoded(program).c_str(), Encoded(temp).c_str()) == 0) {
        // rename puts the new file in place in one step, so the target's name is never missing. If
        // it fails, the temporary link is removed and no copy is tried.
        if (::rename(Encoded(temp).c_str(), Encoded(target).c_str()) == 0)
            return std::nullopt;
        ::unlink(Encoded(temp).c_str());
        return failed();
    }
    // Another file system, or links not allowed: a copy.
    const FileRead bytes = ReadWholeFile(program);
    if (bytes.status != FileRead::Status::Loaded)
        return QStringLiteral("Cannot open file %1").arg(program);
    // An equal file is left alone, which saves writing the program again.
    if (S_ISREG(there.st_mode) && ReadWholeFile(target).bytes == bytes.bytes)
        return std::nullopt;
    if (std::optional<QString> e =
            WriteWholeFile(target, bytes.bytes, "Cannot create file", LinkRule::Refuse))
        return e;
    // The copy must be made executable by hand, while a hard link shares the program's mode.
    if (::chmod(Encoded(target).c_str(), 0755) != 0)
        return failed();
    return std::nullopt;
}

// Stops at the first error and leaves the files written so far. `copied` may be null; otherwise it
// receives each name once written, also when a later file fails, in the bare form RemoveMadeFolder
// takes.
std::optional<QString> CopyGameFiles(const QString& fromGiven, const QString& toGiven,
                                     QStringList* copied) {
    const QString from = WithSlash(fromGiven), to = WithSlash(toGiven);
    for (const QString& name : GameFileNames(from)) {
        const FileRead read = ReadWholeFile(from + name);
        if (read.status == FileRead::Status::Missing)
            continue;
        if (read.status == FileRead::Status::Failed)
            return read.error;
        if (std::optional<QString> e =
                WriteWholeFile(to + name, read.bytes, "Cannot create file", LinkRule::Refuse))
            return e;
        if (copied)
            *copied << name;
    }
    return std::nullopt;
}

} // namespace krt
