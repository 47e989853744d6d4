#include "map/records.h"

#include "text/fields.h"

namespace krt {

ClusterReading ReadClusterLine(std::string_view line) {
    ClusterReading r;
    // The first three fields with the space alone as separator (a tab belongs to its field), in
    // one scan; a missing field reads as an empty text.
    std::string_view fields[3];
    int n = 0;
    std::size_t i = 0, e = line.size();
    while (i < e && n < 3) {
        while (i < e && line[i] == ' ')
            ++i;
        if (i >= e)
            break;
        std::size_t s = i;
        while (i < e && line[i] != ' ')
            ++i;
        fields[n++] = line.substr(s, i - s);
    }
    if (n == 0)
        return r;
    r.blank = false;
    r.x = TextToReal(fields[0], UnreadableCoordinate);
    r.y = TextToReal(fields[1], UnreadableCoordinate);
    r.status = TextToInt(fields[2], 0);
    r.usable = r.x != UnreadableCoordinate && r.y != UnreadableCoordinate;
    return r;
}

std::string BuildClusterLine(double x, double y, bool race) {
    return FixedText(x, 2) + " " + FixedText(y, 2) + (race ? " 1" : " 0");
}

std::string OwnerTag(std::string_view owner) {
    std::string tag = "<\\";
    tag += owner;
    tag += "\\>";
    return tag;
}

std::string BuildPlanetLine(int layout, const PlanetValues& v) {
    std::string out;
    out.reserve(120);
    auto real = [&](double d) {
        out += ' ';
        out += FixedText(d, 2);
    };
    out += std::to_string(v.number);
    real(v.x);
    real(v.y);
    out += ' ';
    out += TrimBlanks(v.name);
    real(v.size);
    if (layout == 2) {
        real(v.resources);
        real(v.capital);
        real(v.materials);
        return out;
    }
    real(v.population);
    real(v.industry);
    real(v.resources);
    out += ' ';
    out += TrimBlanks(v.production);
    real(v.capital);
    real(v.materials);
    real(v.colonists);
    real(v.level);
    return out;
}

ParsedPlanet ParsePlanetLine(std::string_view line) {
    ParsedPlanet p;
    std::string t = TrimBlanks(line);
    if (t.empty())
        return p;
    // One scan of the line instead of thirteen FieldText calls; each field goes through the
    // same TextToReal / TextToInt reads FieldReal and FieldInt use.
    std::string_view fields[13];
    int n = 0;
    std::size_t i = 0, e = t.size();
    while (i < e && n < 13) {
        while (i < e && TabSpaceDelimiters.contains(t[i]))
            ++i;
        if (i >= e)
            break;
        std::size_t s = i;
        while (i < e && !TabSpaceDelimiters.contains(t[i]))
            ++i;
        fields[n++] = std::string_view(t).substr(s, i - s);
    }
    auto real = [&](int k) { return TextToReal(fields[k], 0.0); };
    PlanetValues& v = p.values;
    v.number = TextToInt(fields[0], 0);
    v.x = real(1);
    v.y = real(2);
    v.name = std::string(fields[3]);
    v.size = real(4);
    v.population = real(5);
    v.industry = real(6);
    v.resources = real(7);
    v.production = std::string(fields[8]);
    v.capital = real(9);
    v.materials = real(10);
    v.colonists = real(11);
    v.level = real(12);
    p.valid = !v.name.empty();
    return p;
}

namespace {

// The first `max` fields of the line with tab and space as separators, as views; returns how
// many there are. The fields are those FieldText finds: a blank-trimmed line is split the same
// way, and a field holds no blank to trim.
int LeadingFields(std::string_view line, std::string_view* fields, int max) {
    int n = 0;
    std::size_t i = 0, e = line.size();
    while (i < e && n < max) {
        while (i < e && TabSpaceDelimiters.contains(line[i]))
            ++i;
        if (i >= e)
            break;
        std::size_t s = i;
        while (i < e && !TabSpaceDelimiters.contains(line[i]))
            ++i;
        fields[n++] = line.substr(s, i - s);
    }
    return n;
}

// Number, X and Y from the leading fields, as FieldInt and FieldReal read them.
PlanetPosition PositionOf(const std::string_view* fields, int n) {
    PlanetPosition pos;
    pos.number = n > 0 ? TextToInt(fields[0], 0) : 0;
    pos.x = n > 1 ? TextToReal(fields[1], 0.0) : 0.0;
    pos.y = n > 2 ? TextToReal(fields[2], 0.0) : 0.0;
    return pos;
}

} // namespace

PlanetPosition ParsePlanetPosition(std::string_view line) {
    std::string_view fields[3];
    const int n = LeadingFields(line, fields, 3);
    return PositionOf(fields, n);
}

bool ReadNamedPlanetPosition(std::string_view line, PlanetPosition& position) {
    std::string_view name;
    return ReadNamedPlanetPosition(line, position, name);
}

bool ReadNamedPlanetPosition(std::string_view line, PlanetPosition& position,
                             std::string_view& name) {
    std::string_view fields[4];
    const int n = LeadingFields(line, fields, 4);
    position = PositionOf(fields, n);
    name = n == 4 ? fields[3] : std::string_view();
    return n == 4;
}

} // namespace krt
