#include "game/undo_steps.h"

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

std::size_t LineListBytes(const LineList& list) {
    std::size_t n = list.lines().capacity() * sizeof(std::string);
    for (const std::string& line : list.lines())
        if (line.capacity() > std::string().capacity())
            n += line.capacity() + 1;
    return n;
}

} // namespace

std::size_t SnapshotBytes(const Snapshot& snapshot) {
    return sizeof(Snapshot) + LineListBytes(snapshot.clusters) + LineListBytes(snapshot.planets);
}

bool UndoSteps::push(const Snapshot& before, const Snapshot& after) {
    if (before == after)
        return false;
    while (steps_.size() > index_)
        dropNewest();
    Step step;
    if (!steps_.empty() && *steps_.back().after == before) {
        step.before = steps_.back().after;
        step.beforeShared = true;
    } else {
        step.before = std::make_shared<const Snapshot>(before);
        step.beforeBytes = SnapshotBytes(before);
    }
    step.after = std::make_shared<const Snapshot>(after);
    step.afterBytes = SnapshotBytes(after);
    bytes_ += step.beforeBytes + step.afterBytes;
    steps_.push_back(std::move(step));
    index_ = steps_.size();
    while (bytes_ > budget_ && steps_.size() > 1)
        dropOldest();
    return true;
}

const Snapshot& UndoSteps::undo() {
    return *steps_[--index_].before;
}

const Snapshot& UndoSteps::redo() {
    return *steps_[index_++].after;
}

void UndoSteps::dropNewest() {
    const Step& last = steps_.back();
    bytes_ -= last.beforeBytes + last.afterBytes;
    steps_.pop_back();
}

void UndoSteps::dropOldest() {
    Step& first = steps_.front();
    bytes_ -= first.beforeBytes + first.afterBytes;
    if (steps_.size() > 1 && steps_[1].beforeShared) {
        // The next step's `before` lives on without the step that counted it.
        steps_[1].beforeShared = false;
        steps_[1].beforeBytes = first.afterBytes;
        bytes_ += first.afterBytes;
    }
    steps_.pop_front();
    --index_;
    ++dropped_;
}

} // namespace krt
