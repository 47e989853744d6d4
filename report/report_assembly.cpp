#include "report/report_assembly.h"

#include "generator/cluster_generator.h"
#include "generator/planet_kinds.h"
#include "generator/random.h"
#include "map/records.h"
#include "report/report_format.h"
#include "text/fields.h"
#include "text/line_order.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace krt {

namespace {

// The cut at a tag removes at most this many characters from the tag's first one on.
constexpr std::size_t kTagCut = 255;

std::string_view TrimmedView(std::string_view t) {
    std::size_t b = t.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// The trimmed line without the tag and what follows it, up to the cut's length.
std::string CutAtTag(std::string_view trimmed, std::size_t tagStart) {
    std::string_view before = trimmed.substr(0, tagStart);
    if (trimmed.size() - tagStart <= kTagCut)
        return std::string(TrimmedView(before));
    std::string joined(before);
    joined += trimmed.substr(tagStart + kTagCut);
    return TrimBlanks(joined);
}

// SetPlanetNumber in place. A line that begins with its first field and does not end in a
// blank (every line the system writes) only has that field exchanged; the field replacement
// of the toolkit gives the same text, and takes the other lines.
void NumberInPlace(std::string& line, std::int32_t number) {
    if (line.empty() || line.front() == ' ' || line.front() == '\t' || line.back() == ' ') {
        line = ReplaceField(TabSpaceDelimiters, line, 1, number, 0);
        return;
    }
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    line.replace(0, std::min(line.find_first_of(" \t"), line.size()), digits,
                 static_cast<std::size_t>(end - digits));
}

} // namespace

std::string SetPlanetNumber(std::string_view line, std::int32_t number) {
    std::string out(line);
    NumberInPlace(out, number);
    return out;
}

std::int32_t DrawPlanetNumber(RandomState& random) {
    return RandomInt(random, 1, 999999999);
}

void ShufflePlanetNumbers(LineList& planets, const PlanetNumberDraw& draw) {
    for (std::string& line : planets.lines())
        NumberInPlace(line, draw());
}

void ShufflePlanetNumbers(LineList& planets, RandomState& random) {
    for (std::string& line : planets.lines())
        NumberInPlace(line, DrawPlanetNumber(random));
}

void RenumberPlanets(LineList& planets) {
    std::int32_t k = 0;
    for (std::string& line : planets.lines())
        NumberInPlace(line, ++k);
}

int GatherOwnedPlanets(const LineList& planets, LineList& work, std::string_view owner) {
    work.clear();
    const std::string tag = OwnerTag(owner);
    for (const std::string& line : planets.lines()) {
        std::string_view t = TrimmedView(line);
        std::size_t at = t.find(tag);
        if (at != std::string_view::npos)
            work.add(CutAtTag(t, at));
    }
    return work.count();
}

std::vector<LineList> GatherAllOwnedPlanets(const LineList& planets,
                                            const std::vector<std::string>& owners) {
    std::vector<LineList> buckets(owners.size());
    // An owner named twice gets the bucket of its first mention, copied at the end.
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(owners.size());
    for (std::size_t k = 0; k < owners.size(); ++k)
        index.emplace(owners[k], k);

    // A tag is "<\" name "\>" and names hold no "\", so a tag starting at a "<\" ends at the
    // next "\" when a ">" follows it. Every "<\" is tried, overlapping ones included.
    std::vector<std::pair<std::size_t, std::size_t>> found; // owner, tag start
    for (const std::string& line : planets.lines()) {
        std::string_view t = TrimmedView(line);
        found.clear();
        for (std::size_t p = t.find("<\\"); p != std::string::npos; p = t.find("<\\", p + 1)) {
            std::size_t q = t.find('\\', p + 2);
            if (q == std::string::npos)
                break;
            if (q + 1 >= t.size() || t[q + 1] != '>')
                continue;
            auto it = index.find(t.substr(p + 2, q - p - 2));
            if (it == index.end())
                continue;
            bool seen = false;
            for (const auto& f : found)
                seen = seen || f.first == it->second;
            if (!seen)
                found.emplace_back(it->second, p);
        }
        for (const auto& [owner, at] : found)
            buckets[owner].add(CutAtTag(t, at));
    }
    for (std::size_t k = 0; k < owners.size(); ++k) {
        std::size_t first = index.at(owners[k]);
        if (first != k)
            buckets[k] = buckets[first];
    }
    return buckets;
}

std::string ReportFileName(std::string_view gameName) {
    // NUL goes as well: the system's file calls end a name there, so "!PL.txt" NUL "x" would
    // otherwise replace the planet file and report success.
    static const DelimiterSet refused{' ', '*', '/', ':', '?', '\\', '|', '\0'};
    std::string name = TrimBlanks(gameName);
    if (name.empty())
        return "_";
    return ReplaceChars(name, refused, true, '_');
}

bool AssembleReport(const ReportInputs& in, LineList& planets, LineList& memo, LineList& work,
                    const std::function<void()>& processEvents, const PlanetNumberDraw& draw) {
    if (planets.empty() || in.raceCount <= 0)
        return false;
    auto pending = [&] {
        if (processEvents)
            processEvents();
    };

    // The list box's way (shuffle a copy in the memo, take it back, sort in its sorted mode,
    // copy the sorted lines to the memo) leaves the same lines as doing it in place. The memo
    // shows the sorted copy only until it is cleared below, so it is made only for a window
    // that can paint it meanwhile.
    ShufflePlanetNumbers(planets, draw);
    SortLines(planets);
    if (processEvents)
        memo.assign(planets);
    RenumberPlanets(planets);
    pending();

    memo.clear();
    // Header, status block, four heading lines per table and one line per planet at most; only
    // owners of a planet get a table.
    const std::size_t lines = planets.lines().size();
    const std::size_t tables = std::min(static_cast<std::size_t>(in.raceCount), lines) + 1;
    memo.reserve(6 + 3 + static_cast<std::size_t>(in.raceCount) + 4 * tables + lines);
    WriteReportHeader(memo, in.gameName, 0, in.mapSize, in.raceCount, planets.count());
    pending();

    const InhabitedValues hw = InhabitedProfile(PlanetKind::HW);
    const InhabitedValues dw = InhabitedProfile(PlanetKind::DW);
    const double p = in.hw * hw.population + in.dw * dw.population;
    const double i = in.hw * hw.industry + in.dw * dw.industry;
    // In 64 bits: two counts near the 32-bit limit must not add up to a negative count.
    const std::int64_t count = std::int64_t{in.hw} + in.dw;
    work.clear();
    for (std::int32_t r = 1; r <= in.raceCount; ++r) {
        std::string name = RaceName(r);
        work.add(BuildStatusLine(name, 1.0, 1.0, 1.0, 1.0, p, i, count, 0.0, name));
        pending();
    }
    SortLines(work);
    WriteStatusBlock(memo, work);
    pending();

    // One pass buckets every planet line by its owner tags; each table then takes its bucket,
    // exactly as gathering that owner's lines from the whole list would give them.
    std::vector<std::string> owners;
    owners.reserve(static_cast<std::size_t>(in.raceCount) + 1);
    for (std::int32_t r = 1; r <= in.raceCount; ++r)
        owners.push_back(RaceName(r));
    owners.push_back("Uninhabited");
    std::vector<LineList> buckets = GatherAllOwnedPlanets(planets, owners);

    for (std::size_t k = 0; k < owners.size(); ++k) {
        work = std::move(buckets[k]);
        pending();
        WritePlanetTable(memo, work, k + 1 < owners.size() ? 1 : 2, owners[k]);
        pending();
    }
    return true;
}

bool AssembleReport(RandomState& random, const ReportInputs& in, LineList& planets, LineList& memo,
                    LineList& work, const std::function<void()>& processEvents) {
    return AssembleReport(in, planets, memo, work, processEvents,
                          [&random] { return DrawPlanetNumber(random); });
}

} // namespace krt
