#pragma once

// What screen readers (AT-SPI) and automation tools see of the main window: each control's
// accessible name is its visible label (the caption of its buddy label or of its group, without
// the trailing " = " or " : "), or, for a control without one, a short Russian name; its hint
// goes to the accessible description. The map picture is announced as a graphic.

class QString;
class TForm1;

namespace krt {

/// A caption as a name: without trailing blanks and a trailing "=" or ":".
QString CaptionAsName(const QString& caption);

/// Names and describes every control of `form`; called once the controls and menus exist.
void NameControls(TForm1& form);

/// Registers the accessible role of the map picture (QAccessible::Graphic) with Qt's
/// accessibility; idempotent. NameControls calls it.
void InstallAccessibleRoles();

} // namespace krt
