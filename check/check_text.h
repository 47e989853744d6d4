#pragma once

// The findings and the fairness table as text: lines for the screen and the report folder, and
// CSV. Everything is Windows-1251; a caller that wants UTF-8 converts at its boundary.

#include "check/fairness.h"
#include "check/map_check.h"
#include "text/line_list.h"

#include <string>
#include <vector>

namespace krt {

/// "ошибка: <text>" and so on.
std::string FindingLine(const Finding& finding);
/// The lines a finding concerns: clusters by the labels the map draws at them, planets by their
/// line in the list counted from 1: "кластеры N=2, N=3; строки планет 17"; at most `most`
/// numbers per list, then "…" (also behind the last line of a finding that names only some).
std::string FindingPlaces(const Finding& finding, int most = 8);

/// The value as the table shows it: two decimals for distances and sums, whole numbers for
/// counts, "-" for no value.
std::string FairnessCell(int column, const std::optional<double>& value);

/// A title line, one line per finding ("Замечаний нет" when there is none), an empty line,
/// the table's header (which says how its distances were measured), the column titles, one
/// line per race (a value more than 20 % below the median ends in "*") and the line of min/max
/// ratios. Fields are separated by tabs.
LineList CheckTextLines(const std::vector<Finding>& findings, const FairnessTable& table);
/// The table part of CheckTextLines alone.
LineList FairnessTextLines(const FairnessTable& table);

/// One CSV record: fields separated by ",", a field with ",", a double quote, CR or LF quoted
/// with its quotes doubled; ends in CR LF.
std::string CsvRecord(const std::vector<std::string>& fields);
/// A header row, then one row per finding: severity, text, the lines it concerns.
std::string FindingsCsv(const std::vector<Finding>& findings);
/// A header row (race, cluster, X, Y, every value column, the columns more than 20 % below
/// the median), one row per race, and the min/max row.
std::string FairnessCsv(const FairnessTable& table);

} // namespace krt
