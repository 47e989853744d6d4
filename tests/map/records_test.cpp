/*
 * Holds the readers and writers of cluster and planet lines to fixed texts: what counts as a
 * field, which value stands for one that cannot be read, and how numbers are written. Planet lines
 * go both ways: values built into a line and closed with an owner tag must parse back to equal
 * values and build the same text again. Another test keeps the whole-line parser in step with the
 * general field readers.
 */
#include "map/records.h"
#include "text/fields.h"

#include <gtest/gtest.h>

using namespace krt;

namespace {

struct ClusterCase {
    const char* line;
    // A line can be neither blank nor usable: one readable coordinate is not enough. The race flag
    // is read even when the line is unusable, as for "-999.25 7 1".
    bool blank, usable;
    double x, y;
    bool race;
};

TEST(ReadClusterLine, FollowsTheSharedReadingRules) {
    const double u = UnreadableCoordinate;
    // Tabs and commas do not separate here: the text runs together into one unreadable field, so
    // "12.5,7 1" gives y = 1. A third field above zero means a race; 0, -2, x or none does not.
    const ClusterCase cases[] = {
        {"12.5 7 1", false, true, 12.5, 7, true},
        {"12.5 7", false, true, 12.5, 7, false},
        {"12.5 7 0", false, true, 12.5, 7, false},
        {"12.5 7 x", false, true, 12.5, 7, false},
        {"12.5 7 3", false, true, 12.5, 7, true},
        {"12.5 7 -2", false, true, 12.5, 7, false},
        {"  12.5   7 1 extra", false, true, 12.5, 7, true},
        {"12.5", false, false, 12.5, u, false},
        {"12.5,7 1", false, false, u, 1, false},
        {"-999.25 7 1", false, false, u, 7, true},
        {"12.5\t7\t1", false, false, u, u, false},
        {"", true, false, u, u, false},
        {"    ", true, false, u, u, false},
        {"abc", false, false, u, u, false},
    };
    for (const auto& c : cases) {
        ClusterReading r = ReadClusterLine(c.line);
        EXPECT_EQ(r.blank, c.blank) << c.line;
        EXPECT_EQ(r.usable, c.usable) << c.line;
        EXPECT_EQ(r.x, c.x) << c.line;
        EXPECT_EQ(r.y, c.y) << c.line;
        EXPECT_EQ(r.isRace(), c.race) << c.line;
    }
}

TEST(OwnerTag, WrapsTheOwnerName) {
    EXPECT_EQ(OwnerTag("Race001"), "<\\Race001\\>");
    EXPECT_EQ(OwnerTag("Uninhabited"), "<\\Uninhabited\\>");
}

// Fields left unset keep their defaults, which the expected line shows as 0.00.
PlanetValues handPlaced() {
    PlanetValues v;
    v.number = 1;
    v.x = 20.2;
    v.y = 33.33;
    v.name = "N-4711-42";
    v.size = 512.34;
    v.resources = 3.5;
    v.production = "Drive";
    return v;
}

TEST(BuildPlanetLine, WritesBothLayouts) {
    EXPECT_EQ(BuildPlanetLine(1, handPlaced()) + " " + OwnerTag("Uninhabited"),
              "1 20.20 33.33 N-4711-42 512.34 0.00 0.00 3.50 Drive 0.00 0.00 0.00 0.00 "
              "<\\Uninhabited\\>");
    PlanetValues t;
    t.number = 4;
    t.x = 110;
    t.y = 99.99;
    t.name = " T-2345-67 ";
    t.size = 7.25;
    t.resources = 0.44;
    t.production = "Drive";
    // Layout 2 puts the resources sixth, drops the production even when it is set, and trims the
    // name.
    EXPECT_EQ(BuildPlanetLine(2, t), "4 110.00 99.99 T-2345-67 7.25 0.44 0.00 0.00");
}

TEST(ParsePlanetLine, NeedsANameAndIgnoresTheTag) {
    EXPECT_FALSE(ParsePlanetLine("5 1.00 2.00").valid);
    EXPECT_FALSE(ParsePlanetLine("   ").valid);
    ParsedPlanet p = ParsePlanetLine("5 1.00 2.00 T-1234-56");
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.values.number, 5);
    EXPECT_EQ(p.values.name, "T-1234-56");
    EXPECT_EQ(p.values.size, 0);
    EXPECT_EQ(p.values.level, 0);
    EXPECT_EQ(p.values.production, "");

    std::string full = "1 20.20 33.33 N-4711-42 512.34 0.00 0.00 3.50 Drive 0.00 0.00 0.00 "
                       "0.00 <\\Uninhabited\\>";
    p = ParsePlanetLine(full);
    ASSERT_TRUE(p.valid);
    // The tag stands as a fourteenth field and must leave no trace in the values.
    EXPECT_EQ(p.values, handPlaced());
    EXPECT_EQ(BuildPlanetLine(1, p.values) + " <\\Uninhabited\\>", full);

    // Tabs separate like spaces; unreadable numbers read as 0.
    p = ParsePlanetLine("\t7\t1.5\tx\tHW-0100-12\t1e3");
    ASSERT_TRUE(p.valid);
    EXPECT_EQ(p.values.number, 7);
    EXPECT_EQ(p.values.x, 1.5);
    EXPECT_EQ(p.values.y, 0);
    EXPECT_EQ(p.values.size, 1000);
}

TEST(ParsePlanetLine, AgreesWithTheFieldReaders) {
    // Doubled tabs, a comma inside a number, missing fields and a surplus fourteenth field are
    // where two readers could easily differ.
    const char* lines[] = {"1 2 3 a 5 6 7 8 p 10 11 12 13 14", " 9\t\t8 x  y", "1,5 2 3 n",
                           "-4 1e2 .5 n 1 2 3 4 5 6 7 8 9"};
    for (const char* line : lines) {
        PlanetValues v = ParsePlanetLine(line).values;
        EXPECT_EQ(v.number, FieldInt(TabSpaceDelimiters, line, 1));
        EXPECT_EQ(v.x, FieldReal(TabSpaceDelimiters, line, 2));
        EXPECT_EQ(v.y, FieldReal(TabSpaceDelimiters, line, 3));
        EXPECT_EQ(v.name, FieldText(TabSpaceDelimiters, line, 4).text);
        EXPECT_EQ(v.production, FieldText(TabSpaceDelimiters, line, 9).text);
        EXPECT_EQ(v.level, FieldReal(TabSpaceDelimiters, line, 13));
    }
}

TEST(ParsePlanetPosition, ReadsNumberAndPosition) {
    PlanetPosition p = ParsePlanetPosition(" 3 10.50\t-2.25 N-1");
    EXPECT_EQ(p.number, 3);
    EXPECT_EQ(p.x, 10.5);
    EXPECT_EQ(p.y, -2.25);
    p = ParsePlanetPosition("");
    EXPECT_EQ(p.number, 0);
    EXPECT_EQ(p.x, 0);
}

} // namespace
