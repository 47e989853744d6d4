#pragma once

// The map view: DrawMap paints the whole map (black square, grid, cluster circles, planet
// dots) from the control values and the two lists, and the pointer readout turns a pixel
// position into light years. The window reads its controls into MapViewInputs at the moment
// of the command, calls DrawMap, puts the returned scale back into SE_PixYe and shows the
// surface's picture.

#include "text/line_list.h"
#include "view/draw_surface.h"

#include <cstdint>
#include <functional>
#include <string>

namespace krt {

/// The control values one drawing reads.
struct MapViewInputs {
    int mapSize = 0;       // SE_SizeM, light years
    int scale = 1;         // SE_PixYe, pixels per light year
    int gridStep = 0;      // SE_SizeGrid, pixels
    int clusterRadius = 0; // SE_SizeC, light years
    int show = 0;          // RG2: 0 nothing, 1 clusters, 2 planets, 3 all
};

struct DrawMapResult {
    /// False when nothing was drawn: a map size of 0 or less, or a bitmap too large for the
    /// surface. The last picture then stays.
    bool drawn = false;
    /// True when the cluster lines were written back (shows 1 and 3 with a positive map size,
    /// whether the bitmap was drawn or refused as too large).
    bool clustersWrittenBack = false;
    /// The scale the window is to show in SE_PixYe: a scale below 1 is corrected to 1 (the
    /// correction is made whenever the map size is positive, drawn or refused).
    int scale = 1;
    /// The write-back changed at least one cluster line (trimmed it or emptied it).
    bool clustersChanged = false;
};

/// The nearest integer, halves to the even neighbour (pixel positions, on-screen readouts).
std::int64_t RoundHalfEven(double value);

/// The scale the placing and the readout divide by: below 1 counts as 1, the same correction
/// DrawMap makes, so a scale read while the user is still typing never divides by zero.
inline int EffectiveScale(int scale) {
    return scale < 1 ? 1 : scale;
}

/// The side of the map bitmap in pixels, mapSize x scale computed in 64 bits.
std::int64_t MapPixels(int mapSize, int scale);

/// Redraws the whole map. Shows 1 or 3 write every cluster line back blank-trimmed and
/// empty unusable ones; invalid planet lines are skipped and left as they are. `events`, when
/// set, runs after the bitmap is filled, after every DrawStep clusters and planets and between
/// the parts a batching surface completes (DrawSurface::completeStep), so that a caller can keep
/// its window answering while a large map draws; it must not change the lists.
DrawMapResult DrawMap(DrawSurface& surface, const MapViewInputs& in, LineList& clusters,
                      const LineList& planets, const std::function<void()>& events = {});
/// Draws the usable cluster lines from `from` on as DrawMap draws them (circle and "N=" label at
/// the centre's pixel), over the picture as it stands: clusters placed several at a time. A
/// scale below 1 counts as 1; the lines are not written back.
void DrawClustersFrom(DrawSurface& surface, int scale, int clusterRadius, const LineList& clusters,
                      int from);

/// Clusters or planets drawn between two runs of DrawMap's `events`.
inline constexpr int DrawStep = 1024;

namespace detail {
/// Pixel positions handed to a surface stay within +-PixelLimit: far outside any bitmap a
/// surface accepts, yet a box's width (right - left) still fits an int.
inline constexpr std::int64_t PixelLimit = std::int64_t{1} << 28;
int ClampPixel(std::int64_t v);
/// The ellipse of a box computed in 64 bits. A box that needs pulling into the pixel range
/// and lies wholly off the bitmap is skipped: it would show nothing, and pulled in it could.
void EllipseBox(DrawSurface& surface, std::int64_t left, std::int64_t top, std::int64_t right,
                std::int64_t bottom);
} // namespace detail

/// The LabelXY caption for the pointer at pixel (x, y): "X=20  Y=33".
std::string PointerReadout(int x, int y, int scale);

} // namespace krt
