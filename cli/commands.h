#pragma once

// The tool's command line and its subcommands. A subcommand is one function over its own
// arguments plus one row of the table in commands.cpp; the commands over a game folder share
// the start-up and the close (RunOnFolder).

#include "cli/usage.h"

#include <QStringList>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace krt::cli {

/// Where the tool writes: results to `out`, failures and usage errors to `err`.
struct Streams {
    std::FILE* out;
    std::FILE* err;
};

inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

/// Runs the command line (the program name left out) and returns the exit status: ExitDone,
/// ExitFailed (the message on `err` names the file) or ExitUsage.
int RunCommandLine(const QStringList& args, Streams io);

/// The text of --help (UsageText) with its line end.
void PrintUsage(std::FILE* to);
/// The subcommands the tool runs, in its table's order: the usage text's CommandForms name the
/// same, in the same order.
std::vector<std::string> SubcommandNames();

/// Shared by the subcommands: one line on `to` in the terminal's encoding; "wkrt-cli: " and
/// the text on the error stream; the same and a hint at --help, returning ExitUsage; the
/// failure line, returning ExitFailed.
void PrintLine(std::FILE* to, const QString& text);
void PrintFailure(Streams io, const QString& text);
int PrintUsageError(Streams io, const QString& text);
int FailWith(Streams io, const QString& text);

} // namespace krt::cli
