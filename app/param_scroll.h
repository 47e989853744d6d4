#pragma once

// The parameter column's scroll area. On a screen tall enough for the column it is invisible:
// it asks for the whole height of its content and shows no scroll bar, so the column looks and
// measures as it would without it. On a shorter screen (a 2x scale on a small one) the window's
// minimum height would push the window's bottom off the screen; there its minimum height is
// capped at what the screen leaves for it, and the column scrolls instead.

#include <QScrollArea>

namespace krt {

class ParameterScroll : public QScrollArea {
    Q_OBJECT
  public:
    /// Lays itself into `column`, filling it; the column's controls go into content().
    explicit ParameterScroll(QWidget* column);

    QWidget* content() const { return widget(); }

    /// The content's minimum size, plus the vertical scroll bar while it shows; the height no
    /// more than the screen leaves (see fitScreen).
    QSize minimumSizeHint() const override;
    /// The content's size hint, plus the vertical scroll bar while it shows.
    QSize sizeHint() const override;

    /// Works out the height the window's screen leaves for this area: the screen's available
    /// height less the window's decorations and everything of the window above and below the
    /// area. The window calls it when it is polished, shown, moved or changes screens.
    void fitScreen();
    /// The cap of fitScreen, -1 before the first fitScreen.
    int room() const { return room_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int room_ = -1;
    /// The window's height outside this area, without decorations, -1 until known.
    int chrome_ = -1;
    bool followsScreen_ = false;
};

} // namespace krt
