// The check of crowded maps: of every kind of finding the first ListedFindings are listed and
// the rest counted on one line behind them, a finding names at most MaxFindingLines lines, and
// the counts agree with a loop over every pair.

#include "check/check_text.h"
#include "check/map_check.h"
#include "check/texts.h"
#include "generator/random.h"
#include "tests/check/check_fixture.h"
#include "text/fields.h"

#include <cmath>
#include <gtest/gtest.h>

namespace krt {
namespace {

using test::Planet;

CheckParams Params(int races) {
    CheckParams p;
    p.mapSize = 200;
    p.radius = 25;
    p.races = races;
    return p;
}

std::string CountLine(const std::string& grouped) {
    return std::string(texts::MoreOfKind1) + grouped + std::string(texts::MoreOfKind2);
}

// Where the kind whose texts hold one of `parts` is listed: the index of its first finding and
// how many follow in a row.
std::pair<std::size_t, std::size_t> ListedRun(const std::vector<Finding>& all,
                                              std::initializer_list<std::string_view> parts) {
    auto of = [&](const Finding& f) {
        for (std::string_view part : parts)
            if (f.text.find(part) != std::string::npos)
                return true;
        return false;
    };
    std::size_t first = 0;
    while (first < all.size() && !of(all[first]))
        ++first;
    std::size_t n = 0;
    while (first + n < all.size() && of(all[first + n]))
        ++n;
    return {first, n};
}

std::pair<std::size_t, std::size_t> ListedRun(const std::vector<Finding>& all,
                                              std::string_view part) {
    return ListedRun(all, {part});
}

TEST(CrowdedMap, AKindBeyondTheListedOnesEndsInItsCountLine) {
    struct Case {
        const char* name;
        LineList clusters, planets;
        std::string_view part; // a piece of the kind's texts
        std::int64_t all;      // findings of the kind
        std::string grouped;   // the count line's number
    };
    LineList outside, unreadable, spot;
    for (int i = 0; i < 5000; ++i)
        outside.add(Planet(i + 1, 300, 300 + i * 0.01, "N-" + std::to_string(i) + "-1", 10, 1,
                           "Uninhabited"));
    for (int i = 0; i < 2500; ++i)
        unreadable.add("12 1.00");
    for (int i = 0; i < 2600; ++i)
        spot.add("10.00 10.00 0");
    const Case cases[] = {
        {"planets outside the map", {}, outside, texts::OutsideMap, 5000, "3 000"},
        {"unreadable planet lines", {}, unreadable, texts::PlanetUnreadable, 2500, "500"},
        // Every cluster but the last overlaps a later one.
        {"clusters at one spot", spot, {}, texts::OverlapMany2, 2599, "599"},
        {"clusters over the edge", spot, {}, texts::OverEdge, 2600, "600"},
    };
    for (const Case& c : cases) {
        const std::vector<Finding> findings = CheckMap(c.clusters, c.planets, Params(0));
        const auto [first, listed] = ListedRun(findings, c.part);
        ASSERT_EQ(listed, ListedFindings) << c.name;
        ASSERT_LT(first + listed, findings.size()) << c.name;
        const Finding& count = findings[first + listed];
        EXPECT_EQ(count.text, CountLine(c.grouped)) << c.name;
        EXPECT_EQ(count.unlisted, c.all - static_cast<std::int64_t>(ListedFindings)) << c.name;
        EXPECT_EQ(count.severity, findings[first].severity) << c.name;
        EXPECT_TRUE(count.lines.empty()) << c.name;
        // The counts take in what the count line stands for.
        const FindingCounts n = CountFindings(findings);
        std::int64_t ofKind = 0;
        for (const Finding& f : findings)
            if (f.severity == count.severity)
                ofKind += f.unlisted > 0 ? f.unlisted : 1;
        EXPECT_EQ(count.severity == Severity::Warning ? n.warnings : n.errors, ofKind) << c.name;
        EXPECT_GE(ofKind, c.all) << c.name;
    }
}

TEST(CrowdedMap, AFindingOfManyLinesNamesTheFirstAndSaysThereAreMore) {
    LineList spot;
    for (int i = 0; i < 1500; ++i)
        spot.add("10.00 10.00 0");
    const std::vector<Finding> findings = CheckMap(spot, {}, Params(0));
    const auto [first, listed] = ListedRun(findings, {texts::Overlap1, texts::OverlapMany1});
    ASSERT_EQ(listed, 1499u);
    const Finding& f = findings[first];
    EXPECT_EQ(f.text, std::string(texts::Cluster) + "0" + std::string(texts::OverlapMany1) +
                          "N=1, N=2, N=3, N=4, N=5, N=6, N=7, N=8, " + std::string(texts::More) +
                          std::string(texts::OverlapMany2) + "50.00)");
    ASSERT_EQ(f.lines.size(), MaxFindingLines);
    EXPECT_TRUE(f.moreLines);
    for (std::size_t k = 0; k < f.lines.size(); ++k)
        EXPECT_EQ(f.lines[k], (LineRef{MapList::Clusters, static_cast<int>(k)}));
    const std::string places = FindingPlaces(f, static_cast<int>(MaxFindingLines) + 1);
    EXPECT_EQ(places.substr(places.size() - 8), "N=999, " + std::string(texts::More));
    // A finding that names all its lines says no more.
    EXPECT_FALSE(findings[first + 1498].moreLines);
}

// Random spots in [low, high) x [low, high) with two decimals, as the lists hold them.
double Spot(RandomState& random, double low, double high) {
    return TextToReal(FixedText(RandomReal(random, low, high), 2), 0);
}

TEST(CrowdedMap, CountedOverlapsAndPairsAgreeWithALoopOverEveryPair) {
    // Clusters: a crowd of random ones and a heap at one spot; a cluster is a finding when a
    // later one lies nearer than two radii.
    RandomState random;
    LineList clusters;
    std::vector<std::pair<double, double>> at;
    for (int i = 0; i < 3000; ++i) {
        const bool heap = i % 3 == 0;
        const double x = heap ? 150 : Spot(random, 0, 400), y = heap ? 150 : Spot(random, 0, 400);
        clusters.add(FixedText(x, 2) + " " + FixedText(y, 2) + " 0");
        at.push_back({x, y});
    }
    std::int64_t overlapping = 0;
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size(); ++j)
            if (std::sqrt((at[i].first - at[j].first) * (at[i].first - at[j].first) +
                          (at[i].second - at[j].second) * (at[i].second - at[j].second)) < 50) {
                ++overlapping;
                break;
            }
    {
        const std::vector<Finding> findings = CheckMap(clusters, {}, Params(0));
        const auto [first, listed] = ListedRun(findings, {texts::Overlap1, texts::OverlapMany1});
        ASSERT_EQ(listed, ListedFindings);
        EXPECT_EQ(findings[first + listed].unlisted + static_cast<std::int64_t>(listed),
                  overlapping);
    }

    // Planets of one race cluster at (100, 100): inhabited ones keep 10 apart, every other pair
    // 5, each less the check's slack of 0.01; a third of them stand at one spot.
    LineList planets;
    struct Placed {
        double x, y;
        bool inhabited;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 3000; ++i) {
        const bool inhabited = i % 2 == 0;
        const bool heap = i % 3 == 0;
        const double x = heap ? 90 : Spot(random, 80, 120), y = heap ? 95 : Spot(random, 80, 120);
        planets.add(Planet(i + 1, x, y,
                           (inhabited ? "DW-" : "N-") + std::to_string(i) + "-" + std::to_string(i),
                           10, 1, inhabited ? "Race001" : "Uninhabited"));
        // An uninhabited planet belongs to the cluster only within its radius.
        if (inhabited || std::sqrt((x - 100) * (x - 100) + (y - 100) * (y - 100)) <= 25)
            placed.push_back({x, y, inhabited});
    }
    std::vector<std::string> firstPairs;
    std::int64_t pairs = 0;
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const double dx = placed[i].x - placed[j].x, dy = placed[i].y - placed[j].y;
            const double need = placed[i].inhabited && placed[j].inhabited ? 10 : 5;
            if (std::sqrt(dx * dx + dy * dy) < need - 0.01)
                ++pairs;
        }
    const std::vector<Finding> findings = CheckMap({"100.00 100.00 1"}, planets, Params(1));
    const auto [first, listed] = ListedRun(findings, texts::Spacing3);
    ASSERT_EQ(listed, ListedFindings);
    EXPECT_EQ(findings[first + listed].unlisted + static_cast<std::int64_t>(listed), pairs);
    // The listed pairs are the first ones in list order.
    int lastA = -1, lastB = -1;
    for (std::size_t k = first; k < first + listed; ++k) {
        const Finding& f = findings[k];
        ASSERT_EQ(f.lines.size(), 2u);
        EXPECT_TRUE(f.lines[0].line > lastA ||
                    (f.lines[0].line == lastA && f.lines[1].line > lastB));
        EXPECT_LT(f.lines[0].line, f.lines[1].line);
        lastA = f.lines[0].line;
        lastB = f.lines[1].line;
    }
}

TEST(CrowdedMap, PlanetsAtOneSpotAreCountedAtOnce) {
    // 200 000 planets of one race at its centre: every pair of them is too close.
    LineList planets;
    const std::string line = Planet(1, 10, 10, "HW-1-1", 1000, 10, "Race001");
    for (int i = 0; i < 200000; ++i)
        planets.add(line);
    const std::vector<Finding> findings = CheckMap({"10.00 10.00 1"}, planets, Params(1));
    const auto [first, listed] = ListedRun(findings, texts::Spacing3);
    ASSERT_EQ(listed, ListedFindings);
    const std::int64_t all = std::int64_t{200000} * 199999 / 2;
    EXPECT_EQ(findings[first + listed].unlisted, all - 2000);
    EXPECT_EQ(findings[first + listed].text, CountLine("19 999 898 000"));
    // One name for all of them: one finding with the first lines, which says there are more.
    const auto [name, names] = ListedRun(findings, texts::NameAt);
    ASSERT_EQ(names, 1u);
    EXPECT_TRUE(findings[name].moreLines);
}

} // namespace
} // namespace krt
