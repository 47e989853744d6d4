/*
 * Turns the words after "place" into layout options and turns a finished layout into the text to
 * print. ParsePlaceArguments runs before the layout and returns its error as text for the caller
 * to print, and PlaceSummary runs after it on the same options. Neither one touches the folder or
 * prints anything itself.
 */
#include "cli/place_command.h"

#include "files/cp1251.h"
#include "text/fields.h"

namespace krt::cli {

namespace {

// Two digits after the point, for the distances and the ratio alike.
QString Fixed(double v) {
    return QString::fromStdString(FixedText(v, 2));
}

} // namespace

// Stops at the first error, and out may then be partly filled, so it is to be used only when
// nullopt comes back. The reset on entry gives options that are not named the defaults of
// LayoutOptions.
std::optional<QString> ParsePlaceArguments(const QStringList& args, PlaceArguments& out) {
    out = PlaceArguments{};
    bool haveFolder = false, haveRaces = false, haveEmpty = false, haveShape = false,
         haveSeed = false, haveFlat = false, haveNoMargin = false;
    // Reads the value after option i and moves i onto it, so the loop's own ++i steps past it. For
    // "--races 8" with i at 0, v is 8, i becomes 1 and the loop goes on at 2. Since the value is
    // consumed here, "--seed -5" is a number and not an unknown option.
    auto number = [&](int& i, const QString& option, bool& seen,
                      std::int64_t& into) -> std::optional<QString> {
        if (seen)
            return QStringLiteral("%1 given twice").arg(option);
        bool ok = false;
        // A missing value leaves ok false, so it gets the same message as a word that is not a
        // number.
        const qlonglong v = i + 1 < args.size() ? args[i + 1].toLongLong(&ok) : 0;
        if (!ok)
            return QStringLiteral("%1 takes a whole number").arg(option);
        into = v;
        seen = true;
        ++i;
        return std::nullopt;
    };
    auto flag = [](const QString& option, bool& seen) -> std::optional<QString> {
        if (seen)
            return QStringLiteral("%1 given twice").arg(option);
        seen = true;
        return std::nullopt;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        std::optional<QString> e;
        if (a == QLatin1String("--races")) {
            e = number(i, a, haveRaces, out.options.races);
        } else if (a == QLatin1String("--empty")) {
            e = number(i, a, haveEmpty, out.options.empties);
        } else if (a == QLatin1String("--seed")) {
            e = number(i, a, haveSeed, out.options.seed);
        } else if (a == QLatin1String("--shape")) {
            if (haveShape)
                return QStringLiteral("--shape given twice");
            // At the end of the line shape is an empty string, which matches none of the names and
            // falls to the error below.
            const QString shape = i + 1 < args.size() ? args[i + 1] : QString();
            if (shape == QLatin1String("spread"))
                out.options.shape = LayoutShape::Spread;
            else if (shape == QLatin1String("lattice"))
                out.options.shape = LayoutShape::Lattice;
            else if (shape == QLatin1String("ring"))
                out.options.shape = LayoutShape::Ring;
            else
                return QStringLiteral("--shape takes spread, lattice or ring");
            haveShape = true;
            ++i;
        } else if (a == QLatin1String("--flat")) {
            // The option is set even when the flag is a repeat; e then ends the parsing below the
            // chain.
            e = flag(a, haveFlat);
            out.options.distance = MapDistance::Straight;
        } else if (a == QLatin1String("--no-margin")) {
            e = flag(a, haveNoMargin);
            out.options.margin = false;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return QStringLiteral("unknown option: %1").arg(a);
        } else if (haveFolder) {
            return QStringLiteral("place takes one FOLDER");
        } else {
            out.folder = a;
            haveFolder = true;
        }
        if (e)
            return e;
    }
    if (!haveFolder)
        return QStringLiteral("place takes one FOLDER");
    // Races have no default here, unlike the empties, the seed and the shape.
    if (!haveRaces)
        return QStringLiteral("place needs --races N");
    return std::nullopt;
}

// The layout gives the race lines and the total, so the empty clusters are the difference: 30
// lines with 8 races print as 22.
QString PlaceSummary(const LayoutResult& result, const LayoutOptions& options) {
    QString text = QStringLiteral("Placed: races %1, empty clusters %2")
                       .arg(result.raceLines)
                       .arg(result.lines.count() - result.raceLines);
    const QString distance = options.distance == MapDistance::WrapAround
                                 ? QStringLiteral("wrap-around")
                                 : QStringLiteral("straight");
    // The ratio being present is taken to mean that both rival distances are too; they are
    // dereferenced without a test of their own. Without it a dash stands in for the figures.
    if (result.rivalRatio)
        text += QStringLiteral("\nNearest rival (%1): smallest %2, largest %3, min/max %4")
                    .arg(distance, Fixed(*result.smallestRival), Fixed(*result.largestRival),
                         Fixed(*result.rivalRatio));
    else
        text += QStringLiteral("\nNearest rival (%1): -").arg(distance);
    // The note is in Windows-1251 bytes and has to be converted before it joins the text.
    if (!result.note.empty())
        text += QLatin1Char('\n') + FromCp1251(result.note);
    return text;
}

} // namespace krt::cli
