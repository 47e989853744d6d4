#pragma once

// The pictures of the command buttons and the program's icon, drawn as SVG files of our own
// and built into the program as Qt resources.

#include <QIcon>
#include <QString>

namespace krt {

/// Makes the built-in resources available; safe to call more than once. The icon and About
/// box functions call it themselves.
void InitResources();

/// The 16 x 16 picture of a command button, "SpeedButton1" to "SpeedButton6", with a greyed
/// picture for the disabled button; a null icon for any other name. Needs a QApplication.
QIcon ButtonIcon(const QString& name);

/// The program's icon for its windows, at the usual sizes.
QIcon ProgramIcon();

} // namespace krt
