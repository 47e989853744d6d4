#include "report/report_format.h"

#include "generator/random.h"
#include "map/records.h"
#include "text/fields.h"

#include <charconv>
#include <cstdint>
#include <optional>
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
    std::size_t start = 0;
    for (int k = 0; k < 13; ++k) {
        std::size_t end = k < 12 ? line.find(' ', start) : line.size();
        if (end == std::string_view::npos || end == start)
            return false;
        fields[k] = line.substr(start, end - start);
        if (fields[k].find('\t') != std::string_view::npos)
            return false;
        start = end + 1;
    }
    return fields[12].find(' ') == std::string_view::npos;
}

// The line as the table shows it; nullopt when it has no planet name.
std::optional<std::string> RebuildPlanetLine(std::string_view line, int tableType) {
    std::string_view f[13];
    if (SplitThirteen(line, f) && IsRebuiltInt(f[0])) {
        constexpr int full[] = {1, 2, 4, 5, 6, 7, 9, 10, 11, 12};
        constexpr int shortRow[] = {1, 2, 4, 7, 9, 10};
        bool rebuilt = true;
        if (tableType == 2) {
            for (int k : shortRow)
                rebuilt = rebuilt && IsRebuiltReal(f[k]);
            if (rebuilt) {
                std::string out;
                out.reserve(line.size());
                for (int k : {0, 1, 2, 3, 4, 7, 9, 10}) {
                    if (k != 0)
                        out += ' ';
                    out += f[k];
                }
                return out;
            }
        } else {
            for (int k : full)
                rebuilt = rebuilt && IsRebuiltReal(f[k]);
            if (rebuilt)
                return std::string(line);
        }
    }
    ParsedPlanet planet = ParsePlanetLine(line);
    if (!planet.valid)
        return std::nullopt;
    return BuildPlanetLine(tableType, planet.values);
}

} // namespace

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
    const DelimiterSet& set = TabSpaceDelimiters;
    r.name = FieldText(set, t, 1).text;
    r.d = FieldReal(set, t, 2);
    r.w = FieldReal(set, t, 3);
    r.s = FieldReal(set, t, 4);
    r.c = FieldReal(set, t, 5);
    r.p = FieldReal(set, t, 6);
    r.i = FieldReal(set, t, 7);
    r.planetCount = FieldInt(set, t, 8);
    r.m = FieldReal(set, t, 9);
    r.votes = FieldText(set, t, 10).text;
    r.valid = !r.name.empty() && r.d >= 1.0 && r.w >= 1.0 && r.s >= 1.0 && r.c >= 1.0;
    return r;
}

void WriteStatusBlock(LineList& list, const LineList& statusLines) {
    if (statusLines.empty())
        return;
    double total = 0;
    std::vector<const std::string*> accepted;
    accepted.reserve(statusLines.lines().size());
    for (const std::string& line : statusLines.lines()) {
        StatusReading r = ParseStatusLine(line);
        if (!r.valid)
            continue;
        total += Thousandth(r.p);
        accepted.push_back(&line);
    }
    list.add("Status of Players (total " + FixedText(total, 2) + " votes)");
    list.add("");
    list.add("N D W S C P I # M V T");
    for (const std::string* line : accepted)
        list.add(*line);
}

std::string PlanetColumnHeader(int tableType) {
    return tableType == 2 ? "# X Y N S R $ M" : "# X Y N S P I R P $ M C L";
}

void WritePlanetTable(LineList& list, const LineList& planetLines, int tableType,
                      std::string_view groupName) {
    if (planetLines.empty())
        return;
    list.add("");
    list.add(std::string(groupName) + " Planets");
    list.add("");
    list.add(PlanetColumnHeader(tableType));
    for (const std::string& line : planetLines.lines())
        if (std::optional<std::string> row = RebuildPlanetLine(line, tableType))
            list.add(std::move(*row));
}

} // namespace krt
