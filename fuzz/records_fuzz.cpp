// Fuzz target for the map records. The input is a small list file: every line is read as a
// cluster line and as a planet line, and each reading must agree with what the field readers
// give for the same fields. From what was read a planet is built, parsed and built again: the
// second line must equal the first, as every save and report relies on.

#include "fuzz/fuzz_check.h"
#include "map/records.h"
#include "text/fields.h"
#include "text/line_list.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

using namespace krt;

namespace {

void checkClusterLine(std::string_view line) {
    ClusterReading r = ReadClusterLine(line);
    const bool blank = TrimBlanks(line).empty();
    KRT_CHECK(r.blank == blank);
    if (blank) {
        KRT_CHECK(!r.usable && !r.isRace());
        return;
    }
    const double x = TextToReal(FieldText(SpaceDelimiters, line, 1).text, UnreadableCoordinate);
    const double y = TextToReal(FieldText(SpaceDelimiters, line, 2).text, UnreadableCoordinate);
    KRT_CHECK(r.x == x && r.y == y);
    KRT_CHECK(r.status == TextToInt(FieldText(SpaceDelimiters, line, 3).text, 0));
    KRT_CHECK(r.usable == (x != UnreadableCoordinate && y != UnreadableCoordinate));
    KRT_CHECK(std::isfinite(r.x) && std::isfinite(r.y));
}

// ParsePlanetLine scans the line once; it must read what FieldInt, FieldReal and FieldText
// read field by field.
void checkPlanetLine(std::string_view line) {
    ParsedPlanet p = ParsePlanetLine(line);
    const PlanetValues& v = p.values;
    if (TrimBlanks(line).empty()) {
        KRT_CHECK(!p.valid);
        KRT_CHECK(v == PlanetValues{});
        return;
    }
    const DelimiterSet& d = TabSpaceDelimiters;
    KRT_CHECK(v.number == FieldInt(d, line, 1));
    KRT_CHECK(v.x == FieldReal(d, line, 2));
    KRT_CHECK(v.y == FieldReal(d, line, 3));
    KRT_CHECK(v.name == FieldText(d, line, 4).text);
    KRT_CHECK(v.size == FieldReal(d, line, 5));
    KRT_CHECK(v.population == FieldReal(d, line, 6));
    KRT_CHECK(v.industry == FieldReal(d, line, 7));
    KRT_CHECK(v.resources == FieldReal(d, line, 8));
    KRT_CHECK(v.production == FieldText(d, line, 9).text);
    KRT_CHECK(v.capital == FieldReal(d, line, 10));
    KRT_CHECK(v.materials == FieldReal(d, line, 11));
    KRT_CHECK(v.colonists == FieldReal(d, line, 12));
    KRT_CHECK(v.level == FieldReal(d, line, 13));
    KRT_CHECK(p.valid == !v.name.empty());
    KRT_CHECK(p.valid == (FieldCount(d, line) >= 4));

    PlanetPosition pos = ParsePlanetPosition(line);
    KRT_CHECK(pos.number == v.number && pos.x == v.x && pos.y == v.y);
    PlanetPosition named;
    KRT_CHECK(ReadNamedPlanetPosition(line, named) == p.valid);
    KRT_CHECK(named.number == v.number && named.x == v.x && named.y == v.y);
}

// A finite real from eight input bytes, or `otherwise` when the bits are NaN or infinite.
double rawReal(std::string_view bytes, std::size_t at, double otherwise) {
    if (at + sizeof(double) > bytes.size())
        return otherwise;
    double v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return std::isfinite(v) ? v : otherwise;
}

// What the program writes must read back to the same line: values read from the input (the
// readers only give finite reals), names and production texts without blanks.
void checkRoundTrip(std::string_view line, std::string_view input, std::size_t lineNo) {
    PlanetValues v = ParsePlanetLine(line).values;
    if (v.name.empty())
        v.name = "N-4711-42";
    if (v.production.empty())
        v.production = "Drive";
    // Some values straight from the input's bits, to reach magnitudes no text gives.
    std::size_t at = (lineNo * 8) % (input.size() + 1);
    v.size = rawReal(input, at, v.size);
    v.level = rawReal(input, at + 8, v.level);

    const std::string built = BuildPlanetLine(1, v);
    KRT_CHECK(built == TrimBlanks(built));
    KRT_CHECK(FieldCount(TabSpaceDelimiters, built) == 13);
    ParsedPlanet again = ParsePlanetLine(built + " " + OwnerTag("Race001"));
    KRT_CHECK(again.valid);
    KRT_CHECK(again.values.name == v.name && again.values.production == v.production);
    KRT_CHECK(again.values.number == v.number);
    KRT_CHECK(BuildPlanetLine(1, again.values) == built);

    // The uninhabited table's row holds the same texts for the fields it keeps.
    const std::string row = BuildPlanetLine(2, again.values);
    KRT_CHECK(FieldCount(TabSpaceDelimiters, row) == 8);
    const int kept[] = {1, 2, 3, 4, 5, 8, 10, 11};
    for (int k = 0; k < 8; ++k)
        KRT_CHECK(FieldText(TabSpaceDelimiters, row, static_cast<FieldIndex>(k + 1)).text ==
                  FieldText(TabSpaceDelimiters, built, static_cast<FieldIndex>(kept[k])).text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    LineList lines = LinesFromBytes(input);
    lines.add(std::string(input)); // the whole input as one line, line ends and all
    for (int i = 0; i < lines.count(); ++i) {
        const std::string line(lines.get(i));
        checkClusterLine(line);
        checkPlanetLine(line);
        checkRoundTrip(line, input, static_cast<std::size_t>(i));
    }
    return 0;
}
