#pragma once

// The map picture: a widget that owns the map bitmap and shows it at its natural size (one
// bitmap pixel per screen pixel) from its top-left corner. Pointer presses and moves are passed
// on as pixel positions on the bitmap.

#include <QImage>
#include <QWidget>

namespace krt {

class MapImage : public QWidget {
    Q_OBJECT
  public:
    explicit MapImage(QWidget* parent = nullptr);

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    /// Replaces the bitmap; the widget takes its size.
    void setImage(QImage image);
    /// The bitmap changed in place, perhaps in size: take its size and repaint all of it.
    void imageChanged();
    /// Only this part of the bitmap changed: repaint just that area.
    void imageChanged(const QRect& area);

    QSize sizeHint() const override;

  signals:
    void pressed(int x, int y);
    void moved(int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QImage image_;
};

} // namespace krt
