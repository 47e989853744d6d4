#pragma once

// The application title: the name the desktop lists the running program under and the caption
// of the program's own message and error boxes. The main window's caption is another text.

#include <QString>

namespace krt {

inline QString ApplicationTitle() {
    return QStringLiteral("V+. RorIzi");
}

} // namespace krt
