#pragma once

// The game's list files read for the model's load, the same way for the window's start-up and
// for the command-line tool.

#include "game/game.h"

#include <QString>

namespace krt {

struct ListFileRead {
    ListFile file;
    /// "Cannot open file <path>" when the file exists but cannot be read.
    QString error;
};

/// Reads a list file whole: Missing when there is no file, Read with its bytes, or Unreadable.
ListFileRead ReadListFile(const QString& path);

} // namespace krt
