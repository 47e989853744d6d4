// wkrt-cli archive and wkrt-cli games.

#include "cli/games_commands.h"

#include "files/cp1251.h"
#include "games/game_archive.h"
#include "games/game_folders.h"

#include <QFileInfo>

namespace krt::cli {

// Parses the words, checks them, then archives; io.out stays empty until ArchiveGame has
// succeeded. FOLDER and --out may come in either order. A repeated --out replaces the earlier
// value, while a second FOLDER is a usage error.
int ArchiveCommand(const QStringList& args, Streams io) {
    QString folder, out;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--out")) {
            if (i + 1 == args.size())
                return PrintUsageError(io, QStringLiteral("--out needs a FILE"));
            // The word after --out is taken as it stands, even when it starts with '-', and
            // stepping i past it keeps the loop from reading it again as FOLDER.
            out = args[++i];
        } else if (a.startsWith(QLatin1Char('-'))) {
            return PrintUsageError(io, QStringLiteral("unknown option: %1").arg(a));
        } else if (folder.isEmpty()) {
            folder = a;
        } else {
            return PrintUsageError(io, QStringLiteral("archive takes one FOLDER"));
        }
    }
    // Emptiness stands for "not given", so an empty argument ends here as well.
    if (folder.isEmpty() || out.isEmpty())
        return PrintUsageError(io, QStringLiteral("archive takes FOLDER --out FILE.zip"));
    if (!QFileInfo(folder).isDir())
        return FailWith(io, QStringLiteral("not a folder: %1").arg(folder));
    const ArchiveResult archived = ArchiveGame(folder, out);
    if (archived.error)
        return FailWith(io, *archived.error);
    for (const QString& entry : archived.entries)
        PrintLine(io.out, entry);
    PrintLine(io.out, QStringLiteral("Ok. -> %1").arg(out));
    return ExitDone;
}

int GamesCommand(const QStringList& args, Streams io) {
    // The body returns on its first pass, so this loop is a test for a first argument: with none
    // it falls through, and with several the first one picks the message.
    for (const QString& a : args)
        return PrintUsageError(io, a.startsWith(QLatin1Char('-'))
                                       ? QStringLiteral("unknown option: %1").arg(a)
                                       : QStringLiteral("games takes no arguments"));
    if (!Cp1251Available())
        return FailWith(io,
                        QStringLiteral("the Windows-1251 text converter of Qt is not available"));
    const GamePlaces places = UserGamePlaces();
    if (places.dataFolder.isEmpty())
        return FailWith(io, QStringLiteral("neither XDG_DATA_HOME nor HOME names a folder"));
    const std::vector<GameSummary> games = KnownGames(places);
    // A negative width pads on the right and a positive one on the left. 16 is the length of the
    // yyyy-MM-dd HH:mm text below, and both calls must keep the same widths for the columns to
    // line up. A width is a minimum: a name longer than 12 characters is printed whole and pushes
    // its folder to the right.
    PrintLine(io.out, QStringLiteral("%1  %2 %3 %4  %5  %6")
                          .arg(QStringLiteral("Changed"), -16)
                          .arg(QStringLiteral("Size"), 5)
                          .arg(QStringLiteral("Races"), 5)
                          .arg(QStringLiteral("Planets"), 7)
                          .arg(QStringLiteral("Name"), -12)
                          .arg(QStringLiteral("Folder")));
    // With no known games the heading stands alone and the command still ends with ExitDone.
    for (const GameSummary& g : games)
        PrintLine(io.out, QStringLiteral("%1  %2 %3 %4  %5  %6")
                              .arg(g.changed.toString(QStringLiteral("yyyy-MM-dd HH:mm")), -16)
                              .arg(g.size, 5)
                              .arg(g.races, 5)
                              .arg(g.planets, 7)
                              .arg(g.name, -12)
                              .arg(g.folder));
    return ExitDone;
}

} // namespace krt::cli
