#pragma once

// The map picture: a widget that owns the map bitmap and shows it at a view zoom, from its
// top-left corner. The zoom counts device pixels per bitmap pixel, so at 1 every bitmap pixel
// is one pixel of the screen whatever the screen's scale factor; above 1 it is a whole number
// and the pixels are shown as hard squares, below 1 the picture is scaled down smoothly (from the
// one halved copy the zoom needs, kept beside the bitmap). The bitmap may hold 32-bit RGB or,
// as the map's does, 8-bit palette indexes: it is shown, and halved, in the colours of its
// colour table, the same pixels as its 32-bit form. Pointer presses and moves are passed on
// as pixel positions on the bitmap; an overlay may paint over the bitmap in device pixels, never
// into it.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

namespace krt {

class MapImage;

/// What a MapImage paints over its bitmap.
class MapOverlay {
  public:
    virtual ~MapOverlay() = default;
    /// Paints over `area` (device pixels of the widget, the painter set up for them).
    virtual void paintOver(QPainter& painter, const MapImage& image, const QRect& area) = 0;
};

class MapImage : public QWidget {
    Q_OBJECT
  public:
    static constexpr double MinZoom = 1.0 / 16;
    static constexpr double MaxZoom = 16;

    explicit MapImage(QWidget* parent = nullptr);

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    /// Replaces the bitmap; the widget takes its size at the zoom.
    void setImage(QImage image);
    /// The bitmap changed in place, perhaps in size: take its size and repaint all of it.
    void imageChanged();
    /// Only this part of the bitmap changed: repaint just that area.
    void imageChanged(const QRect& area);

    /// Device pixels per bitmap pixel.
    double zoom() const { return zoom_; }
    /// Takes the zoom into [MinZoom, MaxZoom], a zoom above 1 down to a whole number, and
    /// resizes the widget to the zoomed bitmap.
    void setZoom(double zoom);
    /// Device pixels per logical pixel of the screen the widget is on.
    double deviceRatio() const;

    /// The bitmap position under a widget (logical) position, as a real, and the pixel that
    /// holds it (clamped to the bitmap).
    QPointF bitmapPosition(const QPointF& widgetPosition) const;
    QPoint bitmapPixel(const QPointF& widgetPosition) const;
    /// The widget (logical) position of a bitmap position.
    QPointF widgetPosition(const QPointF& bitmapPosition) const;
    /// The widget (logical) position of the centre of a bitmap pixel: pressing there presses
    /// that pixel at every zoom.
    QPointF widgetPositionOfPixel(const QPoint& pixel) const;

    /// Paints the bitmap's part shown in `area` (device pixels of the widget) and the overlay.
    void paintArea(QPainter& painter, const QRect& area);

    /// The overlay painted over the bitmap (not owned); none by default.
    void setOverlay(MapOverlay* overlay);
    /// The tooltip for the pointer at a bitmap position, given the bitmap pixels one device
    /// pixel covers; empty for the widget's own hint.
    std::function<QString(const QPointF& bitmapPosition, double bitmapPerDevice)> tooltipText;

    QSize sizeHint() const override;

  signals:
    void pressed(int x, int y);
    void moved(int x, int y);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QSize logicalSize() const;
    /// The halved copy at `level` (1: half, 2: quarter, ...), made when first needed; the one
    /// of another level is dropped.
    const QImage& halved(int level);
    void updateHalved(const QRect& area);
    /// Draws the pixels `source` of `from` at bitmap position `at`, each a z x z square.
    static void paintRect(QPainter& painter, const QImage& from, const QRect& source,
                          const QPoint& at, int z);
    /// The same for the 8-bit bitmap, strip by strip of its colours.
    void paintIndexed(QPainter& painter, const QRect& source, int z);

    QImage image_;
    double zoom_ = 1;
    MapOverlay* overlay_ = nullptr;
    QImage halved_; // the bitmap halved halvedLevel_ times, or null
    int halvedLevel_ = 0;
    QImage strip_; // the colours of a few rows of an 8-bit bitmap, while they are painted
};

} // namespace krt
