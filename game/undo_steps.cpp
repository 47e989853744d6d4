#include "game/undo_steps.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace krt {

bool IsUndoable(Command command) {
    switch (command) {
    case Command::Place:
    case Command::ToggleStatus:
    case Command::DeleteCluster:
    case Command::DeletePlanet:
    case Command::NewMap:
    case Command::Generate:
    case Command::Report:
        return true;
    default:
        return false;
    }
}

ListChange ListChange::Between(PackedLines&& before, const LineList& after) {
    const std::vector<std::string>& b = after.lines();
    const std::size_t shorter = std::min(before.size(), b.size());
    std::size_t head = 0;
    while (head < shorter && before[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    ListChange c;
    c.at = static_cast<int>(head);
    if (head == 0 && tail == 0)
        c.removed = std::move(before); // Generate and Report change every line
    else
        c.removed = PackedLines(before, head, before.size() - tail);
    c.added = PackedLines(b.begin() + static_cast<std::ptrdiff_t>(head),
                          b.end() - static_cast<std::ptrdiff_t>(tail));
    return c;
}

namespace {

/// Replaces `gone` at `at` by `coming`; the caller has made sure the list holds `gone` there.
void Replace(LineList& list, int at, const PackedLines& gone, const PackedLines& coming) {
    std::vector<std::string>& lines = list.lines();
    const auto first = lines.begin() + at;
    const auto tail = lines.erase(first, first + static_cast<std::ptrdiff_t>(gone.size()));
    std::vector<std::string> incoming = coming.unpack();
    lines.insert(tail, std::make_move_iterator(incoming.begin()),
                 std::make_move_iterator(incoming.end()));
}

/// The lines [from, end) of a list.
PackedLines Tail(const LineList& list, int from) {
    return PackedLines(list.lines().begin() + from, list.lines().end());
}

} // namespace

void UndoSteps::begin(const Game& game, Command command) {
    Pending p;
    p.command = command;
    p.random = game.random;
    p.races = game.params.races;
    if (command == Command::Place) {
        p.clusterCount = game.clusters.count();
        p.planetCount = game.planets.count();
    } else {
        p.clusters = Pack(game.clusters);
        p.planets = Pack(game.planets);
    }
    pending_ = std::move(p);
}

bool UndoSteps::end(const Game& game) {
    if (!pending_)
        return false;
    Pending p = std::move(*pending_);
    pending_.reset();
    Step step;
    if (p.clusters) {
        step.clusters = ListChange::Between(std::move(*p.clusters), game.clusters);
        step.planets = ListChange::Between(std::move(*p.planets), game.planets);
    } else {
        // A placing appends at most one line to one list and changes nothing else.
        step.clusters = {p.clusterCount, {}, Tail(game.clusters, p.clusterCount)};
        step.planets = {p.planetCount, {}, Tail(game.planets, p.planetCount)};
    }
    step.randomBefore = p.random;
    step.randomAfter = game.random;
    step.racesBefore = p.races;
    step.racesAfter = game.params.races;
    if (step.clusters.empty() && step.planets.empty() && step.randomBefore == step.randomAfter &&
        step.racesBefore == step.racesAfter)
        return false;
    step.bytes = sizeof(Step) + step.clusters.removed.bytes() + step.clusters.added.bytes() +
                 step.planets.removed.bytes() + step.planets.added.bytes();

    while (steps_.size() > index_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    bytes_ += step.bytes;
    steps_.push_back(std::move(step));
    index_ = steps_.size();
    while (bytes_ > budget_ && steps_.size() > 1) {
        bytes_ -= steps_.front().bytes;
        steps_.pop_front();
        --index_;
        ++dropped_;
    }
    return true;
}

bool UndoSteps::apply(Game& game, const Step& step, bool forward) {
    auto gone = [forward](const ListChange& c) -> const PackedLines& {
        return forward ? c.removed : c.added;
    };
    auto coming = [forward](const ListChange& c) -> const PackedLines& {
        return forward ? c.added : c.removed;
    };
    // Both lists are checked before either is changed, so a failure leaves the game whole.
    auto holds = [](const LineList& list, const ListChange& c, const PackedLines& lines) {
        return c.at >= 0 && lines.heldBy(list.lines(), static_cast<std::size_t>(c.at));
    };
    if (!holds(game.clusters, step.clusters, gone(step.clusters)) ||
        !holds(game.planets, step.planets, gone(step.planets))) {
        clear();
        return false;
    }
    Replace(game.clusters, step.clusters.at, gone(step.clusters), coming(step.clusters));
    Replace(game.planets, step.planets.at, gone(step.planets), coming(step.planets));
    game.random = forward ? step.randomAfter : step.randomBefore;
    game.params.races = forward ? step.racesAfter : step.racesBefore;
    return true;
}

bool UndoSteps::undo(Game& game) {
    const Step& step = steps_[index_ - 1];
    if (!apply(game, step, false))
        return false;
    --index_;
    return true;
}

bool UndoSteps::redo(Game& game) {
    const Step& step = steps_[index_];
    if (!apply(game, step, true))
        return false;
    ++index_;
    return true;
}

void UndoSteps::clear() {
    steps_.clear();
    pending_.reset();
    index_ = 0;
    bytes_ = 0;
}

} // namespace krt
