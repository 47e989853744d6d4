#pragma once

// The tool's usage text, in plain C++ without Qt: the small front program prints it without
// loading the tool proper, and the tool prints the same text.

#include <span>
#include <string>
#include <string_view>

namespace krt::cli {

/// A subcommand as the usage text shows it: its name, its arguments and what it does.
struct CommandForm {
    const char* name;
    const char* arguments;
    const char* summary;
};

/// Every subcommand, in the order the usage text lists them.
std::span<const CommandForm> CommandForms();

/// The text of --help, without its line end.
std::string UsageText();

/// "--help" or "-h".
inline bool IsHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

} // namespace krt::cli
