#pragma once

// The tool's command line and its subcommands. A subcommand is one function over its own
// arguments plus one row of the table in commands.cpp; the commands over a game folder share
// the start-up and the close (RunOnFolder).

#include <QStringList>
#include <cstdio>
#include <string>
#include <string_view>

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

/// The text of --help.
void PrintUsage(std::FILE* to);
/// That text without its line end, made without Qt.
std::string UsageText();
/// "--help" or "-h".
inline bool IsHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

/// Shared by the subcommands: one line on `to` in the terminal's encoding; "wkrt-cli: " and
/// the text on the error stream; the same and a hint at --help, returning ExitUsage; the
/// failure line, returning ExitFailed.
void PrintLine(std::FILE* to, const QString& text);
void PrintFailure(Streams io, const QString& text);
int PrintUsageError(Streams io, const QString& text);
int FailWith(Streams io, const QString& text);

} // namespace krt::cli
