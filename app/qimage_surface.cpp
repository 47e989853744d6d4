#include "app/qimage_surface.h"

#include "app/cp1251.h"

#include <QGlyphRun>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace krt {

namespace {

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Ellipses up to this size are drawn once and copied from then on; a cluster circle of the
// map (radius x scale) is rarely larger, and a larger one is drawn by QPainter itself.
constexpr int MaxStampSide = 512;
// Sizes kept at a time: a map draws three (race and empty circles, planet dots).
constexpr std::size_t MaxStamps = 8;

// The map bitmap in memory backed by huge pages where the system offers them: circles and dots
// land all over a bitmap of up to 256 MiB, and with small pages most of them miss the TLB.
QImage NewImage(int width, int height) {
#ifdef __linux__
    constexpr std::size_t page = std::size_t{2} << 20;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    if (bytes >= 4 * page) {
        void* mem = std::aligned_alloc(page, (bytes + page - 1) / page * page);
        if (!mem)
            return {};
        madvise(mem, bytes, MADV_HUGEPAGE);
        return QImage(
            static_cast<uchar*>(mem), width, height, width * 4, QImage::Format_RGB32,
            [](void* p) { std::free(p); }, mem);
    }
#endif
    return QImage(width, height, QImage::Format_RGB32);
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
    QImage resized = NewImage(width, height);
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
        // The painter draws straight into these pixels; the copied ellipses go there too.
        bits_ = image_->bits();
        bytesPerLine_ = image_->bytesPerLine();
    }
    return painter_;
}

void QImageSurface::finish() {
    if (painter_.isActive())
        painter_.end();
    bits_ = nullptr;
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
    if (image_->isNull())
        return;
    // A grid line as a one-pixel rectangle: a plain span fill instead of the line rasterizer.
    if ((x1 == x2 || y1 == y2) && pen_.width() <= 1) {
        painter().fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                                 QPoint(std::max(x1, x2), std::max(y1, y2))),
                           pen_.color());
        return;
    }
    painter().drawLine(x1, y1, x2, y2);
}

void QImageSurface::ellipse(int left, int top, int right, int bottom) {
    if (image_->isNull())
        return;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const int w = right - left, h = bottom - top;
    if (w > MaxStampSide || h > MaxStampSide) {
        painter().drawEllipse(QRect(left, top, w, h));
        return;
    }
    const Stamp& s = stamp(w, h);
    painter();
    blit(s, left, top);
}

const QImageSurface::Stamp& QImageSurface::stamp(int width, int height) {
    const QRgb colour = pen_.color().rgb();
    const int penWidth = pen_.width();
    for (const Stamp& s : stamps_)
        if (s.width == width && s.height == height && s.colour == colour && s.penWidth == penWidth)
            return s;
    if (stamps_.size() >= MaxStamps)
        stamps_.erase(stamps_.begin());

    Stamp s;
    s.width = width;
    s.height = height;
    s.colour = colour;
    s.penWidth = penWidth;
    s.margin = penWidth + 2;
    s.pixels = QImage(width + 2 * s.margin + 1, height + 2 * s.margin + 1,
                      QImage::Format_ARGB32_Premultiplied);
    s.pixels.fill(Qt::transparent);
    {
        QPainter p(&s.pixels);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(pen_);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(s.margin, s.margin, width, height));
    }
    for (int row = 0; row < s.pixels.height(); ++row) {
        const QRgb* px = reinterpret_cast<const QRgb*>(s.pixels.constScanLine(row));
        for (int x = 0; x < s.pixels.width();) {
            if (qAlpha(px[x]) == 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < s.pixels.width() && qAlpha(px[x]) != 0)
                ++x;
            s.runs.push_back({row, from, x});
        }
    }
    stamps_.push_back(std::move(s));
    return stamps_.back();
}

void QImageSurface::blit(const Stamp& s, int left, int top) {
    // Without antialiasing every drawn pixel is opaque, and an opaque ARGB pixel has the bits
    // of the same RGB32 pixel, so the runs are plain copies.
    const int x0 = left - s.margin, y0 = top - s.margin;
    const int w = image_->width(), h = image_->height();
    const uchar* pixels = s.pixels.constBits();
    const qsizetype stampLine = s.pixels.bytesPerLine();
    for (const Stamp::Run& r : s.runs) {
        const int y = y0 + r.row;
        if (y < 0 || y >= h)
            continue;
        const int from = std::max(x0 + r.from, 0), to = std::min(x0 + r.to, w);
        if (from >= to)
            continue;
        const QRgb* src = reinterpret_cast<const QRgb*>(pixels + r.row * stampLine) + (from - x0);
        QRgb* dst = reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_) + from;
        std::memcpy(dst, src, static_cast<std::size_t>(to - from) * sizeof(QRgb));
    }
}

const QImageSurface::Glyphs& QImageSurface::glyphs(unsigned char byte) const {
    Glyphs& g = glyphs_[byte];
    if (!g.known) {
        if (!rawFont_.isValid())
            rawFont_ = QRawFont::fromFont(font_);
        const char c = static_cast<char>(byte);
        g.indexes = rawFont_.glyphIndexesForString(FromCp1251(std::string_view(&c, 1)));
        for (const QPointF& a : rawFont_.advancesForGlyphIndexes(g.indexes))
            g.advance += a.x();
        g.known = true;
    }
    return g;
}

void QImageSurface::text(int x, int y, std::string_view cp1251, Rgb colour) {
    if (image_->isNull())
        return;
    // The glyphs of each byte side by side at their advances: what QPainter::drawText draws
    // for the map's labels, without its layout pass for every one of them.
    QList<quint32> indexes;
    QList<QPointF> positions;
    qreal advance = 0;
    for (char c : cp1251) {
        const Glyphs& g = glyphs(static_cast<unsigned char>(c));
        for (quint32 i : g.indexes) {
            indexes.push_back(i);
            positions.push_back(QPointF(advance, 0));
        }
        advance += g.advance;
    }
    const QFontMetrics& m = metrics();
    QPainter& p = painter();
    p.fillRect(QRect(x, y, qRound(advance), m.height()), Qt::black);
    if (indexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    p.setPen(ToQColor(colour));
    p.drawGlyphRun(QPointF(x, y + m.ascent()), run);
    p.setPen(pen_);
}

TextExtent QImageSurface::textExtent(std::string_view cp1251) const {
    qreal advance = 0;
    for (char c : cp1251)
        advance += glyphs(static_cast<unsigned char>(c)).advance;
    return {qRound(advance), metrics().height()};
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
