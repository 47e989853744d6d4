#pragma once

// The map view's drawing surface on a QImage (32-bit RGB), painted with QPainter: no
// antialiasing, the application's default font, text on an opaque black box.
//
// One painter stays open from the first drawing call until finish() (which DrawMap and
// PlaceByMode call when they are done), setSize() or destruction, so a full map costs one
// QPainter::begin. Show the image only after finish(); image() finishes first by itself.

#include "map/draw_surface.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <optional>

namespace krt {

class QImageSurface final : public DrawSurface {
  public:
    /// Paints on an image of its own.
    QImageSurface();
    /// Paints on an image owned elsewhere (the map picture), which must outlive the surface.
    /// setSize replaces that image by one of the new size.
    explicit QImageSurface(QImage& target);
    ~QImageSurface() override;
    QImageSurface(const QImageSurface&) = delete;
    QImageSurface& operator=(const QImageSurface&) = delete;

    bool setSize(int width, int height) override;
    int width() const override { return image_->width(); }
    int height() const override { return image_->height(); }
    void fill(Rgb colour) override;
    void setPen(Rgb colour, int width) override;
    void line(int x1, int y1, int x2, int y2) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void text(int x, int y, std::string_view cp1251, Rgb colour) override;
    TextExtent textExtent(std::string_view cp1251) const override;
    void finish() override;

    /// The picture, with all drawing so far completed.
    const QImage& image();
    bool painting() const { return painter_.isActive(); }

  private:
    QPainter& painter();
    const QFontMetrics& metrics() const;

    QImage own_;
    QImage* image_;
    QPainter painter_;
    QPen pen_;
    QFont font_;
    mutable std::optional<QFontMetrics> metrics_;
};

} // namespace krt
