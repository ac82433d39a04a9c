// The colour editor's channels written back into a stored colour.

#include <Halix/Tavorin/Editor/ParamsTreeEditor.h>

#include <Halix/System/JSON.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Halix;

namespace {

// Typing R = 51 into [0.05, 0.05, 0.1, 1]: the other channels keep their numbers (not their float
// roundings) and the edited one is 0.2, not the float's 0.20000000298023224.
TEST(ParamsTreeEditorTest, AColourEditChangesOnlyTheEditedChannelToItsShortestText)
{
    const std::unique_ptr<JSONValue> stored(JSON::Parse(L"[0.05, 0.05, 0.1, 1]"));
    const float edited[4] = {51.0f / 255.0f, 0.05f, 0.1f, 1.0f};
    double values[4] = {};
    ParamsTreeEditor::editColour(*stored, edited, values);
    EXPECT_EQ(0.2, values[0]);
    EXPECT_EQ(0.05, values[1]);
    EXPECT_EQ(0.1, values[2]);
    EXPECT_EQ(1.0, values[3]);
}

} // namespace
