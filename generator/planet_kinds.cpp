/*
 * Maps each planet kind to its names, values, ring and spacings through constant tables, and draws
 * the random parts from the caller's RandomState. Nothing else is kept between calls, so results
 * depend only on the arguments and that state. The three name functions form a chain ending in
 * WritePlanetName, and manual placement goes through DrawKindValues, so each path has one place
 * where its draws happen.
 */
#include "generator/planet_kinds.h"

#include "generator/random.h"
#include "text/fields.h"

namespace krt {

namespace {

struct KindNames {
    std::string_view code;
    std::string_view display;
};

// In the order of the PlanetKind enumerators.
constexpr KindNames kKindNames[] = {
    {"HW", "HW"},    {"DW", "DW"},  {"S", "Super"}, {"B", "Big"},
    {"N", "Normal"}, {"R", "Rich"}, {"T", "Trash"},
};

const KindNames& NamesOf(PlanetKind kind) {
    // The enumerator's value is the row number, so a new or moved kind needs its row at the same
    // position.
    return kKindNames[static_cast<int>(kind)];
}

} // namespace

std::string_view KindCode(PlanetKind kind) {
    return NamesOf(kind).code;
}

std::string_view KindDisplayName(PlanetKind kind) {
    return NamesOf(kind).display;
}

bool IsInhabited(PlanetKind kind) {
    return kind == PlanetKind::HW || kind == PlanetKind::DW;
}

KindRanges KindValueRanges(PlanetKind kind) {
    switch (kind) {
    case PlanetKind::HW:
        return {1000, 1000, 10, 10};
    case PlanetKind::DW:
        return {500, 500, 10, 10};
    case PlanetKind::S:
        return {1500, 2500, 0.1, 3};
    case PlanetKind::B:
        return {1000, 2000, 1, 10};
    case PlanetKind::N:
        return {1, 1000, 1, 10};
    case PlanetKind::R:
        return {1, 500, 5, 25};
    case PlanetKind::T:
        return {0, 10, 0.1, 1};
    }
    // Reached only by a value outside the enumerators; with these empty ranges RandomReal returns
    // 0 without a draw.
    return {0, 0, 0, 0};
}

KindValues DrawKindValues(RandomState& random, PlanetKind kind) {
    if (IsInhabited(kind)) {
        // Returning here leaves the state untouched; a draw added for HW or DW would shift all
        // later draws of the run.
        InhabitedValues p = InhabitedProfile(kind);
        return {p.size, p.resources};
    }
    KindRanges r = KindValueRanges(kind);
    // Two statements: the size is drawn before the resources.
    double size = RandomReal(random, r.sizeMin, r.sizeMax);
    double resources = RandomReal(random, r.resourcesMin, r.resourcesMax);
    return {size, resources};
}

InhabitedValues InhabitedProfile(PlanetKind kind) {
    switch (kind) {
    case PlanetKind::HW:
        return {1000, 1000, 1000, 10};
    case PlanetKind::DW:
        return {500, 500, 500, 10};
    default:
        return {0, 0, 0, 0};
    }
}

std::string PlanetName(RandomState& random, PlanetKind kind) {
    std::string name;
    AppendPlanetName(random, kind, name);
    return name;
}

void AppendPlanetName(RandomState& random, PlanetKind kind, std::string& out) {
    // Not null-terminated: the length comes from the returned end. "HW-0100-12" fills all 10
    // characters, a one-letter code uses 9.
    char text[PlanetNameMaxChars];
    out.append(text, static_cast<std::size_t>(WritePlanetName(random, kind, text) - text));
}

char* WritePlanetName(RandomState& random, PlanetKind kind, char* to) {
    // The upper bound is exclusive, so this gives 100 to 9998 and the next draw 10 to 98.
    std::int32_t four = RandomInt(random, 100, 9999);
    std::int32_t two = RandomInt(random, 10, 99);
    // Both parts are positive and never wider than their field: the fill is a matter of
    // digits alone.
    for (char c : KindCode(kind))
        *to++ = c;
    *to++ = '-';
    // Digits come out lowest first, so the field is filled from its right end: 105 writes 5, 0, 1,
    // 0 backwards and reads "0105".
    for (int k = 3; k >= 0; --k, four /= 10)
        to[k] = static_cast<char>('0' + four % 10);
    to += 4;
    *to++ = '-';
    *to++ = static_cast<char>('0' + two / 10);
    *to++ = static_cast<char>('0' + two % 10);
    return to;
}

// The list order is not the enumerator order (entry 1 is N, whose value is 4), so a cast cannot
// replace the switch.
std::optional<PlanetKind> KindForEntry(int entryIndex) {
    switch (entryIndex) {
    case 1:
        return PlanetKind::N;
    case 2:
        return PlanetKind::B;
    case 3:
        return PlanetKind::S;
    case 4:
        return PlanetKind::R;
    case 5:
        return PlanetKind::T;
    case 6:
        return PlanetKind::HW;
    case 7:
        return PlanetKind::DW;
    default:
        return std::nullopt;
    }
}

KindValues ManualKindValues(RandomState& random, PlanetKind kind) {
    return DrawKindValues(random, kind);
}

// The rings of N, B and S adjoin: at radius 60 they are [1, 40), [40, 48) and [48, 52.5).
Ring KindRing(PlanetKind kind, double radius) {
    switch (kind) {
    case PlanetKind::HW:
    case PlanetKind::DW:
        return {radius / 4, radius / 2};
    case PlanetKind::S:
        return {4 * radius / 5, 7 * radius / 8};
    case PlanetKind::B:
        return {2 * radius / 3, 4 * radius / 5};
    case PlanetKind::N:
        return {1, 2 * radius / 3};
    case PlanetKind::R:
        return {1, radius / 2};
    case PlanetKind::T:
        return {0, 7 * radius / 8};
    }
    return {0, 0};
}

double InhabitedSpacing(double radius) {
    double d = radius / 5;
    // The floor takes over below radius 50: 40 gives 8, raised to 10.
    return d < 10 ? 10 : d;
}

double UninhabitedSpacing(double radius) {
    double d = radius / 5;
    // Here the floor matters only below radius 25: 20 gives 4, raised to 5.
    return d < 5 ? 5 : d;
}

} // namespace krt
