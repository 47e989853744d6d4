#include "picture/picture_export.h"

#include "files/text_file.h"
#include "picture/map_marks.h"
#include "picture/qimage_surface.h"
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
    at.scale = picture.scale;
    LineList drawn = clusters;
    QImageSurface surface;
    if (!DrawMap(surface, at, drawn, planets).drawn) {
        picture.stop = Picture::Stop::TooLarge;
        return picture;
    }
    picture.image = surface.image();
    if (kind == PictureKind::Marked) {
        // The legend goes into a margin right of the map, so that it hides no cluster. QPainter
        // paints on 32 bits, not on the surface's palette indexes.
        const QImage bitmap = picture.image;
        const QSize legend = LegendSize(1);
        picture.image =
            QImage(bitmap.width() + MarkedMargin + legend.width() + MarkedMargin,
                   std::max(bitmap.height(), MarkedMargin + legend.height() + MarkedMargin),
                   QImage::Format_RGB32);
        picture.image.fill(MarkedMarginColour);
        const MapIndex index = MapIndex::Build(at, drawn, planets);
        QPainter painter(&picture.image);
        painter.drawImage(QPoint(0, 0), bitmap);
        PaintKindMarks(painter, index, MarkPlacement{}, bitmap.rect());
        PaintLegend(painter, QPoint(bitmap.width() + MarkedMargin, MarkedMargin), 1);
    }
    return picture;
}

std::string PngBytes(const QImage& image) {
    // An 8-bit bitmap is written as a PNG with its palette, the same pixels in a quarter of the
    // rows a 32-bit one takes; zlib's middle level keeps the file smaller than the 32-bit one at
    // the default level and deflates it three times as fast (compressing is most of the time of
    // saving a large map's picture).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", PngQuality))
        return {};
    return bytes.toStdString();
}

std::optional<QString> SavePicture(const QString& path, const QImage& image) {
    const std::string bytes = PngBytes(image);
    if (bytes.empty())
        return QStringLiteral("Cannot create file %1").arg(path);
    return WriteWholeFile(path, bytes);
}

QString PictureSideText(int mapSize, int scale) {
    const qint64 side = MapPixels(mapSize, EffectiveScale(scale));
    return QStringLiteral("%1 × %1").arg(side);
}

} // namespace krt
