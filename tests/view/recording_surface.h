#pragma once

// A drawing surface that records every call as one line of text, for checking the exact
// sequence the map view and the editing commands draw. Text extents are fixed: 6 pixels per
// character, 13 pixels high.

#include "view/draw_surface.h"

#include <string>
#include <vector>

namespace krt::test {

class RecordingSurface : public DrawSurface {
  public:
    std::vector<std::string> calls;
    /// setSize refuses sizes above this many pixels (besides the common cap).
    long long refuseAbove = MaxSurfacePixels;

    bool setSize(int width, int height) override {
        if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > refuseAbove) {
            calls.push_back("refused " + std::to_string(width) + "x" + std::to_string(height));
            return false;
        }
        w_ = width;
        h_ = height;
        calls.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    void fill(Rgb c) override { calls.push_back("fill " + Colour(c)); }
    void setPen(Rgb c, int width) override {
        calls.push_back("pen " + Colour(c) + " " + std::to_string(width));
    }
    void line(int x1, int y1, int x2, int y2) override {
        calls.push_back("line " + Nums({x1, y1, x2, y2}));
    }
    void ellipse(int l, int t, int r, int b) override {
        calls.push_back("ellipse " + Nums({l, t, r, b}));
    }
    void text(int x, int y, std::string_view s, Rgb c) override {
        calls.push_back("text " + Nums({x, y}) + " \"" + std::string(s) + "\" " + Colour(c));
    }
    TextExtent textExtent(std::string_view s) const override {
        return {6 * static_cast<int>(s.size()), 13};
    }

    static std::string Colour(Rgb c) {
        if (c == Black)
            return "black";
        if (c == Navy)
            return "navy";
        if (c == Gray)
            return "gray";
        if (c == Yellow)
            return "yellow";
        if (c == Silver)
            return "silver";
        if (c == Lime)
            return "lime";
        return Nums({c.r, c.g, c.b});
    }

  private:
    static std::string Nums(std::initializer_list<int> v) {
        std::string out;
        for (int n : v) {
            if (!out.empty())
                out += ' ';
            out += std::to_string(n);
        }
        return out;
    }
    int w_ = 0, h_ = 0;
};

} // namespace krt::test
