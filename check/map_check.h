#pragma once

// The map check: what is unfit in the cluster list and the planet list before a report is made
// from them. It reads the lines by the program's own reading rules, changes nothing and never
// fails: an unreadable line is a finding like any other.

#include "text/line_list.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

/// The parameters the check and the fairness table read (the window's controls of the moment).
struct CheckParams {
    std::int32_t mapSize = 200; // SE_SizeM
    std::int32_t radius = 25;   // SE_SizeC
    std::int32_t races = 0;     // SE_Races, the report's player count
};

/// One cluster line as the check sees it.
struct CheckedCluster {
    int line = 0; // 0-based index in the cluster list, also the cluster's number N=
    double x = 0, y = 0;
    /// 0 for an empty cluster; otherwise the race number Generate gives this line.
    std::int32_t race = 0;
};

/// One readable planet line as the check sees it. The name and the owner point into the
/// reading's own copy of them, where the owner follows the name.
struct CheckedPlanet {
    int line = 0; // 0-based index in the planet list
    std::int32_t number = 0;
    double x = 0, y = 0;
    double size = 0, resources = 0;
    std::string_view name;
    std::uint32_t ownerLength = 0;
    /// The race number of an owner "Race001"...; 0 for "Uninhabited" and for any other owner.
    std::int32_t race = 0;
    /// The length of the name's prefix before the first "-", at most 65535 (no kind the check
    /// knows is that long).
    std::uint16_t kindLength = 0;
    bool uninhabited = false;

    /// The name's prefix before the first "-" ("HW", "N", ...).
    std::string_view kind() const { return name.substr(0, kindLength); }
    /// The owner tag's name; empty when the line has no tag.
    std::string_view owner() const { return {name.data() + name.size(), ownerLength}; }
};

/// A line the check could not read, blank-trimmed, for quoting.
struct UnreadLine {
    int line = 0; // 0-based
    std::string text;
};

/// Both lists read once, for the check and the fairness table. It keeps its own copy of the
/// planets' names and owners, so the lists it was read from may change or go once it is made;
/// it moves but is not copied, as its planets point into that copy.
struct MapReading {
    MapReading() = default;
    MapReading(MapReading&&) = default;
    MapReading& operator=(MapReading&&) = default;

    CheckParams params;
    /// Usable cluster lines, in list order.
    std::vector<CheckedCluster> clusters;
    /// Race clusters in the order Generate numbers them, usable or not: a race cluster whose
    /// coordinates are unreadable still takes its race number.
    std::int32_t raceClusters = 0;
    /// Lines of the cluster list that are not blank but unusable: the first ListedFindings of
    /// them, and how many there are in all.
    std::vector<UnreadLine> unusableClusterLines;
    std::int64_t unusableClusterCount = 0;
    /// Readable planet lines (those with a name), in list order.
    std::vector<CheckedPlanet> planets;
    /// Planet lines without a name (blank lines are not counted): the first ListedFindings of
    /// them, and how many there are in all.
    std::vector<UnreadLine> unreadablePlanetLines;
    std::int64_t unreadablePlanetCount = 0;
    /// The names and owners the planets point into (a vector keeps its bytes where they are when
    /// the reading is moved).
    std::vector<char> texts;
};

MapReading ReadMap(const LineList& clusters, const LineList& planets, const CheckParams& params);

enum class Severity { Error, Warning, Note };

/// "ошибка", "предупреждение", "замечание" (Windows-1251).
std::string_view SeverityName(Severity severity);

/// The list a finding points into.
enum class MapList { Clusters, Planets };

struct LineRef {
    MapList list = MapList::Clusters;
    int line = 0; // 0-based
    friend bool operator==(const LineRef&, const LineRef&) = default;
};

/// Of one kind of finding (planets outside the map, a pair of planets too close, ...) the first
/// this many are listed; the rest are counted on one line after them.
inline constexpr std::size_t ListedFindings = 2000;
/// A finding names at most this many lines; `moreLines` tells that it concerns more.
inline constexpr std::size_t MaxFindingLines = 1000;

struct Finding {
    Severity severity = Severity::Note;
    /// A short Russian text, Windows-1251 bytes.
    std::string text;
    /// The lines it concerns, the most telling first; may be empty.
    std::vector<LineRef> lines;
    /// It concerns more lines than the MaxFindingLines in `lines`.
    bool moreLines = false;
    /// 0 for a finding of its own. The line after the listed findings of a kind that has more
    /// than ListedFindings of them ("… и ещё 998 000 таких же") stands for the `unlisted`
    /// findings of that kind it counts, and has their severity.
    std::int64_t unlisted = 0;
};

/// The findings in a fixed order: the lists' readability, then staleness, ownership, clusters
/// (overlaps, edges), planets (outside the map, spacing), then duplicates. An empty map gives
/// the one error "no race cluster". Of every kind at most ListedFindings are listed, the rest
/// counted on one line behind them; the work for a map of a million lines stays near its size
/// whatever they hold (a million clusters overlapping each other, a million planets at one
/// spot of one cluster).
std::vector<Finding> CheckMap(const MapReading& map);
std::vector<Finding> CheckMap(const LineList& clusters, const LineList& planets,
                              const CheckParams& params);

/// Every finding, the unlisted ones that a count line stands for included.
struct FindingCounts {
    std::int64_t errors = 0, warnings = 0, notes = 0;
};
FindingCounts CountFindings(const std::vector<Finding>& findings);

/// Least distance of two generated planets of one cluster, by the generator's rule for the later
/// of them: InhabitedSpacing between two inhabited planets, UninhabitedSpacing otherwise.
double PairSpacing(bool firstInhabited, bool secondInhabited, double radius);

} // namespace krt
