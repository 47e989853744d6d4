/*
 * Turns check findings and the fairness table into text in two forms: lines for a LineList, with
 * tabs between the table's cells, and CSV records in one string. Both forms take a finding's
 * places from FindingPlaces and a cell's number format from AppendFairnessCell, so a value reads
 * alike in either. They differ in the marks: the lines show a missing value as "-" and a low one
 * with "*", while the CSV leaves the field empty and names the low columns in a last field.
 * Titles, cells and ratios are written in the same column order, which keeps them aligned.
 */
#include "check/check_text.h"

#include "check/texts.h"
#include "generator/cluster_generator.h"
#include "text/fields.h"

#include <cmath>

namespace krt {

namespace {

std::string Places(const Finding& f, MapList list, int most) {
    std::string out;
    int shown = 0;
    for (const LineRef& ref : f.lines) {
        if (ref.list != list)
            continue;
        // Tested after the list filter, so the text for more appears only when a further line of
        // this same list exists.
        if (shown == most) {
            out += ", ";
            out += texts::More;
            break;
        }
        // Clusters by the label the map draws at them ("N=0" for the first line), planets by
        // their line in the list, counted from 1.
        out +=
            (shown > 0 ? ", " : "") + (list == MapList::Clusters ? "N=" + std::to_string(ref.line)
                                                                 : std::to_string(ref.line + 1));
        ++shown;
    }
    return out;
}

std::string Ratio(const std::optional<double>& ratio) {
    return ratio ? FixedText(*ratio, 2) : "-";
}

// Joins the titles of the row's low columns with "; "; the result is empty when no column is low.
std::string BelowMedian(const FairnessRow& row, MapDistance distance) {
    std::string out;
    for (int col = 0; col < FairnessColumnCount; ++col)
        if (row.low[col])
            out += (out.empty() ? "" : "; ") + FairnessColumnTitle(col, distance);
    return out;
}

} // namespace

std::string FindingLine(const Finding& finding) {
    return std::string(SeverityName(finding.severity)) + ": " + finding.text;
}

// The limit holds for each list separately, so up to twice `most` places can appear. The result is
// empty when the finding refers to no lines.
std::string FindingPlaces(const Finding& finding, int most) {
    const std::string clusters = Places(finding, MapList::Clusters, most);
    const std::string planets = Places(finding, MapList::Planets, most);
    std::string out;
    if (!clusters.empty())
        out += std::string(texts::ListClusters) + " " + clusters;
    if (!planets.empty())
        out += (out.empty() ? "" : "; ") + std::string(texts::ListPlanets) + " " + planets;
    return out;
}

namespace {

// Appends instead of returning a string, so that FairnessTextLines can write cells straight into
// the list's buffer. Real columns get two decimals and the others none.
void AppendFairnessCell(std::string& out, int column, const std::optional<double>& value) {
    if (!value)
        out += '-';
    else
        AppendFixedText(out, *value, IsRealColumn(column) ? 2 : 0);
}

} // namespace

std::string FairnessCell(int column, const std::optional<double>& value) {
    std::string out;
    AppendFairnessCell(out, column, value);
    return out;
}

LineList FairnessTextLines(const FairnessTable& table) {
    LineList lines;
    lines.add(std::string(table.distance == MapDistance::WrapAround ? texts::TableHeaderWrap
                                                                    : texts::TableHeader));
    // Four leading columns, which every row and the summary must match.
    std::string titles =
        std::string(texts::ColumnRace) + "\t" + std::string(texts::ColumnCluster) + "\tX\tY";
    for (int col = 0; col < FairnessColumnCount; ++col)
        titles += "\t" + FairnessColumnTitle(col, table.distance);
    lines.add(titles);
    // Each row is written straight into the list's buffer.
    for (const FairnessRow& row : table.rows)
        lines.addWritten([&](std::string& line) {
            line += RaceName(row.race);
            line += "\tN=";
            line += std::to_string(row.clusterLine);
            line += '\t';
            AppendFixedText(line, row.x, 2);
            line += '\t';
            AppendFixedText(line, row.y, 2);
            for (int col = 0; col < FairnessColumnCount; ++col) {
                line += '\t';
                AppendFairnessCell(line, col, row.values[col]);
                // The mark follows the number without a tab and so stays in its cell: a low 98.5
                // in a real column reads "98.50*".
                if (row.low[col])
                    line += '*';
            }
        });
    // Three tabs leave the cluster, X and Y cells empty; each ratio then brings its own tab, which
    // puts the first one in the fifth column.
    std::string summary = std::string(texts::Summary) + "\t\t\t";
    for (int col = 0; col < FairnessColumnCount; ++col)
        summary += "\t" + Ratio(table.minMaxRatio[col]);
    lines.add(summary);
    return lines;
}

LineList CheckTextLines(const std::vector<Finding>& findings, const FairnessTable& table) {
    LineList lines;
    lines.add(std::string(texts::FindingsTitle));
    if (findings.empty())
        lines.add(std::string(texts::NoFindings));
    for (const Finding& f : findings) {
        const std::string places = FindingPlaces(f);
        lines.add(FindingLine(f) + (places.empty() ? "" : " (" + places + ")"));
    }
    lines.add("");
    lines.append(FairnessTextLines(table));
    return lines;
}

// Builds one record ending in CR LF. A field with a comma, quote or line break is put in quotes
// and its own quotes are doubled: a,"b" becomes "a,""b""". Other fields, empty ones included, are
// written as they are.
std::string CsvRecord(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        const std::string& f = fields[i];
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            out += f;
            continue;
        }
        out += '"';
        for (char c : f) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    return out + "\r\n";
}

std::string FindingsCsv(const std::vector<Finding>& findings) {
    std::string out = CsvRecord({std::string(texts::ColumnSeverity), std::string(texts::ColumnText),
                                 std::string(texts::ColumnLines)});
    // No list can hold more places than the finding has lines, so this limit never cuts the places
    // short.
    for (const Finding& f : findings)
        out += CsvRecord({std::string(SeverityName(f.severity)), f.text,
                          FindingPlaces(f, static_cast<int>(f.lines.size()))});
    return out;
}

std::string FairnessCsv(const FairnessTable& table) {
    std::vector<std::string> head = {std::string(texts::ColumnRace),
                                     std::string(texts::ColumnCluster), "X", "Y"};
    for (int col = 0; col < FairnessColumnCount; ++col)
        head.push_back(FairnessColumnTitle(col, table.distance));
    head.push_back(std::string(texts::BelowMedian));
    std::string out = CsvRecord(head);
    for (const FairnessRow& row : table.rows) {
        std::vector<std::string> fields = {RaceName(row.race), std::to_string(row.clusterLine),
                                           FixedText(row.x, 2), FixedText(row.y, 2)};
        // A missing value is caught here, because FairnessCell would write "-" for it.
        for (int col = 0; col < FairnessColumnCount; ++col)
            fields.push_back(row.values[col] ? FairnessCell(col, row.values[col]) : "");
        // Stands in for the "*" of the text lines, so the value fields hold plain numbers.
        fields.push_back(BelowMedian(row, table.distance));
        out += CsvRecord(fields);
    }
    std::vector<std::string> summary = {std::string(texts::Summary), "", "", ""};
    for (int col = 0; col < FairnessColumnCount; ++col)
        summary.push_back(table.minMaxRatio[col] ? FixedText(*table.minMaxRatio[col], 2) : "");
    // Fills the below-median column, so the summary has as many fields as the header and the rows.
    summary.push_back("");
    return out + CsvRecord(summary);
}

} // namespace krt
