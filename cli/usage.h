#pragma once

// The usage text of wkrt-cli, in plain C++: --help prints it before anything of Qt is touched.

#include <string>
#include <string_view>

namespace krt::cli {

/// One subcommand as the usage text shows it.
struct SubcommandUsage {
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
};

/// The subcommands in the order the usage text lists them.
extern const SubcommandUsage SubcommandUsages[7];

/// The text of --help, without the line end that follows it.
const std::string& UsageText();

/// Whether `argument` asks for the usage text: "--help" or "-h".
bool IsHelpOption(std::string_view argument);

} // namespace krt::cli
