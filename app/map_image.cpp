#include "app/map_image.h"

#include "view/parallel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace krt {

namespace {

// Halving from 1 down to 1/16 needs four copies; deeper zooms do not exist.
constexpr int MaxLevel = 4;

QSize HalvedSize(const QSize& s) {
    return QSize((s.width() + 1) / 2, (s.height() + 1) / 2);
}

// Each pixel x in [x0, x1] of a halved row becomes the mean of the 2 x 2 pixels of the parent
// rows r0 and r1 (`parentWidth` wide) it covers (at an odd edge, of those there are), rounded:
// a box filter, so a thin line fades evenly instead of vanishing or flickering as a sampled
// scale-down would make it.
void HalveRow(const QRgb* r0, const QRgb* r1, int parentWidth, QRgb* out, int x0, int x1) {
    auto mean = [](QRgb a, QRgb b, QRgb c, QRgb d) {
        const quint32 rb =
            ((a & 0xff00ff) + (b & 0xff00ff) + (c & 0xff00ff) + (d & 0xff00ff) + 0x20002) >> 2;
        const quint32 g = ((a & 0xff00) + (b & 0xff00) + (c & 0xff00) + (d & 0xff00) + 0x200) >> 2;
        return 0xff000000u | (rb & 0xff00ff) | (g & 0xff00);
    };
    // Every pixel with a full 2 x 2 block in one loop without edge tests, so that the compiler
    // can vectorise it; an odd last column after it.
    const int full = std::min(x1, parentWidth / 2 - 1);
    int x = x0;
    for (; x <= full; ++x)
        out[x] = mean(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
    for (; x <= x1; ++x) {
        const int p0 = 2 * x, p1 = std::min(2 * x + 1, parentWidth - 1);
        out[x] = mean(r0[p0], r0[p1], r1[p0], r1[p1]);
    }
}

QSize LevelSize(QSize s, int level) {
    for (; level > 0; --level)
        s = HalvedSize(s);
    return s;
}

// Whether the halved copies are made straight from a bitmap of this format: 32-bit RGB, or palette
// indexes taken through the colour table (the map's own bitmap).
bool HalvesDirectly(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_Indexed8;
}

// The colour of every index of an 8-bit bitmap, as its conversion to 32-bit RGB gives it (opaque
// black past the end of the colour table); empty for a 32-bit bitmap.
std::vector<QRgb> ColoursOf(const QImage& image) {
    if (image.format() != QImage::Format_Indexed8)
        return {};
    std::vector<QRgb> colours(256, qRgb(0, 0, 0));
    const QList<QRgb> table = image.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i)
        colours[static_cast<std::size_t>(i)] = table[i] | 0xff000000u;
    return colours;
}

// Pixels [x0, x1] of row y of an 8-bit image as 32-bit colours, into out[0 .. x1 - x0].
void ColourRow(const QImage& image, const std::vector<QRgb>& colours, int y, int x0, int x1,
               QRgb* out) {
    const uchar* in = image.constScanLine(y) + x0;
    for (int x = 0; x <= x1 - x0; ++x)
        out[x] = colours[in[x]];
}

// For two side-by-side indexes of an 8-bit bitmap (the first in the low byte), the sums of their
// colours' red and blue (low half) and green (high half) as HalveRow's mean adds them, so that a
// mean of 2 x 2 indexes takes two look-ups and gives the very mean of their colours.
std::vector<std::uint64_t> PairSums(const std::vector<QRgb>& colours, int colourCount) {
    std::vector<std::uint64_t> sums(std::size_t{1} << 16);
    const int n = std::clamp(colourCount, 1, 256);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const QRgb ca = colours[static_cast<std::size_t>(a)],
                       cb = colours[static_cast<std::size_t>(b)];
            const std::uint64_t rb = (ca & 0xff00ff) + (cb & 0xff00ff),
                                g = (ca & 0xff00) + (cb & 0xff00);
            sums[static_cast<std::size_t>(b << 8 | a)] = rb | g << 32;
        }
    return sums;
}

// HalveRow for rows r0 and r1 of palette indexes, through their PairSums.
void HalveIndexedRow(const uchar* r0, const uchar* r1, int parentWidth, QRgb* out, int x0, int x1,
                     const std::uint64_t* sums) {
    auto mean = [sums](unsigned top, unsigned bottom) {
        const std::uint64_t s = sums[top] + sums[bottom];
        const auto rb = static_cast<quint32>(s), g = static_cast<quint32>(s >> 32);
        return 0xff000000u | (((rb + 0x20002) >> 2) & 0xff00ff) | (((g + 0x200) >> 2) & 0xff00);
    };
    const int full = std::min(x1, parentWidth / 2 - 1);
    int x = x0;
    for (; x <= full; ++x)
        out[x] = mean(unsigned{r0[2 * x]} | unsigned{r0[2 * x + 1]} << 8,
                      unsigned{r1[2 * x]} | unsigned{r1[2 * x + 1]} << 8);
    for (; x <= x1; ++x) {
        const int p0 = 2 * x, p1 = std::min(2 * x + 1, parentWidth - 1);
        out[x] = mean(unsigned{r0[p0]} | unsigned{r0[p1]} << 8,
                      unsigned{r1[p0]} | unsigned{r1[p1]} << 8);
    }
}

// Pixels [x0, x1] of row y of `base` halved `level` times (level >= 1), each halving as
// HalveRow makes it. The levels between are made row by row in `rows` (two rows a level, the
// row pair of the level below), so that no whole copy of them is ever kept: the row pairs of
// one row never overlap those of another. An 8-bit base is halved through `sums` (its
// PairSums), so the means are those of the colours the bitmap shows.
void HalvedRow(const QImage& base, const std::uint64_t* sums, int level, int y, int x0, int x1,
               QRgb* out, std::vector<std::array<std::vector<QRgb>, 2>>& rows) {
    const QSize parent = LevelSize(base.size(), level - 1);
    const int y0 = 2 * y, y1 = std::min(2 * y + 1, parent.height() - 1);
    if (level == 1) {
        if (sums)
            HalveIndexedRow(base.constScanLine(y0), base.constScanLine(y1), parent.width(), out, x0,
                            x1, sums);
        else
            HalveRow(reinterpret_cast<const QRgb*>(base.constScanLine(y0)),
                     reinterpret_cast<const QRgb*>(base.constScanLine(y1)), parent.width(), out, x0,
                     x1);
        return;
    }
    std::array<std::vector<QRgb>, 2>& pair = rows[static_cast<std::size_t>(level - 1)];
    for (std::vector<QRgb>& r : pair)
        r.resize(static_cast<std::size_t>(parent.width()));
    const int px0 = 2 * x0, px1 = std::min(2 * x1 + 1, parent.width() - 1);
    HalvedRow(base, sums, level - 1, y0, px0, px1, pair[0].data(), rows);
    HalvedRow(base, sums, level - 1, y1, px0, px1, pair[1].data(), rows);
    HalveRow(pair[0].data(), pair[1].data(), parent.width(), out, x0, x1);
}

// The pixels of `area` of the copy of `base` halved `level` times, into `copy`: blocks of rows
// side by side on a few threads (each row is its own), each with its own row pairs.
void HalveInto(const QImage& base, int level, QImage& copy, const QRect& area) {
    constexpr int BlockRows = 32;
    const int blocks = (area.height() + BlockRows - 1) / BlockRows;
    const std::vector<std::uint64_t> sums =
        base.format() == QImage::Format_Indexed8
            ? PairSums(ColoursOf(base), static_cast<int>(base.colorCount()))
            : std::vector<std::uint64_t>();
    const std::uint64_t* const pairSums = sums.empty() ? nullptr : sums.data();
    uchar* const bits = copy.bits();
    const qsizetype bytesPerLine = copy.bytesPerLine();
    ParallelFor(blocks, [&](int block) {
        std::vector<std::array<std::vector<QRgb>, 2>> rows(static_cast<std::size_t>(level));
        const int first = area.top() + block * BlockRows;
        const int last = std::min(area.bottom(), first + BlockRows - 1);
        for (int y = first; y <= last; ++y)
            HalvedRow(base, pairSums, level, y, area.left(), area.right(),
                      reinterpret_cast<QRgb*>(bits + y * bytesPerLine), rows);
    });
}

// Source rows an 8-bit bitmap is shown by at a time when zoomed in: each strip is taken to
// 32-bit colours (a few hundred KiB) and drawn as the 32-bit bitmap would be.
constexpr int StripPixels = 1 << 16;

} // namespace

MapImage::MapImage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void MapImage::setImage(QImage image) {
    image_ = std::move(image);
    imageChanged();
}

void MapImage::imageChanged() {
    halved_ = QImage();
    resize(logicalSize());
    update();
}

void MapImage::imageChanged(const QRect& area) {
    const QRect a = area & image_.rect();
    if (a.isEmpty())
        return;
    updateHalved(a);
    const QRectF shown(widgetPosition(a.topLeft()), widgetPosition(a.bottomRight() + QPoint(1, 1)));
    update(shown.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void MapImage::setZoom(double zoom) {
    if (!std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom > 1)
        zoom = std::floor(zoom);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    resize(logicalSize());
    update();
}

double MapImage::deviceRatio() const {
    return devicePixelRatioF();
}

QSize MapImage::logicalSize() const {
    const double f = zoom_ / deviceRatio();
    return QSize(static_cast<int>(std::ceil(image_.width() * f - 1e-9)),
                 static_cast<int>(std::ceil(image_.height() * f - 1e-9)));
}

QPointF MapImage::bitmapPosition(const QPointF& widgetPosition) const {
    return widgetPosition * (deviceRatio() / zoom_);
}

QPoint MapImage::bitmapPixel(const QPointF& widgetPosition) const {
    const QPointF b = bitmapPosition(widgetPosition);
    const int maxX = std::max(0, image_.width() - 1), maxY = std::max(0, image_.height() - 1);
    return QPoint(std::clamp(static_cast<int>(std::floor(b.x())), 0, maxX),
                  std::clamp(static_cast<int>(std::floor(b.y())), 0, maxY));
}

QPointF MapImage::widgetPosition(const QPointF& bitmapPosition) const {
    return bitmapPosition * (zoom_ / deviceRatio());
}

QPointF MapImage::widgetPositionOfPixel(const QPoint& pixel) const {
    return widgetPosition(QPointF(pixel) + QPointF(0.5, 0.5));
}

QSize MapImage::sizeHint() const {
    return logicalSize();
}

void MapImage::setOverlay(MapOverlay* overlay) {
    overlay_ = overlay;
    update();
}

const QImage& MapImage::halved(int level) {
    // Only the level the zoom shows is kept, made straight from the bitmap: the levels above it
    // are passed through row by row.
    if (halvedLevel_ != level || halved_.isNull()) {
        halved_ = QImage();
        halvedLevel_ = 0;
        const QImage* base = &image_;
        QImage converted;
        if (!HalvesDirectly(image_.format())) {
            converted = image_.convertToFormat(QImage::Format_RGB32);
            base = &converted;
        }
        QImage copy(LevelSize(base->size(), level), QImage::Format_RGB32);
        HalveInto(*base, level, copy, copy.rect());
        halved_ = std::move(copy);
        halvedLevel_ = level;
    }
    return halved_;
}

void MapImage::updateHalved(const QRect& area) {
    if (halved_.isNull())
        return; // made from the whole bitmap when first needed
    if (!HalvesDirectly(image_.format())) {
        halved_ = QImage();
        return;
    }
    // The pixels of the level whose 2 x 2 blocks, level by level, reach the changed area.
    QRect a = area;
    QSize size = image_.size();
    for (int k = 0; k < halvedLevel_; ++k) {
        size = HalvedSize(size);
        a = QRect(QPoint(a.left() / 2, a.top() / 2), QPoint(a.right() / 2, a.bottom() / 2)) &
            QRect(QPoint(), size);
    }
    if (!a.isEmpty())
        HalveInto(image_, halvedLevel_, halved_, a);
}

void MapImage::paintArea(QPainter& painter, const QRect& area) {
    if (image_.isNull())
        return;
    if (zoom_ >= 1) {
        // Whole-number zoom, hard pixels: each bitmap pixel is a zoom x zoom square.
        const int z = static_cast<int>(zoom_);
        const QRect source = QRect(QPoint(area.left() / z, area.top() / z),
                                   QPoint(area.right() / z, area.bottom() / z)) &
                             image_.rect();
        if (!source.isEmpty()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            if (image_.format() == QImage::Format_Indexed8)
                paintIndexed(painter, source, z);
            else
                paintRect(painter, image_, source, source.topLeft(), z);
        }
    } else {
        // Scaled down from the halved copy just larger than the view (at most by half again).
        const int level =
            std::min(MaxLevel, static_cast<int>(std::floor(std::log2(1 / zoom_) + 1e-9)));
        // At level 0 the bitmap itself: QPainter takes an 8-bit one through its colour table,
        // the same pixels as from its 32-bit form.
        const QImage& from = level > 0 ? halved(level) : image_;
        const double s = zoom_ * std::ldexp(1.0, level); // device pixels per pixel of `from`
        const QRectF shown(0, 0, image_.width() * zoom_, image_.height() * zoom_);
        const QRectF target = QRectF(area) & shown;
        if (!target.isEmpty()) {
            const QRectF source(target.left() / s, target.top() / s, target.width() / s,
                                target.height() / s);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, s != 1);
            painter.drawImage(target, from, source);
        }
    }
    if (overlay_)
        overlay_->paintOver(painter, *this, area);
}

void MapImage::paintRect(QPainter& painter, const QImage& from, const QRect& source,
                         const QPoint& at, int z) {
    const QRect target(at.x() * z, at.y() * z, source.width() * z, source.height() * z);
    if (z == 1)
        painter.drawImage(target.topLeft(), from, source);
    else
        painter.drawImage(target, from, source);
}

void MapImage::paintIndexed(QPainter& painter, const QRect& source, int z) {
    // Qt would take each pixel through the colour table as it scales; a strip of colours
    // drawn as a 32-bit bitmap is drawn gives the same pixels sooner.
    const std::vector<QRgb> colours = ColoursOf(image_);
    const int rows = std::max(1, StripPixels / source.width());
    if (strip_.width() < source.width() || strip_.height() < rows)
        strip_ = QImage(source.width(), rows, QImage::Format_RGB32);
    for (int top = source.top(); top <= source.bottom(); top += rows) {
        const int n = std::min(rows, source.bottom() + 1 - top);
        for (int r = 0; r < n; ++r)
            ColourRow(image_, colours, top + r, source.left(), source.right(),
                      reinterpret_cast<QRgb*>(strip_.scanLine(r)));
        paintRect(painter, strip_, QRect(0, 0, source.width(), n), QPoint(source.left(), top), z);
    }
}

void MapImage::paintEvent(QPaintEvent* event) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    // Device pixels from here on, so that one bitmap pixel is one pixel of the screen at zoom 1.
    const double ratio = deviceRatio();
    painter.scale(1 / ratio, 1 / ratio);
    const QRect area =
        QRectF(QRectF(event->rect()).topLeft() * ratio, QRectF(event->rect()).size() * ratio)
            .toAlignedRect();
    paintArea(painter, area);
}

bool MapImage::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && tooltipText && !image_.isNull()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tooltipText(bitmapPosition(help->pos()), 1 / zoom_);
        if (!text.isEmpty()) {
            // Shown while the pointer stays near, so that the next planet gets its own.
            QToolTip::showText(help->globalPos(), text, this,
                               QRect(help->pos() - QPoint(3, 3), QSize(7, 7)));
            return true;
        }
    }
    return QWidget::event(event);
}

void MapImage::mousePressEvent(QMouseEvent* event) {
    const QPoint p = bitmapPixel(event->position());
    emit pressed(p.x(), p.y());
    QWidget::mousePressEvent(event);
}

void MapImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = bitmapPixel(event->position());
    emit moved(p.x(), p.y());
    QWidget::mouseMoveEvent(event);
}

} // namespace krt
