// The journal without a window: its field escapes, a recorded game played back to the same
// lists, reports and random source (undo, redo and a hand edit between runs included), the
// lines it cannot read, and the undo history it keeps the same way the window does.

#include "game/journal.h"
#include "game/undo_steps.h"

#include <gtest/gtest.h>

namespace krt {
namespace {

/// A stand-in for SHA-256 in tests: 64 hex digits from the standard hash.
std::string FakeDigest(std::string_view bytes) {
    char hex[17];
    // The format pads the hash to 16 digits, which with the closing zero fill hex, and four copies
    // give the 64 digits. std::hash need agree only within one program run, which is enough
    // because a journal here is replayed by the process that recorded it.
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string_view>{}(bytes));
    return std::string(hex) + std::string(hex) + std::string(hex) + std::string(hex);
}

/// One run as the window drives it: every command through the hooks into the journal and
/// the undo history.
struct RecordedRun {
    // The journal is appended to through a reference, so a second run goes on in the text of the
    // first; the header is written just once, while the text is still empty. previous is the
    // replay of the journal so far, from which the recorder can tell whether a loaded list needs
    // its bytes written out, or nullptr for a first run.
    RecordedRun(std::string& journal, const JournalReplay* previous)
        : recorder(FakeDigest, previous,
                   [&journal](std::string_view line, bool) { journal += line; }) {
        if (journal.empty())
            journal = std::string(JournalHeader) + "\r\n";
        // The hook runs before the command changes anything, so begin sees the old state and the
        // entry holds the parameters the command reads. The end hook below closes the same step.
        // Both lambdas hold this, so the object must stay at its place as long as its game runs
        // commands.
        game.setCommandHook([this](const CommandRecord& r) {
            recorder.command(r);
            if (IsUndoable(r.command))
                steps.begin(game, r.command);
        });
        game.setCommandEndHook([this](Command c) {
            if (IsUndoable(c))
                steps.end(game);
        });
    }
    void load(const std::string& clusters, const std::string& planets, const Settings& s) {
        game.load({ListFile::State::Read, clusters}, {ListFile::State::Read, planets}, s);
        game.redraw(surface);
    }
    // Undo and redo are told to the recorder by hand, because UndoSteps changes the game without
    // an entry of its own. The redraw that follows does pass the hook and is recorded too. A
    // failed ASSERT leaves this helper only, not the test that called it.
    void undo() {
        recorder.undo();
        ASSERT_TRUE(steps.undo(game));
        game.redraw(surface);
    }
    void redo() {
        recorder.redo();
        ASSERT_TRUE(steps.redo(game));
        game.redraw(surface);
    }

    JournalRecorder recorder;
    Game game;
    UndoSteps steps;
    NullSurface surface;
};

// Fields are separated by spaces and entries by line ends, so an escaped value may contain
// neither. The values cover the empty string, the backslash itself, control characters and bytes
// above 0x7f.
TEST(JournalFields, EscapesRoundTripAndBrokenOnesAreRefused) {
    const std::string values[] = {
        "", "plain", "Big game", "a\\b", "\r\n\r\n", std::string("\x01\x7f\t", 3), "\xc0\xc1\xff"};
    for (const std::string& v : values) {
        const std::string e = EscapeField(v);
        EXPECT_EQ(e.find_first_of(" \r\n"), std::string::npos) << e;
        EXPECT_EQ(UnescapeField(e), v) << e;
    }
    EXPECT_EQ(EscapeField("Big game\r\n"), "Big\\sgame\\r\\n");
    // In turn: a backslash with nothing after it, an unknown escape, one hex digit where two are
    // needed, two characters that are no hex digits, and a bare space.
    for (const char* broken : {"a\\", "\\q", "\\x4", "\\xzz", "a b"})
        EXPECT_EQ(UnescapeField(broken), std::nullopt) << broken;
}

TEST(Journal, ReplayGivesTheRecordedGameWithUndoRedoAndAHandEditBetweenRuns) {
    std::string journal;
    Settings stored;
    stored.gameName = "Big game";
    JournalReplay first;
    ASSERT_EQ(ReplayJournal(journal, first).error, std::nullopt);

    std::string reportBytes;
    LineList clustersSaved, planetsSaved;
    {
        RecordedRun run(journal, nullptr);
        run.load("  50 50 1 \r\n150 60 1\r\n", "", stored);
        run.game.params.mode = PlaceRaceCluster;
        run.game.place(run.surface, 200, 60);
        run.game.params.hw = 2;
        run.game.generate(run.surface, {});
        run.game.params.mode = PlaceSinglePlanet;
        run.game.params.kindEntry = 4;
        run.game.place(run.surface, 30, 40);
        run.undo();
        // A new click drops the undone one, so the undo and redo after it bring back the planet at
        // pixel 31, 41; the one at 30, 40 is gone for good.
        run.game.place(run.surface, 31, 41);
        run.undo();
        run.redo();
        run.game.deletePlanet(run.surface, 2);
        run.recorder.save(JournalSave::All, run.game.params);
        stored.races = run.game.params.races;
        clustersSaved = run.game.clusters;
        planetsSaved = run.game.planets;
    }
    // Between the runs the cluster list is edited by hand; the planet list is left alone.
    const std::string edited = LinesToBytes(clustersSaved) + "7 7 0\r\n";
    JournalReplay between(FakeDigest);
    ASSERT_EQ(ReplayJournal(journal, between).error, std::nullopt);
    Game live;
    {
        RecordedRun run(journal, &between);
        run.load(edited, LinesToBytes(planetsSaved), stored);
        run.game.toggleStatus(run.surface, 0);
        const GameReport r = run.game.report({});
        ASSERT_TRUE(r.assembled);
        reportBytes = LinesToBytes(r.memo);
        run.game.showReportedPlanets(run.surface);
        // The second run has no save entry, yet the replayed files below hold its final lists, so
        // the close entry has to write them.
        run.recorder.close(run.game.params);
        live = run.game;
    }

    EXPECT_NE(journal.find("clbytes="), std::string::npos);
    // The last run entry is the second run, and searching from there leaves out the bytes the
    // first run had to write. The edited cluster list is written out in full; the planet list
    // needs no bytes because the journal already yields the same ones.
    const std::size_t secondRun = journal.rfind("run ");
    EXPECT_NE(journal.find("clbytes=", secondRun), std::string::npos) << "the hand edit";
    EXPECT_EQ(journal.find("plbytes=", secondRun), std::string::npos) << "as the journal gives";

    JournalReplay replay(FakeDigest);
    const JournalReplayResult result = ReplayJournal(journal, replay);
    ASSERT_EQ(result.error, std::nullopt) << result.error->line << ": " << result.error->text;
    EXPECT_TRUE(replay.partings().empty());
    EXPECT_EQ(replay.game().snapshot(), live.snapshot());
    EXPECT_EQ(replay.clusterFile().bytes, LinesToBytes(live.clusters));
    EXPECT_EQ(replay.planetFile().bytes, LinesToBytes(live.planets));
    ASSERT_EQ(replay.reports().count("Big_game.rep"), 1u);
    EXPECT_EQ(replay.reports().at("Big_game.rep").bytes, reportBytes);

    // A journal that says a loaded file was other than it gives is caught at that run.
    std::string tampered = journal;
    // Position of the first digit behind "pl=". A 0 becomes 1 and any other digit becomes 0, so
    // the digest changes whatever it was. It stays well formed, so the replay runs to the end
    // without an error and notes one parting.
    const std::size_t pl = tampered.find("pl=", secondRun) + 3;
    tampered[pl] = tampered[pl] == '0' ? '1' : '0';
    JournalReplay check(FakeDigest);
    ASSERT_EQ(ReplayJournal(tampered, check).error, std::nullopt);
    ASSERT_EQ(check.partings().size(), 1u);
    EXPECT_EQ(check.partings()[0].line,
              std::count(journal.begin(), journal.begin() + secondRun, '\n') + 1);
}

TEST(Journal, ALayoutIsOneEntryAndOneUndoStepThatReplayToTheSameLines) {
    std::string journal;
    Game live;
    LineList laidOut;
    {
        RecordedRun run(journal, nullptr);
        run.load("100.00 100.00 1\r\n", "", Settings{});
        LayoutOptions options;
        options.races = 6;
        options.empties = 2;
        options.seed = 77;
        const LayoutResult r = run.game.placeLayout(run.surface, options);
        ASSERT_TRUE(r.ok) << r.message;
        laidOut = run.game.clusters;
        ASSERT_EQ(laidOut.count(), 9);
        run.undo();
        EXPECT_EQ(run.game.clusters, LineList{"100.00 100.00 1"}) << "one step for all 8 lines";
        run.redo();
        run.game.generate(run.surface, {});
        run.recorder.close(run.game.params);
        live = run.game;
    }
    // header, run, redraw, layout, undo, redraw, redo, redraw, generate, close
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 10) << journal;
    const std::size_t entry = journal.find("\r\nlayout 8 ");
    ASSERT_NE(entry, std::string::npos) << journal;
    EXPECT_EQ(journal.find("\r\nlayout", entry + 2), std::string::npos);

    JournalReplay replay(FakeDigest);
    const JournalReplayResult result = ReplayJournal(journal, replay);
    ASSERT_EQ(result.error, std::nullopt) << result.error->line << ": " << result.error->text;
    EXPECT_EQ(replay.game().clusters, laidOut);
    EXPECT_EQ(replay.game().snapshot(), live.snapshot());
    EXPECT_EQ(replay.clusterFile().bytes, LinesToBytes(laidOut));

    // A layout entry whose count does not match its lines, or whose line is broken, is named.
    const std::string head = std::string(JournalHeader) + "\r\nrun cl=- pl=- ini=-\r\n";
    for (const char* bad :
         {"layout 2 1.00\\s1.00\\s1\r\n", "layout x\r\n", "layout 1 1.00\\q\r\n"}) {
        JournalReplay broken;
        const JournalReplayResult e = ReplayJournal(head + bad, broken);
        ASSERT_TRUE(e.error) << bad;
        EXPECT_EQ(e.error->line, 3) << bad;
    }
}

TEST(Journal, NamesTheLineItCannotReadAndLeavesATornLastLineOut) {
    const std::string head = std::string(JournalHeader) + "\r\nrun cl=- pl=- ini=-\r\n";
    struct Case {
        const char* name;
        std::string text;
        int errorLine; // 0: none
        std::string says;
    };
    const Case cases[] = {
        {"not a journal", "hello\r\n", 1, "not a journal"},
        {"a command before any run", std::string(JournalHeader) + "\r\nredraw\r\n", 2,
         "before the first run"},
        {"unknown entry", head + "jump 1 2\r\n", 3, "unknown entry \"jump\""},
        {"place without its pixel", head + "place 3\r\n", 3, "place needs 2 numbers"},
        {"a number that is none", head + "redraw hw=x\r\n", 3, "hw is not a number"},
        {"unknown parameter", head + "redraw colour=3\r\n", 3, "unknown parameter"},
        {"undo with nothing done", head + "undo\r\n", 3, "nothing to undo"},
        {"list bytes the journal never gave",
         head + "run cl=" + std::string(64, 'a') + " pl=- ini=-\r\n", 3,
         "does not say what it holds"},
        {"torn last line", head + "redraw\r\nplace 1", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalReplay replay;
        const JournalReplayResult r = ReplayJournal(c.text, replay);
        if (c.errorLine == 0) {
            EXPECT_EQ(r.error, std::nullopt);
            EXPECT_EQ(r.tornLine, 4);
            EXPECT_EQ(replay.lines(), 3);
            continue;
        }
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->line, c.errorLine);
        EXPECT_NE(r.error->text.find(c.says), std::string::npos) << r.error->text;
    }
    EXPECT_EQ(WholeLinesLength(head + "redraw\r\nplace 1"), head.size() + 8);
}

TEST(Journal, ReadsTheSameWithAnyLineEnd) {
    const std::string crlf = std::string(JournalHeader) +
                             "\r\nrun cl=- pl=- ini=- hw=2\r\nplace 300 200 mode=1\r\n"
                             "generate\r\nplace 30 40 mode=3 kind=4\r\nundo\r\nsave all\r\n";
    JournalReplay want;
    ASSERT_EQ(ReplayJournal(crlf, want).error, std::nullopt);
    ASSERT_GT(want.game().planets.count(), 0);
    // Rebuilds the journal with another line end: each CR is dropped and each LF replaced by end,
    // so one line end in gives exactly one out.
    auto with = [&](std::string_view end) {
        std::string out;
        for (char ch : crlf)
            if (ch == '\n')
                out += end;
            else if (ch != '\r')
                out += ch;
        return out;
    };
    // LF, CR alone, and a mix of all three (a journal appended to after a conversion).
    const std::string mixed = with("\n").substr(0, 40) + crlf.substr(crlf.find("place"));
    for (const std::string& text : {with("\n"), with("\r"), mixed}) {
        SCOPED_TRACE(text);
        JournalReplay replay;
        const JournalReplayResult r = ReplayJournal(text, replay);
        EXPECT_EQ(r.error, std::nullopt);
        EXPECT_EQ(r.tornLine, std::nullopt);
        EXPECT_EQ(replay.lines(), 7);
        EXPECT_EQ(replay.game().planets, want.game().planets);
        EXPECT_EQ(replay.planetFile().bytes, want.planetFile().bytes);
        EXPECT_EQ(WholeLinesLength(text), text.size());
        EXPECT_EQ(JournalLine(text, 3), "place 300 200 mode=1");
    }
    // Lines are counted from 1 and there are 7, so 8 is the first number without a line. Below,
    // the same number names the torn line that follows them.
    EXPECT_EQ(JournalLine(crlf, 8), std::nullopt);
    JournalReplay torn;
    EXPECT_EQ(ReplayJournal(with("\n") + "redr", torn).tornLine, 8);
}

/// Takes a step of every undoable command of `game` into `steps`, as the window does.
void KeepSteps(Game& game, UndoSteps& steps) {
    game.setCommandHook([g = &game, s = &steps](const CommandRecord& r) {
        if (IsUndoable(r.command))
            s->begin(*g, r.command);
    });
    game.setCommandEndHook([g = &game, s = &steps](Command c) {
        if (IsUndoable(c))
            s->end(*g);
    });
}

TEST(UndoSteps, EachUndoableCommandUndoneGivesTheStateBeforeIt) {
    Game game;
    NullSurface surface;
    game.load({ListFile::State::Read, "50 50 1\r\n120 80 1\r\n130 170 0\r\n"}, {}, Settings{});
    game.generate(surface, {});
    game.params.mode = PlaceSinglePlanet;
    game.params.kindEntry = 3;
    game.place(surface, 10, 10); // the random source moves on from 0 before the table
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The rows run in this order on one game, and each ends redone, so a row works on what the
    // rows above left: the planet deletion needs the planets already there, and the new map comes
    // last because it empties the lists.
    const Case cases[] = {
        {"place race cluster",
         [&] {
             game.params.mode = PlaceRaceCluster;
             game.place(surface, 300, 300);
         }},
        {"place single planet",
         [&] {
             game.params.mode = PlaceSinglePlanet;
             game.place(surface, 40, 40);
         }},
        {"toggle", [&] { game.toggleStatus(surface, 1); }},
        {"delete cluster", [&] { game.deleteCluster(surface, 0); }},
        {"delete planet", [&] { game.deletePlanet(surface, 3); }},
        {"generate",
         [&] {
             game.params.normal = 5;
             game.generate(surface, {});
         }},
        {"report", [&] { game.report({}); }},
        {"layout",
         [&] {
             LayoutOptions options;
             options.races = 4;
             options.empties = 2;
             ASSERT_TRUE(game.placeLayout(surface, options).ok);
         }},
        {"new map", [&] { game.newMap(surface); }},
    };
    UndoSteps steps;
    KeepSteps(game, steps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = game.snapshot();
        const std::size_t done = steps.index();
        c.run();
        ASSERT_EQ(steps.index(), done + 1);
        const Snapshot after = game.snapshot();
        ASSERT_TRUE(steps.undo(game));
        EXPECT_EQ(game.snapshot(), before);
        ASSERT_TRUE(steps.redo(game));
        EXPECT_EQ(game.snapshot(), after);
    }
}

TEST(UndoSteps, AChangeThatKeepsHardlyALineKeepsTheLinesBeforeWholeAndShared) {
    LineList before;
    for (int i = 0; i < 1000; ++i)
        before.add("line " + std::to_string(i));
    // Every line but the first changes, as a Report may renumber them: the lines before are
    // kept as they are, shared, as a change of the whole list.
    LineList renumbered;
    renumbered.add(before.get(0));
    for (int i = 1; i < 1000; ++i)
        renumbered.add("renumbered " + std::to_string(i));
    const ListChange whole = ListChange::Between(Pack(before), renumbered);
    EXPECT_EQ(whole.at, 0);
    EXPECT_EQ(whole.removedCount, 1000u);
    EXPECT_EQ(whole.addedCount, 1000u);
    EXPECT_TRUE(whole.away->lines().sharesWith(before));
    // A line deleted from the middle: the step keeps that line alone.
    LineList deleted = before;
    deleted.remove(500);
    const ListChange one = ListChange::Between(Pack(before), deleted);
    EXPECT_EQ(one.at, 500);
    EXPECT_EQ(one.removedCount, 1u);
    EXPECT_EQ(one.addedCount, 0u);
    ASSERT_EQ(one.away->size(), 1u);
    EXPECT_EQ((*one.away)[0], "line 500");
}

TEST(UndoSteps, DeflatedStepsUndoAndRedoAlikeAndADeflateThatComesLateIsLeftOut) {
    Game game;
    NullSurface surface;
    game.load({ListFile::State::Read, "50 50 1\r\n120 80 1\r\n130 170 0\r\n"}, {}, Settings{});
    UndoSteps steps;
    KeepSteps(game, steps);
    const Snapshot loaded = game.snapshot();
    game.generate(surface, {});
    const Snapshot generated = game.snapshot();
    game.report({});
    const Snapshot reported = game.snapshot();

    const std::size_t before = steps.bytes();
    // adoptDeflated swaps the packed lines of a step for their deflated copy and finds the place
    // by the lines handed out; it returns true while a step still holds them. Afterwards nothing
    // is left to deflate and the history takes fewer bytes.
    for (const std::shared_ptr<const PackedLines>& lines : steps.toDeflate(1))
        ASSERT_TRUE(steps.adoptDeflated(lines, *lines->deflatedCopy()));
    EXPECT_TRUE(steps.toDeflate(1).empty());
    EXPECT_LT(steps.bytes(), before);

    ASSERT_TRUE(steps.undo(game));
    EXPECT_EQ(game.snapshot(), generated);
    // The undone Report's step now keeps the renumbered lines; a deflate of them that ends only
    // after the redo has put them back must not land anywhere.
    const std::vector<std::shared_ptr<const PackedLines>> late = steps.toDeflate(1);
    ASSERT_FALSE(late.empty());
    ASSERT_TRUE(steps.redo(game));
    EXPECT_EQ(game.snapshot(), reported);
    for (const std::shared_ptr<const PackedLines>& lines : late)
        EXPECT_FALSE(steps.adoptDeflated(lines, *lines->deflatedCopy()));
    ASSERT_TRUE(steps.undo(game));
    ASSERT_TRUE(steps.undo(game));
    EXPECT_EQ(game.snapshot(), loaded);
}

TEST(UndoSteps, DropsTheOldestBeyondItsBudgetTheUndoneOnANewStepAndAStepThatNoLongerFits) {
    Game game;
    NullSurface surface;
    game.params.mode = PlaceSinglePlanet;
    game.params.kindEntry = 2;
    auto click = [&](UndoSteps& steps, int x) {
        steps.begin(game, Command::Place);
        game.place(surface, x, 10);
        return steps.end(game);
    };
    UndoSteps steps;
    ASSERT_TRUE(click(steps, 1));
    const std::size_t one = steps.bytes();
    // Room for four and a half steps of this size: six clicks are made, the two oldest steps are
    // dropped and four stay. The planets of the dropped steps remain in the list; they can just no
    // longer be undone.
    steps.setBudget(4 * one + one / 2);
    for (int i = 2; i <= 6; ++i)
        ASSERT_TRUE(click(steps, i));
    EXPECT_EQ(steps.count(), 4u);
    EXPECT_EQ(steps.dropped(), 2u);
    EXPECT_LE(steps.bytes(), 4 * one + one / 2);

    ASSERT_TRUE(steps.undo(game));
    const Snapshot five = game.snapshot();
    EXPECT_EQ(five.planets.count(), 5);
    steps.begin(game, Command::Place);
    // begin has been called already when the mode is switched off, so the step is open but the
    // click places nothing. end throws such a step away and leaves the undone one ready for redo.
    game.params.mode = PlaceNothing;
    game.place(surface, 7, 10);
    EXPECT_FALSE(steps.end(game)) << "a click that changed nothing";
    EXPECT_TRUE(steps.canRedo());
    game.params.mode = PlaceSinglePlanet;
    ASSERT_TRUE(click(steps, 7));
    EXPECT_FALSE(steps.canRedo()) << "the undone step is gone";
    ASSERT_TRUE(steps.undo(game));
    EXPECT_EQ(game.snapshot(), five);

    // Lists changed behind the history's back: the step is not forced onto them, the
    // history is emptied instead.
    game.planets.remove(game.planets.count() - 1);
    const Snapshot edited = game.snapshot();
    EXPECT_FALSE(steps.undo(game));
    EXPECT_EQ(game.snapshot(), edited);
    EXPECT_FALSE(steps.canUndo());
    EXPECT_FALSE(steps.canRedo());

    // An undone step keeps the lines it took out; a redo puts them back only where the list
    // still holds what the undo left.
    UndoSteps again;
    ASSERT_TRUE(click(again, 8));
    ASSERT_TRUE(again.undo(game));
    // The size in one is that of a step that has been done and only added a line; once undone, the
    // step has to hold the line itself for the redo.
    EXPECT_GT(again.bytes(), one) << "the undone step holds the line it took out";
    game.planets.remove(game.planets.count() - 1);
    const Snapshot shorter = game.snapshot();
    EXPECT_FALSE(again.redo(game));
    EXPECT_EQ(game.snapshot(), shorter);
}

TEST(Journal, AGenerateBeyondTheLimitReplaysAsTheRefusalItWas) {
    // The window refuses such a run before it starts; a journal that holds one anyway (made by
    // hand) replays at once, the lists unchanged.
    const std::string text = std::string(JournalHeader) +
                             "\r\nrun cl=- pl=- ini=-\r\nplace 200 200 mode=1\r\n"
                             "generate hw=100000000\r\nsave all\r\n";
    JournalReplay replay;
    int progress = 0;
    replay.setProgress([&](int) { ++progress; });
    // The parameter on the entry is set before the command, so generate sees 100000000 HW planets
    // for the one race cluster and refuses. A refusal is no error of the journal, and save all
    // then writes an empty planet file.
    ASSERT_EQ(ReplayJournal(text, replay).error, std::nullopt);
    EXPECT_EQ(replay.game().clusters.count(), 1);
    EXPECT_TRUE(replay.game().planets.empty());
    EXPECT_EQ(replay.planetFile().bytes, "");
    EXPECT_EQ(progress, 5) << "once a line";
}

} // namespace
} // namespace krt
