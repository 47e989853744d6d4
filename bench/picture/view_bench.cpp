// DrawMap of a 4000 x 4000 pixel map holding 1000 clusters of 14 planets each.
//
//   build/release/bench/view_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only

#include "bench/qt_benchmark_main.h"
#include "generator/random.h"
#include "map/records.h"
#include "picture/qimage_surface.h"
#include "text/fields.h"
#include "view/map_view.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace krt;

struct Map {
    LineList clusters, planets;
};

// Clusters at random spots of the map, each with 14 planets within its radius.
Map MakeMap(int mapSize, int radius) {
    RandomState random;
    Map m;
    for (int c = 0; c < 1000; ++c) {
        const double cx = RandomReal(random, 0, mapSize), cy = RandomReal(random, 0, mapSize);
        m.clusters.add(FixedText(cx, 2) + " " + FixedText(cy, 2) + (c % 5 ? " 1" : " 0"));
        for (int p = 0; p < 14; ++p) {
            PlanetValues v;
            v.number = m.planets.count() + 1;
            v.name = "N-1234-56";
            v.production = "Drive";
            v.x = cx + RandomReal(random, -radius, radius);
            v.y = cy + RandomReal(random, -radius, radius);
            v.size = RandomReal(random, 1, 1000);
            v.resources = RandomReal(random, 1, 10);
            m.planets.add(BuildPlanetLine(1, v) + " <\\Race001\\>");
        }
    }
    return m;
}

// Takes every drawing call and keeps nothing: what DrawMap itself costs, the painting left out.
class DiscardingSurface : public DrawSurface {
  public:
    bool setSize(int w, int h) override {
        w_ = w;
        h_ = h;
        return true;
    }
    int width() const override { return w_; }
    int height() const override { return h_; }
    void fill(Rgb) override {}
    void setPen(Rgb, int) override {}
    void line(int, int, int, int) override {}
    void ellipse(int, int, int, int) override { benchmark::ClobberMemory(); }
    void text(int, int, std::string_view, Rgb) override {}
    TextExtent textExtent(std::string_view s) const override {
        return {6 * static_cast<int>(s.size()), 13};
    }

  private:
    int w_ = 0, h_ = 0;
};

// Arguments: map size (light years), scale; the cluster radius is 25 and the grid step 50,
// the program's first-run values, and the view shows everything.
template <class Surface> void BM_DrawMap(benchmark::State& state) {
    const int mapSize = static_cast<int>(state.range(0));
    const int scale = static_cast<int>(state.range(1));
    Map m = MakeMap(mapSize, 25);
    Surface surface;
    const MapViewInputs in{mapSize, scale, 50, 25, 3};
    for (auto _ : state) {
        DrawMap(surface, in, m.clusters, m.planets);
        benchmark::DoNotOptimize(surface.width());
    }
}

BENCHMARK_TEMPLATE(BM_DrawMap, QImageSurface)
    ->Args({2000, 2})
    ->Args({800, 5})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DrawMap, DiscardingSurface)->Args({2000, 2})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return krt::bench::RunQtBenchmarks<QGuiApplication>(argc, argv);
}
