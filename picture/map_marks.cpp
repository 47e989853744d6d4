#include "picture/map_marks.h"

#include "files/cp1251.h"
#include "generator/cluster_generator.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

namespace krt {

namespace {

constexpr std::array<PlanetKind, 7> Kinds = {PlanetKind::HW, PlanetKind::DW, PlanetKind::S,
                                             PlanetKind::B,  PlanetKind::N,  PlanetKind::R,
                                             PlanetKind::T};

// The side of a mark in device pixels: readable when zoomed out, growing with the dots when
// zoomed in, never covering a neighbour's mark at the largest zoom.
int MarkSide(double zoom, double ratio) {
    const int side = static_cast<int>(std::lround((3 * zoom + 4) * ratio));
    return std::clamp(side | 1, static_cast<int>(5 * ratio) | 1, static_cast<int>(21 * ratio) | 1);
}

// Crisp glyphs in one colour, like the bitmap's own labels.
QFont OverlayFont(double ratio) {
    QFont f;
    f.setStyleStrategy(QFont::NoAntialias);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(11 * ratio))));
    return f;
}

// One kind's mark: a filled shape with a dark outline, so that it reads on the black ground,
// on a circle and on another mark.
void PaintMark(QPainter& p, PlanetKind kind, const QRectF& box) {
    const QColor c = KindColour(kind);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(c);
    const QPointF m = box.center();
    const double h = box.width() / 2;
    switch (kind) {
    case PlanetKind::HW:
        p.drawEllipse(box);
        break;
    case PlanetKind::DW:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, std::max(1.5, h / 2.5)));
        p.drawEllipse(box.adjusted(h / 4, h / 4, -h / 4, -h / 4));
        break;
    case PlanetKind::S:
        p.drawPolygon(QPolygonF({{m.x(), box.top()},
                                 {box.right(), m.y()},
                                 {m.x(), box.bottom()},
                                 {box.left(), m.y()}}));
        break;
    case PlanetKind::B:
        p.drawRect(box.adjusted(h / 6, h / 6, -h / 6, -h / 6));
        break;
    case PlanetKind::N:
        p.drawPolygon(QPolygonF(
            {{m.x(), box.top()}, {box.right(), box.bottom()}, {box.left(), box.bottom()}}));
        break;
    case PlanetKind::R:
        p.drawPolygon(
            QPolygonF({{box.left(), box.top()}, {box.right(), box.top()}, {m.x(), box.bottom()}}));
        break;
    case PlanetKind::T:
        p.setPen(QPen(c, std::max(1.5, h / 2.5)));
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomLeft());
        break;
    }
}

// The marks of one paint, drawn once each and then copied: a map has up to a few hundred
// thousand planets and only seven kinds.
struct Stamps {
    explicit Stamps(int side) : side(side) {
        for (PlanetKind k : Kinds) {
            QImage s(side, side, QImage::Format_ARGB32_Premultiplied);
            s.fill(Qt::transparent);
            QPainter p(&s);
            p.setRenderHint(QPainter::Antialiasing, true);
            PaintMark(p, k, QRectF(0.5, 0.5, side - 1, side - 1));
            images[static_cast<std::size_t>(k)] = std::move(s);
        }
    }
    int side;
    std::array<QImage, 7> images;
};

} // namespace

QColor KindColour(PlanetKind kind) {
    switch (kind) {
    case PlanetKind::HW:
        return QColor(255, 48, 48);
    case PlanetKind::DW:
        return QColor(255, 160, 0);
    case PlanetKind::S:
        return QColor(255, 0, 255);
    case PlanetKind::B:
        return QColor(40, 140, 255);
    case PlanetKind::N:
        return QColor(0, 230, 230);
    case PlanetKind::R:
        return QColor(255, 230, 80);
    case PlanetKind::T:
        return QColor(170, 170, 170);
    }
    return QColor(255, 255, 255);
}

QString KindLegendText(PlanetKind kind) {
    const QString code = QString::fromLatin1(KindCode(kind));
    const QString name = QString::fromLatin1(KindDisplayName(kind));
    return code == name ? code : code + QStringLiteral(" — ") + name;
}

void PaintKindMarks(QPainter& painter, const MapIndex& index, const MarkPlacement& at,
                    const QRect& area) {
    if (area.isEmpty() || at.zoom <= 0)
        return;
    const Stamps stamps(MarkSide(at.zoom, at.deviceRatio));
    const int half = stamps.side / 2;

    // The marks are laid into transparent tiles, then each tile is painted at once: a
    // painter call per mark would cost more than all the rest for a hundred thousand planets,
    // and a tile small enough to stay in the cache takes its marks far faster than one layer
    // of the whole area. Each tile takes its marks in line order, so that where marks overlap
    // the later planet's lies on top, as its dot does on the bitmap.
    constexpr int Tile = 128;
    const int columns = (area.width() + Tile - 1) / Tile, rows = (area.height() + Tile - 1) / Tile;
    struct Mark {
        int left, top; // in the area
        PlanetKind kind;
    };
    std::vector<Mark> marks;
    std::vector<int> perTile(static_cast<std::size_t>(columns) * rows + 1, 0);
    auto tilesOf = [&](const Mark& m, auto&& each) {
        const int c0 = std::max(0, m.left / Tile),
                  c1 = std::min(columns - 1, (m.left + stamps.side - 1) / Tile);
        const int r0 = std::max(0, m.top / Tile),
                  r1 = std::min(rows - 1, (m.top + stamps.side - 1) / Tile);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                each(static_cast<std::size_t>(r) * columns + c);
    };
    for (const MapPlanet& p : index.planets()) {
        if (!p.kind)
            continue;
        const double x = at.origin.x() + (static_cast<double>(p.x) + 0.5) * at.zoom;
        const double y = at.origin.y() + (static_cast<double>(p.y) + 0.5) * at.zoom;
        if (!(x > area.left() - stamps.side && x < area.right() + stamps.side &&
              y > area.top() - stamps.side && y < area.bottom() + stamps.side))
            continue;
        const Mark m{static_cast<int>(std::floor(x)) - half - area.left(),
                     static_cast<int>(std::floor(y)) - half - area.top(), *p.kind};
        marks.push_back(m);
        tilesOf(m, [&](std::size_t t) { ++perTile[t + 1]; });
    }
    for (std::size_t t = 1; t < perTile.size(); ++t)
        perTile[t] += perTile[t - 1];
    std::vector<int> order(static_cast<std::size_t>(perTile.back()));
    {
        std::vector<int> next(perTile.begin(), perTile.end() - 1);
        for (std::size_t k = 0; k < marks.size(); ++k)
            tilesOf(marks[k], [&](std::size_t t) {
                order[static_cast<std::size_t>(next[t]++)] = static_cast<int>(k);
            });
    }

    QImage tile(Tile, Tile, QImage::Format_ARGB32_Premultiplied);
    const qsizetype stride = tile.bytesPerLine() / 4;
    for (int tr = 0; tr < rows; ++tr)
        for (int tc = 0; tc < columns; ++tc) {
            const std::size_t t = static_cast<std::size_t>(tr) * columns + tc;
            if (perTile[t] == perTile[t + 1])
                continue;
            tile.fill(Qt::transparent);
            auto* const bits = reinterpret_cast<QRgb*>(tile.bits());
            const int ox = tc * Tile, oy = tr * Tile;
            for (int k = perTile[t]; k < perTile[t + 1]; ++k) {
                const Mark& m = marks[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
                const QImage& stamp = stamps.images[static_cast<std::size_t>(m.kind)];
                const int left = m.left - ox, top = m.top - oy;
                const int r0 = std::max(0, -top), r1 = std::min(stamps.side, Tile - top);
                const int c0 = std::max(0, -left), c1 = std::min(stamps.side, Tile - left);
                for (int r = r0; r < r1; ++r) {
                    const auto* src = reinterpret_cast<const QRgb*>(stamp.constScanLine(r));
                    QRgb* dst = bits + (top + r) * stride + left;
                    for (int c = c0; c < c1; ++c) {
                        const QRgb s = src[c];
                        const uint a = qAlpha(s);
                        if (a == 255) {
                            dst[c] = s;
                        } else if (a != 0) {
                            // Premultiplied "source over": s + d x (1 - a).
                            const QRgb d = dst[c];
                            const uint k1 = 255 - a;
                            dst[c] = qRgba(
                                qRed(s) + qRed(d) * k1 / 255, qGreen(s) + qGreen(d) * k1 / 255,
                                qBlue(s) + qBlue(d) * k1 / 255, a + qAlpha(d) * k1 / 255);
                        }
                    }
                }
            }
            const QRect part = QRect(ox, oy, Tile, Tile) & QRect(QPoint(), area.size());
            painter.drawImage(area.topLeft() + part.topLeft(), tile, QRect(QPoint(), part.size()));
        }

    // Race names right of the "N=" labels, which the bitmap draws at the centre in its own
    // font. Zoomed out below half the labels are too small to read and the names would only
    // pile up, so they start at half.
    if (at.zoom < 0.5)
        return;
    painter.save();
    painter.setClipRect(area);
    QFont bitmapFont;
    bitmapFont.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics bitmapMetrics(bitmapFont);
    const QFont font = OverlayFont(at.deviceRatio);
    const QFontMetrics metrics(font);
    // Wider than any label and name: a cluster farther off the area draws nothing into it.
    const double reach =
        40 * bitmapMetrics.averageCharWidth() * at.zoom + 40 * metrics.averageCharWidth();
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 0));
    for (const MapCluster& c : index.clusters()) {
        if (!c.race)
            continue;
        const double cx = at.origin.x() + static_cast<double>(c.x) * at.zoom;
        const double cy = at.origin.y() + static_cast<double>(c.y) * at.zoom;
        if (cx > area.right() || cx + reach < area.left() || cy > area.bottom() ||
            cy + 2 * metrics.height() < area.top())
            continue;
        const QString label = QStringLiteral("N=%1").arg(c.line);
        const double x = cx + bitmapMetrics.horizontalAdvance(label) * at.zoom + 3 * at.deviceRatio;
        const QString name = QString::fromLatin1(RaceName(c.raceNumber));
        const QRect box(static_cast<int>(x), static_cast<int>(cy),
                        metrics.horizontalAdvance(name) + 2, metrics.height());
        if (!box.intersects(area))
            continue;
        painter.fillRect(box, QColor(0, 0, 0));
        painter.drawText(QPointF(box.left() + 1, box.top() + metrics.ascent()), name);
    }
    painter.restore();
}

QSize LegendSize(double deviceRatio) {
    const QFontMetrics m(OverlayFont(deviceRatio));
    int width = m.horizontalAdvance(QStringLiteral("Типы планет"));
    for (PlanetKind k : Kinds)
        width = std::max(width, m.horizontalAdvance(KindLegendText(k)) + m.height() + 4);
    const int pad = static_cast<int>(std::lround(6 * deviceRatio));
    return QSize(width + 2 * pad, m.height() * 8 + 2 * pad);
}

void PaintLegend(QPainter& painter, QPoint topLeft, double deviceRatio) {
    painter.save();
    const QFont font = OverlayFont(deviceRatio);
    const QFontMetrics m(font);
    const QSize size = LegendSize(deviceRatio);
    const int pad = static_cast<int>(std::lround(6 * deviceRatio));
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(QColor(0, 0, 0, 210));
    painter.drawRect(QRect(topLeft, size).adjusted(0, 0, -1, -1));
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    const int x = topLeft.x() + pad;
    int y = topLeft.y() + pad;
    painter.drawText(QRect(x, y, size.width(), m.height()), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Типы планет"));
    const int side = std::max(5, m.height() - 4) | 1;
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (PlanetKind k : Kinds) {
        y += m.height();
        PaintMark(painter, k,
                  QRectF(x + 0.5, y + (m.height() - side) / 2 + 0.5, side - 1, side - 1));
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(QRect(x + side + 4, y, size.width(), m.height()),
                         Qt::AlignLeft | Qt::AlignTop, KindLegendText(k));
    }
    painter.restore();
}

QRect HighlightBounds(const MapSpot& spot, const MarkPlacement& at) {
    const double cx = at.origin.x() + (static_cast<double>(spot.x) + 0.5) * at.zoom;
    const double cy = at.origin.y() + (static_cast<double>(spot.y) + 0.5) * at.zoom;
    const double r = static_cast<double>(spot.radius) * at.zoom + 6 * at.deviceRatio;
    const double reach = r + 3 * at.deviceRatio;
    return QRectF(cx - reach, cy - reach, 2 * reach, 2 * reach).toAlignedRect();
}

void PaintHighlight(QPainter& painter, const MapSpot& spot, const MarkPlacement& at) {
    painter.save();
    const QPointF c(at.origin.x() + (static_cast<double>(spot.x) + 0.5) * at.zoom,
                    at.origin.y() + (static_cast<double>(spot.y) + 0.5) * at.zoom);
    // A radius beyond any screen is not drawn: the ring of a huge circle lies off the view.
    const double r = static_cast<double>(spot.radius) * at.zoom + 6 * at.deviceRatio;
    if (r < 1e6) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0, 0, 0), 4 * at.deviceRatio));
        painter.drawEllipse(c, r, r);
        painter.setPen(QPen(QColor(255, 255, 255), 2 * at.deviceRatio));
        painter.drawEllipse(c, r, r);
    }
    painter.restore();
}

QColor PreviewRaceColour() {
    return QColor(0, 220, 255);
}

QColor PreviewEmptyColour() {
    return QColor(255, 120, 255);
}

QRect PreviewRingBounds(const MapSpot& spot, const MarkPlacement& at) {
    const double cx = at.origin.x() + (static_cast<double>(spot.x) + 0.5) * at.zoom;
    const double cy = at.origin.y() + (static_cast<double>(spot.y) + 0.5) * at.zoom;
    const double reach = std::max(static_cast<double>(spot.radius) * at.zoom, 4 * at.deviceRatio) +
                         3 * at.deviceRatio;
    return QRectF(cx - reach, cy - reach, 2 * reach, 2 * reach).toAlignedRect();
}

namespace {

// One proposed cluster's ring with its cross, centred on `c`.
void PaintPreviewRing(QPainter& painter, QPointF c, double r, QColor colour, double ratio) {
    const double arm = 4 * ratio;
    for (const QPen& pen : {QPen(QColor(0, 0, 0), 4 * ratio), QPen(colour, 2 * ratio)}) {
        painter.setPen(pen);
        // A radius beyond any screen is not drawn: its ring lies off the view.
        if (r >= 1 && r < 1e6)
            painter.drawEllipse(c, r, r);
        painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    }
}

// Rings up to this side (device pixels) are painted once into a picture that is then copied to
// every centre; larger ones, of which the view shows only a few, are painted one by one.
constexpr int kMaxSpriteSide = 512;

} // namespace

void PaintPreviewRings(QPainter& painter, const std::vector<PreviewRing>& rings,
                       const MarkPlacement& at, const QRect& area) {
    if (rings.empty())
        return;
    // Every ring has the cluster radius: antialiased strokes of a thousand circles would take
    // tens of milliseconds, a thousand copies of one small picture a few.
    const double r = static_cast<double>(rings.front().spot.radius) * at.zoom;
    const int side =
        static_cast<int>(std::ceil(2 * (std::max(r, 4 * at.deviceRatio) + 3 * at.deviceRatio))) + 2;
    const bool sprites = side <= kMaxSpriteSide;
    QImage sprite[2];
    if (sprites)
        for (int race = 0; race < 2; ++race) {
            sprite[race] = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            sprite[race].fill(Qt::transparent);
            QPainter p(&sprite[race]);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setBrush(Qt::NoBrush);
            PaintPreviewRing(p, QPointF(side / 2.0, side / 2.0), r,
                             race ? PreviewRaceColour() : PreviewEmptyColour(), at.deviceRatio);
        }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    for (const PreviewRing& ring : rings) {
        if (!PreviewRingBounds(ring.spot, at).intersects(area))
            continue;
        const QPointF c(at.origin.x() + (static_cast<double>(ring.spot.x) + 0.5) * at.zoom,
                        at.origin.y() + (static_cast<double>(ring.spot.y) + 0.5) * at.zoom);
        if (sprites && ring.spot.radius == rings.front().spot.radius)
            painter.drawImage(QPoint(static_cast<int>(std::lround(c.x() - side / 2.0)),
                                     static_cast<int>(std::lround(c.y() - side / 2.0))),
                              sprite[ring.race ? 1 : 0]);
        else
            PaintPreviewRing(painter, c, static_cast<double>(ring.spot.radius) * at.zoom,
                             ring.race ? PreviewRaceColour() : PreviewEmptyColour(),
                             at.deviceRatio);
    }
    painter.restore();
}

} // namespace krt
