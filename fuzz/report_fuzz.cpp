// Fuzz target for the Report command's assembly and the report's file name. The input is the
// race count, the HW and DW counts, the game name (a length byte, then its bytes), then a
// planet list. Properties:
// - gathering all owners in one pass finds exactly the lines the plain per-owner scan finds;
// - the planet list keeps its lines, renumbered 1 to N in its new order, and the report is
//   exactly the header, the status block and the tables built from the per-owner scans of
//   that list; a status line's planet count is the plain sum of the two counts;
// - the file name is never empty, holds no path separator, NUL or blank, is the trimmed game
//   name with only the refused characters replaced, and ends in ".rep" (so it is never a list,
//   settings or temporary file name, and never "." or "..").

#include "fuzz/fuzz_check.h"
#include "generator/cluster_generator.h"
#include "report/report_assembly.h"
#include "report/report_format.h"
#include "text/fields.h"
#include "text/line_list.h"
#include "text/line_order.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace krt;

namespace {

std::int32_t TakeInt(std::string_view& in) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4 && !in.empty(); ++k) {
        v = v << 8 | static_cast<unsigned char>(in.front());
        in.remove_prefix(1);
    }
    return static_cast<std::int32_t>(v);
}

void CheckFileName(std::string_view game) {
    const std::string stem = ReportFileName(game);
    const std::string trimmed = TrimBlanks(game);
    KRT_CHECK(!stem.empty());
    KRT_CHECK(stem.find_first_of(std::string_view("/\\ *:?|\0", 8)) == std::string::npos);
    if (trimmed.empty()) {
        KRT_CHECK(stem == "_");
    } else {
        KRT_CHECK(stem.size() == trimmed.size());
        for (std::size_t i = 0; i < stem.size(); ++i)
            KRT_CHECK(stem[i] == trimmed[i] || stem[i] == '_');
    }
    KRT_CHECK(ReportFileName(stem) == stem);
    const std::string name = stem + ".rep";
    KRT_CHECK(name != "." && name != ".." && name.size() >= 5);
}

std::vector<std::string> Owners(std::int32_t races) {
    std::vector<std::string> owners;
    for (std::int32_t r = 1; r <= races; ++r)
        owners.push_back(RaceName(r));
    owners.push_back("Uninhabited");
    return owners;
}

void CheckGathering(const LineList& planets, std::vector<std::string> owners) {
    // An owner named twice gets the same lines both times.
    owners.push_back(owners.front());
    const std::vector<LineList> buckets = GatherAllOwnedPlanets(planets, owners);
    KRT_CHECK(buckets.size() == owners.size());
    for (std::size_t k = 0; k < owners.size(); ++k) {
        LineList work{"stale"};
        const int n = GatherOwnedPlanets(planets, work, owners[k]);
        KRT_CHECK(n == work.count());
        KRT_CHECK(buckets[k] == work);
    }
}

// The report built again from its parts: the per-owner scans of the final planet list.
LineList ExpectedReport(const ReportInputs& in, const LineList& planets) {
    LineList memo;
    WriteReportHeader(memo, in.gameName, 0, in.mapSize, in.raceCount, planets.count());
    const double p = in.hw * 1000.0 + in.dw * 500.0;
    LineList status;
    for (std::int32_t r = 1; r <= in.raceCount; ++r)
        status.add(BuildStatusLine(RaceName(r), 1, 1, 1, 1, p, p, std::int64_t{in.hw} + in.dw, 0,
                                   RaceName(r)));
    SortLines(status);
    WriteStatusBlock(memo, status);
    const std::vector<std::string> owners = Owners(in.raceCount);
    for (std::size_t k = 0; k < owners.size(); ++k) {
        LineList work;
        GatherOwnedPlanets(planets, work, owners[k]);
        WritePlanetTable(memo, work, k + 1 < owners.size() ? 1 : 2, owners[k]);
    }
    return memo;
}

std::vector<std::string> WithoutNumbers(const LineList& planets) {
    std::vector<std::string> out;
    for (const std::string& line : planets.toStrings())
        out.push_back(SetPlanetNumber(line, 0));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    ReportInputs inputs;
    // Few races keep a run short; a negative count must do nothing at all.
    inputs.raceCount = in.empty() ? 0 : static_cast<signed char>(in.front()) % 12;
    if (!in.empty())
        in.remove_prefix(1);
    inputs.hw = TakeInt(in);
    inputs.dw = TakeInt(in);
    const std::size_t nameSize =
        in.empty() ? 0
                   : std::min<std::size_t>(static_cast<unsigned char>(in.front()), in.size() - 1);
    if (!in.empty())
        in.remove_prefix(1);
    inputs.gameName = std::string(in.substr(0, nameSize));
    in.remove_prefix(nameSize);
    inputs.mapSize = 200;
    CheckFileName(inputs.gameName);
    const std::string_view list = in;

    const LineList original = LinesFromBytes(list);
    CheckGathering(original, Owners(std::max(inputs.raceCount, 1)));

    // Draws from a small range, so that equal numbers (and the sort's ties) come up.
    std::uint32_t state = static_cast<std::uint32_t>(size) * 2654435761u;
    int draws = 0;
    auto draw = [&] {
        ++draws;
        state = state * 1103515245u + 12345u;
        return static_cast<std::int32_t>(1 + (state >> 8) % 5000);
    };
    LineList planets = original, memo{"old memo"}, work{"old work"};
    const bool ran = AssembleReport(inputs, planets, memo, work, {}, draw);
    KRT_CHECK(ran == (!original.empty() && inputs.raceCount > 0));
    if (!ran) {
        KRT_CHECK(planets == original && memo == LineList{"old memo"} &&
                  work == LineList{"old work"});
        KRT_CHECK(draws == 0);
        return 0;
    }
    KRT_CHECK(draws == original.count());
    KRT_CHECK(planets.count() == original.count());
    for (int k = 0; k < planets.count(); ++k)
        KRT_CHECK(FieldText(TabSpaceDelimiters, planets.get(k), 1).text == std::to_string(k + 1));
    KRT_CHECK(WithoutNumbers(planets) == WithoutNumbers(original));
    KRT_CHECK(memo == ExpectedReport(inputs, planets));
    LineList uninhabited;
    GatherOwnedPlanets(planets, uninhabited, "Uninhabited");
    KRT_CHECK(work == uninhabited);
    return 0;
}
