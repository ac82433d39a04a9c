// The application object asks before live reload drops the editor's unsaved edits: an outside change
// of the demo file and F5 both ask "Reload (lose your edits)" or "Keep mine", with the overlay shown
// or hidden (the question brings it up), and each answer does what it says.

#include <Halix/Tavorin/TavorinDemo.h>

#include <Halix/Tavorin/Editor/DemoEditor.h>
#include <Halix/Tavorin/Editor/EditorCommands.h>
#include <Halix/Tavorin/Editor/TavorinUi.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>

#include "support/DemoFiles.h"
#include "support/LiveReloadDemo.h"

#include <GlHarness.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <ostream>
#include <string>

using namespace Halix;

namespace {

std::string demoText(const char* name, const char* debugMode)
{
    return std::string(R"({
  "format": "Tavorin04",
  "paths": { "music": "../music", "textures": "../textures", "shadersHalix": "../shaders/halix",
             "gui": "../gui", "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "name": ")") +
           name + R"(", "music": "tavorin.wav", "targetFps": 30, "duration": 40 },
  "debug": { "playMode": "Development", "debugMode": ")" +
           debugMode + R"(" },
  "demoparts": [
    { "name": "red", "type": "halix.clearscreen", "start": 0, "duration": 40,
      "params": { "clear": { "flag": "ColorDepth", "color": [1, 0, 0, 1] } } }
  ]
})";
}

struct QuestionCase
{
    const char* name;
    // Hidden: the demo starts in the "Fullscreen" debug mode, F11 shows the overlay for the edit
    // and F11 hides it again.
    bool hidden;
    // F5, else a save of the demo file from outside.
    bool f5;
    bool keep;
};

void PrintTo(const QuestionCase& c, std::ostream* out)
{
    *out << c.name;
}

const QuestionCase questionCases[] = {
    {"OutsideChangeShownKeepMine", false, false, true},
    {"OutsideChangeShownReload", false, false, false},
    {"OutsideChangeHiddenKeepMine", true, false, true},
    {"OutsideChangeHiddenReload", true, false, false},
    {"F5ShownKeepMine", false, true, true},
    {"F5ShownReload", false, true, false},
    {"F5HiddenKeepMine", true, true, true},
    {"F5HiddenReload", true, true, false},
};

// Wide enough for the question with the demo file's whole path on one line.
class TavorinDemoQuestionTest : public GlTest, public ::testing::WithParamInterface<QuestionCase>
{
protected:
    static void SetUpTestSuite()
    {
        suiteResolution = Vector2i(1280, 360);
        GlTest::SetUpTestSuite();
    }

    void TearDown() override
    {
        demo.reset();
        GlTest::TearDown();
    }

    WindowOpengl& window() { return harness().getWindow(); }
    TavorinUi& ui() { return *demo->app->getUi(); }
    DemoEditor& editor() { return ui().getCommands()->getEditor(); }

    // The dialog on top, or "" when none is open.
    std::string topPopup()
    {
        ImGui::SetCurrentContext(ui().getImGuiContext());
        const ImGuiContext* context = ImGui::GetCurrentContext();
        return context->OpenPopupStack.Size > 0 ? context->OpenPopupStack.back().Window->Name : "";
    }

    // Clicks the question's first ("Reload (lose your edits)") or second ("Keep mine") button, over
    // three frames.
    void answer(bool keep)
    {
        ImGui::SetCurrentContext(ui().getImGuiContext());
        const ImGuiWindow* question = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
        const ImGuiStyle& style = ImGui::GetStyle();
        const float reloadWidth = ImGui::CalcTextSize("Reload (lose your edits)").x + 2.0f * style.FramePadding.x;
        const ImVec2 at(question->DC.CursorStartPos.x + (keep ? reloadWidth + style.ItemSpacing.x + 4.0f : 4.0f),
                        question->DC.CursorStartPos.y + ImGui::GetTextLineHeight() + style.ItemSpacing.y +
                            ImGui::GetFrameHeight() * 0.5f);
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(at.x, at.y);
        demo->frame(window());
        io.AddMouseButtonEvent(0, true);
        demo->frame(window());
        io.AddMouseButtonEvent(0, false);
        demo->frame(window());
    }

    std::unique_ptr<LiveReloadDemo> demo;
};

} // namespace

TEST_P(TavorinDemoQuestionTest, UnsavedEditsAreNeverReloadedAwayWithoutAnAnswer)
{
    const QuestionCase& c = GetParam();
    demo = std::make_unique<LiveReloadDemo>("question-test", demoText("On disk", c.hidden ? "Fullscreen" : "Editor"));
    demo->create(window());
    DemoPlayer& player = demo->player();
    demo->frame(window());
    ASSERT_EQ(!c.hidden, ui().getEnableUi());
    if (c.hidden) {
        ui().actionToggleFullscreen(window());
    }
    player.general.name = "Mine";
    editor().demoSettingsChanged();
    demo->frame(window());
    if (c.hidden) {
        ui().actionToggleFullscreen(window());
        ASSERT_FALSE(ui().getEnableUi());
    }
    demo->frame(window());
    ASSERT_TRUE(editor().isModified());
    const DemoPart* part = player.demoParts[0];
    const ImGuiContext* overlay = ui().getImGuiContext();

    const std::string outside = demoText("Outside", c.hidden ? "Fullscreen" : "Editor");
    const char* const title = c.f5 ? "Reload everything" : "Changed on disk";
    if (c.f5) {
        demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
    } else {
        saveFile(demo->path("demo.json"), outside, SaveStyle::TemporaryAndRename);
    }
    // The watcher sees the save within moments; a loaded machine may take longer.
    ASSERT_TRUE(demo->runUntil(
        window(), [&] { return topPopup() == title; }, 30.0))
        << topPopup();
    // Asked on screen, and nothing was reloaded while it waits.
    EXPECT_TRUE(ui().getEnableUi());
    demo->runFor(window(), 0.2);
    EXPECT_EQ(title, topPopup());
    EXPECT_EQ(part, player.demoParts[0]);
    EXPECT_EQ(UString("Mine"), player.general.name);

    answer(c.keep);
    // A whole reload runs in the frames after the answer; the edits go in the frame after it.
    ASSERT_TRUE(demo->runUntil(window(), [&] { return !demo->reloader().isReloadingAll(); }));
    demo->frame(window());
    EXPECT_EQ("", topPopup());
    const std::string onDisk = c.f5 ? "On disk" : "Outside";
    if (c.keep) {
        EXPECT_EQ(UString("Mine"), player.general.name);
        EXPECT_TRUE(editor().isModified());
        EXPECT_EQ(part, player.demoParts[0]);
        EXPECT_EQ(overlay, ui().getImGuiContext());
    } else {
        EXPECT_EQ(UString(onDisk.c_str()), player.general.name);
        EXPECT_FALSE(editor().isModified());
        EXPECT_FALSE(editor().getHistory().canUndo());
        EXPECT_NE(part, player.demoParts[0]);
        // F5 reloads the overlay's files too: a new overlay took over.
        EXPECT_EQ(c.f5, overlay != ui().getImGuiContext());
    }
    // The file itself is only ever written by a Save.
    EXPECT_EQ(c.f5 ? demoText("On disk", c.hidden ? "Fullscreen" : "Editor") : outside,
              HalixTest::readBytes(demo->path("demo.json").string()));
    EXPECT_FALSE(demo->reloader().hasErrors()) << demo->reloader().getErrorText().c_str();
}

INSTANTIATE_TEST_SUITE_P(Cases, TavorinDemoQuestionTest, ::testing::ValuesIn(questionCases),
                         [](const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.name; });
