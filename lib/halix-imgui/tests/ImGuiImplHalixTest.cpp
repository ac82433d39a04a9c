// The platform backend without a display: a context of its own with the backend installed on a
// recording window (no renderer), the key table, and the frame start's size, time and cursor rules.

#include "support/RecordingWindow.h"

#include <Halix/Gui/imgui_impl_halix.h>
#include <Halix/Window/PlatformServices.h>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string>

namespace {

using HalixTest::RecordingWindow;

// Value returned as the performance counter once SetUp installs readFakeCounter; each test moves
// it to set the time between frames.
uint64_t fakeCounter = 0;
uint64_t readFakeCounter()
{
    return fakeCounter;
}

// Each test gets a fresh ImGui context with the platform backend installed on a RecordingWindow
// and no renderer.
class ImGuiImplHalixTest : public ::testing::Test {
protected:
    RecordingWindow window;
    ImGuiContext* context = nullptr;
    Halix::PlatformServices::CounterSource previousCounter = nullptr;

    // The counter source is swapped and set to 1000 before the backend is installed, so every
    // counter reading the backend makes comes from fakeCounter. If the install fails, the test
    // stops.
    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        // A null IniFilename keeps ImGui from loading or saving an ini file.
        ImGui::GetIO().IniFilename = nullptr;
        previousCounter = Halix::PlatformServices::setPerformanceCounterSource(readFakeCounter);
        fakeCounter = 1000;
        ASSERT_TRUE(ImGui_ImplHalix_InitForOpenGL(window, nullptr));
    }

    // The backend is shut down while its context is still current, then the context is destroyed,
    // and only then is the earlier counter source put back.
    void TearDown() override
    {
        // InstallAndShutdown has already shut the backend down, which clears
        // BackendPlatformUserData, so this check stops a second shutdown.
        if (ImGui::GetIO().BackendPlatformUserData != nullptr) {
            ImGui_ImplHalix_Shutdown();
        }
        ImGui::DestroyContext(context);
        Halix::PlatformServices::setPerformanceCounterSource(previousCounter);
    }
};

TEST_F(ImGuiImplHalixTest, KeyTable)
{
    // One case: a key code and a scancode passed together, the ImGuiKey they must give, and a name
    // printed on failure.
    struct Row {
        const char* name;
        Halix::KeyCode key;
        Halix::KeyScancode scancode;
        ImGuiKey expected;
    };
    // Keypad scancodes decide the key whatever the key code is, as the row with key code 49 shows.
    // Scancodes 100 and 102 fall back to the key code. The other rows test the first and last code
    // of each range, and the codes just outside it, which must give ImGuiKey_None.
    const Row rows[] = {
        {"keypad divide", 0x40000054, 84, ImGuiKey_KeypadDivide},
        {"keypad enter", 0x40000058, 88, ImGuiKey_KeypadEnter},
        {"keypad 1 whatever its key code", 49, 89, ImGuiKey_Keypad1},
        {"keypad 9", 0x40000061, 97, ImGuiKey_Keypad9},
        {"keypad 0", 0x40000062, 98, ImGuiKey_Keypad0},
        {"keypad decimal", 0x40000063, 99, ImGuiKey_KeypadDecimal},
        {"keypad equal", 0x40000067, 103, ImGuiKey_KeypadEqual},
        {"scancode 100 falls through to the key code", 97, 100, ImGuiKey_A},
        {"scancode 102 falls through to the key code", 0, 102, ImGuiKey_None},
        {"below backspace", 7, 0, ImGuiKey_None},
        {"backspace", 8, 42, ImGuiKey_Backspace},
        {"escape", 27, 41, ImGuiKey_Escape},
        {"digit 0", 48, 39, ImGuiKey_0},
        {"digit 9", 57, 38, ImGuiKey_9},
        {"letter a", 97, 4, ImGuiKey_A},
        {"letter z", 122, 29, ImGuiKey_Z},
        {"grave", 96, 53, ImGuiKey_GraveAccent},
        {"delete", 127, 76, ImGuiKey_Delete},
        {"first code after delete", 128, 0, ImGuiKey_None},
        {"just below caps lock", 0x40000038, 0, ImGuiKey_None},
        {"caps lock", 0x40000039, 57, ImGuiKey_CapsLock},
        {"F1", 0x4000003A, 58, ImGuiKey_F1},
        {"F12", 0x40000045, 69, ImGuiKey_F12},
        {"end (page up and end are not neighbours)", 0x4000004D, 77, ImGuiKey_End},
        {"0x4000004C is unlisted", 0x4000004C, 0, ImGuiKey_None},
        {"up arrow", 0x40000052, 82, ImGuiKey_UpArrow},
        {"menu", 0x40000065, 101, ImGuiKey_Menu},
        {"F13", 0x40000068, 104, ImGuiKey_F13},
        {"F24", 0x40000073, 115, ImGuiKey_F24},
        {"left ctrl", 0x400000E0, 224, ImGuiKey_LeftCtrl},
        {"right super", 0x400000E7, 231, ImGuiKey_RightSuper},
        {"application back", 0x4000011A, 0, ImGuiKey_AppBack},
        {"application forward", 0x4000011B, 0, ImGuiKey_AppForward},
        {"above application forward", 0x4000011C, 0, ImGuiKey_None},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ImGui_ImplHalix_KeyEventToImGuiKey(row.key, row.scancode), row.expected) << row.name;
    }
}

TEST_F(ImGuiImplHalixTest, InstallAndShutdown)
{
    ImGuiIO& io = ImGui::GetIO();
    // Installing sets the backend name, declares mouse cursors and mouse warping, and declares no
    // gamepad.
    EXPECT_STREQ(io.BackendPlatformName, "imgui_impl_halix");
    EXPECT_EQ(io.BackendFlags & ImGuiBackendFlags_HasMouseCursors, ImGuiBackendFlags_HasMouseCursors);
    EXPECT_EQ(io.BackendFlags & ImGuiBackendFlags_HasSetMousePos, ImGuiBackendFlags_HasSetMousePos);
    EXPECT_EQ(io.BackendFlags & ImGuiBackendFlags_HasGamepad, 0);
    // Every ImGui cursor in ImGuiMouseCursor order, Wait and Progress included.
    EXPECT_EQ(window.take(), "create1 create2 create10 create9 create8 create7 create6 create12 create3 create5 create11");
    // The main viewport's platform handle holds the window id cast to a pointer, which is 77 in
    // RecordingWindow.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ImGui::GetMainViewport()->PlatformHandle), uintptr_t(77));

    // Shutdown is checked after switching gamepad mode to manual with an empty gamepad list.
    ImGui_ImplHalix_SetGamepadMode(ImGui_ImplHalix_GamepadMode_Manual, nullptr, 0);
    ImGui_ImplHalix_Shutdown();
    // Each cursor created at install is freed at shutdown, in the same order.
    EXPECT_EQ(window.take(), "free1 free2 free10 free9 free8 free7 free6 free12 free3 free5 free11");
    EXPECT_EQ(io.BackendPlatformName, nullptr);
    EXPECT_EQ(io.BackendPlatformUserData, nullptr);
    // The mask 7 covers HasGamepad, HasMouseCursors and HasSetMousePos (bits 0 to 2), so shutdown
    // must clear all three.
    EXPECT_EQ(io.BackendFlags & 7, 0);
}

TEST_F(ImGuiImplHalixTest, DeltaTimeOnFirstFrameAndOnAStalledCounter)
{
    ImGuiIO& io = ImGui::GetIO();
    const double frequency = static_cast<double>(Halix::PlatformServices::getPerformanceFrequency());
    // The first frame has no earlier counter reading, so its delta time is a fixed 1/60 second.
    ImGui_ImplHalix_NewFrame();
    EXPECT_EQ(io.DeltaTime, 1.0f / 60.0f);

    // A quarter of the frequency in ticks is a quarter second: at 1,000,000 ticks per second,
    // 250,000 ticks give 0.25.
    fakeCounter += static_cast<uint64_t>(frequency / 4);
    ImGui_ImplHalix_NewFrame();
    EXPECT_FLOAT_EQ(io.DeltaTime, 0.25f);

    // The counter stands still, then runs backwards: one tick each time, never 0 or negative.
    ImGui_ImplHalix_NewFrame();
    // With no ticks since the last frame, the delta time is one tick, 1/frequency seconds.
    EXPECT_EQ(io.DeltaTime, static_cast<float>(1.0 / frequency));
    fakeCounter -= 500;
    ImGui_ImplHalix_NewFrame();
    EXPECT_EQ(io.DeltaTime, static_cast<float>(1.0 / frequency));
    EXPECT_GT(io.DeltaTime, 0.0f);
}

TEST_F(ImGuiImplHalixTest, DisplaySizeAndFramebufferScale)
{
    ImGuiIO& io = ImGui::GetIO();
    // The scale is drawable size over window size: 400 / 200 = 2 and 150 / 100 = 1.5.
    window.windowSize = Halix::Vector2i(200, 100);
    window.drawableSize = Halix::Vector2i(400, 150);
    ImGui_ImplHalix_NewFrame();
    EXPECT_EQ(io.DisplaySize.x, 200.0f);
    EXPECT_EQ(io.DisplaySize.y, 100.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.x, 2.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.y, 1.5f);

    // A minimized window: no display, the scale kept.
    window.minimized = true;
    // The drawable size changes while minimized, yet the scale must stay 2 and 1.5, which shows it
    // is not recomputed.
    window.drawableSize = Halix::Vector2i(100, 100);
    ImGui_ImplHalix_NewFrame();
    EXPECT_EQ(io.DisplaySize.x, 0.0f);
    EXPECT_EQ(io.DisplaySize.y, 0.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.x, 2.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.y, 1.5f);

    // A window of height 0: its size taken, the scale kept (no division by 0).
    window.minimized = false;
    window.windowSize = Halix::Vector2i(200, 0);
    ImGui_ImplHalix_NewFrame();
    EXPECT_EQ(io.DisplaySize.x, 200.0f);
    EXPECT_EQ(io.DisplaySize.y, 0.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.x, 2.0f);
    EXPECT_EQ(io.DisplayFramebufferScale.y, 1.5f);
}

TEST_F(ImGuiImplHalixTest, CursorWarpAndClipboard)
{
    ImGuiIO& io = ImGui::GetIO();
    // Drops the install's create calls so the comparisons below start from an empty record.
    window.take();
    // The arrow is set once, then only shown.
    ImGui_ImplHalix_NewFrame();
    EXPECT_EQ(window.take(), "set1 show");
    ImGui_ImplHalix_NewFrame();
    EXPECT_EQ(window.take(), "show");

    io.MouseDrawCursor = true;
    ImGui_ImplHalix_NewFrame();
    // When ImGui draws the cursor itself, the backend only hides the system cursor and sets no
    // shape.
    EXPECT_EQ(window.take(), "hide");
    io.MouseDrawCursor = false;

    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // With NoMouseCursorChange the cursor update records nothing, so only the warp is left.
    // RecordingWindow truncates the coordinates to int for its text.
    io.WantSetMousePos = true;
    io.MousePos = ImVec2(12.0f, 34.0f);
    ImGui_ImplHalix_NewFrame();
    EXPECT_EQ(window.take(), "warp12,34");

    window.clipboard = "from the window";
    // The clipboard goes both ways through the window: ImGui reads the window's text and writes
    // its own back.
    EXPECT_STREQ(ImGui::GetClipboardText(), "from the window");
    ImGui::SetClipboardText("from ImGui");
    EXPECT_EQ(window.clipboard, "from ImGui");
}

TEST_F(ImGuiImplHalixTest, EventsOfAnotherWindowOrKindAreNotFed)
{
    // The events for window 78 do not belong to the recording window (77). The rows for 77 and the
    // quit event are kinds the backend also refuses. Each must return false and queue no ImGui
    // input.
    const Halix::Event rows[] = {
        Halix::Event::mouseMotion(78, 1.0f, 2.0f, 0.0f, 0.0f),
        Halix::Event::mouseButton(78, 1, true, 1.0f, 2.0f),
        Halix::Event::mouseWheel(78, 0.0f, 1.0f),
        Halix::Event::key(78, 97, 4, 0, true, false),
        Halix::Event::text(78, "a"),
        Halix::Event::windowEvent(13, 78, 0, 0),
        Halix::Event::mouseButton(77, 6, true, 1.0f, 2.0f),
        Halix::Event::text(77, "a", true),
        Halix::Event::windowEvent(5, 77, 10, 10),
        Halix::Event::quit(),
    };
    for (const Halix::Event& event : rows) {
        EXPECT_FALSE(ImGui_ImplHalix_ProcessEvent(event));
    }
    EXPECT_EQ(ImGui::GetCurrentContext()->InputEventsQueue.Size, 0);
    // A device event is reported as handled but still adds nothing to the input queue.
    EXPECT_TRUE(ImGui_ImplHalix_ProcessEvent(Halix::Event::deviceEvent(true, 5)));
    EXPECT_EQ(ImGui::GetCurrentContext()->InputEventsQueue.Size, 0);
}

} // namespace
