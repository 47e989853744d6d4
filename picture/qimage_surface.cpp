#include "picture/qimage_surface.h"

#include "files/cp1251.h"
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
// A band of rows about the size of a core's cache, and the pixels one completeStep() does.
constexpr qsizetype BandBytes = qsizetype{256} << 10;
constexpr qsizetype StepPixels = qsizetype{2} << 20;
// Colours an 8-bit bitmap holds.
constexpr qsizetype PaletteSize = 256;
// How far outside its geometry QPainter may set a pixel of a line or an ellipse, beyond the
// pen's width: square caps reach half the width past an end, the pen half the width outside.
constexpr int ReachMargin = 2;
// The rows of one strip of a slanted line's reach.
constexpr int ReachRows = 16;

#ifdef __linux__
// Memory mapped for an image, unmapped with it.
struct Mapping {
    void* mem;
    std::size_t bytes;
};
void Unmap(void* mapping) {
    auto* m = static_cast<Mapping*>(mapping);
    munmap(m->mem, m->bytes);
    delete m;
}
#endif

// The map bitmap, every pixel 0 (in 8 bits the palette's first colour, black): its memory comes
// zeroed from the system, and a page is taken when first drawn on, so that a fresh bitmap is
// first touched band by band. A large one is backed by huge pages where the system offers
// them: circles and dots land all over a bitmap of up to 64 MiB, and with small pages most of
// them miss the TLB. Rows are padded to 4 bytes, as QImage makes them.
QImage NewImage(int width, int height, QImage::Format format) {
    const int depth = format == QImage::Format_Indexed8 ? 1 : 4;
    const qsizetype bytesPerLine = (qsizetype{width} * depth + 3) & ~qsizetype{3};
    const std::size_t bytes = static_cast<std::size_t>(bytesPerLine) * height;
#ifdef __linux__
    constexpr std::size_t page = std::size_t{2} << 20;
    if (bytes >= 4 * page) {
        // A huge page more than needed, to start at a multiple of one.
        const std::size_t whole = (bytes + page - 1) / page * page;
        void* mem =
            mmap(nullptr, whole + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mem == MAP_FAILED)
            return {};
        auto* start = reinterpret_cast<uchar*>((reinterpret_cast<std::uintptr_t>(mem) + page - 1) /
                                               page * page);
        madvise(start, whole, MADV_HUGEPAGE);
        return QImage(start, width, height, bytesPerLine, format, Unmap,
                      new Mapping{mem, whole + page});
    }
#endif
    QImage image(width, height, format);
    if (!image.isNull() && format == QImage::Format_Indexed8)
        image.fill(0u);
    return image;
}

// A transparent ARGB image of the given size for QPainter to draw on. On Linux its memory is
// reserved, not taken: a page is taken when QPainter first paints on it (and reads as zero,
// transparent, until then), and GiveBack returns the pages, so a line across a large map costs
// the pages it crosses, not the whole image. Small pages, so that a thin line takes little.
QImage NewScratch(int width, int height) {
#ifdef __linux__
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mem == MAP_FAILED)
        return {};
    madvise(mem, bytes, MADV_NOHUGEPAGE);
    return QImage(static_cast<uchar*>(mem), width, height, qsizetype{width} * 4,
                  QImage::Format_ARGB32_Premultiplied, Unmap, new Mapping{mem, bytes});
#else
    QImage scratch(width, height, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    return scratch;
#endif
}

// Gives the scratch image's pages back; it reads as transparent again.
void GiveBack(QImage& scratch) {
#ifdef __linux__
    // constBits: the memory is the scratch's own, and bits() could copy a shared image.
    madvise(const_cast<uchar*>(scratch.constBits()),
            static_cast<std::size_t>(scratch.sizeInBytes()), MADV_DONTNEED);
#else
    (void)scratch; // every painted pixel was set back to transparent as it was copied
#endif
}

// The palette's colours for every index, opaque black past its end.
std::array<QRgb, 256> ColourOfIndex(const QList<QRgb>& palette) {
    std::array<QRgb, 256> table;
    table.fill(qRgb(0, 0, 0));
    for (qsizetype i = 0; i < palette.size() && i < 256; ++i)
        table[static_cast<std::size_t>(i)] = palette[i] | 0xff000000u;
    return table;
}

// Pixels [from, to) of a row `width` pixels long, cut to it, set to one value.
template <class Pixel>
inline void FillSpan(Pixel* line, int width, std::int64_t from, std::int64_t to, QRgb value) {
    from = std::max<std::int64_t>(from, 0);
    to = std::min<std::int64_t>(to, width);
    const auto v = static_cast<Pixel>(value);
    for (std::int64_t x = from; x < to; ++x)
        line[x] = v;
}

// The rectangles of `bounds` that hold every pixel QPainter may set for a line in a pen
// `penWidth` wide: strips of rows, each as wide as the part of the line within reach of it.
void LineReach(int x1, int y1, int x2, int y2, int penWidth, const QRect& bounds,
               std::vector<QRect>& out) {
    const double m = std::max(penWidth, 1) + ReachMargin;
    const double top = std::max<double>(std::min(y1, y2) - m, bounds.top());
    const double bottom = std::min<double>(std::max(y1, y2) + m, bounds.bottom());
    auto pixel = [&](double x) {
        return static_cast<int>(std::clamp(x, bounds.left() - 1.0, bounds.right() + 1.0));
    };
    for (double y = top; y <= bottom; y += ReachRows) {
        // The line's points whose rows lie within reach of rows [y, y + ReachRows).
        const double a = y - m, b = y + ReachRows - 1 + m;
        double from = std::min(x1, x2), to = std::max(x1, x2);
        if (y1 != y2) {
            double t0 = (a - y1) / (y2 - y1), t1 = (b - y1) / (y2 - y1);
            if (t0 > t1)
                std::swap(t0, t1);
            t0 = std::max(t0, 0.0);
            t1 = std::min(t1, 1.0);
            if (t0 > t1)
                continue;
            const double xa = x1 + t0 * (x2 - x1), xb = x1 + t1 * (x2 - x1);
            from = std::min(xa, xb);
            to = std::max(xa, xb);
        }
        const QRect strip = QRect(QPoint(pixel(std::floor(from - m)), static_cast<int>(y)),
                                  QPoint(pixel(std::ceil(to + m)),
                                         static_cast<int>(std::min(y + ReachRows - 1, bottom)))) &
                            bounds;
        if (!strip.isEmpty())
            out.push_back(strip);
    }
}

} // namespace

QImageSurface::QImageSurface() : QImageSurface(own_) {}

QImageSurface::QImageSurface(QImage& target)
    : image_(&target), palette_{qRgb(0, 0, 0)}, pen_(Qt::black, 1), penColour_(pen_.color().rgb()) {
    // Crisp glyphs in the label colour alone, like every other line on the map.
    font_.setStyleStrategy(QFont::NoAntialias);
    // A picture given with pixels of its own is drawn on in its colours: an 8-bit one through
    // its colour table (every index it holds must have a colour), any other in 32 bits.
    if (target.isNull())
        return;
    if (target.format() == QImage::Format_Indexed8 && target.colorCount() > 0) {
        palette_ = target.colorTable();
    } else {
        target = target.convertToFormat(QImage::Format_RGB32);
        indexed_ = false;
    }
}

QImageSurface::~QImageSurface() {
    finish();
}

bool QImageSurface::setSize(int width, int height) {
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > MaxSurfacePixels)
        return false;
    if (width == image_->width() && height == image_->height())
        return true;
    QImage resized = NewImage(width, height, QImage::Format_Indexed8);
    if (resized.isNull()) // out of memory: keep the last picture
        return false;
    finish();
    *image_ = std::move(resized);
    scratch_ = QImage(); // made again in the new size when needed
    if (!indexed_)
        narrow();
    image_->setColorTable(palette_);
    return true;
}

QRgb QImageSurface::valueOf(QRgb colour) {
    if (!indexed_)
        return colour;
    if (lastKnown_ && colour == lastColour_)
        return lastValue_;
    qsizetype index = palette_.indexOf(colour);
    if (index < 0) {
        if (palette_.size() == PaletteSize) {
            if (widen())
                return colour;
            // No memory for 32 bits: the nearest colour the palette holds.
            auto distance = [colour](QRgb c) {
                const int r = qRed(c) - qRed(colour), g = qGreen(c) - qGreen(colour),
                          b = qBlue(c) - qBlue(colour);
                return r * r + g * g + b * b;
            };
            index = std::min_element(palette_.begin(), palette_.end(),
                                     [&](QRgb a, QRgb b) { return distance(a) < distance(b); }) -
                    palette_.begin();
        } else {
            palette_.push_back(colour);
            image_->setColorTable(palette_);
            index = palette_.size() - 1;
        }
    }
    lastColour_ = colour;
    lastValue_ = static_cast<QRgb>(index);
    lastKnown_ = true;
    return lastValue_;
}

bool QImageSurface::widen() {
    // The notes hold indexes: they are completed on the 8-bit bitmap first.
    completeNotes();
    QImage wide = NewImage(image_->width(), image_->height(), QImage::Format_RGB32);
    if (wide.isNull())
        return false;
    const std::array<QRgb, 256> colour = ColourOfIndex(palette_);
    const QImage& indexes = *image_;
    uchar* const bits = wide.bits();
    const qsizetype bytesPerLine = wide.bytesPerLine();
    constexpr int BlockRows = 64;
    ParallelFor((indexes.height() + BlockRows - 1) / BlockRows, [&](int block) {
        const int end = std::min(indexes.height(), (block + 1) * BlockRows);
        for (int y = block * BlockRows; y < end; ++y) {
            const uchar* in = indexes.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
            for (int x = 0; x < indexes.width(); ++x)
                out[x] = colour[in[x]];
        }
    });
    *image_ = std::move(wide);
    for (Shape& s : shapes_)
        if (s.ownColours)
            for (Run& r : s.runs)
                r.value = colour[r.value];
    indexed_ = false;
    lastKnown_ = false;
    return true;
}

void QImageSurface::narrow() {
    indexed_ = true;
    palette_ = {qRgb(0, 0, 0)}; // the colour of a new bitmap's pixels
    lastKnown_ = false;
    forgetShapes();
}

void QImageSurface::forgetShapes() {
    completeNotes();
    shapes_.clear();
    boxes_.clear();
    ellipses_.clear();
    glyphShapes_ = {};
    lastEllipse_.reset();
}

QPainter* QImageSurface::painterAfterNotes() {
    completeNotes();
    if (!painter_.isActive()) {
        if (scratch_.size() != image_->size())
            scratch_ = NewScratch(image_->width(), image_->height());
        if (scratch_.isNull())
            return nullptr; // no memory: the drawing is left out
        painter_.begin(&scratch_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setFont(font_);
        painter_.setPen(pen_);
        painter_.setBrush(Qt::black);
    }
    scratchTouched_ = true;
    return &painter_;
}

void QImageSurface::copyPainted(const std::vector<QRect>& reach) {
    // Without antialiasing every pixel QPainter paints is opaque, the colour itself, and the
    // rest of the scratch stays transparent (zero).
    uchar* const from = scratch_.bits();
    const qsizetype fromLine = scratch_.bytesPerLine();
    QRgb colour = 0, value = 0;
    bool known = false;
    for (const QRect& r : reach)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* const in = reinterpret_cast<QRgb*>(from + y * fromLine);
            uchar* out = image_->scanLine(y);
            bool narrowPixels = indexed_;
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = in[x];
                if (qAlpha(c) == 0)
                    continue;
                in[x] = 0;
                if (!known || c != colour) {
                    colour = c;
                    value = valueOf(c);
                    known = true;
                    // A 257th colour turns the bitmap into 32 bits, the pixels copied so far with
                    // it.
                    if (narrowPixels != indexed_) {
                        narrowPixels = indexed_;
                        out = image_->scanLine(y);
                    }
                }
                if (narrowPixels)
                    out[x] = static_cast<uchar>(value);
                else
                    reinterpret_cast<QRgb*>(out)[x] = value;
            }
        }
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
        std::max<qsizetype>(1, StepPixels / (qsizetype{bandRows_} * image_->width())));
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
    if (scratchTouched_) {
        GiveBack(scratch_);
        scratchTouched_ = false;
    }
}

const QImage& QImageSurface::image() {
    finish();
    return *image_;
}

void QImageSurface::note(int x, int y, std::uint32_t shape, QRgb value) {
    // A note made while the notes are being completed comes after all of them.
    if (bandsDone_ >= 0 || notes_.size() >= MaxNotes)
        completeNotes();
    notes_.push_back({x, y, shape, value});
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
    auto complete = [=](auto pixelType) {
        using Pixel = decltype(pixelType);
        ParallelFor(endBand - firstBand, [=](int i) {
            const int bandTop = (firstBand + i) * bandRows,
                      bandEnd = std::min(h, bandTop + bandRows);
            for (std::uint32_t k = starts[i]; k < starts[i + 1]; ++k) {
                const Note n = notes[k];
                const Shape& s = shapes[n.shape];
                const int top = n.y + s.top;
                const int from = std::max(bandTop, top), to = std::min(bandEnd, top + s.height);
                const std::int64_t left = std::int64_t{n.x} + s.left;
                for (int row = from; row < to; ++row) {
                    Pixel* const line = reinterpret_cast<Pixel*>(bits + row * bytesPerLine);
                    if (s.solid) {
                        FillSpan(line, w, left, left + s.width, n.value);
                        continue;
                    }
                    const Run* run =
                        s.runs.data() + s.rowStart[static_cast<std::size_t>(row - top)];
                    const Run* const last =
                        s.runs.data() + s.rowStart[static_cast<std::size_t>(row - top) + 1];
                    for (; run != last; ++run)
                        FillSpan(line, w, left + run->from, left + run->to,
                                 s.ownColours ? run->value : n.value);
                }
            }
        });
    };
    if (indexed_)
        complete(uchar{});
    else
        complete(QRgb{});
}

std::uint32_t QImageSurface::addShape(Shape shape) {
    if (shapes_.size() >= MaxShapes)
        forgetShapes();
    shapes_.push_back(std::move(shape));
    return static_cast<std::uint32_t>(shapes_.size() - 1);
}

QImageSurface::Shape QImageSurface::ShapeOf(const QImage& pixels, int originX, int originY,
                                            bool ownColours) {
    // Without antialiasing every pixel QPainter draws is opaque, and an opaque ARGB pixel has
    // the bits of the same RGB32 pixel, so the runs hold the very colours drawn.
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
    // A bitmap that was turned into 32 bits starts over in 8, with a fresh palette.
    if (!indexed_) {
        QImage fresh = NewImage(image_->width(), image_->height(), QImage::Format_Indexed8);
        if (!fresh.isNull()) {
            narrow();
            *image_ = std::move(fresh);
            image_->setColorTable(palette_);
        }
    }
    const QRgb value = valueOf(ToQColor(colour).rgb());
    note(0, 0, boxShape(image_->width(), image_->height()), value);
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
        const QRgb value = valueOf(penColour_);
        note(left, top, boxShape(std::max(x1, x2) - left + 1, std::max(y1, y2) - top + 1), value);
        return;
    }
    QPainter* p = painterAfterNotes();
    if (!p)
        return;
    p->drawLine(x1, y1, x2, y2);
    reach_.clear();
    LineReach(x1, y1, x2, y2, penWidth_, image_->rect(), reach_);
    copyPainted(reach_);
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
        QPainter* p = painterAfterNotes();
        if (!p)
            return;
        p->drawEllipse(QRect(left, top, w, h));
        const std::int64_t m = std::max(penWidth_, 1) + ReachMargin;
        const QRect box(QPoint(static_cast<int>(std::max<std::int64_t>(std::int64_t{left} - m, -1)),
                               static_cast<int>(std::max<std::int64_t>(std::int64_t{top} - m, -1))),
                        QPoint(static_cast<int>(std::min<std::int64_t>(std::int64_t{right} + m,
                                                                       image_->width())),
                               static_cast<int>(std::min<std::int64_t>(std::int64_t{bottom} + m,
                                                                       image_->height()))));
        reach_.assign(1, box & image_->rect());
        if (!reach_.front().isEmpty())
            copyPainted(reach_);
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
    Shape shape = ShapeOf(pixels, margin, margin, true);
    // The colours go into the palette before any run takes its value: a 257th turns the
    // bitmap and the shapes kept into 32 bits, and this shape then takes 32-bit values too.
    for (const Run& r : shape.runs)
        valueOf(r.value);
    for (Run& r : shape.runs)
        r.value = valueOf(r.value);
    const std::uint32_t index = addShape(std::move(shape));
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
    if (boxWidth > 0 && boxHeight > 0) {
        const QRgb black = valueOf(qRgb(0, 0, 0));
        note(x, y, boxShape(boxWidth, boxHeight), black);
    }
    const QRgb c = valueOf(ToQColor(colour).rgb());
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
