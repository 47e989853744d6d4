#pragma once

// The map as a PNG picture: the bitmap exactly as DrawMap draws it, or the view with the kind
// marks, the race names and the legend. The window's "Сохранить картинку…" and
// `wkrt-cli render` both draw and write through here, so they give the same bytes. Needs a
// QGuiApplication (for the fonts), not a display.

#include "text/line_list.h"
#include "view/map_view.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>
#include <string>

namespace krt {

/// What a picture shows.
enum class PictureKind {
    Bitmap, // the map bitmap, pixel for pixel
    Marked, // the bitmap with kind marks and race names, the legend in a margin at its right
};

/// The marked picture: the bitmap at its top-left corner, then a margin of this colour that
/// holds the legend, `MarkedMargin` pixels from the bitmap and from the picture's edges; the
/// picture is at least as high as the legend needs.
inline constexpr int MarkedMargin = 8;
inline const QColor MarkedMarginColour{32, 32, 32};

struct Picture {
    enum class Stop {
        None,     // drawn
        NoMap,    // the map size is 0 or less: nothing to draw
        TooLarge, // even at scale 1 the map exceeds the cap, or the memory was refused
    };
    Stop stop = Stop::None;
    /// The bitmap as the surface holds it (8-bit palette indexes, or 32-bit RGB for a drawing
    /// of more colours), or the marked view in 32-bit RGB.
    QImage image;
    /// The scale asked for (a scale below 1 counts as 1) and the one drawn at: smaller when
    /// the asked scale would exceed the cap, the largest that fits.
    int askedScale = 1;
    int scale = 1;
    bool reduced() const { return scale != askedScale; }
};

/// Draws the picture from copies of the lists (they are not written back) at `in`.
Picture RenderPicture(const MapViewInputs& in, const LineList& clusters, const LineList& planets,
                      PictureKind kind);

/// The quality QImage::save takes for the map's pictures: zlib's level 3.
inline constexpr int PngQuality = 60;

/// The image as PNG file bytes (an 8-bit image with its palette), written with PngQuality.
std::string PngBytes(const QImage& image);

/// Writes the picture's PNG atomically: the old file stays whole until the new one is on the
/// disk, and a failed write leaves no file behind. "Cannot create file <path>" on failure.
std::optional<QString> SavePicture(const QString& path, const QImage& image);

/// The side of the bitmap at a map size and scale, for the texts that name it.
QString PictureSideText(int mapSize, int scale);

} // namespace krt
