/*
 * Draws the map into an off-screen image, encodes an image as PNG in memory and writes those bytes
 * to a file. RenderPicture reports failure through the picture's stop value, SavePicture through a
 * returned error text.
 */
#include "app/picture_export.h"

#include "app/map_marks.h"
#include "app/qimage_surface.h"
#include "app/text_file.h"
#include "view/map_index.h"

#include <QBuffer>
#include <QPainter>

namespace krt {

Picture RenderPicture(const MapViewInputs& in, const LineList& clusters, const LineList& planets,
                      PictureKind kind) {
    Picture picture;
    picture.askedScale = EffectiveScale(in.scale);
    picture.scale = picture.askedScale;
    if (in.mapSize <= 0) {
        picture.stop = Picture::Stop::NoMap;
        return picture;
    }
    picture.scale = LargestFittingScale(in.mapSize, in.scale);
    if (picture.scale < 1) {
        picture.stop = Picture::Stop::TooLarge;
        return picture;
    }
    MapViewInputs at = in;
    // DrawMap and MapIndex::Build both take this copy, so the marks match the map as drawn even
    // when its scale differs from the asked one.
    at.scale = picture.scale;
    LineList drawn = clusters;
    QImageSurface surface;
    if (!DrawMap(surface, at, drawn, planets).drawn) {
        picture.stop = Picture::Stop::TooLarge;
        return picture;
    }
    picture.image = surface.image();
    if (kind == PictureKind::Marked) {
        const MapIndex index = MapIndex::Build(at, drawn, planets);
        QPainter painter(&picture.image);
        PaintKindMarks(painter, index, MarkPlacement{}, picture.image.rect());
        const QSize legend = LegendSize(1);
        // The legend keeps 8 pixels from the top and right edges: a 1000-pixel picture and a
        // 200-pixel legend give x = 792. A picture too narrow for that gives x = 0.
        PaintLegend(painter, QPoint(std::max(0, picture.image.width() - legend.width() - 8), 8), 1);
    }
    return picture;
}

std::string PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes.toStdString();
}

std::optional<QString> SavePicture(const QString& path, const QImage& image) {
    const std::string bytes = PngBytes(image);
    // Empty bytes mean the encoding failed; returning here leaves a file already at the path
    // untouched.
    if (bytes.empty())
        return QStringLiteral("Cannot create file %1").arg(path);
    return WriteWholeFile(path, bytes);
}

QString PictureSideText(int mapSize, int scale) {
    const qint64 side = MapPixels(mapSize, EffectiveScale(scale));
    return QStringLiteral("%1 × %1").arg(side);
}

} // namespace krt
