#include "app/map_image.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace krt {

namespace {

// Halving from 1 down to 1/16 needs four copies; deeper zooms do not exist.
constexpr int MaxLevel = 4;

QSize HalvedSize(const QSize& s) {
    return QSize((s.width() + 1) / 2, (s.height() + 1) / 2);
}

// Each pixel of `child` in `area` becomes the mean of the 2 x 2 pixels of `parent` it covers
// (at an odd edge, of those there are), rounded: a box filter, so a thin line fades evenly
// instead of vanishing or flickering as a sampled scale-down would make it.
void HalveInto(const QImage& parent, QImage& child, const QRect& area) {
    const int pw = parent.width(), ph = parent.height();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* r0 = reinterpret_cast<const QRgb*>(parent.constScanLine(2 * y));
        const auto* r1 =
            reinterpret_cast<const QRgb*>(parent.constScanLine(std::min(2 * y + 1, ph - 1)));
        auto* out = reinterpret_cast<QRgb*>(child.scanLine(y));
        auto mean = [](QRgb a, QRgb b, QRgb c, QRgb d) {
            const quint32 rb =
                ((a & 0xff00ff) + (b & 0xff00ff) + (c & 0xff00ff) + (d & 0xff00ff) + 0x20002) >> 2;
            const quint32 g =
                ((a & 0xff00) + (b & 0xff00) + (c & 0xff00) + (d & 0xff00) + 0x200) >> 2;
            return 0xff000000u | (rb & 0xff00ff) | (g & 0xff00);
        };
        // Every pixel with a full 2 x 2 block in one loop without edge tests, so that the
        // compiler can vectorise it; an odd last column after it.
        const int full = std::min(area.right(), pw / 2 - 1);
        int x = area.left();
        for (; x <= full; ++x)
            out[x] = mean(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
        for (; x <= area.right(); ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, pw - 1);
            out[x] = mean(r0[x0], r0[x1], r1[x0], r1[x1]);
        }
    }
}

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
    halved_.clear();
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
    // Only the levels a zoom has asked for are made, each from the one above it.
    while (static_cast<int>(halved_.size()) < level && !image_.isNull()) {
        const QImage* parent = halved_.empty() ? &image_ : &halved_.back();
        QImage converted;
        if (halved_.empty() && image_.format() != QImage::Format_RGB32 &&
            image_.format() != QImage::Format_ARGB32) {
            converted = image_.convertToFormat(QImage::Format_RGB32);
            parent = &converted;
        }
        QImage child(HalvedSize(parent->size()), QImage::Format_RGB32);
        HalveInto(*parent, child, child.rect());
        halved_.push_back(std::move(child));
    }
    return halved_[static_cast<std::size_t>(level - 1)];
}

void MapImage::updateHalved(const QRect& area) {
    if (halved_.empty())
        return; // built from the whole bitmap when first needed
    if (image_.format() != QImage::Format_RGB32 && image_.format() != QImage::Format_ARGB32) {
        halved_.clear();
        return;
    }
    const QImage* parent = &image_;
    QRect a = area;
    for (QImage& child : halved_) {
        a = QRect(QPoint(a.left() / 2, a.top() / 2), QPoint(a.right() / 2, a.bottom() / 2)) &
            child.rect();
        HalveInto(*parent, child, a);
        parent = &child;
    }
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
            const QRect target(source.left() * z, source.top() * z, source.width() * z,
                               source.height() * z);
            if (z == 1)
                painter.drawImage(target.topLeft(), image_, source);
            else
                painter.drawImage(target, image_, source);
        }
    } else {
        // Scaled down from the halved copy just larger than the view (at most by half again).
        const int level =
            std::min(MaxLevel, static_cast<int>(std::floor(std::log2(1 / zoom_) + 1e-9)));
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
