#pragma once

// wkrt-cli place FOLDER --races N [--empty M] [--shape spread|lattice|ring] [--seed S] [--flat]
// [--no-margin]: the race layout over a game folder. Its command line and what it prints; the
// run itself goes through the folder's start-up and close in commands.cpp.

#include "layout/race_layout.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace krt::cli {

struct PlaceArguments {
    QString folder;
    LayoutOptions options;
};

/// Reads the command line after "place": nothing when it is fine, the usage error otherwise.
/// Numbers are taken as they are written; whether they can be met is the layout's to say.
std::optional<QString> ParsePlaceArguments(const QStringList& args, PlaceArguments& out);

/// What place prints once the folder is written: the counts placed, the nearest-rival figures
/// with their ratio and the distance they were measured by, and the layout's note.
QString PlaceSummary(const LayoutResult& result, const LayoutOptions& options);

} // namespace krt::cli
