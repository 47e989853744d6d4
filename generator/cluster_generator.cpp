#include "generator/cluster_generator.h"

#include "generator/planet_kinds.h"
#include "generator/random.h"
#include "map/records.h"
#include "text/fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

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
        const PolarOffset offset = Polar(distance, angle);
        spot.x = cx + offset.x;
        spot.y = cy + offset.y;
        spot.attempts = attempt;
        if (isClear(spot.x, spot.y)) {
            spot.found = true;
            break;
        }
    }
    return spot;
}

// The values of a line after its name, " S P I R Drive $ M C L", with production "Drive" and
// capital, materials and colonists 0, as BuildPlanetLine(1, ...) writes them.
void AppendValues(std::string& out, double size, double population, double industry,
                  double resources, double level) {
    for (double v : {size, population, industry, resources}) {
        out += ' ';
        AppendFixedText(out, v, 2);
    }
    out += " Drive 0.00 0.00 0.00 ";
    AppendFixedText(out, level, 2);
}

// The values of an HW or DW line: fixed for the kind, so written once.
std::string_view InhabitedValuesText(PlanetKind kind) {
    auto text = [](PlanetKind k) {
        const InhabitedValues p = InhabitedProfile(k);
        std::string out;
        AppendValues(out, p.size, p.population, p.industry, p.resources,
                     WeightedMean(p.population, p.industry));
        return out;
    };
    static const std::string hw = text(PlanetKind::HW), dw = text(PlanetKind::DW);
    return kind == PlanetKind::HW ? hw : dw;
}

// Builds the lines of one cluster at the end of `lines`, keeping `placed` in step with them.
// Each planet's draws come in the order spot, values, name. A line is written into the list's
// buffer in one piece, and its position is taken from the rounded values it was written from.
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
    }

    void inhabitedAtCentre(PlanetKind kind) {
        write(kind, cx_, cy_, InhabitedValuesText(kind), raceTag_);
    }

    void inhabitedInRing(PlanetKind kind) {
        Spot s = place(kind, inhabitedSpacing_);
        write(kind, s.x, s.y, InhabitedValuesText(kind), raceTag_);
    }

    void uninhabitedInRing(PlanetKind kind) {
        Spot s = place(kind, uninhabitedSpacing_);
        KindValues v = DrawKindValues(random_, kind);
        // Population, industry and level 0.
        std::int64_t size = 0, resources = 0;
        if (FixedHundredths(v.size, size) && FixedHundredths(v.resources, resources)) {
            char text[2 * (1 + HundredthsMaxChars) + 40];
            char* p = text;
            *p++ = ' ';
            p = WriteHundredths(p, size);
            p = Copy(" 0.00 0.00 ", p);
            p = WriteHundredths(p, resources);
            p = Copy(" Drive 0.00 0.00 0.00 0.00", p);
            write(kind, s.x, s.y, std::string_view(text, static_cast<std::size_t>(p - text)),
                  UninhabitedTag());
            return;
        }
        std::string text;
        AppendValues(text, v.size, 0, 0, v.resources, 0);
        write(kind, s.x, s.y, text, UninhabitedTag());
    }

  private:
    static const std::string& UninhabitedTag() {
        static const std::string tag = OwnerTag("Uninhabited");
        return tag;
    }

    static char* Copy(std::string_view text, char* to) {
        return std::copy(text.begin(), text.end(), to);
    }

    Spot place(PlanetKind kind, double threshold) {
        Ring ring = KindRing(kind, radius_);
        Spot s = PlaceInRing(random_, placed_, cx_, cy_, ring.minD, ring.maxD, threshold);
        if (observer_ && *observer_)
            (*observer_)(s);
        return s;
    }

    // "<number> <x> <y> <name>", the values, " " and the tag; the name's two draws are made here.
    void write(PlanetKind kind, double x, double y, std::string_view values,
               const std::string& tag) {
        std::int64_t ux = 0, uy = 0;
        if (!FixedHundredths(x, ux) || !FixedHundredths(y, uy)) {
            writeFarOff(kind, x, y, values, tag);
            return;
        }
        char head[11 + 2 * (1 + HundredthsMaxChars) + 1 + PlanetNameMaxChars];
        char* p = std::to_chars(head, head + 11, number_).ptr;
        *p++ = ' ';
        p = WriteHundredths(p, ux);
        *p++ = ' ';
        p = WriteHundredths(p, uy);
        *p++ = ' ';
        p = WritePlanetName(random_, kind, p);
        lines_.addWritten([&](std::string& out) {
            out.append(head, static_cast<std::size_t>(p - head));
            out += values;
            out += ' ';
            out += tag;
        });
        placed_.add(number_, ReadBack(ux), ReadBack(uy));
        nextNumber();
    }

    // The value TextToReal reads from the text of `units` hundredths: an integer below 2^52 is
    // a double exactly, and the division is correctly rounded as the reading of the text is; a
    // zero reads without its sign.
    static double ReadBack(std::int64_t units) { return static_cast<double>(units) / 100.0 + 0.0; }

    // write() for a coordinate too large for whole hundredths; its position is read back from
    // the line.
    void writeFarOff(PlanetKind kind, double x, double y, std::string_view values,
                     const std::string& tag) {
        lines_.addWritten([&](std::string& out) {
            out += std::to_string(number_);
            out += ' ';
            AppendFixedText(out, x, 2);
            out += ' ';
            AppendFixedText(out, y, 2);
            out += ' ';
            AppendPlanetName(random_, kind, out);
            out += values;
            out += ' ';
            out += tag;
        });
        placed_.add(lines_.get(lines_.count() - 1));
        nextNumber();
    }

    void nextNumber() {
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

std::int32_t RaceNumberOf(std::string_view name) {
    if (name.size() < 7 || name.size() > 14 || name.substr(0, 4) != "Race")
        return 0;
    const std::string_view digits = name.substr(4);
    // RaceName fills to three digits and no further: "Race001", "Race1000", never "Race0100".
    if (digits.size() > 3 && digits[0] == '0')
        return 0;
    std::int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= INT32_MAX ? static_cast<std::int32_t>(n) : 0;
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
    wrapped_.push_back({wrap(x), wrap(y)});
}

// sqrt(d2) < threshold is decided on d2 alone where it lies clearly below or above the
// threshold's square (2^-40 apart from it, far more than the roundings of the square and of the
// root); only a d2 in between takes the root. A threshold out of the range where the square is
// safe takes the root for every finite d2 (`below` -1, `above` infinity; an infinite d2 is
// clear of any threshold, a NaN one too).
PlanetPositions::Spacing::Spacing(double threshold)
    : threshold(threshold), below(-1), above(std::numeric_limits<double>::infinity()) {
    if (threshold > 1e-100 && threshold < 1e100) {
        const double square = threshold * threshold;
        below = square * (1 - 0x1p-40);
        above = square * (1 + 0x1p-40);
    }
}

bool PlanetPositions::isClear(double x, double y, double threshold) const {
    return isClear(x, y, Spacing(threshold));
}

Spot PlaceInRing(RandomState& random, const PlanetPositions& placed, double cx, double cy,
                 double minD, double maxD, double threshold) {
    const PlanetPositions::Spacing spacing(threshold);
    return placeInRing(random, cx, cy, minD, maxD,
                       [&](double x, double y) { return placed.isClear(x, y, spacing); });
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
