#include "app/qimage_surface.h"

#include "app/cp1251.h"
#include "view/parallel.h"

#include <QGlyphRun>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace krt {

namespace {

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Ellipses up to this size are drawn once and noted as a shape from then on; a cluster circle
// of the map (radius x scale) is rarely larger, and a larger one is drawn by QPainter itself.
constexpr int MaxStampSide = 512;
// Shapes kept at a time: a map needs a few dozen (circles, dots, glyphs, label boxes, lines);
// beyond this the notes are completed and the shapes made anew.
constexpr std::size_t MaxShapes = 256;
// Notes held back at most (16 bytes each): a larger drawing is completed in several passes.
constexpr std::size_t MaxNotes = std::size_t{1} << 18;
// A band of rows about the size of a core's cache, and the bands one completeStep() does.
constexpr qsizetype BandBytes = qsizetype{256} << 10;
constexpr qsizetype StepBytes = qsizetype{8} << 20;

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

// Pixels [from, to) of a row `width` pixels long, cut to it, in one colour.
inline void FillSpan(QRgb* line, int width, std::int64_t from, std::int64_t to, QRgb colour) {
    from = std::max<std::int64_t>(from, 0);
    to = std::min<std::int64_t>(to, width);
    for (std::int64_t x = from; x < to; ++x)
        line[x] = colour;
}

} // namespace

QImageSurface::QImageSurface() : QImageSurface(own_) {}

QImageSurface::QImageSurface(QImage& target)
    : image_(&target), pen_(Qt::black, 1), penColour_(pen_.color().rgb()) {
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
    }
    return painter_;
}

QPainter& QImageSurface::painterAfterNotes() {
    completeNotes();
    return painter();
}

bool QImageSurface::completeStep() {
    if (notes_.empty())
        return false;
    if (bandsDone_ < 0) {
        bandRows_ = static_cast<int>(std::max<qsizetype>(1, BandBytes / image_->bytesPerLine()));
        bandsDone_ = 0;
    }
    const int bands = (image_->height() + bandRows_ - 1) / bandRows_;
    const int step = static_cast<int>(
        std::max<qsizetype>(1, StepBytes / (qsizetype{bandRows_} * image_->bytesPerLine())));
    const int end = std::min(bands, bandsDone_ + step);
    sortIntoBands(bandsDone_, end);
    completeBands(bandsDone_, end);
    bandsDone_ = end;
    if (bandsDone_ < bands)
        return true;
    // Done: the notes' memory goes back too, a full map holds a few MiB of them.
    notes_ = {};
    bandStart_ = {};
    bandNotes_ = {};
    bandsDone_ = -1;
    return false;
}

void QImageSurface::completeNotes() {
    while (completeStep()) {
    }
}

void QImageSurface::finish() {
    completeNotes();
    if (painter_.isActive())
        painter_.end();
}

const QImage& QImageSurface::image() {
    finish();
    return *image_;
}

void QImageSurface::note(int x, int y, std::uint32_t shape, QRgb colour) {
    // A note made while the notes are being completed comes after all of them.
    if (bandsDone_ >= 0 || notes_.size() >= MaxNotes)
        completeNotes();
    notes_.push_back({x, y, shape, colour});
}

void QImageSurface::sortIntoBands(int firstBand, int endBand) {
    const int w = image_->width(), h = image_->height();
    const int top = firstBand * bandRows_, end = std::min(h, endBand * bandRows_);
    // The bands a note reaches among these, none when it lies wholly off them.
    auto reach = [&](const Note& n, int& first, int& last) {
        const Shape& s = shapes_[n.shape];
        const std::int64_t left = std::int64_t{n.x} + s.left, y = std::int64_t{n.y} + s.top;
        if (left >= w || left + s.width <= 0 || y >= end || y + s.height <= top || s.height == 0)
            return false;
        first = static_cast<int>(std::max<std::int64_t>(y, top)) / bandRows_;
        last = static_cast<int>(std::min<std::int64_t>(y + s.height, end) - 1) / bandRows_;
        return true;
    };
    // Each band gets copies of its notes in their order, read from one place while it is drawn.
    bandStart_.assign(static_cast<std::size_t>(endBand - firstBand) + 1, 0);
    int first = 0, last = 0;
    for (const Note& n : notes_)
        if (reach(n, first, last))
            for (int b = first; b <= last; ++b)
                ++bandStart_[static_cast<std::size_t>(b - firstBand) + 1];
    for (std::size_t b = 1; b < bandStart_.size(); ++b)
        bandStart_[b] += bandStart_[b - 1];
    bandNotes_.resize(bandStart_.back());
    std::vector<std::uint32_t> at(bandStart_.begin(), bandStart_.end() - 1);
    for (const Note& n : notes_)
        if (reach(n, first, last))
            for (int b = first; b <= last; ++b)
                bandNotes_[at[static_cast<std::size_t>(b - firstBand)]++] = n;
}

void QImageSurface::completeBands(int firstBand, int endBand) {
    uchar* const bits = image_->bits();
    const qsizetype bytesPerLine = image_->bytesPerLine();
    const int w = image_->width(), h = image_->height(), bandRows = bandRows_;
    const Note* const notes = bandNotes_.data();
    const std::uint32_t* const starts = bandStart_.data();
    const Shape* const shapes = shapes_.data();
    // Each band's notes in their order; the bands share no pixels, so they go side by side.
    ParallelFor(endBand - firstBand, [=](int i) {
        const int bandTop = (firstBand + i) * bandRows, bandEnd = std::min(h, bandTop + bandRows);
        for (std::uint32_t k = starts[i]; k < starts[i + 1]; ++k) {
            const Note n = notes[k];
            const Shape& s = shapes[n.shape];
            const int top = n.y + s.top;
            const int from = std::max(bandTop, top), to = std::min(bandEnd, top + s.height);
            const std::int64_t left = std::int64_t{n.x} + s.left;
            for (int row = from; row < to; ++row) {
                QRgb* const line = reinterpret_cast<QRgb*>(bits + row * bytesPerLine);
                if (s.solid) {
                    FillSpan(line, w, left, left + s.width, n.colour);
                    continue;
                }
                const Run* run = s.runs.data() + s.rowStart[static_cast<std::size_t>(row - top)];
                const Run* const last =
                    s.runs.data() + s.rowStart[static_cast<std::size_t>(row - top) + 1];
                for (; run != last; ++run)
                    FillSpan(line, w, left + run->from, left + run->to,
                             s.ownColours ? run->colour : n.colour);
            }
        }
    });
}

std::uint32_t QImageSurface::addShape(Shape shape) {
    if (shapes_.size() >= MaxShapes) {
        completeNotes();
        shapes_.clear();
        boxes_.clear();
        ellipses_.clear();
        glyphShapes_ = {};
        lastEllipse_.reset();
    }
    shapes_.push_back(std::move(shape));
    return static_cast<std::uint32_t>(shapes_.size() - 1);
}

QImageSurface::Shape QImageSurface::ShapeOf(const QImage& pixels, int originX, int originY,
                                            bool ownColours) {
    // Without antialiasing every pixel QPainter draws is opaque, and an opaque ARGB pixel has
    // the bits of the same RGB32 pixel, so the runs hold the very pixels drawn.
    Shape s;
    s.ownColours = ownColours;
    s.left = -originX;
    s.width = pixels.width();
    int firstRow = -1, lastRow = -1;
    std::vector<std::vector<Run>> rows(static_cast<std::size_t>(pixels.height()));
    for (int row = 0; row < pixels.height(); ++row) {
        const QRgb* px = reinterpret_cast<const QRgb*>(pixels.constScanLine(row));
        for (int x = 0; x < pixels.width();) {
            if (qAlpha(px[x]) == 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < pixels.width() && qAlpha(px[x]) != 0 && (!ownColours || px[x] == px[from]))
                ++x;
            rows[static_cast<std::size_t>(row)].push_back({from, x, px[from]});
        }
        if (!rows[static_cast<std::size_t>(row)].empty()) {
            if (firstRow < 0)
                firstRow = row;
            lastRow = row;
        }
    }
    if (firstRow < 0)
        return s; // nothing drawn: no rows
    s.top = firstRow - originY;
    s.height = lastRow - firstRow + 1;
    s.rowStart.push_back(0);
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::vector<Run>& runs = rows[static_cast<std::size_t>(row)];
        s.runs.insert(s.runs.end(), runs.begin(), runs.end());
        s.rowStart.push_back(static_cast<int>(s.runs.size()));
    }
    return s;
}

std::uint32_t QImageSurface::boxShape(int width, int height) {
    const auto found = boxes_.find({width, height});
    if (found != boxes_.end())
        return found->second;
    Shape s;
    s.solid = true;
    s.width = width;
    s.height = height;
    const std::uint32_t index = addShape(std::move(s));
    boxes_[{width, height}] = index;
    return index;
}

void QImageSurface::fill(Rgb colour) {
    if (image_->isNull())
        return;
    // The fill hides whatever was noted before it.
    notes_.clear();
    bandsDone_ = -1;
    note(0, 0, boxShape(image_->width(), image_->height()), ToQColor(colour).rgb());
}

void QImageSurface::setPen(Rgb colour, int width) {
    pen_ = QPen(ToQColor(colour), width);
    penColour_ = pen_.color().rgb();
    penWidth_ = pen_.width();
    if (painter_.isActive())
        painter_.setPen(pen_);
}

void QImageSurface::line(int x1, int y1, int x2, int y2) {
    if (image_->isNull())
        return;
    // A grid line as a one-pixel box: what QPainter fills for the rectangle of its end points.
    if ((x1 == x2 || y1 == y2) && penWidth_ <= 1) {
        const int left = std::min(x1, x2), top = std::min(y1, y2);
        note(left, top, boxShape(std::max(x1, x2) - left + 1, std::max(y1, y2) - top + 1),
             penColour_);
        return;
    }
    painterAfterNotes().drawLine(x1, y1, x2, y2);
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
        painterAfterNotes().drawEllipse(QRect(left, top, w, h));
        return;
    }
    note(left, top, ellipseShape(w, h), 0);
}

std::uint32_t QImageSurface::ellipseShape(int width, int height) {
    const QRgb colour = penColour_;
    const int penWidth = penWidth_;
    const auto key = std::make_tuple(width, height, colour, penWidth);
    // A map draws run after run of one size (the circles, then the dots).
    if (lastEllipse_ && lastEllipse_->first == key)
        return lastEllipse_->second;
    const auto found = ellipses_.find(key);
    if (found != ellipses_.end()) {
        lastEllipse_ = *found;
        return found->second;
    }
    // QPainter draws the ellipse once, on a transparent image with room for the pen.
    const int margin = penWidth + 2;
    QImage pixels(width + 2 * margin + 1, height + 2 * margin + 1,
                  QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    {
        QPainter p(&pixels);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(pen_);
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(margin, margin, width, height));
    }
    const std::uint32_t index = addShape(ShapeOf(pixels, margin, margin, true));
    ellipses_[key] = index;
    lastEllipse_.emplace(key, index);
    return index;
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

std::uint32_t QImageSurface::glyphShape(unsigned char byte, int sixtyFourths) {
    std::vector<std::pair<int, std::uint32_t>>& known = glyphShapes_[byte];
    for (const auto& [fraction, index] : known)
        if (fraction == sixtyFourths)
            return index;
    // The byte's glyphs as QPainter::drawGlyphRun sets them with the pen that far past a whole
    // pixel: glyph positions are taken to the pixel grid, so the same glyphs at the same
    // fraction give the same pixels wherever they stand.
    const Glyphs& g = glyphs(byte);
    const QFontMetrics& m = metrics();
    const int pad = m.height() + 2;
    QImage pixels(static_cast<int>(std::ceil(g.advance)) + 2 * pad + 1, m.height() + 2 * pad,
                  QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    if (!g.indexes.isEmpty()) {
        QPainter p(&pixels);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font_);
        p.setPen(Qt::white);
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setGlyphIndexes(g.indexes);
        run.setPositions(QList<QPointF>(g.indexes.size(), QPointF(sixtyFourths / 64.0, 0)));
        p.drawGlyphRun(QPointF(pad, pad + m.ascent()), run);
    }
    const std::uint32_t index = addShape(ShapeOf(pixels, pad, pad, false));
    // addShape may have made all shapes anew.
    glyphShapes_[byte].emplace_back(sixtyFourths, index);
    return index;
}

void QImageSurface::text(int x, int y, std::string_view cp1251, Rgb colour) {
    if (image_->isNull())
        return;
    // The black box, then the glyphs of each byte side by side at their advances: what
    // QPainter::drawText draws for the map's labels, without its layout pass.
    const qreal width = textExtentAdvance(cp1251);
    const int boxWidth = qRound(width), boxHeight = metrics().height();
    if (boxWidth > 0 && boxHeight > 0)
        note(x, y, boxShape(boxWidth, boxHeight), qRgb(0, 0, 0));
    const QRgb c = ToQColor(colour).rgb();
    qreal advance = 0;
    for (char ch : cp1251) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        const qreal whole = std::floor(advance);
        const int sixtyFourths = static_cast<int>(std::lround((advance - whole) * 64));
        if (!glyphs(byte).indexes.isEmpty()) {
            const std::uint32_t shape = glyphShape(byte, sixtyFourths);
            note(x + static_cast<int>(whole), y, shape, c);
        }
        advance += glyphs(byte).advance;
    }
}

qreal QImageSurface::textExtentAdvance(std::string_view cp1251) const {
    qreal advance = 0;
    for (char c : cp1251)
        advance += glyphs(static_cast<unsigned char>(c)).advance;
    return advance;
}

TextExtent QImageSurface::textExtent(std::string_view cp1251) const {
    return {qRound(textExtentAdvance(cp1251)), metrics().height()};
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
