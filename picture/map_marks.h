#pragma once

// What the view paints over the map bitmap, never into it: a mark of its own colour and shape
// for every planet of a known kind, each race cluster's race name beside its "N=" label, the
// legend of the marks, the ring around the selected list line, and the rings of the clusters
// the race layout proposes. Painted in device pixels
// with QPainter alone (no widgets), so the window and the picture export paint the same.

#include "view/map_index.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace krt {

/// The colour of a kind's mark.
QColor KindColour(PlanetKind kind);
/// The legend's text for a kind: "HW", "DW", "S — Super", ...
QString KindLegendText(PlanetKind kind);

/// Where the bitmap lies in the painter's device pixels: a bitmap position b is painted at
/// origin + b x zoom.
struct MarkPlacement {
    double zoom = 1;
    QPointF origin;
    /// Device pixels per logical pixel: texts and marks grow with it.
    double deviceRatio = 1;
};

/// The marks of the planets and the race names of the clusters that fall into `area` (device
/// pixels).
void PaintKindMarks(QPainter& painter, const MapIndex& index, const MarkPlacement& at,
                    const QRect& area);

/// The legend's size in device pixels, and the legend painted with its top-left corner at
/// `topLeft`.
QSize LegendSize(double deviceRatio);
void PaintLegend(QPainter& painter, QPoint topLeft, double deviceRatio);

/// The highlight ring around a spot of the bitmap, a few pixels outside what the map draws
/// there.
void PaintHighlight(QPainter& painter, const MapSpot& spot, const MarkPlacement& at);
/// The device pixels the ring of `spot` covers.
QRect HighlightBounds(const MapSpot& spot, const MarkPlacement& at);

/// The colours of a proposed cluster's ring: a race cluster's and an empty one's.
QColor PreviewRaceColour();
QColor PreviewEmptyColour();
/// A cluster the race layout proposes: where the map would draw its circle, and whether it is a
/// race's.
struct PreviewRing {
    MapSpot spot;
    bool race = false;
};
/// The rings of the proposed clusters that reach into `area` (device pixels), each on the circle
/// the map would draw there (a coloured line on a dark edge, so that it reads on the black ground
/// and across a circle), with a small cross at its centre. The rings are expected to share one
/// radius, the cluster radius.
void PaintPreviewRings(QPainter& painter, const std::vector<PreviewRing>& rings,
                       const MarkPlacement& at, const QRect& area);
/// The device pixels the preview ring of `spot` covers.
QRect PreviewRingBounds(const MapSpot& spot, const MarkPlacement& at);

} // namespace krt
