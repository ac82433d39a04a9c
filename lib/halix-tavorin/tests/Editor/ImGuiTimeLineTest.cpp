// The timeline widget in a bare Dear ImGui context (no window, no renderer): frames are run with
// injected mouse and key input, and the widget's view state and selection are read back.

#include <Halix/Tavorin/Editor/ImGuiTimeLine.h>

#include <Halix/Tavorin/Beat/BeatGrid.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include "support/DemoFiles.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Halix;

namespace {

constexpr float windowWidth = 1000.0f;
constexpr float windowHeight = 300.0f;

class ImGuiTimeLineTest : public testing::Test {
protected:
    ImGuiContext* context = nullptr;
    DemoPlayerSettings settings;
    float time = 0.0f;
    float scroll = 0.0f;
    float viewWidth = 100.0f;
    DemoPart* selected = nullptr;
    // The top-left corner of the widget's content in the last frame.
    ImVec2 origin;

    void SetUp() override
    {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1200.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        // The font atlas is built on demand; its pixels go nowhere.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        // Every queued input event applies in the next frame.
        io.ConfigInputTrickleEventQueue = false;
        // Window edges are not clipped away, so the widget's right edge is a position of its own.
        ImGui::GetStyle().WindowBorderSize = 0.0f;

        settings.createFromFile(HalixTest::demoFile("edits.json").c_str());
        settings.general.duration = 100.0;
        // A window is laid out but not shown in its first frame.
        frame([] {});
    }

    void TearDown() override { ImGui::DestroyContext(context); }

    // One frame with `body` inside a borderless window 1000 x 300 at (0, 0) without padding.
    void frame(const std::function<void()>& body)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(windowWidth, windowHeight));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        ImGui::Begin("timeline", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        origin = ImGui::GetCurrentWindow()->DC.CursorPos;
        body();
        ImGui::End();
        ImGui::PopStyleVar();
        ImGui::Render();
    }

    void measureFrame()
    {
        frame([this] { timeLineTimeMeasure(settings, &time, &scroll, &viewWidth, &selected, rowHeight()); });
    }

    void widgetFrame()
    {
        frame([this] { demoTimeLine(settings, &time, &scroll, &viewWidth, &selected); });
    }

    static float rowHeight() { return ImGui::GetFontSize() * 1.3f; }

    static void wheel(float x, float y, float amount, bool ctrl)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiKey_LeftCtrl, ctrl);
        io.AddKeyEvent(ImGuiMod_Ctrl, ctrl);
        io.AddMousePosEvent(x, y);
        io.AddMouseWheelEvent(0.0f, amount);
    }

    static void click(float x, float y)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(x, y);
        io.AddMouseButtonEvent(0, true);
    }

    static void release()
    {
        ImGui::GetIO().AddMouseButtonEvent(0, false);
    }

    DemoPart* part(const char* name)
    {
        for (DemoPart* candidate : settings.demoParts) {
            if (candidate->getSettings().name == name) {
                return candidate;
            }
        }
        ADD_FAILURE() << "no part " << name;
        return nullptr;
    }
};

TEST_F(ImGuiTimeLineTest, TickStepFollowsTheViewWidth)
{
    const struct {
        float viewWidth;
        float step;
    } cases[] = {{207.0f, 30.0f}, {1000.0f, 120.0f}, {9.0f, 1.0f},      {25.0f, 5.0f},     {24.99f, 2.0f},
                 {10.0f, 2.0f},   {18000.0f, 3600.0f}, {36000.0f, 3600.0f}, {17999.0f, 1800.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.step, timeLineTickStep(c.viewWidth)) << "view width " << c.viewWidth;
    }
}

// The grid of a 10-minute song at 120 bpm (four-beat bars) drawn over 1280 pixels at each zoom:
// beats only where they stand some pixels apart, else bars, else every 4th, 16th ... bar, so that
// lines never crowd out the parts and the waveform; every line drawn is a whole step of the grid.
TEST_F(ImGuiTimeLineTest, TheBeatGridThinsWithTheZoom)
{
    const BeatGrid grid(120.0, 0.0, 4);
    struct Case
    {
        const char* name;
        double viewSeconds;
        // The grid's step in beats, and so the lines across the view.
        int stepBeats;
    };
    const Case cases[] = {
        {"beats 16 px apart", 40.0, 1},
        {"beats 8 px apart: bars", 80.0, 4},
        {"bars 6 px apart: every 4th bar", 400.0, 16},
        {"the song's opening zoom, bars 4 px apart: every 16th bar", 690.0, 64},
        {"bars under a pixel apart: every 64th bar", 3000.0, 256},
        {"ten hours: every 256th bar", 36000.0, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeLineView view;
        view.left = 0.0f;
        view.right = 1280.0f;
        view.top = 0.0f;
        view.rulerBottom = 20.0f;
        view.bottom = 300.0f;
        view.pixelsPerSecond = static_cast<float>(1280.0 / c.viewSeconds);
        // The lines' left edges, from their orange (the dark edges beside them left out).
        std::vector<float> lines;
        frame([&] {
            ImDrawList* drawList = ImGui::GetWindowDrawList();
            const int before = drawList->VtxBuffer.Size;
            drawBeatLines(drawList, grid, view, view.rulerBottom, view.bottom);
            for (int i = before; i + 3 < drawList->VtxBuffer.Size; i += 4) {
                const ImU32 colour = drawList->VtxBuffer[i].col;
                if ((colour & 0x00FFFFFFu) == (IM_COL32(255, 140, 0, 0) & 0x00FFFFFFu)) {
                    lines.push_back(drawList->VtxBuffer[i].pos.x);
                }
            }
        });
        const double stepSeconds = 0.5 * c.stepBeats;
        const auto expected = static_cast<std::size_t>(std::floor(c.viewSeconds / stepSeconds)) + 1;
        EXPECT_EQ(lines.size(), expected);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NEAR(lines[i], std::floor(view.xOf(stepSeconds * static_cast<double>(i))), 0.01) << i;
        }
    }
}

TEST_F(ImGuiTimeLineTest, WheelScrollsAndCtrlWheelZoomsAroundThePointer)
{
    struct Case {
        const char* name;
        float viewWidth;
        float scroll;
        float pointerX;
        float wheel;
        bool ctrl;
        float expectedViewWidth;
        float expectedScroll;
    };
    const Case cases[] = {
        // The last pixel column (hovering excludes the right border itself, and ImGui keeps whole
        // pixels of the pointer): one pixel is 0.02 s of zoom-kept time.
        {"ZoomInAtTheRightEdgeKeepsTheTimeThere", 100.0f, 0.0f, windowWidth - 0.001f, 1.0f, true, 80.0f, 20.0f},
        {"ZoomInAtTheLeftEdgeKeepsTheScroll", 100.0f, 30.0f, 0.0f, 1.0f, true, 80.0f, 30.0f},
        {"ZoomOutInTheMiddle", 80.0f, 50.0f, 500.0f, -1.0f, true, 100.0f, 40.0f},
        {"ZoomInStopsAtOneSecond", 1.2f, 0.0f, 0.0f, 1.0f, true, 1.0f, 0.0f},
        {"ZoomOutStopsAtTenHours", 30000.0f, 0.0f, 0.0f, -1.0f, true, 36000.0f, 0.0f},
        {"ZoomOutNeverScrollsBeforeZero", 80.0f, 0.0f, 500.0f, -1.0f, true, 100.0f, 0.0f},
        {"WheelDownScrollsATenthForward", 100.0f, 0.0f, 500.0f, -1.0f, false, 100.0f, 10.0f},
        {"WheelUpScrollsATenthBack", 100.0f, 25.0f, 500.0f, 1.0f, false, 100.0f, 15.0f},
        {"WheelUpAtZeroStaysAtZero", 100.0f, 0.0f, 500.0f, 1.0f, false, 100.0f, 0.0f},
        {"WheelOutsideTheWidgetDoesNothing", 100.0f, 20.0f, 1100.0f, -1.0f, false, 100.0f, 20.0f},
    };
    for (const Case& c : cases) {
        viewWidth = c.viewWidth;
        scroll = c.scroll;
        wheel(c.pointerX, 100.0f, c.wheel, c.ctrl);
        measureFrame();
        EXPECT_FLOAT_EQ(c.expectedViewWidth, viewWidth) << c.name;
        EXPECT_NEAR(c.expectedScroll, scroll, 0.021) << c.name;
        // The wheel acts once.
        wheel(c.pointerX, 100.0f, 0.0f, false);
        measureFrame();
    }
}

TEST_F(ImGuiTimeLineTest, BarCoversItsTimeSpanInItsRow)
{
    // 10 s to 15 s with view width 100 s, scroll 0 and 1000 pixels: x from 100 to 150.
    const float pitch = 20.0f;
    const float top = 30.0f;
    struct Probe {
        float x;
        float y;
        bool inside;
    };
    const Probe probes[] = {{100.5f, top + 10.0f, true},  {149.5f, top + 10.0f, true},  {125.0f, top + 0.5f, true},
                            {125.0f, top + 19.5f, true},  {99.0f, top + 10.0f, false},  {151.0f, top + 10.0f, false},
                            {125.0f, top - 1.0f, false},  {125.0f, top + 21.0f, false}};
    for (const Probe& probe : probes) {
        click(probe.x, probe.y);
        bool clicked = false;
        frame([&] { clicked = timelineElement(10.0f, 5.0f, 0.0f, 100.0f, 0.0f, pitch, pitch, top, 0, "bar"); });
        EXPECT_EQ(probe.inside, clicked) << "at " << probe.x << ", " << probe.y;
        release();
        frame([] {});
    }

    // Row 2 and a scroll of 5 s move the bar right of x 50 and two rows down.
    click(60.0f, top + 2.0f * pitch + 10.0f);
    bool clicked = false;
    frame([&] { clicked = timelineElement(10.0f, 5.0f, 5.0f, 100.0f, 2.0f, pitch, pitch, top, 0, "bar"); });
    EXPECT_TRUE(clicked);
}

TEST_F(ImGuiTimeLineTest, ClickOnABarSelectsItsPartAndElsewhereKeepsTheSelection)
{
    widgetFrame();
    const float h = rowHeight();
    const float barY = origin.y + h + h * 0.5f; // the middle of row 0, below the ruler
    // "second" runs from 10 s to 20 s in row 0: x 100 to 200.
    click(origin.x + 150.0f, barY);
    widgetFrame();
    EXPECT_EQ(part("second"), selected);
    release();
    widgetFrame();

    // The ruler and empty space below the bars select nothing.
    click(origin.x + 150.0f, origin.y + h * 0.5f);
    widgetFrame();
    release();
    widgetFrame();
    click(origin.x + 600.0f, barY);
    widgetFrame();
    release();
    widgetFrame();
    EXPECT_EQ(part("second"), selected);

    // "other layer" (priority 1) is in the next row: 30 s to 40 s.
    click(origin.x + 350.0f, barY + h);
    widgetFrame();
    EXPECT_EQ(part("other layer"), selected);
    // The widget never moves the demo time.
    EXPECT_EQ(0.0f, time);
}

TEST_F(ImGuiTimeLineTest, NothingIsDrawnWhileTheRulerIsOutOfViewOrTheViewHasNoWidth)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float viewWidth;
        float rulerY;
    };
    const Case cases[] = {{"RulerBelowAShortChild", 100.0f, 40.0f},
                          {"ZeroViewWidth", 0.0f, 0.0f},
                          {"NegativeViewWidth", -5.0f, 0.0f},
                          {"ViewWidthNotANumber", nan, 0.0f}};
    for (const Case& c : cases) {
        viewWidth = c.viewWidth;
        int drawn = -1;
        frame([&] {
            ImGui::BeginChild("short", ImVec2(0.0f, 20.0f));
            ImGui::SetCursorPosY(c.rulerY);
            ImDrawList* drawList = ImGui::GetWindowDrawList();
            const int before = drawList->VtxBuffer.Size;
            timeLineTimeMeasure(settings, &time, &scroll, &viewWidth, &selected, rowHeight());
            drawn = drawList->VtxBuffer.Size - before;
            ImGui::EndChild();
        });
        EXPECT_EQ(0, drawn) << c.name;
    }
    // The same child with a ruler in view draws it.
    viewWidth = 100.0f;
    int drawn = 0;
    frame([&] {
        ImGui::BeginChild("short", ImVec2(0.0f, 20.0f));
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const int before = drawList->VtxBuffer.Size;
        timeLineTimeMeasure(settings, &time, &scroll, &viewWidth, &selected, rowHeight());
        drawn = drawList->VtxBuffer.Size - before;
        ImGui::EndChild();
    });
    EXPECT_GT(drawn, 0);
}

TEST_F(ImGuiTimeLineTest, HuesRepeatEveryTwentyParts)
{
    auto barColour = [&](unsigned long index) {
        ImU32 colour = 0;
        frame([&] {
            ImDrawList* drawList = ImGui::GetWindowDrawList();
            const int first = drawList->VtxBuffer.Size;
            timelineElement(10.0f, 50.0f, 0.0f, 100.0f, 0.0f, 20.0f, 20.0f, 0.0f, index, "");
            colour = drawList->VtxBuffer[first].col;
        });
        return colour;
    };
    EXPECT_EQ(barColour(0), barColour(20));
    EXPECT_NE(barColour(0), barColour(1));
}

} // namespace
