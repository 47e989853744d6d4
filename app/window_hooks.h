#pragma once

// What a part of the main window (the map view's controls, the undo history, the page
// "Проверка") asks of the window itself, as callbacks the window fills in. Each part is handed
// them with the game model and the widgets it drives, so that no part needs the window's own
// class.

#include "check/map_check.h"
#include "game/parameters.h"

#include <QString>
#include <functional>

namespace krt {

struct WindowHooks {
    /// A long command runs: the parts' own commands do nothing meanwhile.
    std::function<bool()> isBusy;
    /// The program's folder followed directly by a bare file name.
    std::function<QString(const QString& bareName)> pathInFolder;
    /// Every parameter a command reads, as the controls hold them now.
    std::function<GameParameters()> readControls;
    /// Puts a command's result on the status line (after the counts).
    std::function<void(const QString& text)> putStatus;
    /// The result on the status line now, as putStatus put it there.
    std::function<QString()> shownStatus;
    /// The error box: the text followed by a full stop.
    std::function<void(const QString& text)> putError;
    /// The selected line of "Кластеры" or "Планеты", -1 when none.
    std::function<int(MapList list)> selectedIn;
    /// Selects a line in "Кластеры" or "Планеты" and shows that list.
    std::function<void(MapList list, int line)> revealLine;
    /// Selects a line in "Кластеры" or "Планеты" (the map rings it) and leaves the page on
    /// show as it is.
    std::function<void(MapList list, int line)> selectLine;
    /// Shows the model's state anew after it was put back (an undo or redo): the race count,
    /// both lists and the map.
    std::function<void()> showModel;
    /// Saves the game as a close does (the journal's line, both lists, the ABOUT section, the
    /// settings), before the window leaves it for another game. False when a write failed: its
    /// error box has been shown, and the window stays, as after a failed close.
    std::function<bool()> saveAsClose;
    /// Saves the game as the Save command does; false, after the error box, when a write failed.
    std::function<bool()> saveNow;
};

} // namespace krt
