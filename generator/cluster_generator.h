#pragma once

// The cluster planet generator: fills one race cluster with its HW and DW planets around the
// centre and its uninhabited planets in rings, each spot drawn at random and kept only when no
// planet of the same cluster lies too close; and the Generate command's walk over the cluster
// list. The same cluster list and parameters, after the same earlier draws, give the same planet
// lines byte for byte: the order of the draws is part of the contract.

#include "generator/random.h"
#include "text/line_list.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

/// "Race" and the race number filled with "0" to at least three digits: "Race001", "Race1000".
std::string RaceName(std::int32_t raceNumber);
/// The race number r from 1 up whose RaceName(r) is `name`; 0 for any other name ("Race0100",
/// "Race000", "Race12x").
std::int32_t RaceNumberOf(std::string_view name);

/// A spot from PlaceInRing: where the planet goes, whether it was clear of the planets already
/// placed, and how many attempts it took (1 to 501).
struct Spot {
    double x = 0, y = 0;
    bool found = false;
    int attempts = 0;
};

/// Attempts of one ring placement before the last spot is kept.
inline constexpr int PlacementAttempts = 501;
/// 2π as the angle range of a ring placement.
inline constexpr double FullTurn = 6.283185307179586;

/// True when no planet line of `list` with a number above 0 lies closer than `threshold` to
/// (x, y), measured with TorusDistance of the given period between (x, y) and the two-decimal
/// position written in the line. A distance equal to the threshold is clear.
bool IsClearOfPlanets(const LineList& list, double period, double x, double y, double threshold);

/// Up to 501 attempts: angle RandomReal(0, 2π), then distance RandomReal(minD, maxD), spot
/// (cx + PolarX, cy + PolarY); stops at the first spot clear of the planets in `list`. When none
/// is clear the 501st spot comes back with found false.
Spot PlaceInRing(RandomState& random, const LineList& list, double period, double cx, double cy,
                 double minD, double maxD, double threshold);

/// The positions of one cluster's planet lines, read back with ParsePlanetPosition as each line
/// is added and kept already wrapped into the period. Gives exactly the answers of
/// IsClearOfPlanets over the same lines without reading every earlier line again on every
/// attempt, which is what makes crowded clusters slow.
class PlanetPositions {
  public:
    explicit PlanetPositions(double period)
        : period_(period),
          wholePeriod_(period >= 1 && period <= 0x1p31 && period == std::trunc(period)) {}

    double period() const { return period_; }
    /// Reads the line's number and position; a line whose number is not above 0 is left out,
    /// as IsClearOfPlanets leaves it out.
    void add(std::string_view line);
    /// A line's number and position as read from it.
    void add(std::int32_t number, double x, double y);
    void clear() { wrapped_.clear(); }
    bool isClear(double x, double y, double threshold) const;

    /// A threshold with the bounds of its square, made once for the many spots of a placement.
    struct Spacing {
        explicit Spacing(double threshold);
        double threshold, below, above;
    };
    bool isClear(double x, double y, const Spacing& spacing) const {
        // TorusDistance wraps all four coordinates the same way; the stored ones are wrapped
        // once when their line is added, the spot's once per test.
        const double wx = wrap(x);
        const double wy = wrap(y);
        for (const Point& p : wrapped_) {
            const double dx = TorusAxisDelta(period_, wx, p.x);
            const double dy = TorusAxisDelta(period_, wy, p.y);
            const double d2 = dx * dx + dy * dy;
            if (d2 < spacing.above && (d2 < spacing.below || std::sqrt(d2) < spacing.threshold))
                return false;
        }
        return true;
    }

  private:
    struct Point {
        double x, y;
    };
    /// TorusWrap(period, v), the common cases without a call.
    double wrap(double v) const {
        if (v >= 0 && v <= period_)
            return v;
        if (wholePeriod_ && std::abs(v) >= period_ && std::abs(v) < 0x1p40)
            return detail::WrapWholePeriod(period_, v);
        return detail::TorusWrapOutside(period_, v);
    }
    double period_;
    bool wholePeriod_;
    std::vector<Point> wrapped_;
};

/// PlaceInRing over the positions' lines, with their period.
Spot PlaceInRing(RandomState& random, const PlanetPositions& placed, double cx, double cy,
                 double minD, double maxD, double threshold);

/// Sees every ring placement of a run, in the order of writing. For tests and diagnostics; the
/// generator pays nothing for it when none is given.
using PlacementObserver = std::function<void(const Spot&)>;

/// Clears `list` and fills it with the planet lines of one cluster, each followed by its owner
/// tag: raceName's for HW and DW, "Uninhabited" for S, B, N, R and T. Numbers run from
/// startNumber (1 when below 1). False, with the list left empty, when both the HW and the DW
/// count are 0 or below or the radius is below MinClusterRadius. Counts of 0 or below place
/// nothing of their kind. Coordinates are not wrapped into the map.
bool GenerateClusterPlanets(RandomState& random, std::string_view raceName,
                            std::int32_t startNumber, double x, double y, double radius,
                            int countHW, int countDW, int countS, int countB, int countN,
                            int countR, int countT, LineList& list,
                            const PlacementObserver* observer = nullptr);

/// The parameters of one Generate run. The window reads them from its spin edits SE_HW, SE_DW,
/// SE_Super, SE_Big, SE_Normal, SE_Rich, SE_Trash and SE_SizeC when the command starts; all
/// clusters of the run use the same values.
struct GenerateParams {
    int hw = 1, dw = 2, super_ = 1, big = 2, normal = 3, rich = 2, trash = 3;
    double radius = 25;
};

/// The most planets one Generate may make. A race cluster has room for some thirty planets at
/// their spacing; every further one takes all its attempts, so a run costs about 0.1 ms and a
/// hundred bytes or more of memory for each planet it makes: four million planets take minutes
/// and gigabytes already, and the counts of the spin edits, which have no bound of their own,
/// could ask for thousands of times more. A run that would make more is refused before it
/// starts (see PlanetsToGenerate), so that it never runs out of memory half-way.
inline constexpr std::int64_t MaxGeneratedPlanets = 4'000'000;

/// The number of planet lines GeneratePlanets would write for these clusters and parameters,
/// found without drawing anything: the planets of one race cluster (none when both the HW and
/// the DW count are 0 or below or the radius is below MinClusterRadius; counts below 0 count
/// as 0) times the race clusters whose coordinates are readable.
std::int64_t PlanetsToGenerate(const LineList& clusters, const GenerateParams& params);

/// The Generate command after its confirmation: clears `planets`, walks `clusters` in list
/// order and, for every race cluster (status above 0), takes the next race number, and, when
/// its coordinates are readable, fills `scratch` (the window's Memo1) with
/// GenerateClusterPlanets and appends those lines to `planets`. Calls processEvents (when set)
/// after each generated cluster so that the window keeps painting during a long run; the lists
/// may be read meanwhile, and the walk re-reads the cluster count after each call. Returns the
/// race count, which counts the race clusters with unreadable coordinates too.
int GeneratePlanets(RandomState& random, const LineList& clusters, const GenerateParams& params,
                    LineList& planets, LineList& scratch,
                    const std::function<void()>& processEvents,
                    const PlacementObserver* observer = nullptr);

} // namespace krt
