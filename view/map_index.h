#pragma once

// What the drawn map shows where: every cluster circle and planet dot of the last drawing, at
// its bitmap pixel, with a grid over the bitmap so that the window finds what lies under the
// pointer, or inside the visible part of the view, without walking the lists. Built once per
// drawing from the same lists and inputs as DrawMap, by the same reading rules, so it holds
// exactly what the bitmap shows.

#include "generator/planet_kinds.h"
#include "text/line_list.h"
#include "view/map_view.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

/// A planet dot of the map.
struct MapPlanet {
    int line = 0;       // index in the planet list
    std::int64_t x = 0; // the dot's centre pixel
    std::int64_t y = 0;
    std::optional<PlanetKind> kind; // from the name's code; none for an unknown code
};

/// A cluster circle of the map.
struct MapCluster {
    int line = 0;       // index in the cluster list, the N of its "N=" label
    std::int64_t x = 0; // the centre pixel
    std::int64_t y = 0;
    std::int64_t radius = 0; // in pixels
    bool race = false;
    /// The race number Generate gives the cluster (RaceName), 0 for an empty cluster.
    std::int32_t raceNumber = 0;
};

/// A pixel rectangle [left, right) x [top, bottom).
struct PixelRect {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

class MapIndex {
  public:
    /// An empty index: nothing is drawn.
    MapIndex() = default;

    /// The circles and dots DrawMap draws for these inputs and lists: clusters for shows 1
    /// and 3, planets for 2 and 3; none when the map size is 0 or less. The cluster lines are
    /// read as they stand (after a drawing they are the written-back lines).
    static MapIndex Build(const MapViewInputs& in, const LineList& clusters,
                          const LineList& planets);

    /// Takes in the lines added at the end of the lists since the index was built, as placing
    /// adds them (and draws them onto the bitmap). They are looked up one by one until the next
    /// Build puts them on the grid. Lists that got shorter are left alone: only a redraw, and
    /// so a Build, shows them anew.
    void extend(const LineList& clusters, const LineList& planets);

    /// The side of the indexed bitmap in pixels, and its scale.
    std::int64_t side() const { return side_; }
    int scale() const { return scale_; }

    const std::vector<MapPlanet>& planets() const { return planets_; }
    const std::vector<MapCluster>& clusters() const { return clusters_; }

    /// Positions (x, y) below are bitmap positions as reals: pixel (px, py) covers
    /// [px, px + 1) x [py, py + 1), so a dot or circle centred on it has its centre at
    /// (px + 0.5, py + 0.5).
    ///
    /// The planets whose dot centre lies within `radius` pixels of (x, y), as indexes into
    /// planets(): the nearest first, and of equally near ones the later line first, since it
    /// is drawn on top.
    std::vector<int> planetsNear(double x, double y, double radius) const;
    /// The clusters whose circle holds (x, y) (or, for a circle smaller than `tolerance`,
    /// whose centre lies within it), as indexes into clusters(): the later line first, since
    /// its black interior hides the earlier circles inside it.
    std::vector<int> clustersAt(double x, double y, double tolerance) const;
    /// Calls `visit` with the index of every planet whose dot centre lies in the area, cell by
    /// cell (not in line order).
    template <class Visit> void forPlanetsIn(const PixelRect& area, Visit&& visit) const;

  private:
    void addCluster(int line, std::string_view text);
    void addPlanet(int line, std::string_view text);
    /// The planet lines from planetLines_ on, read a block at a time on a few threads.
    void addPlanets(const LineList& planets);

    struct Grid {
        std::int64_t cell = 1;
        int columns = 0, rows = 0;
        std::vector<int> start; // columns * rows + 1 offsets into items
        std::vector<int> items;
        int column(std::int64_t x) const;
        int row(std::int64_t y) const;
    };

    MapViewInputs in_;
    std::int64_t side_ = 0;
    int scale_ = 1;
    /// Lines of the lists read so far, and the races counted in them.
    int clusterLines_ = 0, planetLines_ = 0;
    std::int32_t races_ = 0;
    /// planets_ and clusters_ from these on are not on the grid (added by extend).
    std::size_t griddedPlanets_ = 0, griddedClusters_ = 0;
    std::vector<MapPlanet> planets_;
    std::vector<MapCluster> clusters_;
    Grid planetGrid_;
    Grid clusterGrid_;
};

template <class Visit> void MapIndex::forPlanetsIn(const PixelRect& area, Visit&& visit) const {
    if (planets_.empty() || area.right <= area.left || area.bottom <= area.top)
        return;
    const Grid& g = planetGrid_;
    const int c0 = g.column(area.left), c1 = g.column(area.right - 1);
    const int r0 = g.row(area.top), r1 = g.row(area.bottom - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const std::size_t cell = static_cast<std::size_t>(r) * g.columns + c;
            for (int k = g.start[cell]; k < g.start[cell + 1]; ++k) {
                const MapPlanet& p = planets_[static_cast<std::size_t>(g.items[k])];
                if (p.x >= area.left && p.x < area.right && p.y >= area.top && p.y < area.bottom)
                    visit(g.items[k]);
            }
        }
    for (std::size_t i = griddedPlanets_; i < planets_.size(); ++i) {
        const MapPlanet& p = planets_[i];
        if (p.x >= area.left && p.x < area.right && p.y >= area.top && p.y < area.bottom)
            visit(static_cast<int>(i));
    }
}

/// The kind a planet's name gives: the code before the first "-" ("HW-0100-12" is HW).
std::optional<PlanetKind> KindOfName(std::string_view name);

/// A planet line's fields as written, for the pointer's inspection. Texts are Windows-1251.
struct PlanetDetails {
    std::string number;    // field 1
    std::string name;      // field 4
    std::string size;      // S, field 5
    std::string resources; // R, field 8
    std::string owner;     // the text of the owner tag "<\...\>", empty without one
};
PlanetDetails ReadPlanetDetails(std::string_view line);

/// Where a selected list line lies on the bitmap: its centre pixel and the radius in pixels
/// of what the map draws there (the circle, or the dot's 1).
struct MapSpot {
    std::int64_t x = 0, y = 0, radius = 0;
};
/// The selected cluster line at `scale` with the cluster radius in light years; none for a
/// blank or unusable line.
std::optional<MapSpot> ClusterSpot(std::string_view line, int scale, int clusterRadius);
/// The selected planet line at `scale`; none for a line ParsePlanetLine finds invalid.
std::optional<MapSpot> PlanetSpot(std::string_view line, int scale);

/// The largest bitmap side a surface takes: 8192 for MaxSurfacePixels.
std::int64_t MaxMapSide();
/// The largest scale, at most `scale`, at which a map of `mapSize` light years fits the
/// surface cap; 0 when even scale 1 does not.
int LargestFittingScale(int mapSize, int scale);

} // namespace krt
