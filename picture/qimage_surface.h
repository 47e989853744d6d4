#pragma once

// The map view's drawing surface on a QImage of 8 bits a pixel: no antialiasing, the
// application's default font, text on an opaque black box, the pixels QPainter draws on a 32-bit
// RGB image. The map uses a handful of colours, so the bitmap holds palette indexes (a quarter of
// the memory of 32-bit pixels). The palette starts with black, the colour of a new bitmap's
// pixels, and grows as new colours are drawn; the image's colour table is the palette, so pixel()
// gives the very colours a 32-bit bitmap would hold. A drawing that needs a 257th colour turns
// the bitmap into 32-bit RGB and goes on there; the next fill or new size starts over in 8 bits
// with a fresh palette.
//
// It is built for a full map of thousands of circles, dots and labels: what QPainter would draw
// for an ellipse of a size, a glyph, a box or a straight thin line is worked out once as runs of
// pixels (a shape), and every drawing call only notes its shape and place. The notes are
// completed in bands of rows, each band holding all the notes that reach it in their order, so
// that overlapping circles are drawn where the band lies in the cache and a fresh bitmap is
// first touched (and filled) band by band; bands share no pixels, so a few threads complete
// them side by side. completeStep() completes a part of the bands,
// finish() (which DrawMap and PlaceByMode call when they are done), image(), setSize() and
// destruction all of them. What has no shape (a large ellipse, a slanted or thick line) is drawn
// by QPainter after the notes before it, on a transparent 32-bit scratch image of the bitmap's
// size (the same coordinates and edges, so the same pixels), and its painted pixels are copied
// into the bitmap at once. The scratch's memory is taken from the system only where QPainter
// paints and given back by finish(). Show the image only after finish(); image() finishes first
// by itself. Drawing on a surface that has no bitmap yet (before the first setSize) does nothing.
// Needs a QGuiApplication for its font.

#include "view/draw_surface.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QRect>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace krt {

class QImageSurface final : public DrawSurface {
  public:
    /// Paints on an image of its own.
    QImageSurface();
    /// Paints on an image owned elsewhere (the map picture), which must outlive the surface.
    /// setSize replaces that image by one of the new size; a picture it already holds is kept,
    /// an 8-bit one with its colour table, any other turned into 32-bit RGB.
    explicit QImageSurface(QImage& target);
    ~QImageSurface() override;
    QImageSurface(const QImageSurface&) = delete;
    QImageSurface& operator=(const QImageSurface&) = delete;

    bool setSize(int width, int height) override;
    int width() const override { return image_->width(); }
    int height() const override { return image_->height(); }
    void fill(Rgb colour) override;
    void setPen(Rgb colour, int width) override;
    /// Horizontal and vertical lines cover both end points.
    void line(int x1, int y1, int x2, int y2) override;
    /// QPainter::drawEllipse of the box (left, top, right - left, bottom - top), corners in
    /// either order.
    void ellipse(int left, int top, int right, int bottom) override;
    void text(int x, int y, std::string_view cp1251, Rgb colour) override;
    TextExtent textExtent(std::string_view cp1251) const override;
    bool completeStep() override;
    void finish() override;

    /// The picture, with all drawing so far completed: Format_Indexed8 with the palette as its
    /// colour table, or Format_RGB32 after a drawing of more than 256 colours.
    const QImage& image();
    /// Whether drawing is still to be completed (by finish() or image()).
    bool painting() const { return !notes_.empty(); }

  private:
    /// Pixels of one value: [from, to) of a shape's row. A value is what the bitmap stores, a
    /// palette index while it has 8 bits a pixel, else the QRgb itself.
    struct Run {
        int from, to;
        QRgb value;
    };
    /// The pixels of one drawing call relative to the point it is noted at. A solid shape is a
    /// width x height box in the note's colour and has no runs.
    struct Shape {
        int left = 0, top = 0, width = 0, height = 0;
        bool solid = false;
        bool ownColours = false;   // the runs' colours, else the note's
        std::vector<Run> runs;     // row by row
        std::vector<int> rowStart; // the runs of row r: [rowStart[r], rowStart[r + 1])
    };
    /// One drawing call: a shape at a point, in a colour (its value).
    struct Note {
        int x, y;
        std::uint32_t shape;
        QRgb value;
    };
    /// The glyphs and advance of one Windows-1251 byte.
    struct Glyphs {
        bool known = false;
        QList<quint32> indexes;
        qreal advance = 0;
    };

    /// The value of an opaque colour in the bitmap: its palette index (taken into the palette
    /// when new) while the bitmap has 8 bits a pixel, else the colour itself. A 257th colour
    /// turns the bitmap into 32 bits first.
    QRgb valueOf(QRgb colour);
    /// Turns the bitmap into 32-bit RGB with the same colours; false (and nothing changed) when
    /// its memory is refused.
    bool widen();
    /// Starts the bitmap over in 8 bits with an empty palette; its pixels are undefined.
    void narrow();
    /// Drops every shape: they are made anew when next drawn.
    void forgetShapes();
    /// Completes the notes, then QPainter may draw on the scratch image; null when there is no
    /// memory for it.
    QPainter* painterAfterNotes();
    /// Moves the pixels QPainter painted on the scratch image within `reach` into the bitmap and
    /// leaves the scratch transparent there.
    void copyPainted(const std::vector<QRect>& reach);
    void note(int x, int y, std::uint32_t shape, QRgb value);
    std::uint32_t boxShape(int width, int height);
    std::uint32_t ellipseShape(int width, int height);
    std::uint32_t glyphShape(unsigned char byte, int sixtyFourths);
    std::uint32_t addShape(Shape shape);
    /// Takes the opaque pixels of `pixels` as runs, with (originX, originY) as the noted point.
    static Shape ShapeOf(const QImage& pixels, int originX, int originY, bool ownColours);
    /// Sorts the notes into the bands [firstBand, endBand) they reach.
    void sortIntoBands(int firstBand, int endBand);
    void completeBands(int firstBand, int endBand);
    void completeNotes();
    const Glyphs& glyphs(unsigned char byte) const;
    qreal textExtentAdvance(std::string_view cp1251) const;
    const QFontMetrics& metrics() const;

    QImage own_;
    QImage* image_;
    bool indexed_ = true;                 // the bitmap holds palette indexes
    QList<QRgb> palette_;                 // the bitmap's colour table while indexed_
    QRgb lastColour_ = 0, lastValue_ = 0; // the last colour valueOf gave, when lastKnown_
    bool lastKnown_ = false;
    // What QPainter draws: the scratch image of the bitmap's size, and whether it holds pages
    // to give back.
    QImage scratch_;
    bool scratchTouched_ = false;
    QPainter painter_;
    std::vector<QRect> reach_;
    QPen pen_;
    QRgb penColour_;
    int penWidth_ = 1;
    QFont font_;
    mutable std::optional<QFontMetrics> metrics_;
    mutable QRawFont rawFont_;
    mutable std::array<Glyphs, 256> glyphs_;

    std::vector<Shape> shapes_;
    std::map<std::pair<int, int>, std::uint32_t> boxes_;
    using EllipseKey = std::tuple<int, int, QRgb, int>;
    std::map<EllipseKey, std::uint32_t> ellipses_;
    std::optional<std::pair<EllipseKey, std::uint32_t>> lastEllipse_;
    // The glyph shapes of each byte: pen fraction (64ths) and shape.
    std::array<std::vector<std::pair<int, std::uint32_t>>, 256> glyphShapes_;
    std::vector<Note> notes_;
    // While the notes are being completed: the rows of a band, the bands done, and the notes of
    // the bands completed now, those of the k-th at bandNotes_[bandStart_[k] .. bandStart_[k + 1]).
    int bandRows_ = 0;
    int bandsDone_ = -1; // -1: none begun
    std::vector<std::uint32_t> bandStart_;
    std::vector<Note> bandNotes_;
};

} // namespace krt
