#pragma once

// What screen readers (AT-SPI) and automation tools see of the main window: each control's
// accessible name is its visible label (the caption of its buddy label or of its group, without
// the trailing " = " or " : "), or, for a control without one, a short Russian name; its hint
// goes to the accessible description. The map picture is announced as a graphic.

#include <QString>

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

/// Registers the accessible role of the map picture (QAccessible::Graphic) with Qt's
/// accessibility; idempotent. NameControls calls it.
void InstallAccessibleRoles();

} // namespace krt
