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

constexpr std::int32_t kLinesPerEvent = kReportLinesPerEvent;

// The cut at a tag removes at most this many characters from the tag's first one on.
constexpr std::size_t kTagCut = 255;

std::string_view TrimmedView(std::string_view t) {
    std::size_t b = 0, e = t.size();
    while (b < e && t[b] == ' ')
        ++b;
    while (e > b && t[e - 1] == ' ')
        --e;
    return t.substr(b, e - b);
}

// The trimmed line without the tag and what follows it, up to the cut's length: a view into the
// line, or into `joined` when the cut leaves text after the tag.
std::string_view CutAtTag(std::string_view trimmed, std::size_t tagStart, std::string& joined) {
    std::string_view before = trimmed.substr(0, tagStart);
    if (trimmed.size() - tagStart <= kTagCut)
        return TrimmedView(before);
    joined.assign(before);
    joined += trimmed.substr(tagStart + kTagCut);
    return TrimmedView(joined);
}

std::string CutAtTag(std::string_view trimmed, std::size_t tagStart) {
    std::string joined;
    return std::string(CutAtTag(trimmed, tagStart, joined));
}

// Appends SetPlanetNumber of the line. A line that begins with its first field and does not
// end in a blank (every line the system writes) only has that field exchanged; the field
// replacement of the toolkit gives the same text, and takes the other lines.
void AppendNumbered(std::string& out, std::string_view line, std::int32_t number) {
    if (line.empty() || line.front() == ' ' || line.front() == '\t' || line.back() == ' ') {
        out += ReplaceField(TabSpaceDelimiters, line, 1, number, 0);
        return;
    }
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
    std::size_t field = 0;
    while (field < line.size() && line[field] != ' ' && line[field] != '\t')
        ++field;
    out.append(digits, static_cast<std::size_t>(end - digits));
    out += line.substr(field);
}

// How many lines ahead of the one being read a pass over scattered lines asks for.
constexpr int kPrefetchAhead = 12;

// Asks the processor to bring a line's bytes into the cache (a line rarely spans more than two
// cache lines); a hint, which changes no result.
void Prefetch(std::string_view line) {
    __builtin_prefetch(line.data());
    if (line.size() > 64)
        __builtin_prefetch(line.data() + 64);
}

// The lines again, each with the number `number()` gives it, in their order; `written(k, line)`
// sees each new line k as soon as it is written.
template <class Number, class Written>
void Renumber(LineList& planets, Number number, Written written) {
    LineList out;
    // A 32-bit number has at most eleven characters.
    out.reserve(static_cast<std::size_t>(planets.count()),
                planets.textBytes() + 11 * static_cast<std::size_t>(planets.count()));
    const int count = planets.count();
    for (int k = 0; k < count; ++k) {
        // After a sort the lines lie all over their buffer: the ones a few steps ahead are
        // fetched into the cache while this one is written.
        if (k + kPrefetchAhead < count)
            Prefetch(planets.get(k + kPrefetchAhead));
        const std::string_view line = planets.get(k);
        out.addWritten([&](std::string& bytes) { AppendNumbered(bytes, line, number()); });
        written(out.count() - 1, out.get(out.count() - 1));
    }
    planets = std::move(out);
}

template <class Number> void Renumber(LineList& planets, Number number) {
    Renumber(planets, number, [](int, std::string_view) {});
}

// A line AppendNumbered only has its first field exchanged in.
bool NumbersInPlace(std::string_view line) {
    return !line.empty() && line.front() != ' ' && line.front() != '\t' && line.back() != ' ';
}

// ShufflePlanetNumbers, then SortLines, except that the lines keep their old numbers: the
// order is that of the shuffled lines, each compared as its drawn number followed by the rest
// of the line, without writing them out. Only for what renumbers every line next: the numbers
// it gives then are all that remain of the shuffled ones.
// `events` lets the window's events in between the passes over a long list; the draws and the
// order stay the same.
void ShuffleOrder(LineList& planets, const PlanetNumberDraw& draw,
                  const std::function<void()>& events) {
    const LineList& lines = planets;
    const auto count = static_cast<std::size_t>(lines.count());
    auto pending = [&, isLong = count >= static_cast<std::size_t>(kLinesPerEvent)] {
        if (isLong)
            events();
    };
    if (!std::all_of(lines.begin(), lines.end(), NumbersInPlace)) {
        ShufflePlanetNumbers(planets, draw);
        SortLines(planets);
        return;
    }
    pending();
    constexpr std::size_t kWidth = 12; // a 32-bit number's digits and sign
    std::vector<char> digits(count * kWidth);
    std::vector<SplitLine> split(count);
    for (std::size_t k = 0; k < count; ++k) {
        if ((k + 1) % kLinesPerEvent == 0)
            pending();
        char* at = digits.data() + k * kWidth;
        auto [end, ec] = std::to_chars(at, at + kWidth, draw());
        const std::string_view line = lines.get(static_cast<int>(k));
        std::size_t field = 0;
        while (field < line.size() && line[field] != ' ' && line[field] != '\t')
            ++field;
        split[k] = {std::string_view(at, static_cast<std::size_t>(end - at)), line.substr(field)};
    }
    pending();
    const std::vector<std::uint32_t> order = SortedOrder(split, pending);
    pending();
    planets.reorder(order);
}

// The lines in a buffer of their own.
LineList OwnBytes(const LineList& lines) {
    LineList own;
    own.reserve(static_cast<std::size_t>(lines.count()), lines.textBytes());
    for (const std::string_view line : lines)
        own.add(line);
    return own;
}

constexpr std::size_t kNoOwner = static_cast<std::size_t>(-1);

// Any list of owner names: each name's first position in the list.
class OwnerIndex {
  public:
    explicit OwnerIndex(const std::vector<std::string>& owners) {
        index_.reserve(owners.size());
        for (std::size_t k = 0; k < owners.size(); ++k)
            index_.emplace(owners[k], k);
    }
    std::size_t find(std::string_view name) const {
        auto it = index_.find(name);
        return it == index_.end() ? kNoOwner : it->second;
    }

  private:
    std::unordered_map<std::string_view, std::size_t> index_;
};

// The report's owners: RaceName(r) is owner r - 1 for r from 1 to the race count, and
// "Uninhabited" comes after them. A name is read (RaceNumberOf) instead of looked up.
class ReportOwners {
  public:
    explicit ReportOwners(std::int32_t raceCount) : raceCount_(raceCount) {}
    std::size_t find(std::string_view name) const {
        if (name == "Uninhabited")
            return static_cast<std::size_t>(raceCount_);
        const std::int32_t r = RaceNumberOf(name);
        return r >= 1 && r <= raceCount_ ? static_cast<std::size_t>(r - 1) : kNoOwner;
    }

  private:
    std::int32_t raceCount_;
};

// Calls visit(owner, tagStart) for each owner with a tag in the trimmed line, at the owner's
// first tag, in the order of those tags. A tag is "<\" name "\>" and names hold no "\", so a
// tag starting at a "<\" ends at the next "\" when a ">" follows it. Every "<\" is tried,
// overlapping ones included. `index.find` gives each name's owner, or kNoOwner.
template <class Index, class Visit>
void ForEachOwnerTag(std::string_view t, const Index& index, std::vector<std::size_t>& seen,
                     Visit visit) {
    seen.clear();
    for (std::size_t p = t.find("<\\"); p != std::string::npos; p = t.find("<\\", p + 1)) {
        std::size_t q = t.find('\\', p + 2);
        if (q == std::string::npos)
            break;
        if (q + 1 >= t.size() || t[q + 1] != '>')
            continue;
        const std::size_t owner = index.find(t.substr(p + 2, q - p - 2));
        if (owner == kNoOwner)
            continue;
        if (std::find(seen.begin(), seen.end(), owner) != seen.end())
            continue;
        seen.push_back(owner);
        visit(owner, p);
    }
}

// Positions 0 to n - 1 grouped by their owner, in their order within each owner: owner k's
// are order[first[k], first[k + 1]).
struct Grouped {
    std::vector<std::size_t> first;
    std::vector<std::uint32_t> order;
};

Grouped GroupByOwner(const std::vector<std::uint32_t>& ownerOf, std::size_t ownerCount) {
    Grouped g;
    g.first.assign(ownerCount + 1, 0);
    for (std::uint32_t o : ownerOf)
        ++g.first[o + 1];
    for (std::size_t k = 0; k < ownerCount; ++k)
        g.first[k + 1] += g.first[k];
    std::vector<std::size_t> next(g.first.begin(), g.first.end() - 1);
    g.order.resize(ownerOf.size());
    for (std::size_t n = 0; n < ownerOf.size(); ++n)
        g.order[next[ownerOf[n]]++] = static_cast<std::uint32_t>(n);
    return g;
}

} // namespace

std::string SetPlanetNumber(std::string_view line, std::int32_t number) {
    std::string out;
    AppendNumbered(out, line, number);
    return out;
}

std::int32_t DrawPlanetNumber(RandomState& random) {
    return RandomInt(random, 1, 999999999);
}

void ShufflePlanetNumbers(LineList& planets, const PlanetNumberDraw& draw) {
    Renumber(planets, draw);
}

void ShufflePlanetNumbers(LineList& planets, RandomState& random) {
    Renumber(planets, [&random] { return DrawPlanetNumber(random); });
}

void RenumberPlanets(LineList& planets) {
    std::int32_t k = 0;
    Renumber(planets, [&k] { return ++k; });
}

int GatherOwnedPlanets(const LineList& planets, LineList& work, std::string_view owner) {
    work.clear();
    const std::string tag = OwnerTag(owner);
    for (const std::string_view line : planets) {
        std::string_view t = TrimmedView(line);
        std::size_t at = t.find(tag);
        if (at != std::string_view::npos)
            work.add(CutAtTag(t, at));
    }
    return work.count();
}

std::vector<LineList> GatherAllOwnedPlanets(const LineList& planets,
                                            const std::vector<std::string>& owners) {
    // An owner named twice gets the lines of its first mention.
    const OwnerIndex index(owners);
    std::vector<std::uint32_t> ownerOf;
    std::vector<std::string> cut;
    std::vector<std::size_t> seen;
    std::string joined;
    for (const std::string_view line : planets) {
        const std::string_view t = TrimmedView(line);
        ForEachOwnerTag(t, index, seen, [&](std::size_t owner, std::size_t tagStart) {
            ownerOf.push_back(static_cast<std::uint32_t>(owner));
            cut.emplace_back(CutAtTag(t, tagStart, joined));
        });
    }
    const Grouped g = GroupByOwner(ownerOf, owners.size());
    std::vector<LineList> buckets(owners.size());
    for (std::size_t k = 0; k < owners.size(); ++k) {
        const std::size_t from = index.find(owners[k]);
        for (std::size_t e = g.first[from]; e < g.first[from + 1]; ++e)
            buckets[k].add(cut[g.order[e]]);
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
    // copy the sorted lines to the memo) leaves the same lines as doing it in place; the copy
    // in the memo is cleared below before anything shows it, so it is not made. The renumbering
    // below overwrites every shuffled number before anything shows it, so the shuffle only
    // gives the order.
    // The work list is written anew below: the lines it holds go now rather than after the
    // report, as they may keep the whole buffer of the planet list an earlier report renumbered.
    work = LineList();
    ShuffleOrder(planets, draw, pending);
    if (planets.count() >= kLinesPerEvent)
        pending();

    // The owners of the tables: the races, then the uninhabited planets.
    std::vector<std::string> owners;
    owners.reserve(static_cast<std::size_t>(in.raceCount) + 1);
    for (std::int32_t r = 1; r <= in.raceCount; ++r)
        owners.push_back(RaceName(r));
    owners.push_back("Uninhabited");
    const std::size_t uninhabited = owners.size() - 1;
    const ReportOwners index(in.raceCount);

    // One pass over the sorted lines renumbers them and finds each line's owner tags; the rows
    // of each owner's table are then written from the renumbered lines, exactly as gathering
    // that owner's lines from the renumbered list and writing the table would give them. The
    // uninhabited planets' lines, cut at their tag, are kept for the work list, where they
    // stay after the command.
    const auto planetCount = static_cast<std::size_t>(planets.count());
    struct Found {
        std::uint32_t line;     // in the renumbered list
        std::uint32_t tagStart; // in the line's trimmed view
    };
    std::vector<std::uint32_t> ownerOf; // of each found tag
    std::vector<Found> found;
    ownerOf.reserve(planetCount);
    found.reserve(planetCount);
    {
        std::vector<std::size_t> seen;
        std::int32_t number = 0;
        auto next = [&] {
            // A long list lets the window paint meanwhile; it only reads the lines.
            if (++number % kLinesPerEvent == 0)
                pending();
            return number;
        };
        Renumber(planets, next, [&](int line, std::string_view renumbered) {
            ForEachOwnerTag(TrimmedView(renumbered), index, seen,
                            [&](std::size_t owner, std::size_t tagStart) {
                                ownerOf.push_back(static_cast<std::uint32_t>(owner));
                                found.push_back({static_cast<std::uint32_t>(line),
                                                 static_cast<std::uint32_t>(tagStart)});
                            });
        });
    }
    pending();

    memo.clear();
    // Header, status block, four heading lines per table and one line per planet at most; only
    // owners of a planet get a table.
    const std::size_t lines = planetCount;
    const std::size_t tables = std::min(static_cast<std::size_t>(in.raceCount), lines) + 1;
    // The bytes: the rows, and some 80 for each status line and each table's heading.
    const std::size_t heads = static_cast<std::size_t>(in.raceCount) + tables;
    memo.reserve(6 + 3 + static_cast<std::size_t>(in.raceCount) + 4 * tables + lines,
                 planets.textBytes() + 80 * heads + 512);
    WriteReportHeader(memo, in.gameName, 0, in.mapSize, in.raceCount, planets.count());
    pending();

    const InhabitedValues hw = InhabitedProfile(PlanetKind::HW);
    const InhabitedValues dw = InhabitedProfile(PlanetKind::DW);
    const double p = in.hw * hw.population + in.dw * dw.population;
    const double i = in.hw * hw.industry + in.dw * dw.industry;
    // In 64 bits: two counts near the 32-bit limit must not add up to a negative count.
    const std::int64_t count = std::int64_t{in.hw} + in.dw;
    // The races' status lines differ in their name alone (a race name has no blank to trim):
    // the values between the two names are written once, and the block is what
    // WriteStatusBlock makes of the lines, each of which reads back as the first one does.
    const std::string values = BuildStatusLine("", 1.0, 1.0, 1.0, 1.0, p, i, count, 0.0, "");
    work.clear();
    work.reserve(static_cast<std::size_t>(in.raceCount),
                 static_cast<std::size_t>(in.raceCount) * (values.size() + 2 * 12));
    for (std::int32_t r = 1; r <= in.raceCount; ++r) {
        const std::string name = RaceName(r);
        work.addWritten([&](std::string& bytes) {
            bytes += name;
            bytes += values;
            bytes += name;
        });
        pending();
    }
    SortLines(work);
    const StatusReading status = ParseStatusLine(work.get(0));
    double total = 0;
    if (status.valid)
        for (std::int32_t r = 1; r <= in.raceCount; ++r)
            total += Thousandth(status.p);
    WriteStatusBlockHeading(memo, total);
    if (status.valid)
        for (const std::string_view line : work)
            memo.add(line);
    pending();

    // Events come where gathering each owner's lines and writing its table would give them.
    const Grouped g = GroupByOwner(ownerOf, owners.size());
    std::string joined;
    for (std::size_t k = 0; k < owners.size(); ++k) {
        pending();
        const std::size_t from = g.first[k], to = g.first[k + 1];
        const int tableType = k == uninhabited ? 2 : 1;
        // The uninhabited planets' cut lines are pieces of the renumbered lines: the work list
        // points into their buffer instead of copying them (a cut that leaves text after the
        // tag is a line of its own).
        LineList uninhabitedLines;
        if (k == uninhabited) {
            uninhabitedLines = LineList::OverBufferOf(planets);
            uninhabitedLines.reserve(to - from);
        }
        if (from != to) {
            WritePlanetTableHeading(memo, tableType, owners[k]);
            for (std::size_t e = from; e < to; ++e) {
                if ((e - from + 1) % kLinesPerEvent == 0)
                    pending(); // the uninhabited planets' table has most of the rows
                // The rows of a race lie far apart: those of the next tables are asked for too.
                if (e + kPrefetchAhead < g.order.size())
                    Prefetch(
                        planets.get(static_cast<int>(found[g.order[e + kPrefetchAhead]].line)));
                const Found f = found[g.order[e]];
                const std::string_view t = TrimmedView(planets.get(static_cast<int>(f.line)));
                const std::string_view cut = CutAtTag(t, f.tagStart, joined);
                // A line without a planet name gets no row.
                memo.addWrittenIf([&](std::string& bytes) {
                    return AppendPlanetTableRow(bytes, cut, tableType);
                });
                if (k == uninhabited && !uninhabitedLines.addView(cut))
                    uninhabitedLines.add(cut);
            }
        }
        if (k == uninhabited) {
            // Few uninhabited planets keep bytes of their own rather than the whole buffer,
            // which the work list would keep after the planet list has moved on.
            work = uninhabitedLines.textBytes() * 2 < planets.textBytes()
                       ? OwnBytes(uninhabitedLines)
                       : std::move(uninhabitedLines);
        }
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
