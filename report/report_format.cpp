#include "report/report_format.h"

#include "generator/random.h"
#include "map/records.h"
#include "text/fields.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace krt {

namespace {

// Rebuilding a planet line costs eleven real reads and writes. A line the system wrote itself
// is already in the rebuilt form, so it is recognised by one byte scan and copied as it
// stands; anything else takes the full way through ParsePlanetLine and BuildPlanetLine.

// The scans below run over a text followed by a NUL, which stops every one of them; a NUL
// inside the line stops them too, and the line then takes the full way.
struct ByteClasses {
    bool digit[256] = {};
    bool fieldEnd[256] = {}; // space, tab, NUL
};

constexpr ByteClasses MakeByteClasses() {
    ByteClasses c;
    for (int d = '0'; d <= '9'; ++d)
        c.digit[d] = true;
    c.fieldEnd[static_cast<unsigned char>(' ')] = true;
    c.fieldEnd[static_cast<unsigned char>('\t')] = true;
    c.fieldEnd[0] = true;
    return c;
}

constexpr ByteClasses kClasses = MakeByteClasses();

bool IsDigit(char c) {
    return kClasses.digit[static_cast<unsigned char>(c)];
}

// A real in rebuilt form at p: "-?(0|[1-9][0-9]{0,12})\.[0-9]{2}" except "-0.00". Such a text
// reads as the double nearest to it, which is within 0.001 of it (at most 15 digits), so
// writing it again with two decimals gives the same text. Returns the end of it, or nullptr.
const char* RebuiltReal(const char* p) {
    const bool negative = *p == '-';
    p += negative;
    const char* whole = p;
    while (IsDigit(*p))
        ++p;
    const std::ptrdiff_t digits = p - whole;
    if (digits < 1 || digits > 13 || (digits > 1 && *whole == '0'))
        return nullptr;
    if (p[0] != '.' || !IsDigit(p[1]) || !IsDigit(p[2]))
        return nullptr;
    if (negative && digits == 1 && *whole == '0' && p[1] == '0' && p[2] == '0')
        return nullptr;
    return p + 3;
}

// Plain decimal in the 32-bit range at p, no "+", no leading zero, not "-0". Returns its end,
// or nullptr.
const char* RebuiltInt(const char* p) {
    const bool negative = *p == '-';
    p += negative;
    const char* first = p;
    std::int64_t v = 0;
    while (IsDigit(*p) && p - first < 11)
        v = v * 10 + (*p++ - '0');
    const std::ptrdiff_t digits = p - first;
    if (digits < 1 || (digits > 1 && *first == '0') || (negative && v == 0))
        return nullptr;
    if (negative ? -v < INT32_MIN : v > INT32_MAX)
        return nullptr;
    return p;
}

// The fields of a line with exactly thirteen fields, one space between them, no tab and no
// blank at either end, whose number is in rebuilt form and whose fields marked in `reals`
// (bit k for field k, from 0) are reals in rebuilt form; `starts` gets where each field
// begins. False for any other line. text[size] must be readable and NUL.
bool SplitRebuilt(const char* text, std::size_t size, unsigned reals, const char* (&starts)[13]) {
    const char* p = text;
    for (int k = 0; k < 13; ++k) {
        if (k != 0) {
            if (*p != ' ')
                return false;
            ++p;
        }
        starts[k] = p;
        if (k == 0) {
            p = RebuiltInt(p);
        } else if (reals >> k & 1) {
            p = RebuiltReal(p);
        } else {
            while (!kClasses.fieldEnd[static_cast<unsigned char>(*p)])
                ++p;
            if (p == starts[k])
                return false;
        }
        if (p == nullptr)
            return false;
    }
    return p == text + size;
}

} // namespace

bool AppendPlanetTableRow(std::string& out, std::string_view line, int tableType) {
    // The reals each layout writes: X Y S P I R $ M C L for type 1, X Y S R $ M for type 2.
    constexpr unsigned fullReals = 0b1111011110110, shortReals = 0b0011010010110;
    const char* f[13];
    if (tableType == 2) {
        // A copy with a NUL behind it to scan; longer lines (huge values) take the full way.
        char text[320];
        if (line.size() < sizeof text) {
            std::copy(line.begin(), line.end(), text);
            text[line.size()] = '\0';
            if (SplitRebuilt(text, line.size(), shortReals, f)) {
                // # X Y N S, then R, then $ M: the fields with their separators in front.
                out.append(f[0], static_cast<std::size_t>(f[5] - 1 - f[0]));
                out.append(f[7] - 1, static_cast<std::size_t>(f[8] - f[7]));
                out.append(f[9] - 1, static_cast<std::size_t>(f[11] - f[9]));
                return true;
            }
        }
    } else {
        // The row is the line itself: copied first, and scanned where it now stands, with the
        // string's own NUL behind it.
        const std::size_t from = out.size();
        out += line;
        if (SplitRebuilt(out.data() + from, line.size(), fullReals, f))
            return true;
        out.resize(from);
    }
    ParsedPlanet planet = ParsePlanetLine(line);
    if (!planet.valid)
        return false;
    out += BuildPlanetLine(tableType, planet.values);
    return true;
}

void WriteReportHeader(LineList& list, std::string_view gameName, std::int32_t turn,
                       std::int32_t mapSize, std::int32_t playerCount, std::int32_t planetCount) {
    list.clear();
    std::string first = "Vantor PLUS ";
    first += gameName;
    first += " FULL Report Turn " + std::to_string(turn) + " ";
    list.add(std::move(first));
    list.add("");
    list.add("Vantor PLUS version 1.00 - Local qvServer v 1.00");
    list.add("");
    list.add("Size: " + std::to_string(mapSize) + " Planets: " + std::to_string(planetCount) +
             " Players: " + std::to_string(playerCount));
    list.add("");
}

std::string BuildStatusLine(std::string_view name, double d, double w, double s, double c, double p,
                            double i, std::int64_t planetCount, double m, std::string_view t) {
    std::string out = TrimBlanks(name);
    for (double v : {d, w, s, c, p, i}) {
        out += ' ';
        out += FixedText(v, 2);
    }
    out += ' ';
    out += std::to_string(planetCount);
    out += ' ';
    out += FixedText(m, 2);
    out += ' ';
    out += FixedText(Thousandth(p), 2);
    out += ' ';
    out += TrimBlanks(t);
    return out;
}

StatusReading ParseStatusLine(std::string_view line) {
    StatusReading r;
    std::string t = TrimBlanks(line);
    if (t.empty())
        return r;
    // One scan for fields 1 to 10 (tab and space separate them) instead of ten FieldText
    // calls; each goes through the same TextToReal / TextToInt reads FieldReal and FieldInt use.
    const DelimiterSet& set = TabSpaceDelimiters;
    std::string_view fields[10];
    bool found[10] = {};
    int n = 0;
    std::size_t i = 0, e = t.size();
    while (i < e && n < 10) {
        while (i < e && set.contains(t[i]))
            ++i;
        if (i >= e)
            break;
        std::size_t start = i;
        while (i < e && !set.contains(t[i]))
            ++i;
        found[n] = true;
        fields[n++] = std::string_view(t).substr(start, i - start);
    }
    auto real = [&](int k) { return found[k] ? TextToReal(fields[k], 0.0) : 0.0; };
    r.name = std::string(fields[0]);
    r.d = real(1);
    r.w = real(2);
    r.s = real(3);
    r.c = real(4);
    r.p = real(5);
    r.i = real(6);
    r.planetCount = found[7] ? TextToInt(fields[7], 0) : 0;
    r.m = real(8);
    r.votes = std::string(fields[9]);
    r.valid = !r.name.empty() && r.d >= 1.0 && r.w >= 1.0 && r.s >= 1.0 && r.c >= 1.0;
    return r;
}

void WriteStatusBlock(LineList& list, const LineList& statusLines) {
    if (statusLines.empty())
        return;
    double total = 0;
    std::vector<std::string_view> accepted;
    accepted.reserve(static_cast<std::size_t>(statusLines.count()));
    for (const std::string_view line : statusLines) {
        StatusReading r = ParseStatusLine(line);
        if (!r.valid)
            continue;
        total += Thousandth(r.p);
        accepted.push_back(line);
    }
    WriteStatusBlockHeading(list, total);
    for (const std::string_view line : accepted)
        list.add(line);
}

void WriteStatusBlockHeading(LineList& list, double total) {
    list.add("Status of Players (total " + FixedText(total, 2) + " votes)");
    list.add("");
    list.add("N D W S C P I # M V T");
}

namespace {

std::string_view ColumnHeader(int tableType) {
    return tableType == 2 ? "# X Y N S R $ M" : "# X Y N S P I R P $ M C L";
}

} // namespace

std::string PlanetColumnHeader(int tableType) {
    return std::string(ColumnHeader(tableType));
}

void WritePlanetTableHeading(LineList& list, int tableType, std::string_view groupName) {
    list.add("");
    list.addWritten([&](std::string& bytes) {
        bytes += groupName;
        bytes += " Planets";
    });
    list.add("");
    list.add(ColumnHeader(tableType));
}

void WritePlanetTable(LineList& list, const LineList& planetLines, int tableType,
                      std::string_view groupName) {
    if (planetLines.empty())
        return;
    WritePlanetTableHeading(list, tableType, groupName);
    std::string row;
    for (const std::string_view line : planetLines) {
        row.clear();
        if (AppendPlanetTableRow(row, line, tableType))
            list.add(row);
    }
}

} // namespace krt
