#include "game/undo_steps.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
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
    case Command::PlaceLayout:
        return true;
    default:
        return false;
    }
}

std::uint64_t HashLines(const LineList& list, std::size_t at, std::size_t count) {
    // A guard against lists changed behind the history's back, not a defence against anyone:
    // every line's length, and the bytes of at most kHashedLines lines spread over the range.
    // That is every line of what a click or a delete changes; over the 140 000 lines of a
    // Generate or a Report it is a pass over the list's own records instead of a read of every
    // line's bytes, which costs a cache miss a line (some 30 ms).
    constexpr std::size_t kHashedLines = 64;
    const std::hash<std::string_view> hash;
    auto mix = [](std::uint64_t h, std::uint64_t v) { return (h ^ v) * 0x9E3779B97F4A7C15ull; };
    std::uint64_t h = count;
    const auto line = [&list, at](std::size_t i) { return list.get(static_cast<int>(at + i)); };
    for (std::size_t i = 0; i < count; ++i)
        h = mix(h, line(i).size());
    const std::size_t step = count <= kHashedLines ? 1 : count / kHashedLines;
    for (std::size_t i = 0; i < count; i += step)
        h = mix(h, hash(line(i)));
    if (count > 0)
        h = mix(h, hash(line(count - 1)));
    return h;
}

ListChange ListChange::Between(PackedLines&& before, const LineList& after) {
    const LineList& b = after;
    const auto bSize = static_cast<std::size_t>(b.count());
    const std::size_t shorter = std::min(before.size(), bSize);
    std::size_t head = 0;
    while (head < shorter && before[head] == b.get(static_cast<int>(head)))
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == b.get(static_cast<int>(bSize - 1 - tail)))
        ++tail;
    // When hardly a line stays (a Report renumbers every line, and its first may be the same by
    // chance), the lines before are kept whole, shared, as a change of the whole list: copying
    // all but a few of a million lines would cost more than the few it leaves out.
    if ((head + tail) * 16 < before.size() - head - tail)
        head = tail = 0;
    ListChange c;
    c.at = static_cast<int>(head);
    c.removedCount = before.size() - head - tail;
    c.addedCount = bSize - head - tail;
    if (head == 0 && tail == 0)
        c.away = std::make_shared<const PackedLines>(std::move(before)); // Generate, Report
    else
        c.away = std::make_shared<const PackedLines>(before, head, before.size() - tail);
    c.inListHash = HashLines(after, head, c.addedCount);
    return c;
}

namespace {

/// Whether the list holds the side of `c` that is in it: `count` lines at c.at.
bool Holds(const LineList& list, const ListChange& c, std::size_t count) {
    const auto size = static_cast<std::size_t>(list.count());
    return c.at >= 0 && static_cast<std::size_t>(c.at) <= size &&
           count <= size - static_cast<std::size_t>(c.at) &&
           HashLines(list, static_cast<std::size_t>(c.at), count) == c.inListHash;
}

/// Swaps the sides of `c`: the `count` lines at c.at leave the list for c.away, and the lines
/// c.away held take their place. The caller has made sure that the list holds them (Holds).
void Swap(LineList& list, ListChange& c, std::size_t count) {
    const auto at = static_cast<std::size_t>(c.at);
    PackedLines leaving(list, at, at + count);
    const LineList incoming = c.away->unpack();
    const auto coming = static_cast<std::size_t>(incoming.count());
    c.away = std::make_shared<const PackedLines>(std::move(leaving));
    if (at == 0 && count == static_cast<std::size_t>(list.count()))
        list = incoming; // the whole list: shared, not copied
    else
        list.replace(c.at, static_cast<int>(count), incoming);
    c.inListHash = HashLines(list, static_cast<std::size_t>(c.at), coming);
}

} // namespace

void UndoSteps::begin(const Game& game, Command command) {
    Pending p;
    p.command = command;
    p.random = game.random;
    p.races = game.params.races;
    if (command == Command::Place || command == Command::PlaceLayout) {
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
        // A placing appends lines (a click one line, a layout many) and changes nothing else.
        auto appended = [](const LineList& list, int before) {
            ListChange c;
            c.at = before;
            c.addedCount = static_cast<std::size_t>(list.count() - before);
            c.inListHash = HashLines(list, static_cast<std::size_t>(before), c.addedCount);
            return c;
        };
        step.clusters = appended(game.clusters, p.clusterCount);
        step.planets = appended(game.planets, p.planetCount);
    }
    step.randomBefore = p.random;
    step.randomAfter = game.random;
    step.racesBefore = p.races;
    step.racesAfter = game.params.races;
    if (step.clusters.empty() && step.planets.empty() && step.randomBefore == step.randomAfter &&
        step.racesBefore == step.racesAfter)
        return false;

    while (steps_.size() > index_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    steps_.push_back(std::move(step));
    recount(steps_.back());
    index_ = steps_.size();
    while (bytes_ > budget_ && steps_.size() > 1) {
        bytes_ -= steps_.front().bytes;
        steps_.pop_front();
        --index_;
        ++dropped_;
    }
    return true;
}

bool UndoSteps::apply(Game& game, Step& step, bool forward) {
    // Forward the removed lines are in the lists, backward the added ones.
    auto inList = [forward](const ListChange& c) {
        return forward ? c.removedCount : c.addedCount;
    };
    // Both lists are checked before either is changed, so a failure leaves the game whole.
    if (!Holds(game.clusters, step.clusters, inList(step.clusters)) ||
        !Holds(game.planets, step.planets, inList(step.planets))) {
        clear();
        return false;
    }
    Swap(game.clusters, step.clusters, inList(step.clusters));
    Swap(game.planets, step.planets, inList(step.planets));
    game.random = forward ? step.randomAfter : step.randomBefore;
    game.params.races = forward ? step.racesAfter : step.racesBefore;
    recount(step);
    return true;
}

void UndoSteps::recount(Step& step) {
    const std::size_t bytes =
        sizeof(Step) + step.clusters.away->bytes() + step.planets.away->bytes();
    bytes_ = bytes_ - step.bytes + bytes;
    step.bytes = bytes;
}

bool UndoSteps::undo(Game& game) {
    Step& step = steps_[index_ - 1];
    if (!apply(game, step, false))
        return false;
    --index_;
    return true;
}

bool UndoSteps::redo(Game& game) {
    Step& step = steps_[index_];
    if (!apply(game, step, true))
        return false;
    ++index_;
    return true;
}

std::vector<std::shared_ptr<const PackedLines>> UndoSteps::toDeflate(std::size_t minBytes) const {
    std::vector<std::shared_ptr<const PackedLines>> out;
    for (const Step& step : steps_)
        for (const ListChange* c : {&step.clusters, &step.planets})
            if (!c->away->isDeflated() && c->away->bytes() >= minBytes)
                out.push_back(c->away);
    return out;
}

bool UndoSteps::adoptDeflated(const std::shared_ptr<const PackedLines>& lines,
                              PackedLines deflated) {
    for (Step& step : steps_)
        for (ListChange* c : {&step.clusters, &step.planets})
            if (c->away == lines) {
                c->away = std::make_shared<const PackedLines>(std::move(deflated));
                recount(step);
                return true;
            }
    return false;
}

void UndoSteps::clear() {
    steps_.clear();
    pending_.reset();
    index_ = 0;
    bytes_ = 0;
}

} // namespace krt
