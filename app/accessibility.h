#pragma once

// What screen readers (AT-SPI) and automation tools see of the main window: each control's
// accessible name is its visible label (the caption of its buddy label or of its group, without
// the trailing " = " or " : "), or, for a control without one, a short Russian name; its hint
// goes to the accessible description. The map picture is announced as a graphic, the labels of
// the bottom bar by their text, and the window's pop-up menus while they are open.

#include <QString>

class QLabel;
class QMenu;
class QWidget;

namespace krt {

/// A caption as a name: without trailing blanks and a trailing "=" or ":".
QString CaptionAsName(const QString& caption);

/// Names every field inside `root` that has a buddy label by that label's caption, and every
/// group box by its title; each is described by its hint.
void NameByCaptions(QWidget& root);

/// Names every picture button inside `root` that has no name or text of its own by its hint.
void NameButtonsByHints(QWidget& root);

/// Sets a control's accessible name and description.
void SetAccessibleText(QWidget* w, const QString& name, const QString& description = {});

/// "Клавиши: …" for a command of the key list (see key_list.h), empty for a command without
/// keys.
QString KeysDescription(const QString& command);

/// Registers the accessible role of the map picture (QAccessible::Graphic) and the
/// application's list of open pop-up menus (see ExposeMenu) with Qt's accessibility; idempotent.
/// The program calls it as soon as its application object exists, before anything asks for the
/// application's accessible interface (which Qt makes once); the window calls it too.
void InstallAccessibleRoles();

/// Shows `text` on a label whose text is news (the status line, the zoom, the journal's state)
/// and makes it the label's accessible name, so that a screen reader reads the text itself, and
/// Qt announces every change (a NameChanged event; "accessible-name" on AT-SPI). What the label
/// is stays in its accessible description.
void ShowAnnouncedText(QLabel* label, const QString& text);

/// Makes `menu` appear to screen readers while it is open. Qt 6.4 leaves pop-up windows out of
/// the application's accessible children and passes no pop-up event on to AT-SPI, so a tool
/// that walks the tree from the application never finds an open menu. With
/// InstallAccessibleRoles the application lists every open menu among its children; this adds
/// the news of the menu being added and removed (on AT-SPI "children-changed" of the
/// application), and when the menu is opened from the keyboard its first item is made active,
/// which Qt announces as the focus.
void ExposeMenu(QMenu* menu);

} // namespace krt
