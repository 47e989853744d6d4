#pragma once

// The undo history of a game: one step per command that changed the lists, the random source or
// the race count, holding the state before and after it. The window's undo stack and the
// journal's replay keep the same steps by the same rules, so an undo in the journal always
// finds the step it undid in the window.

#include "game/game.h"

#include <cstddef>
#include <deque>
#include <memory>

namespace krt {

/// The commands a step is made for: those that change the lists or the random source.
bool IsUndoable(Command command);

/// Bytes a snapshot holds in memory (the lines with their strings, and a fixed part).
std::size_t SnapshotBytes(const Snapshot& snapshot);

class UndoSteps {
  public:
    /// 256 MiB: beyond it the oldest steps are dropped, the newest always kept.
    static constexpr std::size_t DefaultBudget = std::size_t{256} << 20;

    explicit UndoSteps(std::size_t budget = DefaultBudget) : budget_(budget) {}

    /// A command went from `before` to `after`. Nothing when they are equal; otherwise the
    /// steps that were undone are dropped, the step is added, and the oldest steps are dropped
    /// while the history holds more than its budget. Returns whether a step was added.
    bool push(const Snapshot& before, const Snapshot& after);

    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < steps_.size(); }
    /// The state before the last step done; that step becomes undone. canUndo() must hold.
    const Snapshot& undo();
    /// The state after the first step undone; that step is done again. canRedo() must hold.
    const Snapshot& redo();

    /// A new budget, held from the next push on.
    void setBudget(std::size_t bytes) { budget_ = bytes; }

    std::size_t count() const { return steps_.size(); }
    /// Steps done (not undone): the next undo undoes step index() - 1.
    std::size_t index() const { return index_; }
    /// Bytes the snapshots of all steps hold (a snapshot two steps share counted once).
    std::size_t bytes() const { return bytes_; }
    /// Oldest steps dropped so far for the budget.
    std::size_t dropped() const { return dropped_; }

  private:
    struct Step {
        std::shared_ptr<const Snapshot> before, after;
        std::size_t beforeBytes = 0, afterBytes = 0;
        /// `before` is the previous step's `after` (counted there).
        bool beforeShared = false;
    };
    void dropNewest();
    void dropOldest();

    std::deque<Step> steps_;
    std::size_t index_ = 0;
    std::size_t bytes_ = 0;
    std::size_t budget_;
    std::size_t dropped_ = 0;
};

} // namespace krt
