// wkrt-cli balance FOLDER [--csv FILE] [--torus | --flat]: the fairness table of the races over
// a game folder. Straight distances stay the default, so that the table reads as it always has.

#include "check/check_text.h"
#include "check/fairness.h"
#include "cli/map_reading.h"
#include "files/cp1251.h"
#include "files/text_file.h"
#include "game/check_params.h"

#include <string>

namespace krt::cli {

int RunBalance(const QStringList& args, Streams io) {
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        PrintUsage(io.out);
        return ExitDone;
    }
    QString folder, csv;
    bool haveFolder = false, haveCsv = false;
    std::optional<MapDistance> distance;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--csv")) {
            if (haveCsv || i + 1 >= args.size())
                return PrintUsageError(io, QStringLiteral("--csv takes one FILE"));
            csv = args[++i];
            haveCsv = true;
        } else if (a == QLatin1String("--torus") || a == QLatin1String("--flat")) {
            const MapDistance d =
                a == QLatin1String("--torus") ? MapDistance::WrapAround : MapDistance::Straight;
            if (distance && *distance != d)
                return PrintUsageError(io, QStringLiteral("--torus and --flat exclude each other"));
            distance = d;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return PrintUsageError(io, QStringLiteral("unknown option: %1").arg(a));
        } else if (haveFolder) {
            return PrintUsageError(io, QStringLiteral("balance takes one FOLDER"));
        } else {
            folder = a;
            haveFolder = true;
        }
    }
    if (!haveFolder)
        return PrintUsageError(io, QStringLiteral("balance takes one FOLDER"));

    const FolderLists lists = ReadFolderLists(folder);
    if (lists.failure)
        return FailWith(io, *lists.failure);
    const Game& g = lists.game;
    const FairnessTable table =
        BuildFairnessTable(ReadMap(g.clusters, g.planets, CheckParamsOf(g.params)),
                           distance.value_or(MapDistance::Straight));
    if (haveCsv) {
        const QByteArray utf8 = FromCp1251(FairnessCsv(table)).toUtf8();
        if (auto e = WriteWholeFile(csv, std::string(utf8.constData(), utf8.size())))
            return FailWith(io, *e);
    }
    // The table is converted and written as one text: a converter made once instead of for
    // every line. The lines hold no line end of their own, so the bytes are those of printing
    // them one by one.
    const LineList lines = FairnessTextLines(table);
    std::string text;
    text.reserve(lines.textBytes() + static_cast<std::size_t>(lines.count()));
    for (const std::string_view line : lines) {
        text += line;
        text += '\n';
    }
    if (!text.empty()) {
        text.pop_back(); // PrintLine ends the text with its own line end
        PrintLine(io.out, FromCp1251(text));
    }
    return ExitDone;
}

} // namespace krt::cli
