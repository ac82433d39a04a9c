/*
 * Keeps undo and redo stacks of whole-document snapshots, each tagged with the number of the state
 * it restores. Pushing and travelling move snapshots between the stacks while currentState
 * follows. isModified compares that number with the one taken at the last save or clear, so
 * undoing back to the saved state reads as unmodified.
 */
#include <Halix/Tavorin/Editor/EditHistory.h>

#include <utility>

namespace Halix {

void EditHistory::push(std::unique_ptr<JSONValue> before)
{
    undoSteps.push_back({std::move(before), currentState});
    if (undoSteps.size() > maxSteps) {
        // Past maxSteps the oldest step is dropped.
        undoSteps.pop_front();
    }
    redoSteps.clear();
    // Every push gets a fresh number from nextState, so a new state never matches a number that
    // was saved earlier.
    currentState = nextState++;
}

bool EditHistory::canUndo() const
{
    return !undoSteps.empty();
}

bool EditHistory::canRedo() const
{
    return !redoSteps.empty();
}

std::unique_ptr<JSONValue> EditHistory::undo(std::unique_ptr<JSONValue> current)
{
    return travel(undoSteps, redoSteps, std::move(current));
}

std::unique_ptr<JSONValue> EditHistory::redo(std::unique_ptr<JSONValue> current)
{
    return travel(redoSteps, undoSteps, std::move(current));
}

std::unique_ptr<JSONValue> EditHistory::travel(std::deque<Step>& from, std::deque<Step>& to,
                                               std::unique_ptr<JSONValue> current)
{
    if (from.empty()) {
        return nullptr;
    }
    Step step = std::move(from.back());
    from.pop_back();
    to.push_back({std::move(current), currentState});
    currentState = step.state;
    return std::move(step.document);
}

void EditHistory::clear()
{
    undoSteps.clear();
    redoSteps.clear();
    currentState = nextState++;
    savedState = currentState;
}

bool EditHistory::isModified() const
{
    return currentState != savedState;
}

void EditHistory::markSaved()
{
    savedState = currentState;
}

} // namespace Halix
