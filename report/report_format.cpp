#include "report/report_format.h"

#include "generator/random.h"
#include "map/records.h"
#include "text/fields.h"

#include <vector>

namespace krt {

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
                            double i, std::int32_t planetCount, double m, std::string_view t) {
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
    for (const std::string& line : planetLines.lines()) {
        ParsedPlanet planet = ParsePlanetLine(line);
        if (planet.valid)
            list.add(BuildPlanetLine(tableType, planet.values));
    }
}

} // namespace krt
