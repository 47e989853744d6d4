#pragma once

// The text of the turn-0 full report: its header block, its status block with one status line
// per race, and its planet tables. Every writer appends to a caller's list, except the header,
// which starts the list anew.

#include "text/line_list.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace krt {

/// Clears `list` and adds the six header lines, the last one empty. The game name goes in as
/// given, blanks included; line 1 ends in a space after the turn.
void WriteReportHeader(LineList& list, std::string_view gameName, std::int32_t turn,
                       std::int32_t mapSize, std::int32_t playerCount, std::int32_t planetCount);

/// "N D W S C P I # M V T": the race name and the T text trimmed, the reals with two decimals,
/// V computed as Thousandth(p), the planet count in plain decimal (64 bits wide, so that the sum
/// of two 32-bit counts is written as it is). An empty T keeps its separating space.
std::string BuildStatusLine(std::string_view name, double d, double w, double s, double c, double p,
                            double i, std::int64_t planetCount, double m, std::string_view t);

/// What ParseStatusLine reads back from a status line.
struct StatusReading {
    /// A name, and D, W, S and C each at least 1.0.
    bool valid = false;
    std::string name;
    double d = 0, w = 0, s = 0, c = 0, p = 0, i = 0;
    std::int32_t planetCount = 0;
    double m = 0;
    /// Field 10 (the votes) as it stands in the line.
    std::string votes;
};

/// Reads fields 1 to 10 with tab and space as separators; a missing or unreadable number is 0.
StatusReading ParseStatusLine(std::string_view line);

/// Appends the status title with the vote total, an empty line, the column header and every
/// valid status line unchanged. The total adds Thousandth(P) of the valid lines in list order.
/// No status lines: nothing is written.
void WriteStatusBlock(LineList& list, const LineList& statusLines);

/// The three heading lines of the status block: the title with the vote total, an empty line
/// and the column header.
void WriteStatusBlockHeading(LineList& list, double total);

/// "# X Y N S R $ M" for table type 2; "# X Y N S P I R P $ M C L" for type 1 (and, as with
/// BuildPlanetLine, for any other type).
std::string PlanetColumnHeader(int tableType);

/// Appends an empty line, "<group> Planets", an empty line, the column header, then every
/// planet line (owner tag cut off) that has a name, rebuilt in the table type's layout.
/// No planet lines: nothing is written.
void WritePlanetTable(LineList& list, const LineList& planetLines, int tableType,
                      std::string_view groupName);

/// The four heading lines of a planet table: an empty line, "<group> Planets", an empty line
/// and the column header.
void WritePlanetTableHeading(LineList& list, int tableType, std::string_view groupName);

/// Appends the row WritePlanetTable writes for one planet line (owner tag cut off); false, with
/// nothing appended, when the line has no planet name.
bool AppendPlanetTableRow(std::string& out, std::string_view line, int tableType);

} // namespace krt
