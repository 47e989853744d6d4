#pragma once

// The undo history of a game: one step per command that changed the lists, the random source or
// the race count. A step keeps only what changed: for each list the lines the command removed
// and added at one place (what lies before and behind them stays), and the random source and
// race count before and after. Of the two sides of a change it holds only the one that is not
// in the lists: a done step the removed lines, an undone step the added ones; undo and redo
// move the lines that leave the lists into the step. A click that places a planet thus costs no
// line at all, Generate and Report the lines they replaced (kept, not copied: a list's copy
// shares its lines), and taking a step costs no copy of what the command wrote. The window's undo
// stack and the journal's replay keep the same steps by the same rules, so an undo in the journal
// always finds the step it undid in the window.

#include "game/game.h"
#include "text/packed_lines.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

/// The commands a step is made for: those that change the lists or the random source.
bool IsUndoable(Command command);

/// A list's change by one command: at line `at`, `removedCount` lines gave way to `addedCount`.
/// `away` holds the side that is not in the list (the removed lines while the change is done,
/// the added ones while it is undone); `inListHash` is the hash of the other side, by which
/// undo and redo make sure the list still holds it.
struct ListChange {
    int at = 0;
    std::size_t removedCount = 0, addedCount = 0;
    /// Shared with a worker deflating it (toDeflate); never changed, only replaced.
    std::shared_ptr<const PackedLines> away = std::make_shared<const PackedLines>();
    std::uint64_t inListHash = 0;
    bool empty() const { return removedCount == 0 && addedCount == 0; }
    /// The change from `before` to `after`: the lines between their common start and end.
    /// `before` is taken over whole when no line of it stays.
    static ListChange Between(PackedLines&& before, const LineList& after);
};

/// A hash of the lines [at, at + count) of `list` (which must hold them): of every line's length
/// and of the bytes of up to 64 of them, spread over the range.
std::uint64_t HashLines(const LineList& list, std::size_t at, std::size_t count);

class UndoSteps {
  public:
    /// 256 MiB: beyond it the oldest steps are dropped, the newest always kept.
    static constexpr std::size_t DefaultBudget = std::size_t{256} << 20;

    explicit UndoSteps(std::size_t budget = DefaultBudget) : budget_(budget) {}

    /// An undoable command starts: takes what it may change. A placing (a click or a layout)
    /// only appends, so only the lists' lengths are taken; any other command's lists are
    /// copied.
    void begin(const Game& game, Command command);
    /// The command begun has ended. When it changed anything, the steps that were undone are
    /// dropped, its step is added, and the oldest steps are dropped while the history holds
    /// more than its budget. Returns whether a step was added.
    bool end(const Game& game);

    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < steps_.size(); }
    /// Puts the state before the last step done back into `game`; that step becomes undone.
    /// canUndo() must hold. False, with the history emptied and the game left as it was, when
    /// the lists no longer hold what that step left.
    bool undo(Game& game);
    /// Does the first step undone again in `game`. canRedo() must hold; false as for undo().
    bool redo(Game& game);
    /// The lines steps keep that are not deflated yet and hold at least `minBytes`. They never
    /// change, so another thread may deflate them (PackedLines::deflatedCopy) while the history
    /// goes on; adoptDeflated then puts the result in their place.
    std::vector<std::shared_ptr<const PackedLines>> toDeflate(std::size_t minBytes) const;
    /// Puts `deflated` (a deflated copy of `lines`) in the place of `lines`, and counts its
    /// bytes. False, with nothing changed, when no step keeps `lines` any more (undone, redone
    /// or dropped meanwhile).
    bool adoptDeflated(const std::shared_ptr<const PackedLines>& lines, PackedLines deflated);
    /// Forgets every step.
    void clear();

    /// A new budget, held from the next step on.
    void setBudget(std::size_t bytes) { budget_ = bytes; }

    std::size_t count() const { return steps_.size(); }
    /// Steps done (not undone): the next undo undoes step index() - 1.
    std::size_t index() const { return index_; }
    /// Bytes the steps hold.
    std::size_t bytes() const { return bytes_; }
    /// Oldest steps dropped so far for the budget.
    std::size_t dropped() const { return dropped_; }

  private:
    struct Step {
        ListChange clusters, planets;
        RandomState randomBefore, randomAfter;
        std::int32_t racesBefore = 0, racesAfter = 0;
        std::size_t bytes = 0;
    };
    struct Pending {
        Command command = Command::Place;
        /// A placing or a layout: the lists' lengths; any other command: the lists themselves.
        int clusterCount = 0, planetCount = 0;
        std::optional<PackedLines> clusters, planets;
        RandomState random;
        std::int32_t races = 0;
    };
    bool apply(Game& game, Step& step, bool forward);
    /// Counts the bytes `step` holds now into bytes_.
    void recount(Step& step);

    std::optional<Pending> pending_;
    std::deque<Step> steps_;
    std::size_t index_ = 0;
    std::size_t bytes_ = 0;
    std::size_t budget_;
    std::size_t dropped_ = 0;
};

} // namespace krt
