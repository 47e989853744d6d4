#pragma once

// The main window from the keyboard, beyond the command keys of TForm1::createShortcuts: the
// keys of the two map lists and the Tab order.

#include <QList>

class QAbstractItemView;
class QAction;
class QListView;
class QMenu;
class QTabWidget;
class QWidget;

namespace krt {

/// In a map list (LB_Cl, LB_Pl), Del runs the list's delete item (N3, N5) on the selected line;
/// Shift+F10, the Menu key and the desktop's keyboard request for a menu open the list's menu
/// at the selected line.
void AttachListKeys(QListView* list, QMenu* menu, QAction* deleteItem);

/// Opens `menu` just below the selected line of `view` (its current line when none is selected,
/// its top-left corner when it has neither); a menu without items is not shown.
void PopupAtSelectedLine(QAbstractItemView* view, QMenu* menu);

/// Makes the notebook's tab bar its one Tab stop (the notebook itself and the tab bar's scroll
/// arrows take no focus; the arrow keys on the tab bar reach every page).
void MakeTabBarTheStop(QTabWidget* notebook);

/// Chains the Tab order through `order`, first to last.
void ChainTabOrder(const QList<QWidget*>& order);

} // namespace krt
