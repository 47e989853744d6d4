#pragma once

// Map editing over the two lists: placing clusters and single planets by a click on the map
// (drawn at once onto the surface, no redraw), the coupling of the placing mode with the view,
// toggling a cluster's status and deleting a selected line. Each function takes the control
// values it needs as the window reads them at that moment; where a function's result says
// so, the window then runs DrawMap. The confirmation of a new map and the saving of
// "!CL.txt" are the window's.

#include "generator/random.h"
#include "text/line_list.h"
#include "view/draw_surface.h"

#include <string>
#include <string_view>

namespace krt {

/// Placing modes, RG1's item index.
enum PlaceMode : int {
    PlaceNothing = 0,
    PlaceRaceCluster = 1,
    PlaceEmptyCluster = 2,
    PlaceSinglePlanet = 3
};

/// The control values one click reads.
struct PlaceInputs {
    int mode = PlaceNothing; // RG1
    int scale = 1;           // SE_PixYe; below 1 counts as 1 (EffectiveScale)
    int clusterRadius = 0;   // SE_SizeC, light years
    int kindEntry = 0;       // CB_What's item index: 0 "Ничего", 1 "Normal" ... 7 "DW"
};

/// Which list a click changed, so the window knows which list box to refresh.
enum class Placed { Nothing, Cluster, Planet };

/// Image1MouseDown at pixel (x, y). Modes 1 and 2 append "X Y 1" / "X Y 0" (two decimals of
/// x / scale and y / scale) to the clusters and draw the circle centred on the clicked pixel
/// with "N=" and the new line's index; mode 3 with a kind entry above 0 draws the kind's
/// values and then the name from `random`, appends the planet line with number
/// count + 1 and the "<\Uninhabited\>" tag, and draws a lime dot. Anything else does nothing.
Placed PlaceByMode(RandomState& random, DrawSurface& surface, const PlaceInputs& in, int x, int y,
                   LineList& clusters, LineList& planets);

/// RG1Click: true when the chosen mode is a cluster mode and RG2 is not at 1 ("Кластеры");
/// the window then sets RG2 to 1 and runs DrawMap. Modes 0 and 3 never couple.
bool ModeCoupling(int mode, int show);

/// The cluster line with its status turned over: fields 1 and 2 as they stand, then "0" when
/// field 3 reads above 0, "1" otherwise; fields behind the third are dropped.
std::string ToggledStatusLine(std::string_view line);

/// N4Click: toggles the selected cluster line. False (nothing done) when no line is selected
/// (selected outside [0, count)); true: the window runs DrawMap.
bool ToggleStatus(LineList& clusters, int selected);

/// N3Click and N5Click: deletes the selected line. False (nothing done) when no line is
/// selected; true: the window runs DrawMap.
bool DeleteSelectedLine(LineList& list, int selected);

} // namespace krt
