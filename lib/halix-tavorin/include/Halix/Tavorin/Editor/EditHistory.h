#pragma once

#include <Halix/System/JSONValue.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <deque>
#include <memory>

namespace Halix {

// The editor's undo and redo: each step keeps the whole demo document as it was on the other side
// of the step (demo files are a few kilobytes). It also tells whether the document differs from
// the one last saved: every state the document passes through gets a number, and the saved
// state's number is remembered.
class HALIX_TAVORIN_API EditHistory
{
public:
    // Undo depth; the oldest step is dropped beyond it.
    static constexpr std::size_t maxSteps = 256;

    // A new step whose earlier document is `before`; the steps that could be redone are dropped.
    void push(std::unique_ptr<JSONValue> before);
    bool canUndo() const;
    bool canRedo() const;
    // The document to restore, the step's `current` document kept for the way back; null (and
    // `current` dropped) when there is nothing to undo or redo.
    std::unique_ptr<JSONValue> undo(std::unique_ptr<JSONValue> current);
    std::unique_ptr<JSONValue> redo(std::unique_ptr<JSONValue> current);
    // No steps; the document counts as saved.
    void clear();

    // The document differs from the one last saved (or loaded).
    bool isModified() const;
    void markSaved();

private:
    struct Step
    {
        std::unique_ptr<JSONValue> document;
        std::uint64_t state;
    };

    // Takes the newest step of `from`, keeping `current` as a step of `to`.
    std::unique_ptr<JSONValue> travel(std::deque<Step>& from, std::deque<Step>& to, std::unique_ptr<JSONValue> current);

    std::deque<Step> undoSteps;
    std::deque<Step> redoSteps;
    std::uint64_t currentState = 0;
    std::uint64_t nextState = 1;
    std::uint64_t savedState = 0;
};

} // namespace Halix
