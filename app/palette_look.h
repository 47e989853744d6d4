#pragma once

// The colours of the window's two marked kinds of control, the read-only races field and the
// navy splitter handles, worked out from the palette the control inherits, so that they stay
// readable and visible in light and dark palettes and follow a palette changed at run time.

#include <QColor>
#include <QPalette>

class QWidget;

namespace krt {

/// WCAG contrast ratio of two colours, from 1 (the same luminance) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

/// Base and Text of a read-only field in every colour group: silver under the palette's text where
/// that text is readable on it (light palettes); otherwise the window's ground shaded a fifth of
/// the way towards the window's text colour, with that text colour. Only those roles are set.
QPalette ReadOnlyFieldPalette(const QPalette& inherited);

/// The splitter handle's fill: navy, lightened only as far as it takes to stand out against the
/// window's ground by at least 3:1 (navy itself on light palettes).
QColor HandleColour(const QPalette& inherited);

/// Gives `field` ReadOnlyFieldPalette of the palette it inherits, now and whenever that changes.
void KeepReadOnlyLook(QWidget* field);
/// Fills `handle` with HandleColour of the palette it inherits, now and whenever that changes.
void KeepHandleLook(QWidget* handle);

} // namespace krt
