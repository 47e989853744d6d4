// The map view around the bitmap: painting the visible part of a 4000 x 4000 map zoomed out
// (1/4, from a halved copy; 2/3, from the bitmap itself), at 1 and zoomed in (4), the kind marks
// over 140 000 planets, the index built once per drawing, and the pointer's lookup.
//
//   build/release/bench/map_view_bench --benchmark_repetitions=10
//       --benchmark_report_aggregates_only=true   (one command line)

#include "app/map_image.h"
#include "bench/qt_benchmark_main.h"
#include "generator/random.h"
#include "map/records.h"
#include "picture/map_marks.h"
#include "picture/qimage_surface.h"
#include "text/fields.h"
#include "view/map_index.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace krt;

// The view's size in device pixels: a window on a full-HD screen.
const QSize Viewport(1400, 900);

struct Map {
    LineList clusters, planets;
    MapViewInputs in;
};

// 800 light years at scale 5 (4000 x 4000 pixels): 10 000 clusters of 14 planets each, of
// all seven kinds.
const Map& BigMap() {
    static const Map m = [] {
        Map map;
        map.in = {800, 5, 50, 5, 3};
        RandomState random;
        const char* codes[] = {"HW", "DW", "S", "B", "N", "N", "R", "T"};
        for (int c = 0; c < 10000; ++c) {
            const double cx = RandomReal(random, 0, 800), cy = RandomReal(random, 0, 800);
            map.clusters.add(FixedText(cx, 2) + " " + FixedText(cy, 2) + (c % 5 ? " 1" : " 0"));
            for (int p = 0; p < 14; ++p) {
                PlanetValues v;
                v.number = map.planets.count() + 1;
                v.name = std::string(codes[p % 8]) + "-1234-56";
                v.production = "Drive";
                v.x = cx + RandomReal(random, -5, 5);
                v.y = cy + RandomReal(random, -5, 5);
                v.size = RandomReal(random, 1, 1000);
                v.resources = RandomReal(random, 1, 10);
                map.planets.add(BuildPlanetLine(1, v) + " <\\Uninhabited\\>");
            }
        }
        return map;
    }();
    return m;
}

// One repaint of the whole view: the part of the zoomed map in the middle of the bitmap.
void BM_PaintVisiblePart(benchmark::State& state) {
    const double zoom = static_cast<double>(state.range(0)) / static_cast<double>(state.range(1));
    const Map& m = BigMap();
    MapImage image;
    LineList clusters = m.clusters;
    QImageSurface surface(image.image());
    DrawMap(surface, m.in, clusters, m.planets);
    surface.finish();
    image.imageChanged();
    image.setZoom(zoom);
    const QSize shown(static_cast<int>(4000 * zoom), static_cast<int>(4000 * zoom));
    const QPoint offset(std::max(0, (shown.width() - Viewport.width()) / 2),
                        std::max(0, (shown.height() - Viewport.height()) / 2));
    QImage target(Viewport, QImage::Format_RGB32);
    {
        QPainter first(&target); // builds the halved copies, once per drawing
        first.translate(-offset);
        image.paintArea(first, QRect(offset, Viewport));
    }
    for (auto _ : state) {
        QPainter painter(&target);
        painter.translate(-offset);
        image.paintArea(painter, QRect(offset, Viewport));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintVisiblePart)
    ->Args({1, 4})
    ->Args({2, 3})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond);

// The first paint after a drawing zoomed out: the halved copies are made from the bitmap.
void BM_FirstPaintZoomedOut(benchmark::State& state) {
    const Map& m = BigMap();
    MapImage image;
    LineList clusters = m.clusters;
    QImageSurface surface(image.image());
    DrawMap(surface, m.in, clusters, m.planets);
    surface.finish();
    image.setZoom(0.25);
    QImage target(Viewport, QImage::Format_RGB32);
    for (auto _ : state) {
        image.imageChanged();
        QPainter painter(&target);
        image.paintArea(painter, QRect(QPoint(), Viewport));
    }
}
BENCHMARK(BM_FirstPaintZoomedOut)->Unit(benchmark::kMillisecond);

// The kind marks and race names over the whole map (zoom 1/4: every planet is in the view),
// and over the visible part at 1:1.
void BM_KindMarks(benchmark::State& state) {
    const double zoom = 1.0 / static_cast<double>(state.range(0));
    const Map& m = BigMap();
    const MapIndex index = MapIndex::Build(m.in, m.clusters, m.planets);
    QImage target(Viewport, QImage::Format_RGB32);
    const MarkPlacement at{zoom, {}, 1};
    std::size_t inView = 0;
    index.forPlanetsIn({0, 0, static_cast<std::int64_t>(Viewport.width() / zoom),
                        static_cast<std::int64_t>(Viewport.height() / zoom)},
                       [&](int) { ++inView; });
    state.counters["planets"] = static_cast<double>(inView);
    for (auto _ : state) {
        QPainter painter(&target);
        PaintKindMarks(painter, index, at, QRect(QPoint(), Viewport));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_KindMarks)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);

// The index of a drawing, built once per redraw.
void BM_BuildIndex(benchmark::State& state) {
    const Map& m = BigMap();
    for (auto _ : state) {
        MapIndex index = MapIndex::Build(m.in, m.clusters, m.planets);
        benchmark::DoNotOptimize(index.planets().data());
    }
    state.counters["planets"] = static_cast<double>(m.planets.count());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

// One pointer move: the planets near the pointer and the cluster under it, with the lines of
// what was found read for the tooltip. Tolerance argument in bitmap pixels (2 at 1:1, 64 at
// 1/16).
void BM_HoverLookup(benchmark::State& state) {
    const Map& m = BigMap();
    const MapIndex index = MapIndex::Build(m.in, m.clusters, m.planets);
    const double tolerance = static_cast<double>(state.range(0));
    RandomState random;
    std::vector<QPointF> points;
    for (int i = 0; i < 4096; ++i)
        points.emplace_back(RandomReal(random, 0, 4000), RandomReal(random, 0, 4000));
    std::size_t k = 0, found = 0;
    for (auto _ : state) {
        const QPointF p = points[k++ % points.size()];
        const std::vector<int> near = index.planetsNear(p.x(), p.y(), tolerance);
        for (std::size_t i = 0; i < near.size() && i < 5; ++i)
            benchmark::DoNotOptimize(ReadPlanetDetails(
                m.planets.get(index.planets()[static_cast<std::size_t>(near[i])].line)));
        const std::vector<int> under = index.clustersAt(p.x(), p.y(), tolerance);
        found += near.size() + under.size();
    }
    state.counters["found"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HoverLookup)->Arg(2)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return krt::bench::RunQtBenchmarks<QApplication>(argc, argv);
}
