#include "generator/cluster_generator.h"

#include "generator/planet_kinds.h"
#include "generator/random.h"
#include "map/records.h"
#include "text/fields.h"

#include <algorithm>
#include <charconv>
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

// Builds the lines of one cluster at the end of `lines`, keeping `placed` in step with them.
// Each planet's draws come in the order spot, values, name. A line is written field by field
// into one buffer, and its position is taken from the rounded values it was written from.
class ClusterWriter {
  public:
    ClusterWriter(RandomState& random, std::string_view raceName, std::int32_t startNumber,
                  double cx, double cy, double radius, LineList& lines, PlanetPositions& placed,
                  const PlacementObserver* observer)
        : random_(random), raceTag_(OwnerTag(raceName)), number_(startNumber), cx_(cx), cy_(cy),
          radius_(radius), inhabitedSpacing_(InhabitedSpacing(radius)),
          uninhabitedSpacing_(UninhabitedSpacing(radius)), lines_(lines), placed_(placed),
          observer_(observer) {
        placed_.clear();
        line_.reserve(128);
    }

    void inhabitedAtCentre(PlanetKind kind) { writeInhabited(kind, cx_, cy_); }

    void inhabitedInRing(PlanetKind kind) {
        Spot s = place(kind, inhabitedSpacing_);
        writeInhabited(kind, s.x, s.y);
    }

    void uninhabitedInRing(PlanetKind kind) {
        Spot s = place(kind, uninhabitedSpacing_);
        KindValues v = DrawKindValues(random_, kind);
        write(kind, s.x, s.y, v.size, 0, 0, v.resources, 0, UninhabitedTag());
    }

  private:
    static const std::string& UninhabitedTag() {
        static const std::string tag = OwnerTag("Uninhabited");
        return tag;
    }

    Spot place(PlanetKind kind, double threshold) {
        Ring ring = KindRing(kind, radius_);
        Spot s = PlaceInRing(random_, placed_, cx_, cy_, ring.minD, ring.maxD, threshold);
        if (observer_ && *observer_)
            (*observer_)(s);
        return s;
    }

    void writeInhabited(PlanetKind kind, double x, double y) {
        InhabitedValues profile = InhabitedProfile(kind);
        write(kind, x, y, profile.size, profile.population, profile.industry, profile.resources,
              WeightedMean(profile.population, profile.industry), raceTag_);
    }

    void real(double v) {
        line_ += ' ';
        if (v == 0)
            line_ += "0.00"; // FixedText(0, 2), the most frequent value of a line
        else
            AppendFixedText(line_, v, 2);
    }

    // BuildPlanetLine(1, ...) of the values with production "Drive", capital, materials and
    // colonists 0, then a space and the tag.
    void write(PlanetKind kind, double x, double y, double size, double population, double industry,
               double resources, double level, const std::string& tag) {
        line_.clear();
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number_);
        line_.append(digits, static_cast<std::size_t>(end - digits));
        real(x);
        real(y);
        line_ += ' ';
        AppendPlanetName(random_, kind, line_);
        real(size);
        real(population);
        real(industry);
        real(resources);
        line_ += " Drive 0.00 0.00 0.00"; // capital, materials and colonists 0
        real(level);
        line_ += ' ';
        line_ += tag;
        double px = 0, py = 0;
        if (FixedTwoDecimalsValue(x, px) && FixedTwoDecimalsValue(y, py))
            placed_.add(number_, px, py);
        else
            placed_.add(line_);
        lines_.add(line_);
        // The number wraps like the 32-bit value it is written as, instead of overflowing.
        number_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(number_) + 1u);
    }

    RandomState& random_;
    std::string raceTag_;
    std::int32_t number_;
    double cx_, cy_, radius_;
    double inhabitedSpacing_, uninhabitedSpacing_;
    LineList& lines_;
    PlanetPositions& placed_;
    const PlacementObserver* observer_;
    std::string line_;
};

// GenerateClusterPlanets appending to `lines` instead of replacing them; startNumber is at
// least 1.
bool generateCluster(RandomState& random, std::string_view raceName, std::int32_t startNumber,
                     double x, double y, double radius, int countHW, int countDW, int countS,
                     int countB, int countN, int countR, int countT, LineList& lines,
                     PlanetPositions& placed, const PlacementObserver* observer) {
    if (countHW <= 0 && countDW <= 0)
        return false;
    if (radius < MinClusterRadius)
        return false;

    ClusterWriter w(random, raceName, startNumber, x, y, radius, lines, placed, observer);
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

} // namespace

std::string RaceName(std::int32_t raceNumber) {
    return "Race" + PaddedInt(raceNumber, 3, '0');
}

bool IsClearOfPlanets(const LineList& list, double period, double x, double y, double threshold) {
    for (const std::string_view line : list) {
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
    add(p.number, p.x, p.y);
}

void PlanetPositions::add(std::int32_t number, double x, double y) {
    if (number <= 0)
        return;
    wrapped_.push_back({TorusWrap(period_, x), TorusWrap(period_, y)});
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
    PlanetPositions placed(radius);
    return generateCluster(random, raceName, startNumber, x, y, radius, countHW, countDW, countS,
                           countB, countN, countR, countT, list, placed, observer);
}

std::int64_t PlanetsToGenerate(const LineList& clusters, const GenerateParams& p) {
    if ((p.hw <= 0 && p.dw <= 0) || p.radius < MinClusterRadius)
        return 0;
    // Seven counts below 2^31 each: the sum fits, and so does its product with a list count.
    std::int64_t perCluster = 0;
    for (int n : {p.hw, p.dw, p.super_, p.big, p.normal, p.rich, p.trash})
        perCluster += std::max(n, 0);
    std::int64_t usable = 0;
    for (const std::string_view line : clusters) {
        const ClusterReading c = ReadClusterLine(line);
        if (!c.blank && c.isRace() && c.usable)
            ++usable;
    }
    return perCluster * usable;
}

int GeneratePlanets(RandomState& random, const LineList& clusters, const GenerateParams& params,
                    LineList& planets, LineList& scratch,
                    const std::function<void()>& processEvents, const PlacementObserver* observer) {
    const GenerateParams p = params;
    planets.clear();
    // Each cluster is written straight into the planet list; the scratch list then takes a copy
    // of its lines.
    {
        std::int64_t perCluster = 0;
        for (int n : {p.hw, p.dw, p.super_, p.big, p.normal, p.rich, p.trash})
            perCluster += std::max(n, 0);
        const std::int64_t wanted = perCluster * clusters.count();
        // A generated line is some 95 bytes long.
        constexpr std::size_t kLineBytes = 96;
        if (wanted > 0 && wanted < (std::int64_t{1} << 22))
            planets.reserve(static_cast<std::size_t>(wanted),
                            static_cast<std::size_t>(wanted) * kLineBytes);
    }
    PlanetPositions placed(p.radius);
    std::int32_t races = 0;
    for (int i = 0; i < clusters.count(); ++i) {
        ClusterReading c = ReadClusterLine(clusters.get(i));
        if (c.blank || !c.isRace())
            continue;
        ++races;
        if (!c.usable)
            continue;
        const int first = planets.count();
        generateCluster(random, RaceName(races), 1, c.x, c.y, p.radius, p.hw, p.dw, p.super_, p.big,
                        p.normal, p.rich, p.trash, planets, placed, observer);
        scratch.clear();
        for (int k = first; k < planets.count(); ++k)
            scratch.add(planets.get(k));
        if (processEvents)
            processEvents();
    }
    return races;
}

} // namespace krt
