#pragma once

// The drawing surface the map view and the editing commands paint on: a bitmap of settable
// size with a pen, lines, ellipses by bounding box and text on an opaque black box. The core
// draws only through this interface; app/ supplies the QImage implementation, tests a fake.

#include <cstdint>
#include <string_view>

namespace krt {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb Navy{0, 0, 128};
inline constexpr Rgb Gray{128, 128, 128};
inline constexpr Rgb Yellow{255, 255, 0};
inline constexpr Rgb Silver{192, 192, 192};
inline constexpr Rgb Lime{0, 255, 0};

/// The largest bitmap a surface accepts, in pixels: 64 Mi pixels (a square map 8192 x 8192),
/// 256 MiB at 4 bytes a pixel. A larger map is refused rather than allocated.
inline constexpr std::int64_t MaxSurfacePixels = std::int64_t{64} * 1024 * 1024;

struct TextExtent {
    int width = 0;
    int height = 0;
    friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

class DrawSurface {
  public:
    virtual ~DrawSurface() = default;

    /// Resizes the bitmap (its content is undefined until fill). Returns false and keeps the
    /// last picture unchanged when the size is refused: not positive, more than
    /// MaxSurfacePixels, or not allocatable.
    virtual bool setSize(int width, int height) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;

    /// Fills the whole bitmap.
    virtual void fill(Rgb colour) = 0;
    /// Colour and width of lines and outlines.
    virtual void setPen(Rgb colour, int width) = 0;
    /// A line from (x1, y1) to (x2, y2) in the pen.
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    /// The ellipse inside the box (left, top)-(right, bottom), outlined in the pen and filled
    /// black, so it hides whatever lies inside it.
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    /// Windows-1251 text with its top-left corner at (x, y), in `colour`, on an opaque black
    /// box of textExtent(text).
    virtual void text(int x, int y, std::string_view cp1251, Rgb colour) = 0;
    /// Width and height of the text in the surface's font.
    virtual TextExtent textExtent(std::string_view cp1251) const = 0;
    /// Completes a part of the drawing a batching surface holds back; true while some is left.
    /// DrawMap calls it, with its events in between, before finish(), so that no single step
    /// completes a whole large picture. A surface that draws at once has nothing to complete.
    virtual bool completeStep() { return false; }
    /// One command's drawing is done and the picture may be shown. DrawMap and PlaceByMode
    /// call it when they have drawn; a surface that batches its drawing completes it here.
    virtual void finish() {}
    /// False for a surface that shows nothing: DrawMap then leaves out what only paints (the
    /// grid and the planet dots) and does only what changes the lists.
    virtual bool keepsPicture() const { return true; }
};

/// A surface that keeps no picture, for running the map commands where nothing is shown (the
/// command-line tool): it takes every size up to MaxSurfacePixels and draws nothing, so the
/// commands change the lists exactly as on a bitmap that could be allocated.
class NullSurface : public DrawSurface {
  public:
    bool setSize(int width, int height) override {
        if (width <= 0 || height <= 0 || std::int64_t{width} * height > MaxSurfacePixels)
            return false;
        width_ = width;
        height_ = height;
        return true;
    }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void fill(Rgb) override {}
    void setPen(Rgb, int) override {}
    void line(int, int, int, int) override {}
    void ellipse(int, int, int, int) override {}
    void text(int, int, std::string_view, Rgb) override {}
    TextExtent textExtent(std::string_view) const override { return {}; }
    bool keepsPicture() const override { return false; }

  private:
    int width_ = 0;
    int height_ = 0;
};

} // namespace krt
