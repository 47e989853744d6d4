/*
 * Reads and edits single values in INI text held as a list of lines, with no parsed model kept
 * between calls. Each lookup or write first checks the names, then scans the lines afresh to find
 * the section's range, then classifies the lines within it until the key turns up. Reader and
 * writer share the same classification, so a written entry is found again by the next read.
 * Loading and saving sit apart from this: they only convert between bytes and lines and carry the
 * line end along.
 */
#include "text/ini_text.h"

#include "text/fields.h"

#include <algorithm>

namespace krt {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimSpaceTab(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold: the names are ASCII, and folding Windows-1251 letters by a locale
// would make the match depend on the machine.
bool SameName(std::string_view a, std::string_view b) {
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

enum class LineKind { Other, Header, Comment, Entry };

// The name is a view into the classified text, so it is good only as long as that text is.
struct Line {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section name of a header, key of an entry
    std::size_t valueAt = 0; // entry: offset of the first character after "="
};

Line Classify(std::string_view text) {
    Line line;
    std::string_view t = TrimSpaceTab(text);
    if (t.empty())
        return line;
    // A "[" line never becomes an entry: "[a=b" has no "]" and stays Other, although it holds "=".
    if (t.front() == '[') {
        std::size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Header;
            line.name = TrimSpaceTab(t.substr(1, close - 1));
        }
        return line;
    }
    if (t.front() == ';') {
        line.kind = LineKind::Comment;
        return line;
    }
    // The search runs over the untrimmed text so that valueAt is an offset into the line as
    // stored. For "  Key = 5" eq is 6, the name is "Key" and valueAt is 7. With "=" as the last
    // character valueAt equals the length, which substr accepts and gives an empty value.
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = LineKind::Entry;
    line.name = TrimSpaceTab(text.substr(0, eq));
    line.valueAt = eq + 1;
    return line;
}

struct SectionSpan {
    int header = -1; // index of the header line, -1 when the section is missing
    int end = 0;     // index of the next header, or the line count
};

SectionSpan FindSection(const LineList& lines, std::string_view section) {
    SectionSpan span;
    std::string_view name = TrimSpaceTab(section);
    for (int i = 0; i < lines.count(); ++i) {
        Line line = Classify(lines.get(i));
        if (line.kind != LineKind::Header)
            continue;
        // Any header ends the section, even one that repeats its name, so this test comes before
        // the name comparison.
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (SameName(line.name, name))
            span.header = i;
    }
    span.end = lines.count();
    return span;
}

std::string HeaderLine(std::string_view section) {
    return "[" + std::string(TrimSpaceTab(section)) + "]";
}

std::string EntryLine(std::string_view key, std::string_view value) {
    return std::string(TrimSpaceTab(key)) + "=" + std::string(value);
}

} // namespace

IniText IniFromBytes(std::string_view bytes) {
    IniText text;
    text.lines = LinesFromBytes(bytes);
    // The first line end decides for the whole text: "a\nb\r\n" is written back with LF after both
    // lines.
    std::size_t at = bytes.find_first_of("\r\n");
    if (at != std::string_view::npos) {
        if (bytes[at] == '\n')
            text.lineEnd = "\n";
        else if (at + 1 < bytes.size() && bytes[at + 1] == '\n')
            text.lineEnd = "\r\n";
        else
            text.lineEnd = "\r";
    }
    return text;
}

std::string IniToBytes(const IniText& text) {
    std::string bytes;
    for (const std::string_view line : text.lines) {
        bytes += line;
        bytes += text.lineEnd;
    }
    return bytes;
}

bool IsIniSectionName(std::string_view name) {
    // Line breaks need their own check since trimming removes only spaces and tabs.
    return !TrimSpaceTab(name).empty() && name.find(']') == std::string_view::npos &&
           !HasLineBreak(name);
}

bool IsIniKeyName(std::string_view name) {
    std::string_view t = TrimSpaceTab(name);
    return !t.empty() && t.front() != ';' && t.front() != '[' &&
           name.find('=') == std::string_view::npos && !HasLineBreak(name);
}

std::optional<std::string> FindIniValue(const LineList& lines, std::string_view section,
                                        std::string_view key) {
    if (!IsIniSectionName(section) || !IsIniKeyName(key))
        return std::nullopt;
    SectionSpan span = FindSection(lines, section);
    if (span.header < 0)
        return std::nullopt;
    std::string_view name = TrimSpaceTab(key);
    for (int i = span.header + 1; i < span.end; ++i) {
        const std::string_view text = lines.get(i);
        Line line = Classify(text);
        if (line.kind != LineKind::Entry || !SameName(line.name, name))
            continue;
        std::string value = TrimBlanks(text.substr(line.valueAt));
        // The cut can leave blanks at the new end, hence the second trim.
        if (value.size() > IniValueLimit)
            value = TrimBlanks(std::string_view(value).substr(0, IniValueLimit));
        return value;
    }
    return std::nullopt;
}

std::string IniStoredValue(std::string_view value) {
    std::string v(value);
    // Each character is replaced on its own, so CR LF inside a value becomes two spaces.
    std::replace_if(
        v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return TrimBlanks(v);
}

bool PutIniValue(LineList& lines, std::string_view section, std::string_view key,
                 std::string_view value) {
    if (!IsIniSectionName(section) || !IsIniKeyName(key))
        return false;
    const std::string stored = IniStoredValue(value);
    SectionSpan span = FindSection(lines, section);
    if (span.header < 0) {
        // A last line of only spaces and tabs already counts as the separator, and an empty list
        // gets none.
        if (!lines.empty() && !TrimSpaceTab(lines.get(lines.count() - 1)).empty())
            lines.add("");
        lines.add(HeaderLine(section));
        lines.add(EntryLine(key, stored));
        return true;
    }
    std::string_view name = TrimSpaceTab(key);
    // Starting at the header makes the insertion below land right after it when the section has no
    // entries.
    int lastEntry = span.header;
    for (int i = span.header + 1; i < span.end; ++i) {
        const std::string_view text = lines.get(i);
        Line line = Classify(text);
        if (line.kind != LineKind::Entry)
            continue;
        if (SameName(line.name, name)) {
            // The key keeps its spelling and alignment from the file; after the "=" stands
            // exactly the stored value, as a new entry would have it.
            lines.put(i, std::string(text.substr(0, line.valueAt)) + stored);
            return true;
        }
        lastEntry = i;
    }
    // Comments and empty lines that follow the last entry stay below the new one, so the gap
    // before the next header is kept.
    lines.insert(lastEntry + 1, EntryLine(key, stored));
    return true;
}

} // namespace krt
