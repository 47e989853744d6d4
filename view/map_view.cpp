#include "view/map_view.h"

#include "map/records.h"
#include "text/fields.h"
#include "view/parallel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>
#include <vector>

namespace krt {

namespace {

using detail::ClampPixel;
using detail::EllipseBox;

std::int64_t PixelOf(double lightYears, int scale) {
    return RoundHalfEven(lightYears * scale);
}

void DrawGrid(DrawSurface& surface, std::int64_t w, int scale, int step) {
    const std::int64_t h = w;
    const int wi = ClampPixel(w), hi = ClampPixel(h);
    surface.setPen(Navy, 1);
    std::int64_t p = 0;
    while (p < w) {
        p += step;
        const int pi = ClampPixel(p);
        const std::string label =
            std::to_string(RoundHalfEven(static_cast<double>(p) / static_cast<double>(scale)));
        const TextExtent e = surface.textExtent(label);
        surface.line(0, pi, wi, pi);
        surface.text(0, ClampPixel(p - e.height), label, Gray);
        surface.text(ClampPixel(w - 5 - e.width), ClampPixel(p - e.height), label, Gray);
        surface.line(pi, 0, pi, hi);
        surface.text(ClampPixel(p - 5 - e.width), 0, label, Gray);
        surface.text(ClampPixel(p - 5 - e.width), ClampPixel(h - e.height), label, Gray);
    }
}

// The line without its leading and trailing spaces, as TrimBlanks gives it.
std::string_view TrimmedLine(std::string_view line) {
    std::size_t b = 0, e = line.size();
    while (e > b && line[e - 1] == ' ')
        --e;
    while (b < e && line[b] == ' ')
        ++b;
    return line.substr(b, e - b);
}

// The circle and the "N=" label of usable cluster line i, centred on pixel (cx, cy); the label
// is written without a string of its own.
void DrawCluster(DrawSurface& surface, std::int64_t cx, std::int64_t cy, bool race, int i,
                 std::int64_t r) {
    const Rgb colour = race ? Yellow : Silver;
    surface.setPen(colour, 1);
    EllipseBox(surface, cx - r, cy - r, cx + r, cy + r);
    char label[16] = {'N', '='};
    const char* end = std::to_chars(label + 2, label + sizeof label, i).ptr;
    surface.text(ClampPixel(cx), ClampPixel(cy),
                 std::string_view(label, static_cast<std::size_t>(end - label)), colour);
}

void DrawCluster(DrawSurface& surface, const ClusterReading& c, int i, int scale, std::int64_t r) {
    DrawCluster(surface, PixelOf(c.x, scale), PixelOf(c.y, scale), c.isRace(), i, r);
}

// With no surface (the bitmap was refused) only the lines are written back, exactly as a
// drawing would leave them. Returns whether a line was written back changed.
bool DrawClusters(DrawSurface* surface, LineList& clusters, int scale, int clusterRadius,
                  const std::function<void()>& events) {
    bool changed = false;
    const std::int64_t r = std::int64_t{clusterRadius} * scale;
    // The lines are read a block at a time on a few threads (the reading is most of the work,
    // and each line's own), then drawn and written back in the order of the list.
    constexpr int Block = 16 * DrawStep;
    struct Read {
        std::size_t from = 0, size = 0; // the trimmed line within the line
        bool usable = false, race = false;
        std::int64_t cx = 0, cy = 0;
    };
    const int n = clusters.count();
    std::vector<Read> reads(static_cast<std::size_t>(std::min(n, Block)));
    for (int begin = 0; begin < n; begin += Block) {
        const int size = std::min(Block, n - begin);
        ParallelFor((size + DrawStep - 1) / DrawStep, [&](int part) {
            const int from = part * DrawStep, to = std::min(size, from + DrawStep);
            for (int i = from; i < to; ++i) {
                const std::string_view line = clusters.get(begin + i);
                const std::string_view t = TrimmedLine(line);
                Read& d = reads[static_cast<std::size_t>(i)];
                d.from = static_cast<std::size_t>(t.data() - line.data());
                d.size = t.size();
                d.usable = false;
                if (t.empty())
                    continue;
                const ClusterReading c = ReadClusterLine(t);
                d.usable = c.usable;
                d.race = c.isRace();
                if (c.usable) {
                    d.cx = PixelOf(c.x, scale);
                    d.cy = PixelOf(c.y, scale);
                }
            }
        });
        for (int k = 0; k < size; ++k) {
            const int i = begin + k;
            if (events && i % DrawStep == DrawStep - 1)
                events();
            const Read& d = reads[static_cast<std::size_t>(k)];
            if (d.usable && surface)
                DrawCluster(*surface, d.cx, d.cy, d.race, i, r);
            // The line as it is written back: trimmed, or emptied when unusable.
            const std::size_t kept = d.usable ? d.size : 0;
            if (kept != clusters.get(i).size()) {
                clusters.put(i, std::string(clusters.get(i).substr(d.from, kept)));
                changed = true;
            }
        }
    }
    return changed;
}

// A planet's dot needs only its place and whether ParsePlanetLine finds the line valid, that is
// whether it has a name (a fourth field); reading these alone spares the full parse's eleven
// number reads for every planet of the map.
bool ReadPlanetDot(std::string_view line, double& x, double& y) {
    PlanetPosition p;
    if (!ReadNamedPlanetPosition(line, p))
        return false;
    x = p.x;
    y = p.y;
    return true;
}

void DrawPlanets(DrawSurface& surface, const LineList& planets, int scale,
                 const std::function<void()>& events) {
    surface.setPen(Lime, 1);
    // The dots' places are read a block at a time on a few threads (the reading is most of the
    // work, and each line's own), then drawn in the order of the list. While one block is drawn
    // (and the window's events are answered between its steps), the next one is read: the list
    // does not change meanwhile, as no other command runs while a map is drawn.
    constexpr int Block = 16 * DrawStep;
    struct Dot {
        bool valid = false;
        std::int64_t x = 0, y = 0;
    };
    const LineList& lines = planets;
    const int n = lines.count();
    const auto read = [&lines, scale](int begin, int size, std::vector<Dot>& dots, int threads) {
        ParallelFor((size + DrawStep - 1) / DrawStep,
                    [&](int part) {
                        const int from = part * DrawStep, to = std::min(size, from + DrawStep);
                        for (int i = from; i < to; ++i) {
                            double x = 0, y = 0;
                            Dot& d = dots[static_cast<std::size_t>(i)];
                            d.valid = ReadPlanetDot(lines.get(begin + i), x, y);
                            if (d.valid) {
                                d.x = PixelOf(x, scale);
                                d.y = PixelOf(y, scale);
                            }
                        }
                    },
                    threads);
    };
    std::vector<Dot> dots(static_cast<std::size_t>(std::min(n, Block)));
    std::vector<Dot> next(n > Block ? dots.size() : 0);
    // The drawing thread is one of the few: the reader of the next block uses one fewer.
    const int readers = std::max(1, WorkerCount() - 1);
    if (n > 0)
        read(0, std::min(Block, n), dots, WorkerCount());
    int drawn = 0;
    for (int begin = 0; begin < n; begin += Block) {
        const int size = std::min(Block, n - begin);
        std::jthread reader;
        if (const int after = begin + Block; after < n)
            reader = std::jthread(
                [&, after] { read(after, std::min(Block, n - after), next, readers); });
        for (int i = 0; i < size; ++i) {
            if (events && ++drawn % DrawStep == 0)
                events();
            const Dot& d = dots[static_cast<std::size_t>(i)];
            if (d.valid)
                EllipseBox(surface, d.x - 1, d.y - 1, d.x + 1, d.y + 1);
        }
        if (reader.joinable())
            reader.join();
        dots.swap(next);
    }
}

} // namespace

void DrawClustersFrom(DrawSurface& surface, int scale, int clusterRadius, const LineList& clusters,
                      int from) {
    scale = EffectiveScale(scale);
    const std::int64_t r = std::int64_t{clusterRadius} * scale;
    for (int i = std::max(from, 0); i < clusters.count(); ++i) {
        const ClusterReading c = ReadClusterLine(clusters.get(i));
        if (c.usable)
            DrawCluster(surface, c, i, scale, r);
    }
    surface.finish();
}

namespace detail {

int ClampPixel(std::int64_t v) {
    return static_cast<int>(std::clamp(v, -PixelLimit, PixelLimit));
}

void EllipseBox(DrawSurface& surface, std::int64_t left, std::int64_t top, std::int64_t right,
                std::int64_t bottom) {
    const bool inRange = std::min({left, top, right, bottom}) >= -PixelLimit &&
                         std::max({left, top, right, bottom}) <= PixelLimit;
    if (!inRange) {
        const bool offBitmap = std::max(left, right) < 0 || std::max(top, bottom) < 0 ||
                               std::min(left, right) >= surface.width() ||
                               std::min(top, bottom) >= surface.height();
        if (offBitmap)
            return;
    }
    surface.ellipse(ClampPixel(left), ClampPixel(top), ClampPixel(right), ClampPixel(bottom));
}

} // namespace detail

std::int64_t RoundHalfEven(double value) {
    // Saturates far beyond any pixel or readout so the conversion to an integer is defined.
    constexpr double limit = 4.0e18;
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, -limit, limit);
    double f = std::floor(value);
    const double d = value - f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0))
        f += 1.0;
    return static_cast<std::int64_t>(f);
}

std::int64_t MapPixels(int mapSize, int scale) {
    return std::int64_t{mapSize} * scale;
}

DrawMapResult DrawMap(DrawSurface& surface, const MapViewInputs& in, LineList& clusters,
                      const LineList& planets, const std::function<void()>& events) {
    DrawMapResult result;
    result.scale = in.scale;
    if (in.mapSize <= 0)
        return result;
    const int scale = EffectiveScale(in.scale);
    result.scale = scale;

    const bool showClusters = in.show == 1 || in.show == 3;
    const std::int64_t w = MapPixels(in.mapSize, scale);
    if (w > MaxSurfacePixels || w * w > MaxSurfacePixels ||
        !surface.setSize(static_cast<int>(w), static_cast<int>(w))) {
        // Too large to draw: the pixels are refused, the cluster list is not.
        if (showClusters)
            result.clustersChanged =
                DrawClusters(nullptr, clusters, scale, in.clusterRadius, events);
        result.clustersWrittenBack = showClusters;
        return result;
    }
    result.drawn = true;
    surface.fill(Black);
    // A new bitmap of a large map takes a while to fill.
    if (events)
        events();

    const bool paints = surface.keepsPicture();
    if (paints && in.gridStep > 0)
        DrawGrid(surface, w, scale, in.gridStep);
    if (showClusters)
        result.clustersChanged = DrawClusters(&surface, clusters, scale, in.clusterRadius, events);
    result.clustersWrittenBack = showClusters;
    if (paints && (in.show == 2 || in.show == 3))
        DrawPlanets(surface, planets, scale, events);
    // A surface that batches fills and draws the large bitmap in parts, with events between.
    if (events)
        while (surface.completeStep())
            events();
    surface.finish();
    return result;
}

std::string PointerReadout(int x, int y, int scale) {
    const double s = EffectiveScale(scale);
    return "X=" + std::to_string(RoundHalfEven(x / s)) +
           "  Y=" + std::to_string(RoundHalfEven(y / s));
}

} // namespace krt
