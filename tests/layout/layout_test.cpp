// The race layout: the fairness each shape reaches over many counts, the lattice's equal
// spacing, the same lines for the same seed, the clusters already on the map, the options, the
// empty clusters' gaps and every request that cannot be met.

#include "layout/layout_detail.h"
#include "layout/race_layout.h"
#include "map/records.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iconv.h>
#include <set>

namespace krt {
namespace {

/// The Windows-1251 bytes of a UTF-8 text, as the core keeps its messages.
std::string Cp1251(std::string_view utf8) {
    iconv_t cd = iconv_open("CP1251", "UTF-8");
    std::string in(utf8), out(utf8.size(), '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size(), room = out.size();
    const std::size_t done = iconv(cd, &from, &left, &to, &room);
    iconv_close(cd);
    EXPECT_NE(done, static_cast<std::size_t>(-1)) << utf8;
    out.resize(out.size() - room);
    return out;
}

struct Centre {
    double x, y;
    bool race;
};

std::vector<Centre> Centres(const LineList& lines) {
    std::vector<Centre> out;
    for (const std::string_view line : lines) {
        const ClusterReading c = ReadClusterLine(line);
        out.push_back({c.x, c.y, c.isRace()});
    }
    return out;
}

LayoutOptions Request(std::int64_t races, LayoutShape shape = LayoutShape::Spread,
                      MapDistance distance = MapDistance::WrapAround) {
    LayoutOptions o;
    o.races = races;
    o.shape = shape;
    o.distance = distance;
    return o;
}

/// Every line reads back as a cluster line inside the region, races first, and no two clusters
/// (these and those of `existing`) come closer than two radii by the layout's distance.
void ExpectKeepsTheRules(const LayoutResult& r, std::int64_t mapSize, std::int64_t radius,
                         const LayoutOptions& o, const LineList& existing = {}) {
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.lines.count(), o.races + o.empties);
    EXPECT_EQ(r.raceLines, o.races);
    const double s = static_cast<double>(mapSize), rad = static_cast<double>(radius);
    const double lo = o.margin ? rad : 0, hi = o.margin ? s - rad : s;
    const std::vector<Centre> placed = Centres(r.lines);
    std::vector<Centre> all = Centres(existing);
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const Centre& c) { return c.x == UnreadableCoordinate; }),
              all.end());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Centre& c = placed[i];
        EXPECT_EQ(r.lines.get(static_cast<int>(i)),
                  BuildClusterLine(c.x, c.y, static_cast<std::int64_t>(i) < o.races));
        EXPECT_TRUE(c.x >= lo && c.x <= hi && c.y >= lo && c.y <= hi) << r.lines.get(i);
        for (const Centre& other : all)
            EXPECT_GE(MapDistanceBetween(o.distance, s, c.x, c.y, other.x, other.y), 2 * rad)
                << r.lines.get(static_cast<int>(i));
        all.push_back(c);
    }
}

// ---- the generator ----------------------------------------------------------------------------

TEST(LayoutRandom, IsSplitMix64WithIntegerRangesAndExactFractions) {
    layout::SplitMix64 r(0);
    EXPECT_EQ(r.next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(r.next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(r.next(), 0x06C45D188009454Full);
    // below(n) is the high half of draw * n; fraction() the draw's top 53 bits * 2^-53.
    layout::SplitMix64 a(0), b(0);
    EXPECT_EQ(a.below(1000), (0xE220A8397B1DCDAFull >> 32) * 1000 >> 32);
    EXPECT_EQ(b.fraction(), static_cast<double>(0xE220A8397B1DCDAFull >> 11) * 0x1p-53);
}

// ---- quality ----------------------------------------------------------------------------------

TEST(LayoutQuality, EveryShapeReachesItsRatioForEveryCount) {
    // Smallest / largest nearest-rival distance over all races, on maps where the races fit
    // with room to spare. A lattice that is exact (as many places as races, each with a
    // neighbour at the lattice's spacing) gives 1 exactly.
    struct Case {
        const char* name;
        std::int64_t mapSize, radius;
        LayoutShape shape;
        MapDistance distance;
        std::int64_t from, to;
        double least;
    };
    const Case cases[] = {
        {"spread, wrap-around", 1000, 20, LayoutShape::Spread, MapDistance::WrapAround, 2, 100,
         0.85},
        {"spread, straight", 1000, 20, LayoutShape::Spread, MapDistance::Straight, 2, 100, 0.85},
        {"spread, small map", 200, 25, LayoutShape::Spread, MapDistance::WrapAround, 2, 16, 0.85},
        {"ring", 1000, 20, LayoutShape::Ring, MapDistance::Straight, 2, 60, 0.999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::int64_t n = c.from; n <= c.to; ++n) {
            const LayoutOptions o = Request(n, c.shape, c.distance);
            const LayoutResult r = LayOutRaces(c.mapSize, c.radius, {}, o);
            ExpectKeepsTheRules(r, c.mapSize, c.radius, o);
            ASSERT_TRUE(r.rivalRatio) << n;
            EXPECT_GE(*r.rivalRatio, c.least) << n;
        }
    }
    for (const MapDistance d : {MapDistance::WrapAround, MapDistance::Straight}) {
        int exact = 0;
        for (std::int64_t n = 2; n <= 100; ++n) {
            const LayoutOptions o = Request(n, LayoutShape::Lattice, d);
            const LayoutResult r = LayOutRaces(1000, 20, {}, o);
            ExpectKeepsTheRules(r, 1000, 20, o);
            ASSERT_TRUE(r.lattice);
            if (r.lattice->places != n || !r.lattice->even)
                continue;
            ++exact;
            EXPECT_EQ(*r.smallestRival, *r.largestRival) << n;
        }
        // 32 of the counts 2 to 100 wrap-around, 80 within the map.
        EXPECT_GE(exact, 30) << "many counts have an exact lattice";
    }
}

TEST(LayoutQuality, SpreadComesWithinTenPercentOfTheExactLatticeAndFarAboveRandom) {
    for (const MapDistance d : {MapDistance::WrapAround, MapDistance::Straight}) {
        double spreadSum = 0, randomSum = 0;
        for (std::int64_t n = 2; n <= 100; ++n) {
            const LayoutResult spread =
                LayOutRaces(1000, 20, {}, Request(n, LayoutShape::Spread, d));
            const LayoutResult lattice =
                LayOutRaces(1000, 20, {}, Request(n, LayoutShape::Lattice, d));
            ASSERT_TRUE(spread.ok && lattice.ok) << n;
            spreadSum += *spread.rivalRatio;
            if (lattice.lattice->places == n && lattice.lattice->even) {
                EXPECT_GE(*spread.smallestRival, 0.9 * *lattice.smallestRival) << n;
            }

            // Uniform random centres within the margin, for comparison.
            layout::SplitMix64 random(static_cast<std::uint64_t>(n));
            std::vector<Centre> c;
            for (std::int64_t i = 0; i < n; ++i)
                c.push_back({20 + 960 * random.fraction(), 20 + 960 * random.fraction(), true});
            double lo = 1e300, hi = 0;
            for (const Centre& a : c) {
                double nearest = 1e300;
                for (const Centre& b : c)
                    if (&a != &b)
                        nearest =
                            std::min(nearest, MapDistanceBetween(d, 1000, a.x, a.y, b.x, b.y));
                lo = std::min(lo, nearest);
                hi = std::max(hi, nearest);
            }
            randomSum += lo / hi;
        }
        EXPECT_GE(spreadSum / 99, 0.9);
        EXPECT_LE(randomSum / 99, 0.3);
    }
}

TEST(LayoutLattice, GivesEveryRaceTheSameSpacingAndSaysWhatItBuilt) {
    // 16 races on the default map: 4 x 4, 50 light years apart, on whole light years.
    const LayoutResult r = LayOutRaces(200, 25, {}, Request(16, LayoutShape::Lattice));
    ASSERT_TRUE(r.ok);
    std::set<double> xs, ys;
    for (const Centre& c : Centres(r.lines)) {
        xs.insert(c.x);
        ys.insert(c.y);
    }
    EXPECT_EQ(xs, (std::set<double>{25, 75, 125, 175}));
    EXPECT_EQ(ys, xs);
    for (const LayoutRace& race : r.races)
        EXPECT_EQ(race.nearestRival, 50.0);
    EXPECT_EQ(r.rivalRatio, 1.0);
    EXPECT_EQ(r.note, Cp1251("Решётка 4 x 4; мест: 16"));

    // 7 races: the row-shifted 2 x 4 lattice with one place left; an empty cluster takes it.
    LayoutOptions o = Request(7, LayoutShape::Lattice);
    LayoutResult seven = LayOutRaces(1000, 20, {}, o);
    ExpectKeepsTheRules(seven, 1000, 20, o);
    ASSERT_TRUE(seven.lattice);
    EXPECT_EQ(seven.lattice->places, 8);
    EXPECT_TRUE(seven.lattice->shifted);
    EXPECT_EQ(seven.note, Cp1251("Решётка 2 x 4, ряды со сдвигом; мест: 8; свободно: 1"));
    o.empties = 1;
    seven = LayOutRaces(1000, 20, {}, o);
    ExpectKeepsTheRules(seven, 1000, 20, o);
    EXPECT_EQ(seven.note,
              Cp1251("Решётка 2 x 4, ряды со сдвигом; мест: 8; под пустые кластеры: 1"));
    // The empty cluster stands on the lattice's free place: as near its neighbours as they
    // are to each other.
    EXPECT_EQ(*seven.smallestGap, *seven.smallestRival);
}

// ---- the seed ---------------------------------------------------------------------------------

TEST(LayoutSeed, TheSameSeedGivesTheSameLinesAndAnotherSeedOthers) {
    LayoutOptions o = Request(7);
    o.seed = 12345;
    const LayoutResult a = LayOutRaces(300, 25, {}, o);
    const LayoutResult b = LayOutRaces(300, 25, {}, o);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.lines, b.lines);
    o.seed = 12346;
    const LayoutResult c = LayOutRaces(300, 25, {}, o);
    ASSERT_TRUE(c.ok);
    EXPECT_NE(c.lines, a.lines);

    // The lines of one seed, as every build on every machine gives them.
    o.seed = 1;
    o.races = 5;
    const LayoutResult golden = LayOutRaces(200, 25, {}, o);
    EXPECT_EQ(golden.lines, (LineList{"25.00 25.00 1", "121.68 28.48 1", "70.17 90.84 1",
                                      "175.00 88.24 1", "124.39 149.44 1"}));
}

// ---- the map ----------------------------------------------------------------------------------

TEST(LayoutExisting, KeepsClearOfTheClustersThereAndCountsTheirRaces) {
    // Lines that cannot be read are left out; a cluster outside the map still counts.
    const LineList existing{"100.00 100.00 1", "abc", "", "12.5,7 1", "40 160 0", "-30 100 1"};
    for (const MapDistance d : {MapDistance::WrapAround, MapDistance::Straight}) {
        for (const LayoutShape shape : {LayoutShape::Spread, LayoutShape::Ring}) {
            LayoutOptions o = Request(5, shape, d);
            o.empties = 2;
            const LayoutResult r = LayOutRaces(300, 25, existing, o);
            ExpectKeepsTheRules(r, 300, 25, o, existing);
            // Two races were there; the new ones are numbered behind every line.
            ASSERT_EQ(r.races.size(), 7u);
            EXPECT_EQ(r.races[0].clusterLine, 0);
            EXPECT_FALSE(r.races[0].placed);
            EXPECT_EQ(r.races[1].clusterLine, 5);
            EXPECT_EQ(r.races[1].x, -30);
            EXPECT_EQ(r.races[2].clusterLine, 6);
            EXPECT_TRUE(r.races[2].placed);
            double smallest = 1e300;
            for (const LayoutRace& race : r.races)
                smallest = std::min(smallest, *race.nearestRival);
            EXPECT_EQ(smallest, *r.smallestRival);
        }
    }
    // A lattice that cannot avoid them says so.
    const LayoutResult blocked =
        LayOutRaces(200, 25, {"100 100 0"}, Request(16, LayoutShape::Lattice));
    EXPECT_FALSE(blocked.ok);
    EXPECT_EQ(blocked.message, Cp1251("Решётка перекрывается с кластерами, что уже стоят на "
                                      "карте: выберите «Равномерно»"));
}

TEST(LayoutOptions, TheMarginAndTheDistanceDecideWhereCentresMayStand) {
    // Without the margin the corners are free; the wrap-around map without margin has its
    // corners at 0 only (the map size is the same place).
    for (const MapDistance d : {MapDistance::WrapAround, MapDistance::Straight}) {
        for (const bool margin : {true, false}) {
            LayoutOptions o = Request(9, LayoutShape::Spread, d);
            o.margin = margin;
            o.empties = 3;
            const LayoutResult r = LayOutRaces(400, 30, {}, o);
            ExpectKeepsTheRules(r, 400, 30, o);
            const bool wraps = d == MapDistance::WrapAround && !margin;
            for (const Centre& c : Centres(r.lines))
                EXPECT_TRUE(!wraps || (c.x < 400 && c.y < 400));
        }
    }
    // Straight distances: four races go to the corners of the region.
    LayoutOptions o = Request(4, LayoutShape::Spread, MapDistance::Straight);
    o.margin = false;
    const LayoutResult corners = LayOutRaces(200, 25, {}, o);
    ASSERT_TRUE(corners.ok);
    std::set<std::pair<double, double>> at;
    for (const Centre& c : Centres(corners.lines))
        at.insert({c.x, c.y});
    EXPECT_EQ(at, (std::set<std::pair<double, double>>{{0, 0}, {200, 0}, {0, 200}, {200, 200}}));
    EXPECT_EQ(corners.smallestRival, 200.0);
}

TEST(LayoutEmpties, GoIntoTheLargestGapsLeft) {
    const LineList corners{"10 10 1", "190 10 1", "10 190 1", "190 190 1"};
    LayoutOptions o = Request(0, LayoutShape::Spread, MapDistance::Straight);
    o.empties = 1;
    const LayoutResult r = LayOutRaces(200, 10, corners, o);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.lines, LineList{"100.00 100.00 0"});
    EXPECT_EQ(r.raceLines, 0);
    // One race alone goes to the map's centre as well.
    const LayoutResult alone = LayOutRaces(200, 10, {}, Request(1));
    EXPECT_EQ(alone.lines, LineList{"100.00 100.00 1"});
    EXPECT_FALSE(alone.rivalRatio);
    EXPECT_FALSE(alone.smallestGap);
}

// ---- requests that cannot be met ----------------------------------------------------------------

TEST(LayoutRequest, WhatCannotBeMetGivesItsMessageAndNothing) {
    struct Case {
        std::int64_t mapSize, radius, races, empties;
        LayoutShape shape;
        std::int64_t seed;
        const char* says;
    };
    const Case cases[] = {
        {200, 25, -1, 0, LayoutShape::Spread, 0, "Число рас не может быть отрицательным"},
        {200, 25, 1, -3, LayoutShape::Spread, 0,
         "Число пустых кластеров не может быть отрицательным"},
        {200, 25, 0, 0, LayoutShape::Lattice, 0, "Нечего расставлять: рас и пустых кластеров 0"},
        {0, 25, 4, 0, LayoutShape::Spread, 0,
         "Размер карты для расстановки: от 1 до 100000 св.лет"},
        {-200, 25, 4, 0, LayoutShape::Spread, 0,
         "Размер карты для расстановки: от 1 до 100000 св.лет"},
        {100001, 25, 4, 0, LayoutShape::Spread, 0,
         "Размер карты для расстановки: от 1 до 100000 св.лет"},
        {200, 0, 4, 0, LayoutShape::Spread, 0,
         "Радиус кластера для расстановки: от 1 до размера карты"},
        {200, 201, 1, 0, LayoutShape::Spread, 0,
         "Радиус кластера для расстановки: от 1 до размера карты"},
        {200, 25, 4, 0, LayoutShape::Spread, -1,
         "Зерно расстановки: целое число от 0 до 4294967295"},
        {200, 25, 4, 0, LayoutShape::Spread, 4294967296,
         "Зерно расстановки: целое число от 0 до 4294967295"},
        {200, 25, 17, 0, LayoutShape::Spread, 0,
         "17 рас радиуса 25 не помещаются на карте 200 св.лет без перекрытия: не более 16"},
        {200, 25, 1000000000, 0, LayoutShape::Lattice, 0,
         "1000000000 рас радиуса 25 не помещаются на карте 200 св.лет без перекрытия: не более "
         "16"},
        {200, 25, 0, 21, LayoutShape::Spread, 0,
         "21 пустой кластер радиуса 25 не помещается на карте 200 св.лет без перекрытия: не "
         "более 16"},
        {60, 25, 2, 3, LayoutShape::Spread, 0,
         "2 расы и 3 пустых кластера радиуса 25 не помещаются на карте 60 св.лет без "
         "перекрытия: не более 1"},
        {40, 25, 1, 0, LayoutShape::Spread, 0,
         "1 раса радиуса 25 не помещается на карте 40 св.лет без перекрытия: не более 0"},
        {200, 25, 12, 0, LayoutShape::Ring, 0,
         "12 рас радиуса 25 не помещаются на кольце вокруг центра карты 200 св.лет без "
         "перекрытия: не более 9"},
        {100000, 1, 50001, 0, LayoutShape::Spread, 0,
         "За одну расстановку можно поставить не более 50000 кластеров"},
    };
    for (const Case& c : cases) {
        LayoutOptions o = Request(c.races, c.shape);
        o.empties = c.empties;
        o.seed = c.seed;
        const LayoutResult r = LayOutRaces(c.mapSize, c.radius, {}, o);
        EXPECT_FALSE(r.ok) << c.says;
        EXPECT_EQ(r.message, Cp1251(c.says));
        EXPECT_EQ(r.lines.count(), 0);
        EXPECT_TRUE(r.races.empty());
    }
    // A layout that runs out of time stops with nothing placed.
    LayoutOptions slow = Request(20000);
    slow.timeLimit = std::chrono::milliseconds(1);
    const LayoutResult r = LayOutRaces(10000, 25, {}, slow);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, Cp1251("Расстановка прервана: она длилась бы дольше 1 с"));
    EXPECT_EQ(r.lines.count(), 0);
}

} // namespace
} // namespace krt
