#include "generator/cluster_generator.h"

#include "generator/planet_kinds.h"
#include "generator/random.h"
#include "map/records.h"
#include "text/fields.h"

#include <cmath>

namespace krt {

namespace {

// The one attempt loop of both PlaceInRing forms; `isClear` decides a spot.
template <class IsClear>
Spot placeInRing(RandomState& random, double cx, double cy, double minD, double maxD,
                 IsClear isClear) {
    Spot spot;
    for (int attempt = 1; attempt <= PlacementAttempts; ++attempt) {
        double angle = RandomReal(random, 0, FullTurn);
        double distance = RandomReal(random, minD, maxD);
        spot.x = cx + PolarX(distance, angle);
        spot.y = cy + PolarY(distance, angle);
        spot.attempts = attempt;
        if (isClear(spot.x, spot.y)) {
            spot.found = true;
            break;
        }
    }
    return spot;
}

// Builds the lines of one cluster into `list`, keeping `placed` in step with it. Each planet's
// draws come in the order spot, values, name.
class ClusterWriter {
  public:
    ClusterWriter(RandomState& random, std::string_view raceName, std::int32_t startNumber,
                  double cx, double cy, double radius, LineList& list,
                  const PlacementObserver* observer)
        : random_(random), raceTag_(OwnerTag(raceName)), uninhabitedTag_(OwnerTag("Uninhabited")),
          number_(startNumber), cx_(cx), cy_(cy), radius_(radius),
          inhabitedSpacing_(InhabitedSpacing(radius)),
          uninhabitedSpacing_(UninhabitedSpacing(radius)), list_(list), placed_(radius),
          observer_(observer) {}

    void inhabitedAtCentre(PlanetKind kind) { writeInhabited(kind, cx_, cy_); }

    void inhabitedInRing(PlanetKind kind) {
        Spot s = place(kind, inhabitedSpacing_);
        writeInhabited(kind, s.x, s.y);
    }

    void uninhabitedInRing(PlanetKind kind) {
        Spot s = place(kind, uninhabitedSpacing_);
        KindValues v = DrawKindValues(random_, kind);
        PlanetValues p;
        p.size = v.size;
        p.resources = v.resources;
        write(kind, s.x, s.y, p, uninhabitedTag_);
    }

  private:
    Spot place(PlanetKind kind, double threshold) {
        Ring ring = KindRing(kind, radius_);
        Spot s = PlaceInRing(random_, placed_, cx_, cy_, ring.minD, ring.maxD, threshold);
        if (observer_ && *observer_)
            (*observer_)(s);
        return s;
    }

    void writeInhabited(PlanetKind kind, double x, double y) {
        InhabitedValues profile = InhabitedProfile(kind);
        PlanetValues p;
        p.size = profile.size;
        p.population = profile.population;
        p.industry = profile.industry;
        p.resources = profile.resources;
        p.level = WeightedMean(profile.population, profile.industry);
        write(kind, x, y, p, raceTag_);
    }

    void write(PlanetKind kind, double x, double y, PlanetValues& p, const std::string& tag) {
        p.number = number_;
        p.x = x;
        p.y = y;
        p.name = PlanetName(random_, kind);
        p.production = "Drive";
        std::string line = BuildPlanetLine(1, p);
        line += ' ';
        line += tag;
        placed_.add(line);
        list_.add(std::move(line));
        // The number wraps like the 32-bit value it is written as, instead of overflowing.
        number_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(number_) + 1u);
    }

    RandomState& random_;
    std::string raceTag_, uninhabitedTag_;
    std::int32_t number_;
    double cx_, cy_, radius_;
    double inhabitedSpacing_, uninhabitedSpacing_;
    LineList& list_;
    PlanetPositions placed_;
    const PlacementObserver* observer_;
};

} // namespace

std::string RaceName(std::int32_t raceNumber) {
    return "Race" + PaddedInt(raceNumber, 3, '0');
}

bool IsClearOfPlanets(const LineList& list, double period, double x, double y, double threshold) {
    for (const std::string& line : list.lines()) {
        PlanetPosition p = ParsePlanetPosition(line);
        if (p.number <= 0)
            continue;
        if (TorusDistance(period, x, y, p.x, p.y) < threshold)
            return false;
    }
    return true;
}

Spot PlaceInRing(RandomState& random, const LineList& list, double period, double cx, double cy,
                 double minD, double maxD, double threshold) {
    return placeInRing(random, cx, cy, minD, maxD, [&](double x, double y) {
        return IsClearOfPlanets(list, period, x, y, threshold);
    });
}

void PlanetPositions::add(std::string_view line) {
    PlanetPosition p = ParsePlanetPosition(line);
    if (p.number <= 0)
        return;
    wrapped_.push_back({TorusWrap(period_, p.x), TorusWrap(period_, p.y)});
}

bool PlanetPositions::isClear(double x, double y, double threshold) const {
    // TorusDistance wraps all four coordinates the same way; the stored ones are wrapped once
    // when their line is added, the spot's once per test.
    const double wx = TorusWrap(period_, x);
    const double wy = TorusWrap(period_, y);
    for (const Point& p : wrapped_) {
        double dx = TorusAxisDelta(period_, wx, p.x);
        double dy = TorusAxisDelta(period_, wy, p.y);
        if (std::sqrt(dx * dx + dy * dy) < threshold)
            return false;
    }
    return true;
}

Spot PlaceInRing(RandomState& random, const PlanetPositions& placed, double cx, double cy,
                 double minD, double maxD, double threshold) {
    return placeInRing(random, cx, cy, minD, maxD,
                       [&](double x, double y) { return placed.isClear(x, y, threshold); });
}

bool GenerateClusterPlanets(RandomState& random, std::string_view raceName,
                            std::int32_t startNumber, double x, double y, double radius,
                            int countHW, int countDW, int countS, int countB, int countN,
                            int countR, int countT, LineList& list,
                            const PlacementObserver* observer) {
    if (startNumber < 1)
        startNumber = 1;
    list.clear();
    if (countHW <= 0 && countDW <= 0)
        return false;
    if (radius < MinClusterRadius)
        return false;

    ClusterWriter w(random, raceName, startNumber, x, y, radius, list, observer);
    // HW at the centre and one DW in the ring, or a DW at the centre; then the further HWs, then
    // the further DWs.
    if (countHW >= 1) {
        w.inhabitedAtCentre(PlanetKind::HW);
        if (countDW >= 1)
            w.inhabitedInRing(PlanetKind::DW);
    } else {
        w.inhabitedAtCentre(PlanetKind::DW);
    }
    for (int i = 1; i < countHW; ++i)
        w.inhabitedInRing(PlanetKind::HW);
    for (int i = 1; i < countDW; ++i)
        w.inhabitedInRing(PlanetKind::DW);

    const std::pair<PlanetKind, int> uninhabited[] = {{PlanetKind::S, countS},
                                                      {PlanetKind::B, countB},
                                                      {PlanetKind::N, countN},
                                                      {PlanetKind::R, countR},
                                                      {PlanetKind::T, countT}};
    for (auto [kind, count] : uninhabited)
        for (int i = 0; i < count; ++i)
            w.uninhabitedInRing(kind);
    return true;
}

int GeneratePlanets(RandomState& random, const LineList& clusters, const GenerateParams& params,
                    LineList& planets, LineList& scratch,
                    const std::function<void()>& processEvents, const PlacementObserver* observer) {
    const GenerateParams p = params;
    planets.clear();
    std::int32_t races = 0;
    for (int i = 0; i < clusters.count(); ++i) {
        ClusterReading c = ReadClusterLine(clusters.get(i));
        if (c.blank || !c.isRace())
            continue;
        ++races;
        if (!c.usable)
            continue;
        GenerateClusterPlanets(random, RaceName(races), 1, c.x, c.y, p.radius, p.hw, p.dw, p.super_,
                               p.big, p.normal, p.rich, p.trash, scratch, observer);
        planets.append(scratch);
        if (processEvents)
            processEvents();
    }
    return races;
}

} // namespace krt
