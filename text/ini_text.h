#pragma once

// The INI text editor of the settings file, over the file's lines. It changes only the one line
// it writes (or inserts one line, or a header and a line) and keeps every other line of the file
// byte for byte, so entries, sections and comments that a game master added by hand survive every
// save.
//
// The file's shape, as this editor reads it (blanks here are spaces and tabs):
// - "[" name "]" with optional blanks around is a section header; the name is the text between
//   the "[" and the first "]", blanks trimmed. Anything after the "]" is ignored.
// - A line whose first non-blank character is ";" is a comment.
// - Any other line holding "=" is an entry: the key is the text before the first "=", blanks
//   trimmed; the value is everything after it, trimmed with TrimBlanks.
// - Other lines, and every line before the first section header, belong to no entry and are
//   left alone.
// Section and key names match without regard to ASCII letter case. When a name occurs twice,
// the first section of that name and the first entry of that key within it are the ones read
// and written; later duplicates are left as they stand.

#include "text/line_list.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace krt {

/// Reads take at most this many characters of a value.
inline constexpr std::size_t IniValueLimit = 2047;

/// The lines of an INI file together with the line end it uses, so that a rewrite keeps it.
struct IniText {
    LineList lines;
    /// The first line end found in the file; CR LF for a new or one-line file.
    std::string lineEnd = "\r\n";
};

IniText IniFromBytes(std::string_view bytes);
/// Every line followed by the text's line end, the last one included.
std::string IniToBytes(const IniText& text);

/// True when `name` can stand as a section name: not empty after trimming, and without "]",
/// CR or LF, which would end the header early or split the line.
bool IsIniSectionName(std::string_view name);
/// True when `name` can stand as a key: not empty after trimming, without "=", CR or LF, and
/// not beginning with ";" or "[", which would make the line a comment or a header.
bool IsIniKeyName(std::string_view name);

/// The value of the key in the section (TrimBlanks, at most IniValueLimit characters, trimmed
/// again), or nothing when the section or the key is missing or a name is not valid. A key
/// present with an empty value gives the empty text.
std::optional<std::string> FindIniValue(const LineList& lines, std::string_view section,
                                        std::string_view key);

/// The value as WriteIniString stores it: each CR and LF replaced by a space, so that no value
/// can start a new line or section, then TrimBlanks.
std::string IniStoredValue(std::string_view value);

/// Sets the key's value: rewrites the first entry of the key in place (its text up to and
/// including the "=" stays as it is, and the stored value follows the "=" directly), or adds
/// "key=value" after the last entry of the section, or right after its header when it has none,
/// or adds the section header and the entry at the end (after an empty line when the file does
/// not already end with one). `value` is stored through IniStoredValue. Returns false, changing
/// nothing, when a name is not valid.
bool PutIniValue(LineList& lines, std::string_view section, std::string_view key,
                 std::string_view value);

} // namespace krt
