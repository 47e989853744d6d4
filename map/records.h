#pragma once

// The map's two records: cluster lines ("X Y status") and planet lines (thirteen fields and
// an owner tag). Every part of the program reads them through these functions.

#include <cstdint>
#include <string>
#include <string_view>

namespace krt {

/// Default of coordinate reads: a coordinate that reads as this value makes a line unusable.
inline constexpr double UnreadableCoordinate = -999.25;

/// What a cluster line says, by the one set of reading rules the map view, the editing
/// commands and the generator share.
struct ClusterReading {
    /// The line is empty after trimming: no cluster at all.
    bool blank = true;
    /// Not blank and both coordinates readable (neither equals UnreadableCoordinate).
    bool usable = false;
    double x = UnreadableCoordinate;
    double y = UnreadableCoordinate;
    /// Field 3 read with default 0; above 0 makes a race cluster.
    std::int32_t status = 0;
    bool isRace() const { return status > 0; }
};

ClusterReading ReadClusterLine(std::string_view line);

/// The cluster line a click writes: X and Y with two decimals (FixedText), then "1" for a race
/// cluster or "0" for an empty one, separated by single spaces ("20.20 33.40 1").
std::string BuildClusterLine(double x, double y, bool race);

/// "<\" + owner + "\>".
std::string OwnerTag(std::string_view owner);

/// The thirteen values of a planet line, in column order "# X Y N S P I R P $ M C L".
struct PlanetValues {
    std::int32_t number = 0;
    double x = 0, y = 0;
    std::string name;
    double size = 0;        // S
    double population = 0;  // P
    double industry = 0;    // I
    double resources = 0;   // R
    std::string production; // P, the production text
    double capital = 0;     // $
    double materials = 0;   // M
    double colonists = 0;   // C
    double level = 0;       // L

    friend bool operator==(const PlanetValues&, const PlanetValues&) = default;
};

/// Layout 1: the thirteen-field planet line. Layout 2: the uninhabited table's row
/// "# X Y N S R $ M". Fields are separated by single spaces; no owner tag is added.
std::string BuildPlanetLine(int layout, const PlanetValues& v);

struct ParsedPlanet {
    /// The line has a name, i.e. at least four fields.
    bool valid = false;
    PlanetValues values;
};

/// Reads the thirteen fields with tab and space as separators; the owner tag is never read.
ParsedPlanet ParsePlanetLine(std::string_view line);

struct PlanetPosition {
    std::int32_t number = 0;
    double x = 0, y = 0;
};

/// Number, X and Y of a planet line; all 0 for an empty line.
PlanetPosition ParsePlanetPosition(std::string_view line);
/// ParsePlanetPosition in the same scan as the question whether the line has a name (a fourth
/// field), which is when ParsePlanetLine finds it valid.
bool ReadNamedPlanetPosition(std::string_view line, PlanetPosition& position);
/// The same, with the name (the fourth field, a view into `line`) when there is one.
bool ReadNamedPlanetPosition(std::string_view line, PlanetPosition& position,
                             std::string_view& name);

} // namespace krt
