#pragma once

// The settings file's four operations: each opens the file, reads or writes one key and closes
// it again. The editing of the text itself is text/ini_text.h.

#include "text/ini_text.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace krt {

/// The stored value, or TrimBlanks(def) when the file, the section or the key is missing or the
/// file cannot be read.
std::string ReadIniString(const QString& path, std::string_view section, std::string_view key,
                          std::string_view def);
/// Writes the trimmed value; a missing file is created. The file is replaced atomically, and a
/// file that exists but cannot be read is never replaced. Returns "Unable to write to <path>"
/// on any failure.
std::optional<QString> WriteIniString(const QString& path, std::string_view section,
                                      std::string_view key, std::string_view value);
/// The stored value read with TextToInt; `def` when missing or not a whole number (an empty
/// value included).
std::int32_t ReadIniInt(const QString& path, std::string_view section, std::string_view key,
                        std::int32_t def);
/// Writes the number in plain decimal ("-" in front of negative numbers).
std::optional<QString> WriteIniInt(const QString& path, std::string_view section,
                                   std::string_view key, std::int32_t value);

} // namespace krt
