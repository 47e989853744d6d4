/*
 * Tests how a list of planet lines becomes a finished report: numbers are drawn and put into field
 * one, the lines are sorted as text and numbered from 1, the planets of each owner are gathered by
 * tag, and the report text goes into memo while the uninhabited planets go into work. The small
 * steps are tested on their own first, then AssembleReport as a whole. In most tests the draws
 * come from a script or a counter, which makes the sorted order known in advance. Where there are
 * two ways to one result, as with SetPlanetNumber and ReplaceField, one is checked against the
 * other.
 */
#include "generator/random.h"
#include "report/report_assembly.h"
#include "text/fields.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace krt {
namespace {

std::string ReadFixture(const std::string& name) {
    // Binary mode keeps line ends as they are, since the report is compared byte for byte. A
    // fixture that cannot be opened reads as an empty string and so fails the comparison.
    std::ifstream in(std::string(KRT_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands out the given numbers in turn and counts the draws.
struct ScriptedDraw {
    std::vector<std::int32_t> numbers;
    std::size_t next = 0;
    PlanetNumberDraw fn() {
        // The function points back to this object, which must stay in place while it is used. at()
        // throws when more numbers are asked for than the script holds.
        return [this] { return numbers.at(next++); };
    }
};

TEST(SetPlanetNumber, ReplacesFieldOneInPlace) {
    struct Case {
        const char* line;
        std::int32_t number;
        const char* expected;
    };
    // Spaces at both ends of the line go, but a leading tab stays and counts as a delimiter before
    // field one. An empty or blank line becomes the number alone.
    const Case cases[] = {
        {"3 10.00 20.00 N-1234-56", 7, "7 10.00 20.00 N-1234-56"},
        {"  3 10.00", 7, "7 10.00"},
        {"734512987 1.00\t2.00 N-1-1 <\\Race001\\>  ", 1, "1 1.00\t2.00 N-1-1 <\\Race001\\>"},
        {"\t5\t1.00", 12, "\t12\t1.00"},
        {"", 5, "5"},
        {"   ", 5, "5"},
        {"1 a", 999999998, "999999998 a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetPlanetNumber(c.line, c.number), c.expected) << c.line;
}

TEST(SetPlanetNumber, SameAsReplacingFieldOne) {
    const char alphabet[] = {' ', '\t', '1', 'a', '-', '<', '\\', '>'};
    std::uint32_t state = 99;
    // A small generator with a fixed start, so that a failing line turns up again in each run. The
    // product's upper 32 bits give 0 to n - 1: a state of 2^31 with n = 8 gives 4.
    auto pick = [&](std::uint32_t n) {
        state = state * 134775813u + 1u;
        return static_cast<std::uint32_t>((std::uint64_t{state} * n) >> 32);
    };
    for (int k = 0; k < 3000; ++k) {
        std::string line;
        for (std::uint32_t i = pick(10); i > 0; --i)
            line += alphabet[pick(sizeof alphabet)];
        const std::int32_t number = static_cast<std::int32_t>(pick(2000000)) - 1000000;
        ASSERT_EQ(SetPlanetNumber(line, number),
                  ReplaceField(TabSpaceDelimiters, line, 1, number, 0))
            << "[" << line << "]";
    }
}

TEST(ShufflePlanetNumbers, OneDrawPerLineInListOrder) {
    LineList planets{"1 a <\\Race001\\>", "2 b", "", "4 d"};
    // The empty line takes a draw as well, which puts 20 in the third place.
    ScriptedDraw draw{{40, 30, 20, 10}};
    ShufflePlanetNumbers(planets, draw.fn());
    EXPECT_EQ(draw.next, 4u);
    EXPECT_EQ(planets, (LineList{"40 a <\\Race001\\>", "30 b", "20", "10 d"}));
}

TEST(ShufflePlanetNumbers, DrawsFromTheGivenRandomSource) {
    krt::RandomState random;
    std::vector<std::int32_t> expected;
    for (int k = 0; k < 3; ++k)
        expected.push_back(RandomInt(random, 1, 999999999));
    // The state after three draws from 1 to 999999999; if the shuffle used another range or an
    // extra draw, the numbers or the final state would differ.
    const krt::RandomState after = random;

    random = {};
    LineList planets{"1 a", "2 b", "3 c"};
    ShufflePlanetNumbers(planets, random);
    EXPECT_EQ(random, after);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(planets.get(k).substr(0, planets.get(k).find(' ')), std::to_string(expected[k]));
}

TEST(RenumberPlanets, NumbersFromOne) {
    LineList planets{"98 a", "12093 b <\\Uninhabited\\>", "x c"};
    RenumberPlanets(planets);
    EXPECT_EQ(planets, (LineList{"1 a", "2 b <\\Uninhabited\\>", "3 c"}));
}

TEST(ReportFileName, TrimsAndReplacesTheRefusedCharacters) {
    struct Case {
        std::string game;
        std::string stem;
    };
    // Spaces at the ends are trimmed, inner ones become underscores, and an empty result becomes
    // one underscore. Refused characters are replaced one for one, so three in a row give three
    // underscores; dots, quotes, angle brackets and tabs stay. The string with a zero byte is
    // given its length of 9, or it would end at that byte.
    const Case cases[] = {
        {"norvik2", "norvik2"},
        {"  Big game  ", "Big_game"},
        {"", "_"},
        {"    ", "_"},
        {"a/b:c?", "a_b_c_"},
        {"*\\|", "___"},
        {"..", ".."},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"<a>.\"b\"", "<a>.\"b\""},
        {"\tx\t", "\tx\t"},
        {std::string("!PL.txt\0x", 9), "!PL.txt_x"},
        {"\xC8\xE3\xF0\xE0 7", "\xC8\xE3\xF0\xE0_7"}, // "Игра 7" in Windows-1251
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportFileName(c.game), c.stem) << c.game;
}

TEST(GatherOwnedPlanets, ExactTagCutAtMost255Characters) {
    const std::string rest(300, 'x');
    const LineList planets{
        "  1 a <\\Race001\\>  ", "2 b <\\race001\\>",   "3 c <\\Race001\\> " + rest,
        "4 d <\\Uninhabited\\>", "5 <\\Race001\\> e f",
    };
    LineList work{"stale"};
    EXPECT_EQ(GatherOwnedPlanets(planets, work, "Race001"), 3);
    // The cut takes at most 255 characters from the start of the tag: 11 for the tag, 1 for the
    // space and 243 of the x's, which leaves 300 - 243 = 57 of them. The fifth line loses its text
    // after the tag too, and the space before the tag is trimmed.
    EXPECT_EQ(work, (LineList{"1 a", "3 c " + rest.substr(0, 300 - (255 - 12)), "5"}));
    EXPECT_EQ(GatherOwnedPlanets(planets, work, "Race002"), 0);
    EXPECT_TRUE(work.empty());
}

TEST(GatherAllOwnedPlanets, SameLinesAsGatheringEachOwnerAlone) {
    const std::string longTail(400, 'y');
    const LineList planets{
        "1 a <\\Race001\\>",
        "  2 b <\\Race002\\>   ",
        "3 c <\\race001\\>",
        "4 d <\\Race001\\> <\\Uninhabited\\>",
        "5 <\\Race002\\> 1.00 2.00 N-1-1",
        "6 e <\\Race001\\>" + longTail,
        "7 f <\\<\\Race001\\>",
        "8 g <\\Race001\\> h <\\Race001\\> i",
        "9 h <\\Race0010\\> <\\Race01\\> <\\Race 001\\>",
        "",
        "10 i <\\Uninhabited\\>",
        "11 j <\\Race003\\",
        "12 k \\>Race003<\\",
        "13 <\\Race002\\>",
        "<\\Race001\\>",
        "14 l <\\Race002\\>\t<\\Race003\\>",
        "15 m<\\Race001\\>x",
        "16 n <\\",
        "17 o <\\Race003\\>" + longTail + "<\\Race002\\>",
        "18 p <\\\\>",
    };
    // The owners include a repeated name, an empty one, one without planets, one that differs in
    // case only, and names that begin alike, so a match on part of a tag would show.
    const std::vector<std::string> owners{"Race001", "Race002", "Race003", "Uninhabited",
                                          "Race002", "race001", "Race004", "Race01",
                                          "",        "Race0010"};
    std::vector<LineList> all = GatherAllOwnedPlanets(planets, owners);
    ASSERT_EQ(all.size(), owners.size());
    for (std::size_t k = 0; k < owners.size(); ++k) {
        LineList one;
        GatherOwnedPlanets(planets, one, owners[k]);
        EXPECT_EQ(all[k].toStrings(), one.toStrings()) << owners[k];
    }
    // A fixed count, in case both ways of gathering miss the same line: planets 1, 4, 6, 7, 8 and
    // 15, and the line that is only a tag.
    EXPECT_EQ(all[0].count(), 7);
}

// Four planets of the game "norvik2": HW, DW, N and T, as the generator leaves them.
LineList Norvik2Planets() {
    return LineList{
        "1 101.25 87.50 HW-4711-23 1000.00 1000.00 1000.00 10.00 Drive 0.00 0.00 0.00 1000.00 "
        "<\\Race001\\>",
        "2 95.10 80.02 DW-0815-42 500.00 500.00 500.00 10.00 Drive 0.00 0.00 0.00 500.00 "
        "<\\Race001\\>",
        "3 120.40 60.75 N-1234-56 640.12 0.00 0.00 3.70 Drive 0.00 0.00 0.00 0.00 "
        "<\\Uninhabited\\>",
        "4 110.00 99.99 T-2345-67 7.25 0.00 0.00 0.44 Drive 0.00 0.00 0.00 0.00 "
        "<\\Uninhabited\\>",
    };
}

TEST(AssembleReport, Norvik2WorkedExample) {
    LineList planets = Norvik2Planets();
    LineList memo{"scratch"}, work{"scratch"};
    // As text these sort as 12093, 5540021, 734512987, 98, although 98 is the smallest number.
    ScriptedDraw draw{{734512987, 12093, 5540021, 98}};
    int events = 0;
    ASSERT_TRUE(AssembleReport(
        {"norvik2", 200, 1, 1, 1}, planets, memo, work, [&] { ++events; }, draw.fn()));
    EXPECT_EQ(LinesToBytes(memo), ReadFixture("norvik2.rep"));

    // Sorted as text by the drawn numbers (DW, N, HW, T), then numbered 1 to 4.
    const LineList sorted = Norvik2Planets();
    // Replaces the first character only, which works because the numbers in the original list have
    // one digit.
    auto renumbered = [&](int from, int to) {
        return std::to_string(to) + std::string(sorted.get(from - 1).substr(1));
    };
    EXPECT_EQ(planets,
              (LineList{renumbered(2, 1), renumbered(3, 2), renumbered(1, 3), renumbered(4, 4)}));
    EXPECT_EQ(work, (LineList{"2 120.40 60.75 N-1234-56 640.12 0.00 0.00 3.70 Drive 0.00 0.00 "
                              "0.00 0.00",
                              "4 110.00 99.99 T-2345-67 7.25 0.00 0.00 0.44 Drive 0.00 0.00 "
                              "0.00 0.00"}));
    // After the renumbering, the header, the status line, the status block, and each of the
    // two gatherings and tables.
    EXPECT_EQ(events, 8);
}

// The uninhabited planets' lines cut at their tag are pieces of the renumbered lines: when they
// are most of them, the work list points into the planet list's bytes instead of copying them,
// and keeps its lines whatever becomes of the planet list. A cut that leaves text after the tag,
// or a work list of a small part of the bytes, has bytes of its own. The lines are those of
// gathering the uninhabited planets from the renumbered list either way.
TEST(AssembleReport, TheWorkListSharesTheRenumberedLinesBytesWhenTheyAreMostOfThem) {
    const std::string hw =
        "1 1.00 1.00 HW-1000-10 1000 1000 1000 10 Drive 0 0 0 1000 <\\Race001\\>";
    auto uninhabited = [](int k, const std::string& after) {
        return std::to_string(k) + " 5.00 6.00 N-300" + std::to_string(k) +
               "-30 5 0 0 1 Drive 0 0 0 0 <\\Uninhabited\\>" + after;
    };
    struct Case {
        int uninhabited;
        std::string after; // the text after the first uninhabited planet's tag
        bool shares;
    };
    // In the second case the cut of 255 characters takes the 15 of the tag and 240 of the x's, so
    // 60 stay behind and the line is no longer one piece of the original. In the third, only one
    // of the two planets is uninhabited.
    const Case cases[] = {{8, "", true}, {8, std::string(300, 'x'), false}, {1, "", false}};
    for (const Case& c : cases) {
        LineList planets{hw};
        for (int k = 0; k < c.uninhabited; ++k)
            planets.add(uninhabited(k + 2, k == 0 ? c.after : ""));
        LineList memo, work;
        std::int32_t n = 0;
        // The draws run from 1 to at most 9 and have one digit, so sorting as text keeps the order
        // of the list.
        ASSERT_TRUE(
            AssembleReport({"g", 100, 1, 1, 0}, planets, memo, work, {}, [&] { return ++n; }));
        LineList gathered;
        GatherOwnedPlanets(planets, gathered, "Uninhabited");
        EXPECT_EQ(work, gathered);
        EXPECT_EQ(work.sharesBufferWith(planets), c.shares) << c.uninhabited << c.after.size();
        // Overwriting and clearing the planet list must leave the work list's lines as they were,
        // also when the two share bytes.
        planets.put(0, std::string(400, 'y'));
        planets.clear();
        EXPECT_EQ(work, gathered);
    }
}

TEST(AssembleReport, StatusLinesFollowTheCountsNotThePlanets) {
    LineList planets = Norvik2Planets();
    LineList memo, work;
    ScriptedDraw draw{{4, 3, 2, 1}};
    // The counts give each race 1 + 2 = 3 planets, though the list holds two for Race001 and none
    // for Race002; 2.00 votes each make the total of 4.00.
    ASSERT_TRUE(AssembleReport({"g", 200, 2, 1, 2}, planets, memo, work, {}, draw.fn()));
    const std::vector<std::string> status(memo.begin() + 6, memo.begin() + 11);
    EXPECT_EQ(status, (std::vector<std::string>{
                          "Status of Players (total 4.00 votes)", "", "N D W S C P I # M V T",
                          "Race001 1.00 1.00 1.00 1.00 2000.00 2000.00 3 0.00 2.00 Race001",
                          "Race002 1.00 1.00 1.00 1.00 2000.00 2000.00 3 0.00 2.00 Race002"}));
    // Race002 owns no planet: its status line stands, its table is missing.
    EXPECT_EQ(memo.get(12), "Race001 Planets");
    EXPECT_EQ(std::count(memo.begin(), memo.end(), "Race002 Planets"), 0);

    // Counts whose sum leaves 32 bits are written as they add up, never negative.
    planets = Norvik2Planets();
    ScriptedDraw more{{4, 3, 2, 1}};
    ASSERT_TRUE(AssembleReport({"g", 200, 1, 2147483647, 1}, planets, memo, work, {}, more.fn()));
    EXPECT_EQ(FieldText(TabSpaceDelimiters, memo.get(9), 8).text, "2147483648");
}

TEST(AssembleReport, UnownedPlanetsAreRenumberedAndCountedButListedNowhere) {
    // The second planet belongs to a race beyond the one asked for, the third has no tag, and the
    // fourth's tag differs in case.
    LineList planets{
        "1 1.00 1.00 HW-1000-10 1000 1000 1000 10 Drive 0 0 0 1000 <\\Race001\\>",
        "2 2.00 2.00 HW-2000-20 1000 1000 1000 10 Drive 0 0 0 1000 <\\Race005\\>",
        "3 3.00 3.00 N-3000-30 5 0 0 1 Drive 0 0 0 0",
        "4 4.00 4.00 N-4000-40 5 0 0 1 Drive 0 0 0 0 <\\uninhabited\\>",
    };
    LineList memo, work;
    ScriptedDraw draw{{10, 20, 30, 40}};
    ASSERT_TRUE(AssembleReport({"g", 100, 1, 1, 0}, planets, memo, work, {}, draw.fn()));
    EXPECT_EQ(memo.get(4), "Size: 100 Planets: 4 Players: 1");
    for (int k = 0; k < planets.count(); ++k)
        EXPECT_EQ(planets.get(k).substr(0, 2), std::to_string(k + 1) + " ");
    // Header, status block, and the one table of Race001 with its one planet.
    ASSERT_EQ(memo.count(), 6 + 4 + 5);
    EXPECT_EQ(memo.get(14), "1 1.00 1.00 HW-1000-10 1000.00 1000.00 1000.00 10.00 Drive 0.00 "
                            "0.00 0.00 1000.00");
    EXPECT_TRUE(work.empty());
}

TEST(AssembleReport, NothingHappensWithoutPlanetsOrRaces) {
    krt::RandomState random{4242};
    const LineList original = Norvik2Planets();
    struct Case {
        LineList planets;
        std::int32_t races;
    };
    // No planets, no races and a negative race count each end the call before any draw, callback
    // or change to the lists.
    const Case cases[] = {{LineList{}, 1}, {original, 0}, {original, -3}};
    for (const auto& c : cases) {
        LineList planets = c.planets, memo{"memo"}, work{"work"};
        int events = 0;
        EXPECT_FALSE(AssembleReport(random, {"g", 200, c.races, 1, 1}, planets, memo, work,
                                    [&] { ++events; }));
        EXPECT_EQ(planets, c.planets);
        EXPECT_EQ(memo, LineList{"memo"});
        EXPECT_EQ(work, LineList{"work"});
        EXPECT_EQ(events, 0);
    }
    EXPECT_EQ(random.value, 4242u);
}

TEST(AssembleReport, RacesFromOneThousandOnGetFourDigitNames) {
    // 1000 races, one HW planet each; the status block sorts "Race1000" right after "Race100"
    // while the tables keep race order.
    LineList planets;
    // Race numbers are padded to three digits, so 7 gives Race007 while 1000 stays as it is.
    for (int r = 1; r <= 1000; ++r)
        planets.add(std::to_string(r) + " 1.00 1.00 HW-1000-10 1000 1000 1000 10 Drive 0 0 0 " +
                    "1000 <\\Race" +
                    (r < 10    ? "00"
                     : r < 100 ? "0"
                               : "") +
                    std::to_string(r) + "\\>");
    LineList memo, work;
    std::int32_t n = 0;
    ASSERT_TRUE(
        AssembleReport({"g", 100, 1000, 1, 0}, planets, memo, work, {}, [&] { return ++n; }));
    // The status rows start at index 9, and Race001 to Race100 fill the first 100 of them.
    // Race1000 follows because it begins with Race100 and so sorts before Race101.
    EXPECT_EQ(memo.get(9 + 99).substr(0, 8), "Race100 ");
    EXPECT_EQ(memo.get(9 + 100).substr(0, 9), "Race1000 ");
    EXPECT_EQ(memo.get(9 + 101).substr(0, 8), "Race101 ");
    const std::vector<std::string> l = memo.toStrings();
    const auto t999 = std::find(l.begin(), l.end(), "Race999 Planets");
    const auto t1000 = std::find(l.begin(), l.end(), "Race1000 Planets");
    // Checking t1000 is enough: if the title of Race999 were missing, t999 would be the end and
    // the next check would fail.
    ASSERT_NE(t1000, l.end());
    EXPECT_LT(t999, t1000);
}

} // namespace
} // namespace krt
