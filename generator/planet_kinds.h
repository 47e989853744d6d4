#pragma once

// The seven planet kinds: their codes and shown names, the fixed values of the inhabited kinds,
// the ranges the uninhabited kinds draw from, the rings and spacing thresholds inside a cluster,
// and the random planet names. A planet line has no kind column: the code is the prefix of the
// planet's name.

#include "generator/random.h"

#include <optional>
#include <string>
#include <string_view>

namespace krt {

/// In the order the generator places them: the two inhabited kinds, then the five
/// uninhabited ones.
enum class PlanetKind { HW, DW, S, B, N, R, T };

/// "HW", "DW", "S", "B", "N", "R", "T": the prefix of the planet's name.
std::string_view KindCode(PlanetKind kind);
/// "HW", "DW", "Super", "Big", "Normal", "Rich", "Trash": the name in the kind list and beside
/// the count fields.
std::string_view KindDisplayName(PlanetKind kind);
/// HW and DW.
bool IsInhabited(PlanetKind kind);

/// The two values every kind gives a planet: S (size) and R (resources).
struct KindValues {
    double size;
    double resources;
};

/// The ranges [min, max) an uninhabited kind draws its size and resources from.
struct KindRanges {
    double sizeMin, sizeMax;
    double resourcesMin, resourcesMax;
};

/// The ranges of S, B, N, R and T. HW and DW draw nothing: their ranges are empty at their
/// fixed values.
KindRanges KindValueRanges(PlanetKind kind);

/// Size, then resources, one RandomReal draw each, for S, B, N, R or T. HW and DW have fixed
/// values and draw nothing: they get their InhabitedProfile size and resources.
KindValues DrawKindValues(RandomState& random, PlanetKind kind);

/// The fixed values the generator writes for HW and DW; L is WeightedMean(population, industry).
struct InhabitedValues {
    double size, population, industry, resources;
};
/// HW: 1000, 1000, 1000, 10; DW: 500, 500, 500, 10. Any other kind: all 0.
InhabitedValues InhabitedProfile(PlanetKind kind);

/// "HW-0100-12": the code, RandomInt(100, 9999) filled to four digits, then RandomInt(10, 99)
/// filled to two. Exactly two draws, the four-digit part first. Names need not be unique.
std::string PlanetName(RandomState& random, PlanetKind kind);
/// Appends PlanetName(random, kind) to `out`, with the same two draws.
void AppendPlanetName(RandomState& random, PlanetKind kind, std::string& out);
/// Writes PlanetName(random, kind) at `to`, with the same two draws, and returns its end: at
/// most PlanetNameMaxChars characters.
char* WritePlanetName(RandomState& random, PlanetKind kind, char* to);
inline constexpr std::size_t PlanetNameMaxChars = 10;

/// Manual placement: entry index of the kind list "Ничего", "Normal", "Big", "Super", "Rich",
/// "Trash", "HW", "DW" -> kind; nullopt for entry 0 ("Ничего": nothing is placed) and for an
/// index outside the list.
std::optional<PlanetKind> KindForEntry(int entryIndex);

/// Size and resources of a manually placed planet: drawn for N, B, S, R and T, fixed without a
/// draw for HW (1000, 10) and DW (500, 10).
KindValues ManualKindValues(RandomState& random, PlanetKind kind);

/// The distances [minD, maxD) from the cluster centre a planet of a kind is placed at.
struct Ring {
    double minD, maxD;
};
/// For HW and DW: the ring of every inhabited planet after the first, which sits at the centre.
Ring KindRing(PlanetKind kind, double radius);

/// Least distance between two inhabited planets of a cluster: radius / 5, at least 10.
double InhabitedSpacing(double radius);
/// Least distance of an uninhabited planet from the planets of its cluster: radius / 5, at
/// least 5.
double UninhabitedSpacing(double radius);
/// Below this cluster radius no planets are generated; from it upwards every ring is non-empty.
inline constexpr double MinClusterRadius = 20;

} // namespace krt
