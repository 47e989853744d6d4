#pragma once

// The subcommands over game folders: archive (a game's files and their manifest in one zip
// file) and games (the known game folders, the latest changed first).

#include "cli/commands.h"

#include <QStringList>

namespace krt::cli {

/// wkrt-cli archive FOLDER --out FILE.zip
int ArchiveCommand(const QStringList& args, Streams io);
/// wkrt-cli games
int GamesCommand(const QStringList& args, Streams io);

} // namespace krt::cli
