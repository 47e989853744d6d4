#pragma once

// The Report command without its window: shuffling and renumbering the planet list, gathering
// each owner's planets, and writing the whole report into the report pane. Saving the file is
// the file layer's (files/report_file.h).

#include "generator/random.h"
#include "text/line_list.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

/// The line with its field 1 (tab and space separate fields) replaced by `number` in plain
/// decimal, the rest of the line unchanged; a line without any field becomes the number alone.
std::string SetPlanetNumber(std::string_view line, std::int32_t number);

/// Where the shuffle's numbers come from; the program draws RandomInt(1, 999999999).
using PlanetNumberDraw = std::function<std::int32_t()>;
/// RandomInt(1, 999999999): one draw of the game's random source.
std::int32_t DrawPlanetNumber(RandomState& random);

/// Gives every line, first to last, a number from `draw`: exactly one draw per line.
void ShufflePlanetNumbers(LineList& planets, const PlanetNumberDraw& draw);
/// Gives every line, first to last, the number DrawPlanetNumber(random).
void ShufflePlanetNumbers(LineList& planets, RandomState& random);

/// Gives the line at position k, counted from 1, the number k.
void RenumberPlanets(LineList& planets);

/// Fills `work` with the lines of `planets` that hold the exact tag "<\owner\>", in list
/// order, each blank-trimmed and cut from the tag's first character (at most 255 characters
/// are cut), then trimmed again. Returns how many there are.
int GatherOwnedPlanets(const LineList& planets, LineList& work, std::string_view owner);

/// GatherOwnedPlanets for many owners in one pass over the planet list: element k holds what
/// GatherOwnedPlanets(planets, work, owners[k]) would put into `work`, line for line. Owner
/// names hold no "\".
std::vector<LineList> GatherAllOwnedPlanets(const LineList& planets,
                                            const std::vector<std::string>& owners);

/// The stem of the report's file name: the blank-trimmed game name with every space, "*",
/// "/", ":", "?", "\", "|" and NUL made "_"; "_" when nothing is left.
std::string ReportFileName(std::string_view gameName);

/// Lines of a long list handled between two runs of the events; a list shorter than this
/// gets its events only where every report has them.
inline constexpr std::int32_t kReportLinesPerEvent = 16384;

/// The window's values the Report command reads when it starts.
struct ReportInputs {
    std::string gameName; ///< as typed
    std::int32_t mapSize = 0;
    std::int32_t raceCount = 0;
    std::int32_t hw = 0; ///< HW planets per race cluster
    std::int32_t dw = 0; ///< DW planets per race cluster
};

/// Steps 1 to 10 of the Report command over the window's lists: `planets` is shuffled, sorted
/// and renumbered 1 to N in place, `memo` ends holding the whole report text, `work` the
/// uninhabited planets' lines cut at their tag. `processEvents` runs wherever the window may
/// repaint. Returns false, changing nothing, when the planet list is empty or raceCount <= 0.
bool AssembleReport(const ReportInputs& in, LineList& planets, LineList& memo, LineList& work,
                    const std::function<void()>& processEvents, const PlanetNumberDraw& draw);
/// AssembleReport with the shuffle's numbers drawn from `random`, one per planet line.
bool AssembleReport(RandomState& random, const ReportInputs& in, LineList& planets, LineList& memo,
                    LineList& work, const std::function<void()>& processEvents);

} // namespace krt
