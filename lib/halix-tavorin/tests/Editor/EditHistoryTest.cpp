// The editor's undo and redo of whole documents, and its unsaved-edits flag.

#include <Halix/Tavorin/Editor/EditHistory.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Halix;

namespace {

// Wraps a number as a whole document, so each step in the history can be told apart by its value.
std::unique_ptr<JSONValue> document(int value)
{
    return std::make_unique<JSONValue>(value);
}

// Reads the number back, with -1 for a null document, so an empty undo or redo result can be
// compared like any other value.
int valueOf(const std::unique_ptr<JSONValue>& document)
{
    return document != nullptr ? static_cast<int>(document->AsNumber()) : -1;
}

TEST(EditHistoryTest, UndoAndRedoHandBackTheDocumentsInOrder)
{
    EditHistory history;
    EXPECT_FALSE(history.canUndo());
    // With nothing pushed, undo hands back no document.
    EXPECT_EQ(nullptr, history.undo(document(0)));
    // Documents 0 -> 1 -> 2.
    history.push(document(0));
    history.push(document(1));
    // Undo takes the current document and returns the step before it. Redo takes the current
    // document and returns the newer one. Traced: push 0, push 1, then undo(2) gives 1 and undo(1)
    // gives 0. After that, redo(0) gives 1 and redo(1) gives 2, the document handed to the first
    // undo.
    EXPECT_EQ(1, valueOf(history.undo(document(2))));
    EXPECT_EQ(0, valueOf(history.undo(document(1))));
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(1, valueOf(history.redo(document(0))));
    EXPECT_EQ(2, valueOf(history.redo(document(1))));
    EXPECT_FALSE(history.canRedo());

    // A new step after an undo drops what could be redone.
    EXPECT_EQ(1, valueOf(history.undo(document(2))));
    history.push(document(1));
    EXPECT_FALSE(history.canRedo());
    // The step pushed after the undo is what undo returns now. Document 2, left for redo, is gone.
    EXPECT_EQ(1, valueOf(history.undo(document(3))));
}

TEST(EditHistoryTest, KeepsTheNewestStepsBeyondItsDepth)
{
    EditHistory history;
    // Pushes 50 more steps than the depth, so the 50 oldest must be dropped.
    const int steps = static_cast<int>(EditHistory::maxSteps) + 50;
    for (int i = 0; i < steps; ++i) {
        history.push(document(i));
    }
    int undone = 0;
    int last = -1;
    std::unique_ptr<JSONValue> current = document(steps);
    while (history.canUndo()) {
        current = history.undo(std::move(current));
        last = valueOf(current);
        ++undone;
    }
    // Holds the depth itself to at least 200 steps.
    EXPECT_GE(undone, 200);
    EXPECT_EQ(static_cast<int>(EditHistory::maxSteps), undone);
    // undone equals maxSteps and steps is maxSteps + 50, so the oldest document still reachable is
    // 50: the oldest steps go first.
    EXPECT_EQ(steps - undone, last);
}

TEST(EditHistoryTest, ModifiedUntilSavedOrBackAtTheSavedDocument)
{
    EditHistory history;
    EXPECT_FALSE(history.isModified());
    history.push(document(0));
    EXPECT_TRUE(history.isModified());
    history.undo(document(1));
    EXPECT_FALSE(history.isModified());
    history.redo(document(0));
    EXPECT_TRUE(history.isModified());
    // markSaved makes the current position the saved one, so undoing from it counts as modified
    // again.
    history.markSaved();
    EXPECT_FALSE(history.isModified());
    history.undo(document(1));
    EXPECT_TRUE(history.isModified());
    // Another edit from there never comes back to the saved state.
    history.push(document(0));
    EXPECT_TRUE(history.isModified());
    // clear resets both the undo steps and the unsaved-edits flag.
    history.clear();
    EXPECT_FALSE(history.isModified());
    EXPECT_FALSE(history.canUndo());
}

} // namespace
