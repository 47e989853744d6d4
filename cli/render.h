#pragma once

// wkrt-cli render FOLDER --png FILE [--scale N] [--marks]: the map of a game folder as the PNG
// picture the window's "Сохранить картинку…" writes.

#include "cli/commands.h"

namespace krt::cli {

/// The arguments after "render". Reads the folder as the window's start-up does and writes
/// only FILE; the game's own files are left as they are.
int RenderCommand(const QStringList& args, Streams io);

} // namespace krt::cli
