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

namespace {

std::size_t LinesBytes(const std::vector<std::string>& lines) {
    std::size_t n = lines.capacity() * sizeof(std::string);
    for (const std::string& line : lines)
        if (line.capacity() > std::string().capacity())
            n += line.capacity() + 1;
    return n;
}

/// The lines [from, to) of a list.
std::vector<std::string> Slice(const LineList& list, int from, int to) {
    return {list.lines().begin() + from, list.lines().begin() + to};
}

/// Replaces `gone` at `at` by `coming`, when the list holds `gone` there.
bool Replace(LineList& list, int at, const std::vector<std::string>& gone,
             const std::vector<std::string>& coming) {
    std::vector<std::string>& lines = list.lines();
    const auto first = lines.begin() + std::min<std::size_t>(at, lines.size());
    if (at < 0 || static_cast<std::size_t>(at) + gone.size() > lines.size() ||
        !std::equal(gone.begin(), gone.end(), first))
        return false;
    const auto tail = lines.erase(first, first + static_cast<std::ptrdiff_t>(gone.size()));
    lines.insert(tail, coming.begin(), coming.end());
    return true;
}

} // namespace

namespace {

/// The lengths of the common start and the common end of two lists of lines.
std::pair<std::size_t, std::size_t> CommonEnds(const std::vector<std::string>& a,
                                               const std::vector<std::string>& b) {
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t head = 0;
    while (head < shorter && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    return {head, tail};
}

} // namespace

ListChange ListChange::Between(const LineList& before, const LineList& after) {
    const std::vector<std::string>&a = before.lines(), &b = after.lines();
    const auto [head, tail] = CommonEnds(a, b);
    ListChange c;
    c.at = static_cast<int>(head);
    c.removed.assign(a.begin() + head, a.end() - tail);
    c.added.assign(b.begin() + head, b.end() - tail);
    return c;
}

ListChange ListChange::Between(LineList&& before, const LineList& after) {
    std::vector<std::string>& a = before.lines();
    const std::vector<std::string>& b = after.lines();
    const auto [head, tail] = CommonEnds(a, b);
    ListChange c;
    c.at = static_cast<int>(head);
    c.removed.assign(std::make_move_iterator(a.begin() + head),
                     std::make_move_iterator(a.end() - tail));
    c.added.assign(b.begin() + head, b.end() - tail);
    return c;
}

void UndoSteps::begin(const Game& game, Command command) {
    Pending p;
    p.command = command;
    p.random = game.random;
    p.races = game.params.races;
    if (command == Command::Place) {
        p.clusterCount = game.clusters.count();
        p.planetCount = game.planets.count();
    } else {
        p.clusters = game.clusters;
        p.planets = game.planets;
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
        step.clusters = {
            p.clusterCount, {}, Slice(game.clusters, p.clusterCount, game.clusters.count())};
        step.planets = {
            p.planetCount, {}, Slice(game.planets, p.planetCount, game.planets.count())};
    }
    step.randomBefore = p.random;
    step.randomAfter = game.random;
    step.racesBefore = p.races;
    step.racesAfter = game.params.races;
    if (step.clusters.empty() && step.planets.empty() && step.randomBefore == step.randomAfter &&
        step.racesBefore == step.racesAfter)
        return false;
    step.bytes = sizeof(Step) + LinesBytes(step.clusters.removed) +
                 LinesBytes(step.clusters.added) + LinesBytes(step.planets.removed) +
                 LinesBytes(step.planets.added);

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
    const auto& gone = [forward](const ListChange& c) -> const std::vector<std::string>& {
        return forward ? c.removed : c.added;
    };
    const auto& coming = [forward](const ListChange& c) -> const std::vector<std::string>& {
        return forward ? c.added : c.removed;
    };
    // Both lists are checked before either is changed, so a failure leaves the game whole.
    auto holds = [](const LineList& list, const ListChange& c,
                    const std::vector<std::string>& lines) {
        return c.at >= 0 && static_cast<std::size_t>(c.at) + lines.size() <= list.lines().size() &&
               std::equal(lines.begin(), lines.end(), list.lines().begin() + c.at);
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
