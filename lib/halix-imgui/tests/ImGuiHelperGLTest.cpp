// ImGuiHelper on a hidden window: lifecycle and moves, contexts side by side, the settings file,
// fonts through FreeType, and the platform backend's event translation fed through the platform's
// own event queue.

#include "support/InputQueueText.h"

#include <GlHarness.h>
#include <EventInjector.h>

#include <Halix/Gui/ImGuiHelper.h>
#include <Halix/Gui/imgui_impl_halix.h>

#include <epoxy/gl.h>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Halix {

namespace {

// One frame of a helper: a borderless window filling `position`..`position + size` with `colour`.
void drawPanel(ImGuiHelper& helper, IWindowOpengl& window, const char* name, const ImVec2& position,
               const ImVec2& size, const ImVec4& colour)
{
    helper.newFrame(window, FrameTimestamp(), false);
    // The colour is set on the current context's style, so the panel's background is filled with
    // it.
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = colour;
    ImGui::SetNextWindowPos(position);
    ImGui::SetNextWindowSize(size);
    // NoSavedSettings keeps these panels out of any settings file.
    ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::Text("%s", name);
    ImGui::End();
    helper.render(window, window.getDrawableViewporti());
}

} // namespace

class ImGuiHelperTest : public GlTest {
protected:
    static void SetUpTestSuite()
    {
        // Set before the base suite setup runs, giving every test a window 160 by 90.
        suiteResolution = Vector2i(160, 90);
        GlTest::SetUpTestSuite();
    }
    WindowOpengl& window() { return harness().getWindow(); }
};

TEST_F(ImGuiHelperTest, LifecycleAndMoves)
{
    ImGuiHelper helper;
    EXPECT_FALSE(helper.isCreated());
    EXPECT_EQ(helper.getContext(), nullptr);
    // An uncreated helper takes no events.
    EXPECT_FALSE(helper.handleEvent(window(), FrameTimestamp(), Event::quit()));
    helper.destroy();

    ASSERT_TRUE(helper.create(window(), false));
    ImGuiContext* context = helper.getContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ImGui::GetCurrentContext(), context);
    // Without saveSettings no settings file is configured.
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
    // Both lowest flags, keyboard and gamepad navigation (1 and 2), are on.
    EXPECT_EQ(ImGui::GetIO().ConfigFlags & 3, 3);
    EXPECT_STREQ(ImGui::GetIO().BackendPlatformName, "imgui_impl_halix");
    EXPECT_NE(ImGui::GetIO().BackendRendererName, nullptr);
    // A second create fails and keeps the existing context.
    EXPECT_FALSE(helper.create(window(), false));
    EXPECT_EQ(helper.getContext(), context);

    // A moved-from helper is idle; destroying it leaves the moved-to helper's context working.
    ImGuiHelper moved(std::move(helper));
    EXPECT_FALSE(helper.isCreated());
    EXPECT_EQ(helper.getContext(), nullptr);
    EXPECT_EQ(moved.getContext(), context);
    helper.destroy();
    drawPanel(moved, window(), "moved", ImVec2(0, 0), ImVec2(160, 90), ImVec4(0, 0, 1, 1));
    // The centre pixel must match blue within a tolerance of 2.
    EXPECT_TRUE(harness().expectPixel(80, 45, Pixel{0, 0, 255, 255}, 2));

    ImGuiHelper assigned;
    ASSERT_TRUE(assigned.create(window(), false));
    // Move-assigning onto a created helper leaves it holding the moved context.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.getContext(), context);
    EXPECT_FALSE(moved.isCreated());

    assigned.destroy();
    // A second destroy must be harmless.
    assigned.destroy();
    EXPECT_FALSE(assigned.isCreated());
    // Created again after destroy.
    ASSERT_TRUE(assigned.create(window(), false));
    drawPanel(assigned, window(), "again", ImVec2(0, 0), ImVec2(160, 90), ImVec4(0, 1, 0, 1));
    EXPECT_TRUE(harness().expectPixel(80, 45, Pixel{0, 255, 0, 255}, 2));
}

TEST_F(ImGuiHelperTest, TwoHelpersInOneWindowEachDraw)
{
    ImGuiHelper left;
    ASSERT_TRUE(left.create(window(), false));
    // A reference to the left context's IO, kept to check it after the right helper is created.
    ImGuiIO& leftIo = ImGui::GetIO();
    const ImGuiConfigFlags leftFlags = leftIo.ConfigFlags;
    void* leftBackend = leftIo.BackendPlatformUserData;

    // Created while the other context is current: only the new context is configured, and it is
    // left current.
    ImGuiHelper right;
    ASSERT_TRUE(right.create(window(), false));
    EXPECT_EQ(ImGui::GetCurrentContext(), right.getContext());
    EXPECT_NE(left.getContext(), right.getContext());
    EXPECT_EQ(leftIo.ConfigFlags, leftFlags);
    EXPECT_EQ(leftIo.BackendPlatformUserData, leftBackend);
    EXPECT_NE(ImGui::GetIO().BackendPlatformUserData, leftBackend);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int frame = 0; frame < 2; ++frame) {
        drawPanel(left, window(), "left", ImVec2(0, 0), ImVec2(80, 90), ImVec4(1, 0, 0, 1));
        drawPanel(right, window(), "right", ImVec2(80, 0), ImVec2(80, 90), ImVec4(0, 1, 0, 1));
    }
    harness().savePng(::testing::TempDir() + "ImGuiHelperTest.TwoHelpers.png");
    // The bottom of each half holds its own panel's colour: red at x 40, green at x 120.
    EXPECT_TRUE(harness().expectPixel(40, 80, Pixel{255, 0, 0, 255}, 2));
    EXPECT_TRUE(harness().expectPixel(120, 80, Pixel{0, 255, 0, 255}, 2));
}

TEST_F(ImGuiHelperTest, NoSettingsFileUnlessAsked)
{
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    // The working folder is switched so ImGui would write imgui.ini here; it is restored
    // afterwards.
    const fs::path folder = fs::path(::testing::TempDir()) / "imguihelper-ini";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    for (const bool saveSettings : {false, true}) {
        ImGuiHelper helper;
        ASSERT_TRUE(helper.create(window(), saveSettings));
        for (int frame = 0; frame < 2; ++frame) {
            helper.newFrame(window(), FrameTimestamp(), false);
            ImGui::Begin("settings");
            ImGui::End();
            helper.render(window(), window().getDrawableViewporti());
        }
        helper.destroy();
        // The second pass shows the check would see a written file.
        EXPECT_EQ(fs::exists(folder / "imgui.ini"), saveSettings);
    }
    fs::current_path(previous);
    fs::remove_all(folder);
}

TEST_F(ImGuiHelperTest, FontsAreReadByFreetypeAndBadFontFilesRefused)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / "imguihelper-fonts";
    fs::create_directories(folder);
    std::ifstream in(HALIX_FONT_FILE, std::ios::binary);
    const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Plain text, a font cut to 40 bytes, and an empty file: each must be refused.
    const Case cases[] = {
        {"text.ttf", "not a font\n"},
        {"cut.ttf", font.substr(0, 40)},
        {"empty.ttf", ""},
    };
    for (const Case& c : cases) {
        std::ofstream(folder / c.name, std::ios::binary) << c.bytes;
    }

    ImGuiHelper helper;
    std::string error;
    // addFont needs a created helper.
    EXPECT_EQ(helper.addFont(HALIX_FONT_FILE, 18.0f, error), nullptr) << "not created";
    ASSERT_TRUE(helper.create(window(), false));
    for (const Case& c : cases) {
        error.clear();
        EXPECT_EQ(helper.addFont((folder / c.name).c_str(), 18.0f, error), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A folder is refused like a broken file.
    EXPECT_EQ(helper.addFont(folder.c_str(), 18.0f, error), nullptr) << "a folder";
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 0) << "nothing of a refused file reaches the atlas";

    ImFont* font18 = helper.addFont(HALIX_FONT_FILE, 18.0f, error);
    ASSERT_NE(font18, nullptr) << error;
    ASSERT_NE(ImGui::GetIO().Fonts->FontLoader, nullptr);
    // Fonts are rasterised by ImGui's FreeType loader.
    EXPECT_STREQ(ImGui::GetIO().Fonts->FontLoader->Name, "FreeType");
    // Its glyphs are drawn: white text on black lights pixels along the panel's first line.
    for (int frame = 0; frame < 2; ++frame) {
        drawPanel(helper, window(), "Halix", ImVec2(0, 0), ImVec2(160, 90), ImVec4(0, 0, 0, 1));
    }
    harness().savePng(::testing::TempDir() + "ImGuiHelperTest.Font.png");
    const Image frame = harness().readImage();
    int lit = 0;
    // Counts pixels with red above 0.5 in the top-left 80 by 40 area; more than 20 must be lit.
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            lit += frame.getPixel(x, y).r > 0.5f ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 20);
    fs::remove_all(folder);
}

// The backend's translation of the window's events, injected as platform events and read back
// through WindowOpengl::pollEvent: what each event queues in ImGui.
class ImGuiImplHalixEventTest : public GlTest {};

// Each row gets a fresh helper, pushes its events through the platform queue, polls them back and
// compares what handleEvent returned and what ImGui queued.
TEST_F(ImGuiImplHalixEventTest, EventTable)
{
    WindowOpengl& window = harness().getWindow();
    const uint32_t id = window.getWindowId();
    struct Row {
        const char* name;
        std::vector<Event> events;
        // After the events: one ImGui_ImplHalix_NewFrame.
        bool frameAfter;
        // Results of handleEvent, one digit per event.
        const char* handled;
        // ImGui's input queue as text, entries joined by "; ", empty when nothing was queued.
        const char* queued;
    };
    // An instanceId of -1 is what the backend reads as touch input.
    auto touch = [](Event event) {
        event.mouse.instanceId = -1;
        return event;
    };
    const Row rows[] = {
        {"motion", {Event::mouseMotion(id, 10, 20, 1, 1)}, false, "1", "pos 10,20 mouse"},
        {"touch motion", {touch(Event::mouseMotion(id, 10, 20, 1, 1))}, false, "1", "pos 10,20 touch"},
        {"buttons: left 0, right 1, middle 2, extras 3 and 4",
         {Event::mouseButton(id, 1, true, 0, 0), Event::mouseButton(id, 3, true, 0, 0),
          Event::mouseButton(id, 2, true, 0, 0), Event::mouseButton(id, 4, true, 0, 0),
          Event::mouseButton(id, 5, true, 0, 0), Event::mouseButton(id, 1, false, 0, 0)},
         false, "111111",
         "button 0 down mouse; button 1 down mouse; button 2 down mouse; button 3 down mouse; button 4 down mouse; "
         "button 0 up mouse"},
        {"touch button", {touch(Event::mouseButton(id, 1, true, 5, 5))}, false, "1", "button 0 down touch"},
        {"wheel: horizontal negated", {Event::mouseWheel(id, 1.5f, 2.0f)}, false, "1", "wheel -1.5,2 mouse"},
        {"foreign window",
         {Event::mouseMotion(id + 100, 1, 1, 0, 0), Event::mouseButton(id + 100, 1, true, 0, 0),
          Event::mouseWheel(id + 100, 0, 1), Event::key(id + 100, 97, 4, 0, true, false),
          Event::text(id + 100, "x"), Event::windowEvent(14, id + 100, 0, 0)},
         false, "000000", ""},
        {"modifiers first, in the order Ctrl Shift Alt Super",
         {Event::key(id, 97, 4, 0x0040 | 0x0002 | 0x0200 | 0x0800, true, false)}, false, "1",
         "key ModCtrl down; key ModShift down; key ModAlt down; key ModSuper down; key A down"},
        {"modifiers before a release too",
         {Event::key(id, 97, 4, 0x0001, true, false), Event::key(id, 97, 4, 0x0081, false, false)}, false, "11",
         "key ModShift down; key A down; key ModCtrl down; key A up"},
        {"keypad by scancode", {Event::key(id, 0x40000059, 89, 0, true, false)}, false, "1", "key Keypad1 down"},
        {"unmapped key is taken but queues nothing", {Event::key(id, 200, 0, 0, true, false)}, false, "1", ""},
        {"text", {Event::text(id, "a\xC3\xA9")}, false, "1", "text U+0061; text U+00E9"},
        {"focus lost and gained", {Event::windowEvent(14, id, 0, 0), Event::windowEvent(13, id, 0, 0)}, false, "11",
         "focus 0; focus 1"},
        // The pointer is first inside: ImGui queues no position equal to the one it has.
        {"leave is deferred to the frame start",
         {Event::mouseMotion(id, 10, 20, 0, 0), Event::windowEvent(12, id, 0, 0)}, false, "11", "pos 10,20 mouse"},
        {"leave then frame", {Event::mouseMotion(id, 10, 20, 0, 0), Event::windowEvent(12, id, 0, 0)}, true, "11",
         "pos 10,20 mouse; pos -3.40282e+38,-3.40282e+38 mouse"},
        {"leave cancelled by an enter",
         {Event::mouseMotion(id, 10, 20, 0, 0), Event::windowEvent(12, id, 0, 0), Event::windowEvent(11, id, 0, 0)},
         true, "111", "pos 10,20 mouse"},
        {"no leave while a button is held",
         {Event::mouseMotion(id, 10, 20, 0, 0), Event::mouseButton(id, 1, true, 0, 0),
          Event::windowEvent(12, id, 0, 0)},
         true, "111", "pos 10,20 mouse; button 0 down mouse"},
        {"other window kinds", {Event::windowEvent(5, id, 100, 100), Event::windowEvent(15, id, 0, 0)}, false, "00",
         ""},
        {"quit", {Event::quit()}, false, "0", ""},
    };

    EventInjector injector;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new helper per row gives an empty input queue and no deferred leave.
        ImGuiHelper helper;
        ASSERT_TRUE(helper.create(window, false));
        // Drops any events left in the platform queue by earlier rows.
        injector.flush();
        for (const Event& event : row.events) {
            ASSERT_TRUE(injector.push(event));
        }
        std::string handled;
        Event event;
        std::size_t polled = 0;
        while (window.pollEvent(event)) {
            ++polled;
            handled += helper.handleEvent(window, FrameTimestamp(), event) ? "1" : "0";
        }
        // Every injected event must come back through pollEvent.
        EXPECT_EQ(polled, row.events.size());
        if (row.frameAfter) {
            // ImGui_ImplHalix_NewFrame works on the current context, so the helper's context is
            // made current first.
            ImGui::SetCurrentContext(helper.getContext());
            ImGui_ImplHalix_NewFrame();
        }
        EXPECT_EQ(handled, row.handled);
        EXPECT_EQ(HalixTest::describeInputQueue(helper.getContext()), row.queued);
    }
}

TEST_F(ImGuiImplHalixEventTest, DeviceEventsAreTakenAndFeedNothing)
{
    WindowOpengl& window = harness().getWindow();
    ImGuiHelper helper;
    ASSERT_TRUE(helper.create(window, false));
    // Device kind 3, attached or detached, is taken by the backend.
    EXPECT_TRUE(helper.handleEvent(window, FrameTimestamp(), Event::deviceEvent(true, 3)));
    EXPECT_TRUE(helper.handleEvent(window, FrameTimestamp(), Event::deviceEvent(false, 3)));
    // Device events queue nothing in ImGui.
    EXPECT_EQ(HalixTest::describeInputQueue(helper.getContext()), "");
}

} // namespace Halix
