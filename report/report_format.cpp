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

// "-?(0|[1-9][0-9]{0,12})\.[0-9]{2}" except "-0.00": such a text reads as the double
// nearest to it, which is within 0.001 of it (at most 15 digits), so writing it again with
// two decimals gives the same text.
bool IsRebuiltReal(std::string_view f) {
    std::size_t i = 0;
    if (i < f.size() && f[i] == '-')
        ++i;
    const std::size_t digits = f.size() - i;
    if (digits < 4 || digits > 16 || f[f.size() - 3] != '.')
        return false;
    for (std::size_t k = i; k < f.size(); ++k)
        if (k != f.size() - 3 && (f[k] < '0' || f[k] > '9'))
            return false;
    if (f[i] == '0' && f.size() - i != 4)
        return false;
    return !(i == 1 && f == "-0.00");
}

// Plain decimal in the 32-bit range, no "+", no leading zero, not "-0".
bool IsRebuiltInt(std::string_view f) {
    std::int64_t v = 0;
    if (f.empty() || f.size() > 11 || f == "-0" || f[0] == '+')
        return false;
    std::size_t lead = f[0] == '-' ? 1 : 0;
    if (f.size() > lead + 1 && f[lead] == '0')
        return false;
    auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
    return ec == std::errc() && end == f.data() + f.size() && v >= INT32_MIN && v <= INT32_MAX;
}

// Exactly thirteen fields, one space between them, no tab and no blank at either end.
bool SplitThirteen(std::string_view line, std::string_view (&fields)[13]) {
    const char* d = line.data();
    const std::size_t n = line.size();
    std::size_t start = 0;
    int k = 0;
    for (std::size_t i = 0; i <= n; ++i) {
        if (i == n || d[i] == ' ') {
            if (i == start || k == 13)
                return false;
            fields[k++] = line.substr(start, i - start);
            start = i + 1;
        } else if (d[i] == '\t') {
            return false;
        }
    }
    return k == 13;
}

} // namespace

bool AppendPlanetTableRow(std::string& out, std::string_view line, int tableType) {
    std::string_view f[13];
    if (SplitThirteen(line, f) && IsRebuiltInt(f[0])) {
        constexpr int full[] = {1, 2, 4, 5, 6, 7, 9, 10, 11, 12};
        constexpr int shortRow[] = {1, 2, 4, 7, 9, 10};
        bool rebuilt = true;
        if (tableType == 2) {
            for (int k : shortRow)
                rebuilt = rebuilt && IsRebuiltReal(f[k]);
            if (rebuilt) {
                for (int k : {0, 1, 2, 3, 4, 7, 9, 10}) {
                    if (k != 0)
                        out += ' ';
                    out += f[k];
                }
                return true;
            }
        } else {
            for (int k : full)
                rebuilt = rebuilt && IsRebuiltReal(f[k]);
            if (rebuilt) {
                out += line;
                return true;
            }
        }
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
    list.add("Status of Players (total " + FixedText(total, 2) + " votes)");
    list.add("");
    list.add("N D W S C P I # M V T");
    for (const std::string_view line : accepted)
        list.add(line);
}

std::string PlanetColumnHeader(int tableType) {
    return tableType == 2 ? "# X Y N S R $ M" : "# X Y N S P I R P $ M C L";
}

void WritePlanetTableHeading(LineList& list, int tableType, std::string_view groupName) {
    list.add("");
    list.add(std::string(groupName) + " Planets");
    list.add("");
    list.add(PlanetColumnHeader(tableType));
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
