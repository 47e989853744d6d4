#pragma once

// The subcommands over a game's journal: replay (cli/replay.cpp) and verify (cli/verify.cpp).

#include "cli/commands.h"
#include "game/journal.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace krt::cli {

/// wkrt-cli replay JOURNAL --out DIR
int ReplayCommand(const QStringList& args, Streams io);
/// wkrt-cli verify FOLDER
int VerifyCommand(const QStringList& args, Streams io);

/// A journal file read and played: what replay and verify start from.
struct PlayedJournal {
    /// The failure to print (the file's path, or the path and the line it cannot read).
    std::optional<QString> failure;
    /// The replay up to the end, or up to the line it could not read.
    std::unique_ptr<JournalReplay> replay;
};
/// Reads and plays the journal at `path`; a torn last line is left out with a warning on
/// io.err.
PlayedJournal PlayJournalFile(const QString& path, Streams io);

/// The name on the disk of a report the replay gives (Windows-1251 bytes).
QString ReportName(const std::string& name);

} // namespace krt::cli
