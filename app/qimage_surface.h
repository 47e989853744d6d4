#pragma once

// The map view's drawing surface on a QImage (32-bit RGB), painted with QPainter: no
// antialiasing, the application's default font, text on an opaque black box.
//
// It is built for a full map of thousands of circles, dots and labels in a few dozen
// milliseconds: one painter stays open from the first drawing call until finish() (which
// DrawMap and PlaceByMode call when they are done), setSize() or destruction; an ellipse of a
// size drawn before is copied from the pixels QPainter drew for it the first time; and text
// is set from the font's glyphs without a layout pass. Show the image only after finish();
// image() finishes first by itself. Drawing on a surface that has no bitmap yet (before the
// first setSize) does nothing. Needs a QGuiApplication for its font.

#include "view/draw_surface.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <array>
#include <optional>
#include <vector>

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
    /// Horizontal and vertical lines cover both end points.
    void line(int x1, int y1, int x2, int y2) override;
    /// QPainter::drawEllipse of the box (left, top, right - left, bottom - top), corners in
    /// either order.
    void ellipse(int left, int top, int right, int bottom) override;
    void text(int x, int y, std::string_view cp1251, Rgb colour) override;
    TextExtent textExtent(std::string_view cp1251) const override;
    void finish() override;

    /// The picture, with all drawing so far completed.
    const QImage& image();
    bool painting() const { return painter_.isActive(); }

  private:
    /// The pixels QPainter draws for one ellipse size and pen, kept as opaque runs per row.
    struct Stamp {
        int width = 0, height = 0, penWidth = 0;
        QRgb colour = 0;
        int margin = 0;
        QImage pixels;
        struct Run {
            int row, from, to; // [from, to) of pixels' row
        };
        std::vector<Run> runs;
    };
    /// The glyphs and advance of one Windows-1251 byte.
    struct Glyphs {
        bool known = false;
        QList<quint32> indexes;
        qreal advance = 0;
    };

    QPainter& painter();
    const Stamp& stamp(int width, int height);
    void blit(const Stamp& s, int left, int top);
    const Glyphs& glyphs(unsigned char byte) const;
    const QFontMetrics& metrics() const;

    QImage own_;
    QImage* image_;
    QPainter painter_;
    uchar* bits_ = nullptr; // the painted image's pixels while the painter is open
    qsizetype bytesPerLine_ = 0;
    QPen pen_;
    QFont font_;
    mutable std::optional<QFontMetrics> metrics_;
    mutable QRawFont rawFont_;
    mutable std::array<Glyphs, 256> glyphs_;
    std::vector<Stamp> stamps_;
};

} // namespace krt
