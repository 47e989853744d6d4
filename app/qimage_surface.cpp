#include "app/qimage_surface.h"

#include "app/cp1251.h"

#include <cstdint>

namespace krt {

namespace {

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

} // namespace

QImageSurface::QImageSurface() : QImageSurface(own_) {}

QImageSurface::QImageSurface(QImage& target) : image_(&target), pen_(Qt::black, 1) {
    // Crisp glyphs in the label colour alone, like every other line on the map.
    font_.setStyleStrategy(QFont::NoAntialias);
}

QImageSurface::~QImageSurface() {
    finish();
}

bool QImageSurface::setSize(int width, int height) {
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > MaxSurfacePixels)
        return false;
    if (width == image_->width() && height == image_->height())
        return true;
    QImage resized(width, height, QImage::Format_RGB32);
    if (resized.isNull()) // out of memory: keep the last picture
        return false;
    finish();
    *image_ = std::move(resized);
    return true;
}

QPainter& QImageSurface::painter() {
    if (!painter_.isActive()) {
        painter_.begin(image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setFont(font_);
        painter_.setPen(pen_);
        painter_.setBrush(Qt::black);
    }
    return painter_;
}

void QImageSurface::finish() {
    if (painter_.isActive())
        painter_.end();
}

const QImage& QImageSurface::image() {
    finish();
    return *image_;
}

void QImageSurface::fill(Rgb colour) {
    painter().fillRect(image_->rect(), ToQColor(colour));
}

void QImageSurface::setPen(Rgb colour, int width) {
    pen_ = QPen(ToQColor(colour), width);
    if (painter_.isActive())
        painter_.setPen(pen_);
}

void QImageSurface::line(int x1, int y1, int x2, int y2) {
    painter().drawLine(x1, y1, x2, y2);
}

void QImageSurface::ellipse(int left, int top, int right, int bottom) {
    painter().drawEllipse(QRect(left, top, right - left, bottom - top));
}

void QImageSurface::text(int x, int y, std::string_view cp1251, Rgb colour) {
    const QString s = FromCp1251(cp1251);
    const QFontMetrics& m = metrics();
    QPainter& p = painter();
    p.fillRect(QRect(x, y, m.horizontalAdvance(s), m.height()), Qt::black);
    p.setPen(ToQColor(colour));
    p.drawText(x, y + m.ascent(), s);
    p.setPen(pen_);
}

TextExtent QImageSurface::textExtent(std::string_view cp1251) const {
    const QFontMetrics& m = metrics();
    return {m.horizontalAdvance(FromCp1251(cp1251)), m.height()};
}

const QFontMetrics& QImageSurface::metrics() const {
    // Measured at the resolution of a new image, which every image the painter draws on has;
    // the target itself may still be a null image without one.
    if (!metrics_) {
        const QImage probe(1, 1, QImage::Format_RGB32);
        metrics_.emplace(font_, &probe);
    }
    return *metrics_;
}

} // namespace krt
