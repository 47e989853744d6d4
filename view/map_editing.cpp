/*
 * Carries out single edits on the cluster and planet lists. PlaceByMode chooses a helper by mode;
 * the helper appends the new line first and paints it afterwards, and finish() runs only when
 * something was drawn. Nothing is remembered between calls, since lists, surface and random state
 * all come from the caller.
 */
#include "view/map_editing.h"

#include "generator/planet_kinds.h"
#include "map/records.h"
#include "text/fields.h"
#include "view/map_view.h"

#include <cstdint>

namespace krt {

namespace {

using detail::EllipseBox;

void PlaceCluster(DrawSurface& surface, const PlaceInputs& in, int scale, int x, int y,
                  LineList& clusters) {
    const bool race = in.mode == PlaceRaceCluster;
    clusters.add(
        BuildClusterLine(static_cast<double>(x) / scale, static_cast<double>(y) / scale, race));
    // Widened to 64 bits before multiplying, so a large radius times the scale cannot overflow an
    // int. Radius 5 at scale 10 gives a box reaching 50 pixels each way.
    const std::int64_t r = std::int64_t{in.clusterRadius} * scale;
    const Rgb colour = race ? Yellow : Silver;
    surface.setPen(colour, 1);
    EllipseBox(surface, x - r, y - r, x + r, y + r);
    // The line is already in the list, so count() - 1 is its index: the first cluster reads "N=0".
    surface.text(x, y, "N=" + std::to_string(clusters.count() - 1), colour);
}

bool PlacePlanet(RandomState& random, DrawSurface& surface, const PlaceInputs& in, int scale, int x,
                 int y, LineList& planets) {
    // An entry without a kind leaves before any draw, so the random sequence stays where it was.
    const std::optional<PlanetKind> kind = KindForEntry(in.kindEntry);
    if (!kind)
        return false;
    // The order of the draws is fixed: the kind's size and resources, then the name.
    const KindValues values = ManualKindValues(random, *kind);
    PlanetValues v;
    v.name = PlanetName(random, *kind);
    v.production = "Drive";
    v.number = planets.count() + 1;
    v.x = static_cast<double>(x) / scale;
    v.y = static_cast<double>(y) / scale;
    v.size = values.size;
    v.resources = values.resources;
    planets.add(BuildPlanetLine(1, v) + " " + OwnerTag("Uninhabited"));
    surface.setPen(Lime, 1);
    EllipseBox(surface, std::int64_t{x} - 1, std::int64_t{y} - 1, std::int64_t{x} + 1,
               std::int64_t{y} + 1);
    return true;
}

} // namespace

Placed PlaceByMode(RandomState& random, DrawSurface& surface, const PlaceInputs& in, int x, int y,
                   LineList& clusters, LineList& planets) {
    // Raised to at least 1 here, because both helpers divide by it.
    const int scale = EffectiveScale(in.scale);
    switch (in.mode) {
    case PlaceRaceCluster:
    case PlaceEmptyCluster:
        PlaceCluster(surface, in, scale, x, y, clusters);
        surface.finish();
        return Placed::Cluster;
    case PlaceSinglePlanet:
        if (!PlacePlanet(random, surface, in, scale, x, y, planets))
            return Placed::Nothing;
        surface.finish();
        return Placed::Planet;
    default:
        return Placed::Nothing;
    }
}

// Show 3 couples too: mode 1 with show 3 gives true, with show 1 false.
bool ModeCoupling(int mode, int show) {
    return (mode == PlaceRaceCluster || mode == PlaceEmptyCluster) && show != 1;
}

std::string ToggledStatusLine(std::string_view line) {
    const std::string f1 = FieldText(SpaceDelimiters, line, 1).text;
    const std::string f2 = FieldText(SpaceDelimiters, line, 2).text;
    const std::string f3 = FieldText(SpaceDelimiters, line, 3).text;
    return f1 + " " + f2 + (TextToInt(f3, 0) > 0 ? " 0" : " 1");
}

bool ToggleStatus(LineList& clusters, int selected) {
    if (selected < 0 || selected >= clusters.count())
        return false;
    // ToggledStatusLine returns a string of its own, so put() never reads from the line it
    // replaces.
    clusters.put(selected, ToggledStatusLine(clusters.get(selected)));
    return true;
}

bool DeleteSelectedLine(LineList& list, int selected) {
    // An empty list refuses every index, -1 included.
    if (selected < 0 || selected >= list.count())
        return false;
    list.remove(selected);
    return true;
}

} // namespace krt
