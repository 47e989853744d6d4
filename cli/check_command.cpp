// wkrt-cli check FOLDER: the map check over a game folder, as the window's page "Проверка"
// shows it.

#include "check/check_text.h"
#include "check/map_check.h"
#include "check/texts.h"
#include "cli/map_reading.h"
#include "files/cp1251.h"
#include "game/check_params.h"

namespace krt::cli {

int RunCheck(const QStringList& args, Streams io) {
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        PrintUsage(io.out);
        return ExitDone;
    }
    for (const QString& a : args)
        if (a.startsWith(QLatin1Char('-')))
            return PrintUsageError(io, QStringLiteral("unknown option: %1").arg(a));
    // Options are refused above, so this counts folders: none and two both end as usage errors.
    if (args.size() != 1)
        return PrintUsageError(io, QStringLiteral("check takes one FOLDER"));

    const FolderLists lists = ReadFolderLists(args.front());
    if (lists.failure)
        return FailWith(io, *lists.failure);
    const Game& g = lists.game;
    const std::vector<Finding> findings = CheckMap(g.clusters, g.planets, CheckParamsOf(g.params));
    if (findings.empty())
        PrintLine(io.out, FromCp1251(texts::NoFindings));
    for (const Finding& f : findings) {
        const std::string places = FindingPlaces(f);
        // The finding and its places are joined as Windows-1251 bytes and converted together; a
        // finding without places gets no empty parentheses.
        PrintLine(io.out, FromCp1251(FindingLine(f) + (places.empty() ? "" : " (" + places + ")")));
    }
    // Warnings and notes alone still give ExitDone. CountFindings includes the findings that a
    // count line stands for, so errors beyond the listed ones count too.
    return CountFindings(findings).errors > 0 ? ExitFailed : ExitDone;
}

} // namespace krt::cli
