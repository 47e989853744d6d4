#include "check/map_check.h"

#include "check/point_grid.h"
#include "check/texts.h"
#include "generator/cluster_generator.h"
#include "generator/planet_kinds.h"
#include "map/records.h"
#include "text/fields.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

namespace krt {

namespace {

using detail::Distance;
using detail::PointGrid;

constexpr std::string_view kUninhabited = "Uninhabited";

// Positions are written with two decimals; a planet "at" a place is one within that rounding.
constexpr double kSamePlace = 0.0051;
// Spacing is tested by the generator on the unrounded spot against the written positions, so a
// pair of written positions may come up to a rounding short of the threshold and still be fine.
constexpr double kSpacingSlack = 0.01;

std::string Int(std::int64_t v) {
    return std::to_string(v);
}
std::string Real(double v) {
    return FixedText(v, 2);
}

// The owner tag's name: the text between the first "<\" and the "\>" behind it.
std::string_view OwnerOf(std::string_view line) {
    const std::size_t open = line.find("<\\");
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = line.find("\\>", open + 2);
    if (close == std::string_view::npos)
        return {};
    return line.substr(open + 2, close - open - 2);
}

// The first eight fields of a planet line, split as ParsePlanetLine splits it (runs of tabs and
// spaces separate fields), without reading the fields the check has no use for.
struct PlanetFields {
    std::string_view field[8];
    int count = 0;
};

// The position of the first space or tab at or after i, or the end: eight bytes a step while
// eight are left (a byte of the word equal to one of them is found by the borrow of a
// subtraction; the lowest such byte is exact), then byte by byte.
std::size_t NextSeparator(std::string_view t, std::size_t i) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    auto zeroBytes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    while (t.size() - i >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, t.data() + i, 8);
        const std::uint64_t found =
            zeroBytes(word ^ (ones * ' ')) | zeroBytes(word ^ (ones * '\t'));
        if (found != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
            else
                break; // the byte order of the word is not the text's: byte by byte below
        }
        i += 8;
    }
    while (i < t.size() && t[i] != ' ' && t[i] != '\t')
        ++i;
    return i;
}

PlanetFields SplitPlanetLine(std::string_view t) {
    PlanetFields f;
    std::size_t i = 0;
    const std::size_t e = t.size();
    // Tab and space separate the fields, as TabSpaceDelimiters says.
    auto separates = [](char c) { return c == ' ' || c == '\t'; };
    while (i < e && f.count < 8) {
        while (i < e && separates(t[i]))
            ++i;
        if (i >= e)
            break;
        const std::size_t start = i;
        i = NextSeparator(t, i);
        f.field[f.count++] = t.substr(start, i - start);
    }
    return f;
}

// TextToReal, with a short way for the form every planet line the program writes has: an
// optional "-", up to 13 digits, "." and two decimals (below 2^53 as a whole number). The quotient
// of two whole numbers that a double holds exactly is correctly rounded, as from_chars rounds the
// decimal text, so the short way gives the same double.
double ReadReal(std::string_view t) {
    const std::size_t n = t.size();
    const bool negative = n > 0 && t[0] == '-';
    const std::size_t digits = n - (negative ? 1 : 0);
    if (digits >= 4 && digits <= 16 && t[n - 3] == '.') {
        // The digits before the point, then the two after it; a non-digit anywhere spoils it
        // (and the value, which is then not used; unsigned, it wraps instead of overflowing).
        std::uint64_t u = 0;
        bool plain = true;
        auto digit = [&](char c) {
            const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
            plain &= d < 10;
            u = u * 10 + d;
        };
        for (std::size_t i = negative ? 1 : 0; i < n - 3; ++i)
            digit(t[i]);
        digit(t[n - 2]);
        digit(t[n - 1]);
        const auto v = static_cast<std::int64_t>(u);
        if (plain) {
            const double q = static_cast<double>(v) / 100.0;
            return negative ? -q : q;
        }
    }
    return TextToReal(t, 0.0);
}

bool IsInhabitedKind(std::string_view kind) {
    return kind == "HW" || kind == "DW";
}

class Findings {
  public:
    void add(Severity s, std::string text, std::vector<LineRef> lines = {}) {
        out_.push_back({s, std::move(text), std::move(lines)});
    }
    std::vector<Finding> take() { return std::move(out_); }

  private:
    std::vector<Finding> out_;
};

LineRef ClusterRef(int line) {
    return {MapList::Clusters, line};
}
LineRef PlanetRef(int line) {
    return {MapList::Planets, line};
}

std::vector<PointGrid::Point> ClusterPoints(const std::vector<CheckedCluster>& clusters) {
    std::vector<PointGrid::Point> points;
    points.reserve(clusters.size());
    for (const CheckedCluster& c : clusters)
        points.push_back({c.x, c.y});
    return points;
}

void CheckReadability(const MapReading& map, Findings& out) {
    for (const UnreadLine& u : map.unusableClusterLines)
        out.add(Severity::Warning,
                std::string(texts::ClusterLine) + Int(u.line) +
                    std::string(texts::ClusterUnreadable) + u.text + std::string(texts::QuoteEnd),
                {ClusterRef(u.line)});
    for (const UnreadLine& u : map.unreadablePlanetLines)
        out.add(Severity::Warning,
                std::string(texts::PlanetLine) + Int(u.line + 1) +
                    std::string(texts::PlanetUnreadable) + u.text + std::string(texts::QuoteEnd),
                {PlanetRef(u.line)});
}

void CheckStaleness(const MapReading& map, Findings& out) {
    if (map.raceClusters == 0) {
        out.add(Severity::Error, std::string(texts::NoRaceCluster));
        return;
    }
    if (map.raceClusters != map.params.races)
        out.add(Severity::Error, std::string(texts::StaleRaceCount1) + Int(map.raceClusters) +
                                     std::string(texts::StaleRaceCount2) + Int(map.params.races) +
                                     std::string(texts::StaleRaceCount3));

    // Whether each race of a cluster owns planets, and one of them stands at the centre.
    std::vector<const CheckedCluster*> clusterOf(static_cast<std::size_t>(map.raceClusters) + 1);
    for (const CheckedCluster& c : map.clusters)
        if (c.race > 0)
            clusterOf[static_cast<std::size_t>(c.race)] = &c;
    std::vector<char> owns(clusterOf.size()), atCentre(clusterOf.size());
    std::int32_t highest = 0;
    for (const CheckedPlanet& p : map.planets) {
        if (p.race <= 0)
            continue;
        highest = std::max(highest, p.race);
        if (p.race > map.raceClusters)
            continue;
        const auto r = static_cast<std::size_t>(p.race);
        owns[r] = 1;
        if (const CheckedCluster* c = clusterOf[r];
            c && std::abs(p.x - c->x) <= kSamePlace && std::abs(p.y - c->y) <= kSamePlace)
            atCentre[r] = 1;
    }
    if (highest == 0) {
        out.add(Severity::Error, std::string(texts::NoRacePlanets));
        return;
    }
    if (highest > map.raceClusters)
        out.add(Severity::Error, std::string(texts::StaleOwners1) + RaceName(highest) +
                                     std::string(texts::StaleOwners2) + Int(map.raceClusters));
    for (const CheckedCluster& c : map.clusters) {
        if (c.race == 0)
            continue;
        const std::string head =
            std::string(texts::Cluster) + Int(c.line) + " (" + RaceName(c.race);
        const auto r = static_cast<std::size_t>(c.race);
        if (!owns[r])
            out.add(Severity::Error, head + std::string(texts::RaceWithoutPlanets),
                    {ClusterRef(c.line)});
        else if (!atCentre[r])
            out.add(Severity::Error, head + std::string(texts::StaleCentre), {ClusterRef(c.line)});
    }
}

void CheckOwners(const MapReading& map, Findings& out) {
    std::vector<LineRef> untagged;
    std::map<std::string_view, std::vector<LineRef>> strangers;
    for (const CheckedPlanet& p : map.planets) {
        if (p.owner().empty() && !p.uninhabited)
            untagged.push_back(PlanetRef(p.line));
        else if (!p.uninhabited && (p.race < 1 || p.race > map.params.races))
            strangers[p.owner()].push_back(PlanetRef(p.line));
    }
    // Each text is made before its lines are moved into the finding.
    for (auto& [owner, lines] : strangers) {
        std::string text =
            std::string(texts::Owner1) + std::string(owner) + std::string(texts::Owner2) +
            Int(static_cast<std::int64_t>(lines.size())) + std::string(texts::Owner3) +
            Int(map.params.races) + std::string(texts::Owner4);
        out.add(Severity::Warning, std::move(text), std::move(lines));
    }
    if (!untagged.empty()) {
        std::string text = std::string(texts::NoOwner1) +
                           Int(static_cast<std::int64_t>(untagged.size())) +
                           std::string(texts::NoOwner2);
        out.add(Severity::Warning, std::move(text), std::move(untagged));
    }
}

void CheckClusters(const MapReading& map, Findings& out) {
    const double r = map.params.radius;
    const double size = map.params.mapSize;
    const PointGrid grid(ClusterPoints(map.clusters), r);
    // One finding per cluster for the later clusters it overlaps: a crowded map gives one line
    // per cluster, not one per pair.
    constexpr std::size_t kListed = 8;
    std::vector<std::pair<int, double>> partners; // cluster index, distance
    for (std::size_t i = 0; i < map.clusters.size(); ++i) {
        const CheckedCluster& a = map.clusters[i];
        partners.clear();
        grid.forEachNear(a.x, a.y, 2 * r, [&](int j) {
            if (static_cast<std::size_t>(j) <= i)
                return;
            const CheckedCluster& b = map.clusters[static_cast<std::size_t>(j)];
            const double d = Distance(a.x, a.y, b.x, b.y);
            if (d < 2 * r)
                partners.push_back({j, d});
        });
        if (partners.empty())
            continue;
        std::sort(partners.begin(), partners.end());
        std::vector<LineRef> lines = {ClusterRef(a.line)};
        for (const auto& [j, d] : partners)
            lines.push_back(ClusterRef(map.clusters[static_cast<std::size_t>(j)].line));
        std::string text;
        if (partners.size() == 1) {
            text = std::string(texts::Clusters) + Int(a.line) + std::string(texts::And) +
                   Int(lines[1].line) + std::string(texts::Overlap1) + Real(partners[0].second) +
                   std::string(texts::Overlap2) + Real(2 * r) + ")";
        } else {
            std::string others;
            for (std::size_t k = 0; k < partners.size() && k < kListed; ++k)
                others += (k > 0 ? ", N=" : "N=") + Int(lines[k + 1].line);
            if (partners.size() > kListed)
                others += ", " + std::string(texts::More);
            text = std::string(texts::Cluster) + Int(a.line) + std::string(texts::OverlapMany1) +
                   others + std::string(texts::OverlapMany2) + Real(2 * r) + ")";
        }
        out.add(Severity::Warning, std::move(text), std::move(lines));
    }
    for (const CheckedCluster& c : map.clusters)
        if (c.x - r < 0 || c.y - r < 0 || c.x + r > size || c.y + r > size)
            out.add(Severity::Warning,
                    std::string(texts::Cluster) + Int(c.line) + std::string(texts::OverEdge),
                    {ClusterRef(c.line)});
}

void CheckPlanets(const MapReading& map, Findings& out) {
    const double r = map.params.radius;
    const double size = map.params.mapSize;
    for (const CheckedPlanet& p : map.planets)
        if (p.x < 0 || p.y < 0 || p.x > size || p.y > size)
            out.add(Severity::Warning,
                    std::string(texts::Planet) + std::string(p.name) +
                        std::string(texts::OutsideMap) + Real(p.x) + " " + Real(p.y),
                    {PlanetRef(p.line)});

    // Spacing holds between the planets the generator put into one cluster: a race's planets
    // belong to its cluster, an uninhabited one to the race cluster that reaches it.
    std::vector<CheckedCluster> races;
    // The race clusters by race number (race numbers run from 1 in list order).
    std::vector<int> clusterOfRace(static_cast<std::size_t>(map.raceClusters) + 1, -1);
    for (const CheckedCluster& c : map.clusters)
        if (c.race > 0) {
            clusterOfRace[static_cast<std::size_t>(c.race)] = static_cast<int>(races.size());
            races.push_back(c);
        }
    if (races.empty() || !(r > 0))
        return;
    const PointGrid centres(ClusterPoints(races), r);
    // Each planet's cluster, then the planets grouped by cluster in one flat list (a counting
    // sort), each group in list order.
    std::vector<int> clusterOf(map.planets.size(), -1);
    std::vector<int> groupSize(races.size() + 1, 0);
    for (std::size_t k = 0; k < map.planets.size(); ++k) {
        const CheckedPlanet& p = map.planets[k];
        int cluster = -1;
        if (p.race > 0) {
            if (p.race <= map.raceClusters)
                cluster = clusterOfRace[static_cast<std::size_t>(p.race)];
        } else {
            // Where race clusters overlap, nothing tells which one placed the planet, and
            // planets of two clusters are never held to each other's spacing: such a planet is
            // left out (the overlap is a finding of its own).
            int reaching = 0;
            centres.forEachNear(p.x, p.y, r, [&](int i) {
                if (Distance(p.x, p.y, races[i].x, races[i].y) <= r) {
                    ++reaching;
                    cluster = i;
                }
            });
            if (reaching != 1)
                cluster = -1;
        }
        clusterOf[k] = cluster;
        if (cluster >= 0)
            ++groupSize[static_cast<std::size_t>(cluster) + 1];
    }
    for (std::size_t c = 1; c < groupSize.size(); ++c)
        groupSize[c] += groupSize[c - 1];
    std::vector<int> start(groupSize.begin(), groupSize.end() - 1);
    std::vector<const CheckedPlanet*> grouped(static_cast<std::size_t>(groupSize.back()));
    for (std::size_t k = 0; k < map.planets.size(); ++k)
        if (clusterOf[k] >= 0)
            grouped[static_cast<std::size_t>(start[static_cast<std::size_t>(clusterOf[k])]++)] =
                &map.planets[k];

    const double inhabitedSpacing = PairSpacing(true, true, r);
    const double otherSpacing = PairSpacing(false, true, r);
    for (std::size_t c = 0; c + 1 < groupSize.size(); ++c) {
        const auto first = static_cast<std::size_t>(groupSize[c]);
        const auto last = static_cast<std::size_t>(groupSize[c + 1]);
        for (std::size_t i = first; i < last; ++i)
            for (std::size_t j = i + 1; j < last; ++j) {
                const CheckedPlanet& a = *grouped[i];
                const CheckedPlanet& b = *grouped[j];
                const bool inhabited = IsInhabitedKind(a.kind()) && a.race > 0 &&
                                       IsInhabitedKind(b.kind()) && b.race > 0;
                const double need = inhabited ? inhabitedSpacing : otherSpacing;
                const double d = Distance(a.x, a.y, b.x, b.y);
                if (d < need - kSpacingSlack)
                    out.add(Severity::Warning,
                            std::string(texts::Planets) + std::string(a.name) +
                                std::string(texts::PlanetsAnd) + std::string(b.name) +
                                std::string(texts::Spacing1) + Real(d) +
                                std::string(texts::Spacing2) + Real(need) +
                                std::string(texts::Spacing3),
                            {PlanetRef(a.line), PlanetRef(b.line)});
            }
    }
}

// Whether the planets, in list order, are numbered as Generate numbers them: every cluster's
// planets 1, 2, 3, ... one cluster after the other.
bool NumberedAsGenerated(const MapReading& map) {
    std::int64_t previous = 0;
    for (const CheckedPlanet& p : map.planets) {
        if (p.number != 1 && p.number != previous + 1)
            return false;
        previous = p.number;
    }
    return true;
}

void CheckDuplicates(const MapReading& map, Findings& out) {
    // Names: sorted by their hash, so that equal names fall together without a string sort;
    // within one hash the names are told apart by comparing them.
    struct Named {
        std::size_t hash;
        int index;
    };
    std::vector<Named> named;
    named.reserve(map.planets.size());
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < map.planets.size(); ++i)
        named.push_back({hash(map.planets[i].name), static_cast<int>(i)});
    std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
    });
    std::vector<std::vector<int>> groups; // planet indexes, in list order
    for (std::size_t i = 0; i < named.size();) {
        std::size_t j = i + 1;
        while (j < named.size() && named[j].hash == named[i].hash)
            ++j;
        if (j - i > 1) {
            std::vector<std::vector<int>> same;
            for (std::size_t k = i; k < j; ++k) {
                const std::string_view name =
                    map.planets[static_cast<std::size_t>(named[k].index)].name;
                auto it = std::find_if(same.begin(), same.end(), [&](const std::vector<int>& g) {
                    return map.planets[static_cast<std::size_t>(g.front())].name == name;
                });
                if (it == same.end())
                    same.push_back({named[k].index});
                else
                    it->push_back(named[k].index);
            }
            for (auto& g : same)
                if (g.size() > 1)
                    groups.push_back(std::move(g));
        }
        i = j;
    }
    std::sort(groups.begin(), groups.end());
    for (const std::vector<int>& g : groups) {
        std::vector<LineRef> lines;
        for (int index : g)
            lines.push_back(PlanetRef(map.planets[static_cast<std::size_t>(index)].line));
        out.add(Severity::Warning,
                std::string(texts::Name) +
                    std::string(map.planets[static_cast<std::size_t>(g.front())].name) +
                    std::string(texts::NameAt) + Int(static_cast<std::int64_t>(g.size())),
                std::move(lines));
    }

    // Before a report every cluster's planets are numbered from 1, so repeated numbers are
    // normal then; the report gives every planet its own number. A list numbered as Generate
    // numbers it (each number 1 or one more than the number of the planet before it) repeats
    // its numbers by design, and saying so would tell nothing.
    if (NumberedAsGenerated(map))
        return;
    // Number and line in one key, numbers first, so that one sort of plain integers does.
    std::vector<std::uint64_t> numbers;
    numbers.reserve(map.planets.size());
    for (const CheckedPlanet& p : map.planets)
        numbers.push_back(
            (std::uint64_t{static_cast<std::uint32_t>(p.number) ^ 0x80000000u} << 32) |
            static_cast<std::uint32_t>(p.line));
    std::sort(numbers.begin(), numbers.end());
    std::int64_t repeated = 0;
    std::vector<char> marked(
        map.planets.empty() ? 0 : static_cast<std::size_t>(map.planets.back().line) + 1);
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i + 1;
        while (j < numbers.size() && numbers[j] >> 32 == numbers[i] >> 32)
            ++j;
        if (j - i > 1) {
            ++repeated;
            for (std::size_t k = i; k < j; ++k)
                marked[numbers[k] & 0xFFFFFFFFu] = 1;
        }
        i = j;
    }
    if (repeated > 0) {
        std::vector<LineRef> refs;
        for (std::size_t line = 0; line < marked.size(); ++line)
            if (marked[line])
                refs.push_back(PlanetRef(static_cast<int>(line)));
        out.add(Severity::Note,
                std::string(texts::Numbers1) + Int(repeated) + std::string(texts::Numbers2),
                std::move(refs));
    }
}

} // namespace

MapReading ReadMap(const LineList& clusters, const LineList& planets, const CheckParams& params) {
    MapReading map;
    map.params = params;
    for (int i = 0; i < clusters.count(); ++i) {
        const ClusterReading c = ReadClusterLine(clusters.get(i));
        if (c.blank)
            continue;
        // Generate numbers every race cluster, usable or not.
        const std::int32_t race = c.isRace() ? ++map.raceClusters : 0;
        if (!c.usable) {
            map.unusableClusterLines.push_back({i, TrimBlanks(clusters.get(i))});
            continue;
        }
        map.clusters.push_back({i, c.x, c.y, race});
    }
    map.planets.reserve(static_cast<std::size_t>(planets.count()));
    // Each planet's owner in its line, until the names and owners are copied below.
    std::vector<std::string_view> owners;
    owners.reserve(static_cast<std::size_t>(planets.count()));
    for (int i = 0; i < planets.count(); ++i) {
        const std::string_view line = planets.get(i);
        const PlanetFields f = SplitPlanetLine(line);
        // ParsePlanetLine's rule: a line is a planet when it has a name (a fourth field).
        if (f.count < 4) {
            if (std::string t = TrimBlanks(line); !t.empty())
                map.unreadablePlanetLines.push_back({i, std::move(t)});
            continue;
        }
        CheckedPlanet p;
        p.line = i;
        p.number = TextToInt(f.field[0], 0);
        p.x = ReadReal(f.field[1]);
        p.y = ReadReal(f.field[2]);
        p.name = f.field[3];
        p.kindLength = static_cast<std::uint16_t>(
            std::min({p.name.find('-'), p.name.size(), std::size_t{0xFFFF}}));
        p.size = f.count > 4 ? ReadReal(f.field[4]) : 0.0;
        p.resources = f.count > 7 ? ReadReal(f.field[7]) : 0.0;
        const std::string_view owner = OwnerOf(line);
        owners.push_back(owner);
        p.ownerLength = static_cast<std::uint32_t>(owner.size());
        p.uninhabited = owner == kUninhabited;
        p.race = RaceNumberOf(owner);
        map.planets.push_back(std::move(p));
    }
    // The names and owners are a small part of the lines: copied, they free the reading from the
    // lists, and a background check can let its copy of the lists go before it checks.
    std::size_t total = 0;
    for (const CheckedPlanet& p : map.planets)
        total += p.name.size() + p.ownerLength;
    map.texts.resize(total);
    char* at = map.texts.data();
    for (std::size_t k = 0; k < map.planets.size(); ++k) {
        CheckedPlanet& p = map.planets[k];
        const std::string_view owner = owners[k];
        at = std::copy(p.name.begin(), p.name.end(), at);
        p.name = std::string_view(at - p.name.size(), p.name.size());
        at = std::copy(owner.begin(), owner.end(), at);
    }
    return map;
}

std::string_view SeverityName(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return texts::SeverityError;
    case Severity::Warning:
        return texts::SeverityWarning;
    case Severity::Note:
        break;
    }
    return texts::SeverityNote;
}

double PairSpacing(bool firstInhabited, bool secondInhabited, double radius) {
    return firstInhabited && secondInhabited ? InhabitedSpacing(radius)
                                             : UninhabitedSpacing(radius);
}

std::vector<Finding> CheckMap(const MapReading& map) {
    Findings out;
    CheckReadability(map, out);
    CheckStaleness(map, out);
    CheckOwners(map, out);
    CheckClusters(map, out);
    CheckPlanets(map, out);
    CheckDuplicates(map, out);
    return out.take();
}

std::vector<Finding> CheckMap(const LineList& clusters, const LineList& planets,
                              const CheckParams& params) {
    return CheckMap(ReadMap(clusters, planets, params));
}

FindingCounts CountFindings(const std::vector<Finding>& findings) {
    FindingCounts n;
    for (const Finding& f : findings) {
        if (f.severity == Severity::Error)
            ++n.errors;
        else if (f.severity == Severity::Warning)
            ++n.warnings;
        else
            ++n.notes;
    }
    return n;
}

} // namespace krt
