#pragma once

// A game folder as the command-line tool runs it: the start-up of the window (the two list
// files, the settings with their range corrections, the first redraw's write-back of the
// cluster lines), one command, and the close (both lists, the ABOUT section, the settings).
// Every file is read and written through the program's own file layer, so the bytes are the
// window's; every write is atomic. Nothing is written outside the folder.

#include "game/game.h"

#include <QString>
#include <optional>
#include <vector>

namespace krt::cli {

/// The tool's failure text; it names the file's path.
using Failure = std::optional<QString>;

class GameFolder {
  public:
    /// `folder` as given on the command line.
    explicit GameFolder(const QString& folder);

    /// The folder as the file names start: the given path ending in "/".
    const QString& path() const { return folder_; }
    QString filePath(const QString& bareName) const { return folder_ + bareName; }

    /// "not a folder: <path as given>" unless the path names a directory (a link to one
    /// included).
    Failure check() const;

    /// The window's start-up: reads "!CL.txt", "!PL.txt" and "wKRT.ini" and loads them into the
    /// game, then redraws onto `surface` as the start-up does. A file that exists but cannot be
    /// read stops it with "Cannot open file <path>", the game unchanged: the window would go on
    /// without it, a tool must not write over it.
    Failure load(Game& game, DrawSurface& surface) const;

    /// Refuses a file the tool is to write that is a symbolic link leading out of the folder (or
    /// nowhere): the file layer writes through links, so such a write would land outside.
    Failure refuseLinksOut(const std::vector<QString>& paths) const;

    /// refuseLinksOut for the three files the close writes.
    Failure refuseCloseLinksOut() const;

    /// The window's close: "!CL.txt", "!PL.txt", the ABOUT section, then the settings, stopping
    /// at the first failure with its text.
    Failure saveAsOnClose(const Game& game) const;

  private:
    QString given_;
    QString folder_;
};

} // namespace krt::cli
