// The game model's commands without a window: the load as the start-up does it, Generate and
// Report against the worked example and the norvik2 report, the list commands with their
// redraw, and the hook every command passes, on which undo is built.

#include "game/game.h"
#include "map/records.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace krt {
namespace {

// Binary mode keeps each CR LF as it stands on every platform, which the byte comparison with the
// report fixture needs. A file that cannot be opened reads as an empty string, so a missing
// fixture shows up as a failed comparison and not as an error here.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

LineList WorkedExample() {
    return LinesFromBytes(ReadFile(KRT_GENERATOR_FIXTURES "/one_cluster_default_counts.txt"));
}

ListFile Read(const char* bytes) {
    return {ListFile::State::Read, bytes};
}
// A default ListFile has to mean a file that is not there: load takes it as an empty list with
// LoadStop::None, whereas Unreadable stops the load.
const ListFile Missing{};
const ListFile Unreadable{ListFile::State::Unreadable, ""};

// Load takes the clusters first, then the planets, then the settings, and an unreadable file ends
// it at that point. Its own list is emptied, what came before it stays loaded and what comes after
// it keeps its old value: with unreadable planets the cluster list is already "5 5 1", but
// gameSize is still 200.
TEST(GameLoad, TellsMissingFromUnreadableAndStopsAtTheFirstUnreadableFile) {
    Settings stored;
    stored.gameSize = 350;
    stored.races = 3;
    stored.pixPerYe = 0;
    const LineList before{"kept"};
    struct Case {
        const char* name;
        ListFile clusters, planets;
        LoadStop stop;
        LineList clustersAfter, planetsAfter;
        bool settingsTaken;
    };
    // In the first row the blank line in the middle stays a line of its own, the last cluster line
    // counts although it has no line end, and the LF that ends the planets adds no empty line
    // after it.
    const Case cases[] = {
        {"both read", Read("20.20 33.40 1\r\n\r\n12 7 0"), Read("1 2.00 3.00 Alpha\n"),
         LoadStop::None, LineList{"20.20 33.40 1", "", "12 7 0"}, LineList{"1 2.00 3.00 Alpha"},
         true},
        {"missing files are empty lists", Missing, Missing, LoadStop::None, LineList{}, LineList{},
         true},
        {"unreadable clusters", Unreadable, Read("1 2.00 3.00 Alpha"), LoadStop::ClusterFile,
         LineList{}, before, false},
        {"unreadable planets", Read("5 5 1"), Unreadable, LoadStop::PlanetFile, LineList{"5 5 1"},
         LineList{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        game.clusters = before;
        game.planets = before;
        game.params.show = ShowPlanets;
        EXPECT_EQ(game.load(c.clusters, c.planets, stored), c.stop);
        EXPECT_EQ(game.clusters, c.clustersAfter);
        EXPECT_EQ(game.planets, c.planetsAfter);
        EXPECT_EQ(game.params.gameSize, c.settingsTaken ? 350 : 200);
        EXPECT_EQ(game.params.races, c.settingsTaken ? 3 : 0);
        EXPECT_EQ(game.params.pixPerYe, c.settingsTaken ? 1 : 2) << "a stored 0 shows as 1";
        EXPECT_EQ(game.params.show, ShowPlanets) << "the view is no stored value";
        EXPECT_EQ(game.random, RandomState{});
    }

    Game game;
    // The upper end of the scale: a stored 25 is brought down to 20, as the stored 0 above was
    // brought up to 1.
    stored.pixPerYe = 25;
    game.load(Missing, Missing, stored);
    EXPECT_EQ(game.params.pixPerYe, 20);
}

// Load accepts LF and a lone CR as line ends; save writes CR LF after each line, the last one and
// the empty one included.
TEST(GameLoad, SaveGivesTheListsBackWithCrLf) {
    Game game;
    game.load(Read("1 1 1\n\n2 2 0"), Read("1 2.00 3.00 Alpha\r"), Settings{});
    const ListBytes bytes = game.save();
    EXPECT_EQ(bytes.clusters, "1 1 1\r\n\r\n2 2 0\r\n");
    EXPECT_EQ(bytes.planets, "1 2.00 3.00 Alpha\r\n");
}

TEST(GameGenerate, TheStartUpsWriteBackThenGenerateGiveTheWorkedExample) {
    Game game; // the counts and radius a first run shows
    NullSurface surface;
    game.load(Read("  100.00 100.00 1  \r\n30.00 30.00 0\r\nabc\r\n"), Missing, Settings{});
    // The redraw writes the cluster lines back as it reads them: spaces around them go, and a line
    // that is no cluster becomes an empty line instead of being removed, so the indexes of the
    // other lines hold.
    const Redrawn start = game.redraw(surface);
    EXPECT_TRUE(start.clustersChanged);
    EXPECT_EQ(game.clusters, (LineList{"100.00 100.00 1", "30.00 30.00 0", ""}));

    game.params.show = ShowClusters;
    int events = 0;
    // The callback comes once although the list has three lines: neither the cluster with status 0
    // nor the empty line calls it.
    const Generated g = game.generate(surface, [&] { ++events; });
    EXPECT_EQ(g.races, 1);
    EXPECT_EQ(game.params.races, 1);
    EXPECT_EQ(events, 1) << "one generated cluster";
    EXPECT_EQ(game.planets, WorkedExample());
    EXPECT_EQ(game.memo, WorkedExample()) << "the scratch lines of the last cluster";
    EXPECT_EQ(game.params.show, ShowAll);
    EXPECT_TRUE(g.redrawn.drawn);
    // The redraw at the start has already put the lines into their final form, so the one inside
    // generate finds nothing to write back.
    EXPECT_FALSE(g.redrawn.clustersChanged);

    // Generating again goes on from where the random source stands.
    game.generate(surface, {});
    EXPECT_NE(game.planets, WorkedExample());
    EXPECT_EQ(game.planets.count(), 14);
}

// The size of the run is worked out and checked ahead of the hook, of the draws and of the lists,
// so a refusal leaves no trace in the snapshot and no step to undo. The result still carries the
// planet count and the unchanged race count.
TEST(GameGenerate, ARunBeyondTheLimitIsRefusedBeforeAnythingHappens) {
    Game game;
    NullSurface surface;
    game.load(Read("100.00 100.00 1\r\n200.00 100.00 1\r\n"), Read("1 1.00 1.00 HW-0100-12\r\n"),
              Settings{});
    game.params.races = 5;
    // Two race clusters of 2 000 001 planets each (the DW, Normal and Trash counts are 0).
    game.params.hw = 2'000'000;
    game.params.dw = 0;
    game.params.super = game.params.big = game.params.normal = game.params.rich = 0;
    game.params.trash = 1;
    // Each of the two race clusters gives 2 000 000 HW planets and 1 Trash planet: 2 * 2 000 001 =
    // 4 000 002.
    EXPECT_EQ(game.planetsToGenerate(), 4'000'002);
    int hooked = 0;
    game.setCommandHook([&](const CommandRecord&) { ++hooked; });
    const Snapshot before = game.snapshot();
    const Generated g = game.generate(surface, {});
    EXPECT_TRUE(g.refused);
    EXPECT_EQ(g.planets, 4'000'002);
    EXPECT_EQ(g.races, 5);
    EXPECT_EQ(game.snapshot(), before) << "lists, random source and race count as they were";
    EXPECT_EQ(hooked, 0) << "not a command that ran";
    EXPECT_EQ(game.params.races, 5);

    // A run within the limit goes as always.
    game.params.hw = 1;
    game.params.trash = 0;
    EXPECT_FALSE(game.generate(surface, {}).refused);
    // Two race clusters with one HW planet each; the planet loaded at the start is replaced, not
    // added to.
    EXPECT_EQ(game.planets.count(), 2);
    EXPECT_EQ(hooked, 1);
}

TEST(GameReport, GivesTheNorvik2ReportFromTheGamesOwnRandomSource) {
    // From a random source at 0 the four draws are 1, 31379940, 861048466 and 202580965, which
    // sort as text into the order first, fourth, second, third: DW, N, HW, T.
    Game game;
    // The lines come in numbered 2, 1, 4, 3. The report sorts them by their draws and numbers them
    // anew in that order, so DW becomes 1 and T becomes 4 in game.planets itself, as checked
    // below.
    game.planets = {
        "2 95.10 80.02 DW-0815-42 500.00 500.00 500.00 10.00 Drive 0.00 0.00 0.00 500.00 "
        "<\\Race001\\>",
        "1 101.25 87.50 HW-4711-23 1000.00 1000.00 1000.00 10.00 Drive 0.00 0.00 0.00 1000.00 "
        "<\\Race001\\>",
        "4 110.00 99.99 T-2345-67 7.25 0.00 0.00 0.44 Drive 0.00 0.00 0.00 0.00 "
        "<\\Uninhabited\\>",
        "3 120.40 60.75 N-1234-56 640.12 0.00 0.00 3.70 Drive 0.00 0.00 0.00 0.00 "
        "<\\Uninhabited\\>",
    };
    game.params.races = 1;
    game.params.hw = 1;
    game.params.dw = 1;
    int events = 0;
    const GameReport r = game.report([&] { ++events; });
    ASSERT_TRUE(r.assembled);
    EXPECT_EQ(r.fileStem, "norvik2");
    EXPECT_EQ(LinesToBytes(r.memo), ReadFile(KRT_REPORT_FIXTURES "/norvik2.rep"));
    EXPECT_EQ(r.memo, game.memo);
    EXPECT_EQ(game.work.count(), 2) << "the uninhabited planets";
    EXPECT_EQ(game.planets.get(0).substr(0, 13), "1 95.10 80.02");
    EXPECT_EQ(game.planets.get(3).substr(0, 15), "4 110.00 99.99 ");
    EXPECT_GT(events, 0);

    // One draw for each of the four planets and no more; a further draw would change what the next
    // command produces.
    RandomState fourDraws;
    for (int k = 0; k < 4; ++k)
        AdvanceRandom(fourDraws);
    EXPECT_EQ(game.random, fourDraws);

    NullSurface surface;
    game.showReportedPlanets(surface);
    EXPECT_EQ(game.params.show, ShowPlanets);
}

// A race count of 0 or below stops the report even with a planet in the list, and with one race an
// empty list does. The equal snapshots show that no random number is drawn before that check.
TEST(GameReport, NothingToReportChangesNothing) {
    for (int races : {0, -1, 1}) {
        Game game;
        game.params.races = races;
        if (races != 1)
            game.planets = {"1 2.00 3.00 Alpha <\\Race001\\>"};
        const Snapshot before = game.snapshot();
        const GameReport r = game.report({});
        EXPECT_FALSE(r.assembled) << races;
        EXPECT_TRUE(r.memo.empty());
        EXPECT_EQ(game.snapshot(), before);
        EXPECT_TRUE(game.memo.empty());
    }
}

// A pixel is divided by pixPerYe and written with two decimals: 101 / 5 is 20.20 and 167 / 5 is
// 33.40. At scale 8 the pixels 101 and 3 give 12.625 and 0.375, written as 12.63 and 0.38;
// rounding halves to even would turn the first into 12.62.
TEST(GameEditing, PlacingReadsTheModeScaleRadiusAndKindOfTheParameters) {
    Game game;
    NullSurface surface;
    game.params.mode = PlaceRaceCluster;
    game.params.pixPerYe = 5;
    EXPECT_EQ(game.place(surface, 101, 167), Placed::Cluster);
    game.params.mode = PlaceEmptyCluster;
    game.params.pixPerYe = 8;
    EXPECT_EQ(game.place(surface, 101, 3), Placed::Cluster);
    EXPECT_EQ(game.clusters, (LineList{"20.20 33.40 1", "12.63 0.38 0"}));

    game.params.mode = PlaceSinglePlanet;
    game.params.pixPerYe = 2;
    game.params.kindEntry = 0;
    EXPECT_EQ(game.place(surface, 100, 60), Placed::Nothing);
    game.params.kindEntry = 6; // HW: no draw for its values, two for its name
    EXPECT_EQ(game.place(surface, 100, 60), Placed::Planet);
    ASSERT_EQ(game.planets.count(), 1);
    // The digits of the name come from the random source, so the test is for the start of the line
    // alone: number 1, then 100 / 2 and 60 / 2 as the position.
    EXPECT_EQ(game.planets.get(0).rfind("1 50.00 30.00 HW-", 0), 0u) << game.planets.get(0);
    // Two draws in total also means that the clusters and the click with kindEntry 0 took none.
    RandomState twoDraws;
    AdvanceRandom(twoDraws);
    AdvanceRandom(twoDraws);
    EXPECT_EQ(game.random, twoDraws);
}

TEST(GameEditing, ListCommandsRedrawWithTheWriteBackAndDoNothingWithoutASelection) {
    NullSurface surface;
    Game game;
    game.clusters = {"  5 5 1 x", "abc", "7 7 0"};
    game.planets = {"1 2.00 3.00 Alpha", "2 4.00 5.00 Beta"};
    game.params.show = ShowClusters;
    for (int none : {-1, 3}) {
        EXPECT_FALSE(game.toggleStatus(surface, none));
        EXPECT_FALSE(game.deleteCluster(surface, none));
    }
    EXPECT_FALSE(game.deletePlanet(surface, 2));
    // The spaces and "abc" are still there. A redraw would have written the lines back, so they
    // show that the commands ended before it.
    EXPECT_EQ(game.clusters, (LineList{"  5 5 1 x", "abc", "7 7 0"})) << "not even redrawn";

    const std::optional<Redrawn> toggled = game.toggleStatus(surface, 2);
    ASSERT_TRUE(toggled);
    EXPECT_TRUE(toggled->drawn);
    EXPECT_TRUE(toggled->clustersChanged);
    // The write-back keeps the text after the status, and the unreadable line stays as an empty
    // one, so index 2 still means the toggled cluster.
    EXPECT_EQ(game.clusters, (LineList{"5 5 1 x", "", "7 7 1"}));

    ASSERT_TRUE(game.deleteCluster(surface, 0));
    EXPECT_EQ(game.clusters, (LineList{"", "7 7 1"}));
    ASSERT_TRUE(game.deletePlanet(surface, 0));
    // Deleting does not renumber: the planet left keeps its number 2.
    EXPECT_EQ(game.planets, LineList{"2 4.00 5.00 Beta"});

    // A scale still being typed is corrected by the redraw; a map of no size draws nothing.
    game.params.pixPerYe = 0;
    EXPECT_TRUE(game.redraw(surface).drawn);
    EXPECT_EQ(game.params.pixPerYe, 1);
    game.params.gameSize = 0;
    EXPECT_FALSE(game.newMap(surface).drawn);
    EXPECT_TRUE(game.clusters.empty());
    EXPECT_TRUE(game.planets.empty());
}

// The view changes only if the mode places clusters and the view is not ShowClusters already.
// Otherwise coupleMode gives no Redrawn, and the leading space in the cluster line shows that no
// redraw took place.
TEST(GameEditing, AClusterModeShowsTheClustersAloneAndRedraws) {
    struct Case {
        int mode, show;
        bool coupled;
    };
    const Case cases[] = {
        {PlaceRaceCluster, ShowAll, true},        {PlaceEmptyCluster, ShowPlanets, true},
        {PlaceEmptyCluster, ShowClusters, false}, {PlaceSinglePlanet, ShowAll, false},
        {PlaceNothing, ShowNothing, false},
    };
    for (const Case& c : cases) {
        NullSurface surface;
        Game game;
        game.clusters = {" 5 5 1"};
        game.params.mode = c.mode;
        game.params.show = c.show;
        const std::optional<Redrawn> r = game.coupleMode(surface);
        EXPECT_EQ(r.has_value(), c.coupled) << c.mode << " " << c.show;
        EXPECT_EQ(game.params.show, c.coupled ? ShowClusters : c.show);
        EXPECT_EQ(game.clusters.get(0), c.coupled ? "5 5 1" : " 5 5 1");
    }
}

TEST(GameHook, EveryCommandPassesOnceBeforeItChangesAnythingWithTheValuesItReads) {
    NullSurface surface;
    Game game;
    struct Seen {
        Command command;
        Snapshot state;
        CommandRecord record;
        int lines; // of the record's lines, which live as long as the hook runs
    };
    std::vector<Seen> seen;
    game.setCommandHook([&](const CommandRecord& r) {
        // Both the snapshot and the line count are taken inside the hook: the copied record keeps
        // a pointer that must not be followed once the hook returns, and -1 marks a command
        // without lines.
        seen.push_back({r.command, game.snapshot(), r, r.lines ? r.lines->count() : -1});
    });

    std::vector<Snapshot> before;
    auto run = [&](auto command) {
        before.push_back(game.snapshot());
        command();
    };
    const ListFile clusters = Read("50.00 50.00 1");
    Settings stored;
    stored.hw = 2;
    run([&] { game.load(clusters, Missing, stored); });
    run([&] { game.redraw(surface); });
    game.params.mode = PlaceSinglePlanet;
    game.params.kindEntry = 1;
    run([&] { game.place(surface, 30, 40); });
    run([&] { game.coupleMode(surface); });
    run([&] { game.toggleStatus(surface, 0); });
    run([&] { game.toggleStatus(surface, 0); });
    game.params.clasterSize = 30;
    run([&] { game.generate(surface, {}); });
    run([&] { game.report({}); });
    run([&] { game.showReportedPlanets(surface); });
    run([&] { game.deletePlanet(surface, 0); });
    // Index 5 does not exist, yet the command passes the hook with that line; so a hook call does
    // not promise that something changes.
    run([&] { game.deleteCluster(surface, 5); });
    LayoutOptions layout;
    layout.races = 3;
    run([&] { game.placeLayout(surface, layout); });
    layout.races = 400; // cannot be met: no command at all
    game.placeLayout(surface, layout);
    run([&] { game.newMap(surface); });

    const std::vector<Command> expected{
        Command::Load,         Command::Redraw,        Command::Place,
        Command::CoupleMode,   Command::ToggleStatus,  Command::ToggleStatus,
        Command::Generate,     Command::Report,        Command::ShowReportedPlanets,
        Command::DeletePlanet, Command::DeleteCluster, Command::PlaceLayout,
        Command::NewMap};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].command, expected[k]) << k;
        EXPECT_EQ(seen[k].state, before[k]) << k;
    }
    EXPECT_EQ(seen[0].record.params.hw, 2) << "the settings the load was given";
    EXPECT_EQ(seen[0].record.clusterFile, &clusters);
    EXPECT_EQ(seen[2].record.x, 30);
    EXPECT_EQ(seen[2].record.y, 40);
    EXPECT_EQ(seen[2].record.params.kindEntry, 1);
    EXPECT_EQ(seen[4].record.line, 0);
    EXPECT_EQ(seen[6].record.params.clasterSize, 30);
    EXPECT_EQ(seen[6].record.params.hw, 2);
    EXPECT_EQ(seen[10].record.line, 5);
    EXPECT_EQ(seen[11].lines, 3) << "the lines the layout appends";
    EXPECT_EQ(seen[10].lines, -1);
}

TEST(GameLayout, GenerateAfterALayoutGivesTheBytesOfTheSameLinesClicked) {
    // The lattice of 16 races on the default map (200 light years, radius 25) stands on whole
    // light years: the clicks at scale 1 on those pixels write the very same lines.
    NullSurface surface;
    Game laidOut;
    LayoutOptions options;
    options.races = 16;
    options.shape = LayoutShape::Lattice;
    const LayoutResult r = laidOut.placeLayout(surface, options);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(laidOut.random, RandomState{}) << "the layout draws nothing from the game's source";
    EXPECT_EQ(laidOut.clusters, r.lines);
    EXPECT_EQ(laidOut.clusters.get(0), "25.00 25.00 1");

    Game clicked;
    clicked.params.mode = PlaceRaceCluster;
    clicked.params.pixPerYe = 1;
    // At scale 1 a pixel is a light year, so the cast to int loses nothing on these whole
    // positions: 25.00 becomes pixel 25 and is written as 25.00 again. The clicks keep the order
    // of the lines, which the list comparison needs.
    for (const std::string_view line : r.lines) {
        const ClusterReading c = ReadClusterLine(line);
        clicked.place(surface, static_cast<int>(c.x), static_cast<int>(c.y));
    }
    ASSERT_EQ(clicked.clusters, laidOut.clusters);

    laidOut.params.pixPerYe = 1;
    laidOut.generate(surface, {});
    clicked.generate(surface, {});
    EXPECT_EQ(LinesToBytes(laidOut.planets), LinesToBytes(clicked.planets));
    EXPECT_EQ(laidOut.params.races, 16);
    EXPECT_EQ(laidOut.random, clicked.random);

    // What cannot be met leaves the game as it was.
    const Snapshot before = laidOut.snapshot();
    options.races = 17;
    const LayoutResult none = laidOut.placeLayout(surface, options);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.lines.count(), 0);
    EXPECT_EQ(laidOut.snapshot(), before);
}

TEST(GameSnapshot, RestoringBeforeACommandMakesTheNextCommandGiveWhatItWouldHaveGiven) {
    // Race cluster, single planet P, back to before P, single planet Q: the same lines as race
    // cluster then Q alone, because the random source goes back with the lists.
    NullSurface surface;
    // Sets mode and kind itself, so the click is the same whatever the restore does to those
    // parameters.
    auto placeQ = [&](Game& game) {
        game.params.mode = PlaceSinglePlanet;
        game.params.kindEntry = 5; // Trash: two draws for its values, two for its name
        game.place(surface, 80, 20);
    };
    Game direct;
    direct.params.mode = PlaceRaceCluster;
    direct.place(surface, 100, 100);
    placeQ(direct);

    Game undone;
    undone.params.mode = PlaceRaceCluster;
    undone.place(surface, 100, 100);
    undone.params.races = 4;
    const Snapshot beforeP = undone.snapshot();
    undone.params.mode = PlaceSinglePlanet;
    undone.params.kindEntry = 1;
    undone.place(surface, 10, 10);
    undone.params.races = 9;
    // Makes sure that P did change the state; otherwise the comparison after the restore would
    // hold without restoring anything.
    ASSERT_NE(undone.snapshot(), beforeP);
    undone.restore(beforeP);
    EXPECT_EQ(undone.snapshot(), beforeP);
    EXPECT_EQ(undone.params.races, 4);
    placeQ(undone);

    EXPECT_EQ(undone.clusters, direct.clusters);
    EXPECT_EQ(undone.planets, direct.planets);
    EXPECT_EQ(undone.random, direct.random);
}

} // namespace
} // namespace krt
