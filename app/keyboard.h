#pragma once

// The main window from the keyboard, beyond the command keys of TForm1::createShortcuts: the
// keys of the two map lists and the Tab order.

class QAbstractItemView;
class QMenu;
class TForm1;

namespace krt {

/// In LB_Cl and LB_Pl, Del runs the list's delete item (N3Click, N5Click) on the selected line;
/// Shift+F10, the Menu key and the desktop's keyboard request for a menu open the list's menu
/// at the selected line.
void AttachListKeys(TForm1& form);

/// Opens `menu` just below the selected line of `view` (its current line when none is selected,
/// its top-left corner when it has neither); a menu without items is not shown.
void PopupAtSelectedLine(QAbstractItemView* view, QMenu* menu);

/// Takes the working areas under the map (ListBox2, Memo1) out of the Tab order (a click still
/// gives them the focus) and makes Tab go through the window from left to right and top to
/// bottom: the map, the parameter column, the page of the notebook on show.
void SetTabOrder(TForm1& form);

} // namespace krt
