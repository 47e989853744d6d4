/*
 * Checks the text the report writers produce in a LineList: the header, the player status block
 * and the planet tables. Status and planet lines go in as raw text, are parsed, and come out as
 * rows under headings; results are mostly compared as whole lists, so order and blank lines count
 * too. The header writer replaces what the list held, while the block and table writers append to
 * it. Each test builds its own lists, so no test depends on another having run.
 */
#include "map/records.h"
#include "report/report_format.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>

namespace krt {
namespace {

std::vector<std::string> Lines(const LineList& list) {
    return list.toStrings();
}

TEST(WriteReportHeader, InsertsTheNameAsGivenAndClearsTheList) {
    struct Case {
        const char* name;
        int turn, size, players, planets;
        const char* first;
        const char* fifth;
    };
    // Players come before planets in the arguments but after them in the text. The 2 and 28 of the
    // second row would show a swap, which the all-zero row cannot.
    const Case cases[] = {
        {"", 0, 0, 0, 0, "Vantor PLUS  FULL Report Turn 0 ", "Size: 0 Planets: 0 Players: 0"},
        {"  Big game  ", 0, 200, 2, 28, "Vantor PLUS   Big game   FULL Report Turn 0 ",
         "Size: 200 Planets: 28 Players: 2"},
        {"norvik2", 3, 1000, 1000, 14000, "Vantor PLUS norvik2 FULL Report Turn 3 ",
         "Size: 1000 Planets: 14000 Players: 1000"},
    };
    for (const auto& c : cases) {
        // The list starts non-empty so that a writer that only appended would leave seven lines
        // instead of six.
        LineList list{"old line"};
        WriteReportHeader(list, c.name, c.turn, c.size, c.players, c.planets);
        const std::vector<std::string> expected{
            c.first, "", "Vantor PLUS version 1.00 - Local qvServer v 1.00", "", c.fifth, ""};
        EXPECT_EQ(Lines(list), expected) << c.name;
    }
}

TEST(BuildStatusLine, WritesVotesFromPAndTrimsTheTexts) {
    // The votes are not an argument: they are P / 1000, written just before the last text, so 2000
    // gives 2.00.
    EXPECT_EQ(BuildStatusLine("Race001", 1, 1, 1, 1, 2000, 2000, 3, 0, "Race001"),
              "Race001 1.00 1.00 1.00 1.00 2000.00 2000.00 3 0.00 2.00 Race001");
    // A last text of blanks trims to nothing but keeps its separator, so the line ends in a space.
    // The exact tie 7.125 becomes 7.13.
    EXPECT_EQ(BuildStatusLine("  Race002 ", 1.5, 2, 3, 4, 1500, 1000, 2, 7.125, "  "),
              "Race002 1.50 2.00 3.00 4.00 1500.00 1000.00 2 7.13 1.50 ");
    EXPECT_EQ(BuildStatusLine("R", 1, 1, 1, 1, 5, 0, -1, 0, "t"),
              "R 1.00 1.00 1.00 1.00 5.00 0.00 -1 0.00 0.01 t");
}

TEST(ParseStatusLine, ReadsFieldsAndJudgesValidity) {
    StatusReading r =
        ParseStatusLine("  Race001\t1.00 1.00 1.00 1.00 2000.00 2000.00 3 0.50 2.00 Race001 ");
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.name, "Race001");
    EXPECT_EQ(r.p, 2000.0);
    EXPECT_EQ(r.i, 2000.0);
    EXPECT_EQ(r.planetCount, 3);
    EXPECT_EQ(r.m, 0.5);
    EXPECT_EQ(r.votes, "2.00");

    struct Case {
        const char* line;
        bool valid;
    };
    // After the name, four readable numbers are needed, and 0.99 is already too low. The line may
    // stop right there, as the first row does.
    const Case cases[] = {
        {"R 1.00 1.00 1.00 1.00", true},
        {"R 1.00 1.00 1.00 0.99 5 5 1 0 0.01 R", false},
        {"R 0.99 1.00 1.00 1.00 5 5 1 0 0.01 R", false},
        {"R 1.00 1.00 1.00", false},
        {"R 1 1 x 1", false},
        {"R 1,0 1 1 1", false},
        {"   ", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseStatusLine(c.line).valid, c.valid) << c.line;
}

TEST(WriteStatusBlock, TotalsAndListsOnlyValidLines) {
    const std::string a = "Race001 1.00 1.00 1.00 1.00 2000.00 2000.00 3 0.00 2.00 Race001";
    const std::string b = "Race002 1.00 1.00 1.00 1.00 2000.00 2000.00 3 0.00 2.00 Race002";
    // Complete except for one 0.99. If it were counted, the total would be 13.00 instead of 4.00.
    const std::string bad = "Race003 1.00 1.00 1.00 0.99 9000.00 9000.00 3 0.00 9.00 Race003";
    const std::string shortLine = "Race004 1.00 1.00 1.00";

    LineList list{"before"};
    WriteStatusBlock(list, LineList{a, bad, shortLine, b});
    EXPECT_EQ(Lines(list),
              (std::vector<std::string>{"before", "Status of Players (total 4.00 votes)", "",
                                        "N D W S C P I # M V T", a, b}));

    LineList onlyBad;
    // Input without a single valid line still gets its headings and a zero total; only an empty
    // input, as below, adds nothing.
    WriteStatusBlock(onlyBad, LineList{bad, shortLine});
    EXPECT_EQ(Lines(onlyBad), (std::vector<std::string>{"Status of Players (total 0.00 votes)", "",
                                                        "N D W S C P I # M V T"}));

    LineList none{"kept"};
    WriteStatusBlock(none, LineList{});
    EXPECT_EQ(Lines(none), std::vector<std::string>{"kept"});
}

TEST(WriteStatusBlock, TotalComesFromPNotFromTheVotesField) {
    // Two halves of a hundredth add up to one; the lines' own V texts are not read.
    LineList list;
    // Each P of 5 is worth 0.005 votes. Rounding per line before adding would give 0.02, and
    // adding up the V fields 19.98.
    WriteStatusBlock(list, LineList{"R 1 1 1 1 5 0 1 0 9.99 R", "S 1 1 1 1 5 0 1 0 9.99 S"});
    EXPECT_EQ(list.get(0), "Status of Players (total 0.01 votes)");
}

TEST(PlanetColumnHeader, OneHeaderPerTableType) {
    EXPECT_EQ(PlanetColumnHeader(1), "# X Y N S P I R P $ M C L");
    // Type 2 keeps columns 1 to 5, 8, 10 and 11 of type 1, so its rows must drop the same fields.
    EXPECT_EQ(PlanetColumnHeader(2), "# X Y N S R $ M");
}

TEST(WritePlanetTable, HeadingsThenRebuiltLines) {
    // The fourth field is the name, and a line without one gets no row. The third line has only
    // nine fields: in type 1 the four missing ones become 0.00.
    const LineList planets{
        "4 110 99.99 T-2345-67 7.25 0 0 0.44 Drive 0 0 0 0",
        "5 1.00 2.00",                    // no name: skipped
        "x\t1.005 2 N-1-1 y 3 3 3 Drive", // unreadable numbers become 0
    };
    LineList type2{"before"};
    WritePlanetTable(type2, planets, 2, "Uninhabited");
    EXPECT_EQ(Lines(type2),
              (std::vector<std::string>{"before", "", "Uninhabited Planets", "", "# X Y N S R $ M",
                                        "4 110.00 99.99 T-2345-67 7.25 0.44 0.00 0.00",
                                        "0 1.00 2.00 N-1-1 0.00 3.00 0.00 0.00"}));

    LineList type1;
    WritePlanetTable(type1, planets, 1, "Race001");
    EXPECT_EQ(Lines(type1),
              (std::vector<std::string>{
                  "", "Race001 Planets", "", "# X Y N S P I R P $ M C L",
                  "4 110.00 99.99 T-2345-67 7.25 0.00 0.00 0.44 Drive 0.00 0.00 0.00 0.00",
                  "0 1.00 2.00 N-1-1 0.00 3.00 3.00 3.00 Drive 0.00 0.00 0.00 0.00"}));
}

TEST(WritePlanetTable, EmptyListWritesNothingNamelessListWritesHeadings) {
    LineList list;
    WritePlanetTable(list, LineList{}, 1, "Race001");
    EXPECT_TRUE(list.empty());
    // The list is still empty here, so the headings expected below come from this call alone.
    WritePlanetTable(list, LineList{"1 2.00 3.00", "", "   "}, 1, "Race001");
    EXPECT_EQ(Lines(list),
              (std::vector<std::string>{"", "Race001 Planets", "", "# X Y N S P I R P $ M C L"}));
}

TEST(WritePlanetTable, EveryLineAsParsingAndRebuildingItGives) {
    // Lines in the written form are copied, all others rebuilt: both must give the same rows.
    const char* numbers[] = {"1",  "0",  "-7",  "2147483647", "-2147483648", "2147483648", "007",
                             "+5", "-0", "1.0", "x"};
    // Some texts look finished yet must change: -0.00 loses its sign, and 98765432109876543.21
    // lies where doubles are 16 apart, so its hundredths cannot survive reading.
    const char* reals[] = {"0.00",
                           "-0.00",
                           "1.50",
                           "-0.01",
                           "00.50",
                           "+1.00",
                           "1.5",
                           "1.005",
                           "1e3",
                           ".50",
                           "1.",
                           "12.625",
                           "-12.34",
                           "1.2.3",
                           "0.001",
                           "10",
                           "1000.00x",
                           "9999999999999.99",
                           "-9999999999999.99",
                           "12345678901234.56",
                           "98765432109876543.21"};
    // A fixed start value makes a failure repeatable.
    std::uint32_t state = 7;
    // Scales the 32-bit state to 0..n-1 through its high bits. The first state is 943430692, so
    // pick(11) gives 2 and the first line starts with "-7".
    auto pick = [&](std::size_t n) {
        state = state * 134775813u + 1u;
        return static_cast<std::size_t>((std::uint64_t{state} * n) >> 32);
    };
    LineList lines;
    for (int k = 0; k < 4000; ++k) {
        std::string line = numbers[pick(std::size(numbers))];
        // Every tenth line has 12, 13 or 14 fields, to cover one missing and one too many.
        const int fields = k % 10 == 0 ? 12 + static_cast<int>(pick(3)) : 13;
        for (int f = 2; f <= fields; ++f) {
            // A tab or a double space now and then breaks the written form although the fields
            // themselves stay the same.
            line += k % 37 == 0 && f == 5 ? "\t" : k % 41 == 0 && f == 6 ? "  " : " ";
            // About one number in eight is drawn from reals; the others use index 0, "0.00", so
            // that many lines stay in the written form.
            if (f == 4)
                line += "N-1234-56";
            else if (f == 9)
                line += "Drive";
            else
                line += reals[pick(std::size(reals)) * (pick(8) == 0 ? 1 : 0)];
        }
        if (k % 43 == 0)
            line += " ";
        lines.add(line);
    }
    for (int type : {1, 2}) {
        LineList table;
        WritePlanetTable(table, lines, type, "G");
        // Four heading lines come before the rows, and every generated line has a name, so none is
        // skipped. This must hold before the loop reads row 4 + k.
        ASSERT_EQ(table.count(), 4 + lines.count());
        for (int k = 0; k < lines.count(); ++k)
            ASSERT_EQ(table.get(4 + k), BuildPlanetLine(type, ParsePlanetLine(lines.get(k)).values))
                << lines.get(k);
    }
}

} // namespace
} // namespace krt
