// "halix.imguitest" through the part harness: its windows, its clear colour and depth state, and
// two instances side by side with contexts of their own.

#include "PartHarness.h"

#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>

namespace Halix {
namespace {

// The window of that name in the current context (the part's after its render), or null.
ImGuiWindow* findWindow(const char* name)
{
    return ImGui::FindWindowByName(name);
}

TEST(ImGuiTestTest, DemoWindowAtItsPlaceAndTheClearColourOfTheTrackAtZero)
{
    // Wide enough that ImGui does not pull the demo window (at x 650) back into view; about as
    // many pixels as 320 x 180.
    PartHarness h(Vector2i(720, 96));
    // A track that turns blue: only its colour at 0 s counts, whatever the part's time.
    h.load(R"({"type": "halix.imguitest", "params": {"clear": {"color": {"interpolationType": "Linear",
        "keyframes": [{"time": 0, "value": [1, 0, 0, 1]}, {"time": 2, "value": [0, 0, 1, 1]}]}}}})");
    h.create();
    for (double seconds : {0.0, 1.5, 3.0}) {
        h.render(seconds);
    }
    h.gl().savePng(::testing::TempDir() + "ImGuiTestTest.frame.png");
    EXPECT_TRUE(h.gl().expectPixel(5, 5, Pixel{255, 0, 0, 255}, 2));
    // ImGui's fallback window "Debug" (at 60, 60) and the demo window cover the red.
    EXPECT_FALSE(h.gl().expectPixel(160, 80, Pixel{255, 0, 0, 255}, 40));
    EXPECT_FALSE(h.gl().expectPixel(700, 60, Pixel{255, 0, 0, 255}, 40));
    EXPECT_TRUE(h.gl().expectPixel(620, 60, Pixel{255, 0, 0, 255}, 2));

    ImGuiWindow* demo = findWindow("Dear ImGui Demo");
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->Active);
    EXPECT_EQ(demo->Pos.x, 650.0f);
    EXPECT_EQ(demo->Pos.y, 20.0f);
    ImGuiWindow* debug = findWindow("Debug##Default");
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(debug->Active);
    EXPECT_EQ(findWindow("Another Window"), nullptr);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(ImGuiTestTest, DepthStateWhileImGuiDraws)
{
    PartHarness h(Vector2i(64, 64));
    h.load(R"({"type": "halix.imguitest", "params": {"depth": {"test": true, "write": false}}})");
    h.create();
    h.render(0.0);
    // ImGui's renderer restores what it found: the part's depth state.
    GLint function = 0;
    GLboolean write = GL_TRUE;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(function, GL_LEQUAL);
    EXPECT_EQ(write, GL_FALSE);
    // Without "clear" the frame is cleared to opaque black.
    EXPECT_TRUE(h.gl().expectPixel(2, 2, Pixel{0, 0, 0, 255}, 1));
    glDepthMask(GL_TRUE);
}

TEST(ImGuiTestTest, TwoInstancesHaveContextsOfTheirOwn)
{
    PartHarness h(Vector2i(160, 90));
    h.load(R"({"type": "halix.imguitest"})");
    h.create();
    std::unique_ptr<::JSONValue> entry(JSON::Parse(R"({"type": "halix.imguitest"})"));
    std::unique_ptr<DemoPart> second(DemoPartFactory::instance().create(
        &h.paths(), JsonPath(entry.get(), "demoparts[1]", "harness.json"), 1, 0.0, 0));
    second->create(h.window());

    h.render(0.0);
    ImGuiContext* first = ImGui::GetCurrentContext();
    second->render(h.window(), FrameTimestamp());
    ImGuiContext* other = ImGui::GetCurrentContext();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(first, other);
    // Each context drew its own demo window.
    for (ImGuiContext* context : {first, other}) {
        ImGui::SetCurrentContext(context);
        ASSERT_NE(findWindow("Dear ImGui Demo"), nullptr);
    }

    // Destroying one leaves the other drawing.
    second->destroy();
    h.render(0.1);
    EXPECT_EQ(ImGui::GetCurrentContext(), first);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix
