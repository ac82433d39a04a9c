#pragma once

// The editor overlay at 1024x768 over a demo of a part with a colour track ("flash", 0 to 4 s)
// and one with an eased number track ("fade", 10 to 14 s), the beat clock on a 120 bpm grid of four-beat bars, the
// timeline showing 0 to 26 s and the part selected, so that its key lane is drawn. Frames go into the harness's target.

#include <Halix/Audio/AudioDecoder.h>
#include <Halix/Input/InputManager.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Editor/EditorCommands.h>
#include <Halix/Tavorin/Editor/EditorDocument.h>
#include <Halix/Tavorin/Editor/KeyLaneView.h>
#include <Halix/Tavorin/Editor/MusicWaveform.h>
#include <Halix/Tavorin/Editor/TavorinUi.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>

#include "support/DemoFiles.h"
#include "support/OverlayFakes.h"

#include <GlHarness.h>
#include <imgui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace HalixTest {

using namespace Halix;

inline const char* syncDemoText()
{
    return R"({
  "format": "Tavorin04",
  "general": { "duration": 26, "targetFps": 30 },
  "demoparts": [
    { "name": "flash", "type": "halix.clearscreen", "start": 0, "duration": 4,
      "params": { "clear": { "flag": "ColorDepthStencil",
                             "color": { "interpolationType": "Linear", "keyframes": [
                               { "time": 0, "value": [0, 0, 0, 1] },
                               { "time": 4, "value": [0, 0, 0, 1] } ] } } } },
    { "name": "fade", "type": "halix.clearscreen", "start": 10, "duration": 4,
      "params": { "fade": { "easingType": "EaseIn", "interpolationType": "Linear", "keyframes": [
                    { "time": 0, "value": 0 }, { "time": 2, "value": 1 } ] } } }
  ]
}
)";
}

class SyncOverlayTest : public GlTest
{
protected:
    static constexpr float viewSeconds = 26.0f;

    static void SetUpTestSuite()
    {
        suiteResolution = Vector2i(1024, 768);
        GlTest::SetUpTestSuite();
        InputManager::instance().create();
    }

    TempFolder folder;
    RecordingAudio audio;
    FakeApp app;
    DemoPlayer player;
    std::unique_ptr<TavorinUi> ui;

    void SetUp() override
    {
        GlTest::SetUp();
        writeBytes(folder.path("sync.json"), syncDemoText());
        ui = startOverlay(harness(), folder.path("sync.json"), player, audio, app);
        BeatClock::instance().load(UString((std::string(HALIX_TEST_DATA_DIR) + "/grid120.beats.json").c_str()));
        BeatClock::instance().update(0.0, 0.0);
        // The first timeline frame of the process sets the view width: the test's view comes after.
        renderFrame();
        TavorinUi::viewWidthSeconds = viewSeconds;
        TavorinUi::scrollPosSeconds = 0.0f;
        ui->selectedDemoPart = player.demoParts.at(0);
        renderFrame();
        renderFrame();
        framesDrawn = 0;
    }

    void TearDown() override
    {
        BeatClock::instance().clear();
        ui.reset();
        player.destroy();
        GlTest::TearDown();
    }

    // The overlay frames drawn since SetUp ended.
    int framesDrawn = 0;

    void renderFrame()
    {
        ++framesDrawn;
        harness().bindTarget();
        ui->render(harness().getWindow(), FrameTimestamp());
    }

    ImGuiIO& io()
    {
        ImGui::SetCurrentContext(ui->getImGuiContext());
        return ImGui::GetIO();
    }

    // A key pressed in one frame and released in the next.
    void press(ImGuiKey key, ImGuiKey modifier = ImGuiKey_None)
    {
        if (modifier != ImGuiKey_None) {
            io().AddKeyEvent(modifier, true);
        }
        io().AddKeyEvent(key, true);
        renderFrame();
        io().AddKeyEvent(key, false);
        if (modifier != ImGuiKey_None) {
            io().AddKeyEvent(modifier, false);
        }
        renderFrame();
    }

    // The key lane of the part's colour track: left, top, right, bottom.
    ImVec4 lane() const { return ui->getKeyLanes()->getLaneRect(0); }

    // The timeline's x of demo time `seconds` (the lanes span the timeline's width).
    float xOf(double seconds) const
    {
        const ImVec4 rect = lane();
        return rect.x + static_cast<float>(seconds) * (rect.z - rect.x) / viewSeconds;
    }

    // The part's "params" as the editor's document holds them, without line breaks and
    // indentation (no string there holds a space).
    std::string documentParams()
    {
        EditorDocument::PartEntry entry;
        if (!ui->getCommands()->getEditor().getDocument().findPartEntry(0, entry)) {
            return "no entry";
        }
        std::string text = UString(entry.entry->Child(L"params")->Stringify(false)).c_str();
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
        return text;
    }
};

} // namespace HalixTest
