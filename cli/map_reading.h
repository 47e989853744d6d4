#pragma once

// What the map check's subcommands share: a game folder read as the program's start-up reads
// it, before the first redraw writes anything back, and nothing written to it; and the tool's
// way of printing and failing.

#include "cli/commands.h"
#include "game/game.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace krt::cli {

/// The lists and the stored parameters of a folder; `failure` names the file that stopped it.
struct FolderLists {
    Game game;
    std::optional<QString> failure;
};

/// Reads "!CL.txt", "!PL.txt" and "wKRT.ini" of `folder` (as given on the command line) into a
/// game without drawing, so that the lines a redraw would empty are still there to be found.
/// Writes nothing.
FolderLists ReadFolderLists(const QString& folder);

/// `wkrt-cli check FOLDER`: the findings on stdout, one a line; exit 1 when one is an error.
int RunCheck(const QStringList& args, Streams io);
/// `wkrt-cli balance FOLDER [--csv FILE] [--torus | --flat]`: the fairness table on stdout, and
/// with --csv also as a UTF-8 CSV file; straight distances unless --torus.
int RunBalance(const QStringList& args, Streams io);

} // namespace krt::cli
