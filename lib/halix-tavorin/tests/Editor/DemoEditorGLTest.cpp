// The editor overlay's edits, files, transport and quitting, in a hidden window: a copy of a small
// demo with a group, a clear-screen part and a part with params of every kind, driven through the
// overlay as a user would (key events through the platform queue, ImGui input) and through the
// editor's calls that the overlay's widgets make.

#include <Halix/Tavorin/Editor/DemoEditor.h>

#include <Halix/Gui/imgui_impl_halix.h>
#include <Halix/Input/InputManager.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Editor/EditorCommands.h>
#include <Halix/Tavorin/Editor/EditorTransport.h>
#include <Halix/Tavorin/Editor/EscapeKey.h>
#include <Halix/Tavorin/Editor/TavorinUi.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>
#include <Halix/Time/Timestamp.h>

#include "support/DemoFiles.h"
#include "support/OverlayFakes.h"

#include <EventInjector.h>
#include <GlHarness.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <tuple>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace Halix;

namespace {

constexpr KeyCode keyF9 = 0x40000042;
constexpr KeyCode keyF10 = 0x40000043;
constexpr KeyCode keyF7 = 0x40000040;
constexpr KeyCode keyF8 = 0x40000041;
constexpr uint32_t modShift = 0x0001;
constexpr uint32_t modCtrl = 0x0040;
constexpr KeyCode keyLeftShift = 0x400000E1;
constexpr KeyCode keyLeftCtrl = 0x400000E0;

std::string text(const JSONValue* value)
{
    return value != nullptr ? UString(value->Stringify(false)).c_str() : "(none)";
}

class OverlayFixture : public GlTest
{
protected:
    static void SetUpTestSuite()
    {
        suiteResolution = Vector2i(320, 180);
        GlTest::SetUpTestSuite();
        InputManager::instance().create();
    }

    HalixTest::TempFolder folder;
    std::string fileName;
    HalixTest::RecordingAudio audio;
    HalixTest::FakeApp app;
    DemoPlayer player;
    std::unique_ptr<TavorinUi> ui;
    EventInjector injector;

    void SetUp() override
    {
        GlTest::SetUp();
        fileName = folder.path("editor.json");
        std::filesystem::copy_file(std::string(HALIX_TEST_DATA_DIR) + "/demofiles/editor.json", fileName);
        ui = HalixTest::startOverlay(harness(), fileName, player, audio, app);
        injector.flush();
    }

    void TearDown() override
    {
        ui.reset();
        player.destroy();
        GlTest::TearDown();
    }

    WindowOpengl& window() { return harness().getWindow(); }
    EditorCommands& commands() { return *ui->getCommands(); }
    DemoEditor& editor() { return commands().getEditor(); }
    std::string document() { return text(editor().getDocument().getRoot()); }

    DemoPart* part(const char* name)
    {
        for (DemoPart* candidate : player.demoParts) {
            if (candidate->getSettings().name == name) {
                return candidate;
            }
        }
        return nullptr;
    }

    // What the running demo holds of the edited values: the demo's name and loop, and each part's
    // name, start, duration, priority and params.
    std::string running()
    {
        std::ostringstream out;
        out << player.general.name.c_str() << (player.general.loop ? " loop" : "") << ";";
        for (const DemoPart* p : player.demoParts) {
            const DemoPartSettings& s = p->getSettings();
            out << s.name.c_str() << "@" << s.start << "+" << s.duration << "/" << s.priority << text(s.params.get())
                << ";";
        }
        return out.str();
    }

    // One overlay frame with its input.
    void renderFrame(double seconds = 0.02)
    {
        harness().bindTarget();
        ui->render(window(), FrameTimestamp(0, 0, Timestamp::seconds(seconds), Timestamp(), Timestamp(), seconds));
    }

    // Key down or up through the platform's event queue, one overlay input step of `seconds`, and
    // the overlay's frames until they took the key.
    void key(KeyCode code, uint32_t modifiers, bool pressed, double seconds = 0.0)
    {
        injector.pushKey(window().getWindowId(), code, modifiers, pressed);
        input(seconds);
        while (ui->hasPendingInput()) {
            renderFrame(0.0);
        }
    }

    void input(double seconds)
    {
        Event event;
        while (window().pollEvent(event)) {
            ui->handleEvent(window(), FrameTimestamp(), event);
        }
        ui->handleInput(window(), FrameTimestamp(0, 0, Timestamp::seconds(seconds), Timestamp(), Timestamp(), seconds));
    }

    // A step as the overlay's widgets make one: `change` on the running demo, the editor told,
    // then a frame with no widget active.
    void step(const std::function<void()>& change)
    {
        change();
        editor().endFrame(window(), false, ui->selectedDemoPart);
    }

    // Clicks at a point of the overlay's window, over three frames.
    void click(const ImVec2& at)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(at.x, at.y);
        renderFrame();
        io.AddMouseButtonEvent(0, true);
        renderFrame();
        io.AddMouseButtonEvent(0, false);
        renderFrame();
    }

    // One frame of the selected part's Parameters alone in a window of their own; keyboard focus
    // moved to field `focus` (counted as Tab counts them) when it is not negative.
    void paramsFrame(int focus)
    {
        ImGui::SetCurrentContext(ui->getImGuiContext());
        ImGui::GetIO().DisplaySize = ImVec2(320.0f, 600.0f);
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(320.0f, 600.0f));
        ImGui::Begin("params test");
        if (focus >= 0) {
            ImGui::SetKeyboardFocusHere(focus);
        }
        commands().parameters(ui->selectedDemoPart);
        ImGui::End();
        commands().endFrame(window(), ui->selectedDemoPart);
        ImGui::EndFrame();
    }

    // The focus number of part "tuned"'s number field "speed" (it takes the focus as text input,
    // as Tab gives it); 12 when no field up to 12 is it.
    int speedField()
    {
        ImGuiID speed = 0;
        paramsFrame(-1);
        ImGui::NewFrame();
        ImGui::Begin("params test");
        ImGui::PushID("params");
        ImGui::PushID("speed");
        speed = ImGui::GetID("speed");
        ImGui::PopID();
        ImGui::PopID();
        ImGui::End();
        ImGui::EndFrame();
        int field = 0;
        for (; field < 12; ++field) {
            paramsFrame(field);
            paramsFrame(-1);
            if (ImGui::GetActiveID() == speed) {
                break;
            }
            ImGui::ClearActiveID();
        }
        return field;
    }

    // Ctrl and `key` pressed for a frame; their release reaches the next frame.
    void pressCtrl(ImGuiKey key)
    {
        ImGui::SetCurrentContext(ui->getImGuiContext());
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        io.AddKeyEvent(key, true);
        renderFrame();
        io.AddKeyEvent(key, false);
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
    }

    // Ctrl+S as the overlay's shortcut, and a frame for what it opens.
    void pressCtrlS()
    {
        pressCtrl(ImGuiKey_S);
        renderFrame();
        renderFrame();
    }

    int openPopups()
    {
        ImGui::SetCurrentContext(ui->getImGuiContext());
        return ImGui::GetCurrentContext()->OpenPopupStack.Size;
    }
};

class DemoEditorTest : public OverlayFixture
{};
class EditorTransportTest : public OverlayFixture
{};
class EditorCommandsTest : public OverlayFixture
{};

TEST_F(DemoEditorTest, AnEditTypedAndSavedWithCtrlSLoadsBackWithEverythingElseKept)
{
    ui->selectedDemoPart = part("inner");
    window().setTitle("Editor test");
    ImGui::SetCurrentContext(ui->getImGuiContext());
    ImGuiIO& io = ImGui::GetIO();
    // The Name field of the DemoPart tab, typed at its end.
    const auto tabFrame = [&](bool focus) {
        ImGui::GetIO().DisplaySize = ImVec2(320.0f, 600.0f);
        ImGui::NewFrame();
        ImGui::Begin("tab test");
        if (focus) {
            ImGui::SetKeyboardFocusHere();
        }
        ui->tabDemoPart(window());
        ImGui::End();
        commands().endFrame(window(), ui->selectedDemoPart);
        ImGui::EndFrame();
    };
    tabFrame(true);
    tabFrame(false);
    io.AddKeyEvent(ImGuiKey_End, true);
    tabFrame(false);
    io.AddKeyEvent(ImGuiKey_End, false);
    for (const char c : std::string(" one")) {
        io.AddInputCharacter(static_cast<unsigned>(c));
        tabFrame(false);
    }
    io.AddKeyEvent(ImGuiKey_Enter, true);
    tabFrame(false);
    io.AddKeyEvent(ImGuiKey_Enter, false);
    ImGui::ClearActiveID();
    tabFrame(false);
    EXPECT_STREQ(" *", commands().getUnsavedMarker());
    EXPECT_EQ(UString("Editor test *"), window().getTitle());
    // The whole typing is one step.
    EXPECT_TRUE(editor().getHistory().canUndo());

    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_S, true);
    renderFrame();
    io.AddKeyEvent(ImGuiKey_S, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    renderFrame();
    EXPECT_STREQ("", commands().getUnsavedMarker());
    EXPECT_EQ(UString("Editor test"), window().getTitle());

    const JsonPath saved = JsonHelper::loadAndParse(fileName.c_str());
    const JsonPath original =
        JsonHelper::loadAndParse((std::string(HALIX_TEST_DATA_DIR) + "/demofiles/editor.json").c_str());
    JSONValue* inner = saved.value->Child(L"demoparts")->Child(1)->Child(L"demoparts")->Child(std::size_t{0});
    EXPECT_EQ("\"inner one\"", text(inner->Child(L"name")));
    // Everything else is as loaded: put the old name back and the trees match.
    inner->SetChild(L"name", new JSONValue(L"inner"));
    EXPECT_EQ(text(original.value), text(saved.value));
    JsonHelper::free(saved);
    JsonHelper::free(original);

    DemoPlayerSettings reloaded;
    reloaded.createFromFile(fileName.c_str());
    EXPECT_EQ(UString("inner one"), reloaded.demoParts[1]->getSettings().name);
}

TEST_F(DemoEditorTest, UndoAndRedoOfEachKindOfEditRestoreTheDocumentAndTheRunningDemo)
{
    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    const auto settingsOf = [this](const char* name) -> DemoPartSettings& { return part(name)->getSettings(); };
    const Case cases[] = {
        {"part name",
         [&] {
             settingsOf("tuned").name = "retuned";
             editor().partSettingsChanged(*part("retuned"));
         }},
        {"start in a group",
         [&] {
             player.moveDemoPart(part("inner"), 27.0);
             editor().partSettingsChanged(*part("inner"));
         }},
        {"duration",
         [&] {
             player.resizeDemoPart(part("tuned"), 4.0);
             editor().partSettingsChanged(*part("tuned"));
         }},
        {"priority",
         [&] {
             settingsOf("background").priority = 5;
             editor().partSettingsChanged(*part("background"));
         }},
        {"params",
         [&] {
             JSONValue params(*settingsOf("tuned").params);
             params.SetChild(L"speed", new JSONValue(2.5));
             editor().setPartParams(*part("tuned"), params);
         }},
        {"demo name",
         [&] {
             player.general.name = "Other";
             editor().demoSettingsChanged();
         }},
        {"loop",
         [&] {
             player.general.loop = true;
             editor().demoSettingsChanged();
         }},
        {"cut",
         [&] {
             ui->selectedDemoPart = part("inner");
             editor().cut(window(), ui->selectedDemoPart);
         }},
        {"paste",
         [&] {
             editor().copy(part("background"));
             editor().paste(window(), ui->selectedDemoPart);
         }},
    };
    player.gotoAbsolute(window(), 12.0);
    for (const Case& c : cases) {
        const std::string document0 = document();
        const std::string running0 = running();
        step(c.edit);
        const std::string document1 = document();
        const std::string running1 = running();
        EXPECT_NE(document0, document1) << c.name;
        EXPECT_NE(running0, running1) << c.name;

        ASSERT_TRUE(editor().undo(window(), ui->selectedDemoPart)) << c.name;
        EXPECT_EQ(document0, document()) << c.name;
        EXPECT_EQ(running0, running()) << c.name;
        ASSERT_TRUE(editor().redo(window(), ui->selectedDemoPart)) << c.name;
        EXPECT_EQ(document1, document()) << c.name;
        EXPECT_EQ(running1, running()) << c.name;
        EXPECT_FALSE(editor().redo(window(), ui->selectedDemoPart)) << c.name;
        ASSERT_TRUE(editor().undo(window(), ui->selectedDemoPart)) << c.name;
        EXPECT_DOUBLE_EQ(12.0, player.currentSeconds) << c.name;
    }
    // The start edit inside the group is written relative to it.
    step([&] {
        player.moveDemoPart(part("inner"), 27.0);
        editor().partSettingsChanged(*part("inner"));
    });
    EXPECT_NE(std::string::npos, document().find("\"start\": 7"));
}

TEST_F(DemoEditorTest, ADragIsOneStepAndTwoHundredStepsUndo)
{
    const std::string document0 = document();
    DemoPart* tuned = part("tuned");
    // A drag: many changes while the widget stays active, one step when it is let go.
    for (int i = 1; i <= 10; ++i) {
        player.moveDemoPart(tuned, 10.0 + 0.1 * i);
        editor().partSettingsChanged(*tuned);
        editor().endFrame(window(), true, ui->selectedDemoPart);
    }
    editor().endFrame(window(), false, ui->selectedDemoPart);
    ASSERT_TRUE(editor().undo(window(), ui->selectedDemoPart));
    EXPECT_EQ(document0, document());
    EXPECT_FALSE(editor().getHistory().canUndo());

    std::vector<std::string> documents;
    for (int i = 0; i < 220; ++i) {
        documents.push_back(document());
        step([&] {
            part("tuned")->getSettings().duration = 1.0 + i;
            editor().partSettingsChanged(*part("tuned"));
        });
    }
    for (int i = 219; i >= 20; --i) {
        ASSERT_TRUE(editor().undo(window(), ui->selectedDemoPart)) << i;
        ASSERT_EQ(documents[static_cast<size_t>(i)], document()) << i;
    }
}

TEST_F(DemoEditorTest, PasteAddsARunningPartWithAUniqueNameAtTheCurrentTime)
{
    player.gotoAbsolute(window(), 33.0);
    ui->selectedDemoPart = part("tuned");
    ASSERT_TRUE(editor().copy(ui->selectedDemoPart));
    ASSERT_TRUE(editor().paste(window(), ui->selectedDemoPart));
    ASSERT_TRUE(editor().paste(window(), ui->selectedDemoPart));
    ASSERT_EQ(5u, player.demoParts.size());
    DemoPart* third = part("tuned 3");
    ASSERT_NE(nullptr, part("tuned 2"));
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(third, ui->selectedDemoPart);
    EXPECT_DOUBLE_EQ(33.0, third->getSettings().start);
    EXPECT_DOUBLE_EQ(10.0, third->getSettings().duration);
    EXPECT_NE(player.currentDemoParts.end(),
              std::find(player.currentDemoParts.begin(), player.currentDemoParts.end(), third));
    // Cut of the selection: one step each.
    ASSERT_TRUE(editor().cut(window(), ui->selectedDemoPart));
    EXPECT_EQ(nullptr, ui->selectedDemoPart);
    EXPECT_EQ(nullptr, part("tuned 3"));
    EXPECT_EQ(UString("tuned 3"), editor().uniquePartName("tuned"));
    ASSERT_TRUE(editor().undo(window(), ui->selectedDemoPart));
    EXPECT_NE(nullptr, part("tuned 3"));
}

TEST_F(DemoEditorTest, AStepThePartCannotBeBuiltFromIsTakenBackWithItsError)
{
    const std::string document0 = document();
    const std::string running0 = running();
    step([&] {
        part("tuned")->getSettings().type = "no.such.type";
        editor().partSettingsChanged(*part("tuned"));
    });
    EXPECT_NE(std::string::npos, std::string(editor().getError().c_str()).find("Cannot find DemoPart"))
        << editor().getError().c_str();
    EXPECT_EQ(document0, document());
    EXPECT_EQ(running0, running());
    EXPECT_EQ(UString("test.probe"), part("tuned")->getSettings().type);
    EXPECT_FALSE(editor().isModified());
}

TEST_F(DemoEditorTest, AParamsEditChangesTheDrawnFrame)
{
    player.gotoAbsolute(window(), 1.0);
    const auto draw = [&](const Pixel& expected) {
        harness().bindTarget();
        player.render(window(), FrameTimestamp());
        return harness().expectPixel(10, 10, expected, 1);
    };
    EXPECT_TRUE(draw(Pixel{255, 0, 0}));
    DemoPart* background = part("background");
    JSONValue params(*background->getSettings().params);
    JSONArray blue{new JSONValue(0), new JSONValue(0), new JSONValue(1), new JSONValue(1)};
    params.Child(L"clear")->SetChild(L"color", new JSONValue(blue));
    step([&] { editor().setPartParams(*background, params); });
    EXPECT_TRUE(draw(Pixel{0, 0, 255}));
    EXPECT_NE(background, part("background"));
    ASSERT_TRUE(editor().undo(window(), ui->selectedDemoPart));
    EXPECT_TRUE(draw(Pixel{255, 0, 0}));
}

TEST_F(DemoEditorTest, ParamsFieldsEditByKind)
{
    ui->selectedDemoPart = part("tuned");
    ImGui::SetCurrentContext(ui->getImGuiContext());
    ImGuiIO& io = ImGui::GetIO();
    const auto frame = [&](int focus) { paramsFrame(focus); };
    // The members in key order: enabled, keys, label, nested, speed, tintColor. Keyboard focus
    // is moved on until the number field "speed" takes it (as text input, as Tab does).
    const int field = speedField();
    ASSERT_LT(field, 12);
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_A, true);
    frame(-1);
    io.AddKeyEvent(ImGuiKey_A, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    for (const char c : std::string("4.25")) {
        io.AddInputCharacter(static_cast<unsigned>(c));
        frame(-1);
    }
    io.AddKeyEvent(ImGuiKey_Enter, true);
    frame(-1);
    io.AddKeyEvent(ImGuiKey_Enter, false);
    ImGui::ClearActiveID();
    frame(-1);
    frame(-1);
    EXPECT_NE(std::string::npos, document().find("\"speed\": 4.25")) << document();
    EXPECT_NE(std::string::npos, text(part("tuned")->getSettings().params.get()).find("\"speed\": 4.25"));
    EXPECT_TRUE(ParamsTreeEditor::isColour(L"tintColor", *part("tuned")->getSettings().params->Child(L"tintColor")));
    EXPECT_FALSE(ParamsTreeEditor::isColour(L"keys", *part("tuned")->getSettings().params->Child(L"tintColor")));
}

// Typed through the platform's queue into the Parameters fields: a 0-255 colour field changes its
// channel alone, and a typed "nan" (no JSON number) leaves the number as it was.
TEST_F(DemoEditorTest, TypedParamsKeepWhatWasNotTypedAndRefuseNan)
{
    ui->selectedDemoPart = part("tuned");
    const auto frame = [&](int focus) { paramsFrame(focus); };
    // Queued events reach ImGui through the platform backend (these frames are not the overlay's,
    // which hands them on a keystroke a frame), then a frame takes them.
    const auto deliver = [&] {
        Event event;
        while (window().pollEvent(event)) {
            ImGui::SetCurrentContext(ui->getImGuiContext());
            ImGui_ImplHalix_ProcessEvent(event);
        }
        frame(-1);
    };
    const auto typeAndEnter = [&](int field, const char* typed) {
        frame(field);
        frame(-1);
        injector.push(Event::text(window().getWindowId(), typed));
        deliver();
        injector.pushKey(window().getWindowId(), '\r', 0, true);
        deliver();
        injector.pushKey(window().getWindowId(), '\r', 0, false);
        deliver();
        ImGui::ClearActiveID();
        frame(-1);
        frame(-1);
    };
    // The fields in key order: enabled, keys (a node), label, nested (a node), speed, then the
    // colour's red, green and blue.
    const int field = speedField();
    ASSERT_LT(field, 12);
    ImGui::ClearActiveID();
    frame(-1);

    typeAndEnter(field, "nan");
    EXPECT_NE(std::string::npos, document().find("\"speed\": 1.5")) << document();

    // Red 51 of 255 in [0.5, 0.25, 1]: green 0.25 is 64 / 255 in the field, and stays 0.25.
    typeAndEnter(field + 1, "51");
    EXPECT_NE(std::string::npos, document().find("\"tintColor\": [0.2,0.25,1]")) << document();
}

// Undo past a save, saved again: the file has the bytes the author wrote, the spelling of its
// numbers and the layout of a part cut and put back included. Every key through the platform queue.
TEST_F(DemoEditorTest, AnUndoPastASaveSavesTheBytesTheAuthorHad)
{
    std::string original = HalixTest::readBytes(fileName);
    const std::size_t speed = original.find("\"speed\": 1.5,");
    ASSERT_NE(std::string::npos, speed);
    original.replace(speed, 13, "\"speed\": 1.50,");
    const std::string spelled = folder.path("spelled.json");
    HalixTest::writeBytes(spelled, original);
    ASSERT_TRUE(editor().open(window(), spelled.c_str(), ui->selectedDemoPart));
    const auto chord = [&](KeyCode code) {
        key(keyLeftCtrl, modCtrl, true);
        key(code, modCtrl, true);
        renderFrame();
        key(code, modCtrl, false);
        key(keyLeftCtrl, 0, false);
        renderFrame();
        renderFrame();
    };
    struct Case
    {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"a number",
         [&] {
             JSONValue params(*part("tuned")->getSettings().params);
             params.SetChild(L"speed", new JSONValue(3.0));
             step([&] { editor().setPartParams(*part("tuned"), params); });
         }},
        {"a part cut",
         [&] {
             ui->selectedDemoPart = part("tuned");
             chord('x');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        chord('s');
        ASSERT_NE(original, HalixTest::readBytes(spelled));
        chord('z');
        chord('s');
        EXPECT_EQ(original, HalixTest::readBytes(spelled));
    }
}

// Lone surrogate escapes, which the reader accepts and a save keeps, in a part's name and in keys
// and values of its params: the overlay shows them (as replacement characters) in the timeline,
// the Parameters panel and the key lanes, and a save writes them back as they were.
TEST_F(DemoEditorTest, ALoneSurrogateInAPartShowsAndSavesAsWritten)
{
    const std::string odd = folder.path("surrogates.json");
    HalixTest::writeBytes(odd, R"({ "format": "Tavorin04", "general": { "duration": 60 },
  "debug": { "playMode": "Development", "debugMode": "Editor" },
  "demoparts": [ { "name": "odd\udc00", "type": "test.probe", "start": 0, "duration": 20,
    "params": { "note": "\udc00", "key\ud800": { "inner\udfff": "x\ud83d", "alpha": { "keyframes": [
      { "time": 0, "value": 0 }, { "time": 1, "value": 1 } ] } } } } ] })");
    ASSERT_TRUE(editor().open(window(), odd.c_str(), ui->selectedDemoPart));
    ASSERT_EQ(1u, player.demoParts.size());
    DemoPart* part = player.demoParts.front();
    EXPECT_EQ(UString("odd\xEF\xBF\xBD"), part->getSettings().name);
    ui->selectedDemoPart = part;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_THROW(renderFrame());
    }
    EXPECT_EQ(part, ui->selectedDemoPart);
    ASSERT_TRUE(editor().save());
    // Letter case of the escapes' digits aside.
    std::string saved = HalixTest::readBytes(odd);
    std::transform(saved.begin(), saved.end(), saved.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* kept : {R"("odd\udc00")", R"("note": "\udc00")", R"("inner\udfff": "x\ud83d")"}) {
        EXPECT_NE(std::string::npos, saved.find(kept)) << kept << " in " << saved;
    }
}

TEST_F(DemoEditorTest, OpenLoadsAnotherDemoAndOneThatFailsKeepsTheCurrent)
{
    const std::string broken = folder.path("broken.json");
    HalixTest::writeBytes(broken, "{ \"format\": \"Tavorin04\", \"demoparts\": [ {\"type\": \"no.such\"} ] }");
    EXPECT_FALSE(editor().open(window(), broken.c_str(), ui->selectedDemoPart));
    EXPECT_FALSE(editor().getError().isEmpty());
    EXPECT_EQ(3u, player.demoParts.size());
    EXPECT_NE(nullptr, part("tuned"));

    ui->selectedDemoPart = part("tuned");
    const std::string other = std::string(HALIX_TEST_DATA_DIR) + "/demofiles/edits.json";
    ASSERT_TRUE(editor().open(window(), other.c_str(), ui->selectedDemoPart));
    EXPECT_TRUE(editor().getError().isEmpty());
    EXPECT_EQ(nullptr, ui->selectedDemoPart);
    EXPECT_NE(nullptr, part("other layer"));
    EXPECT_EQ(nullptr, part("tuned"));
    EXPECT_EQ(UString("Tavorin04"), UString(editor().getDocument().getRoot()->Child(L"format")->AsString()));
    // The opened demo first, then the one the program started with.
    ASSERT_EQ(2u, editor().getRecentFiles().size());
    EXPECT_EQ(UString(other.c_str()), editor().getRecentFiles()[0]);
    EXPECT_EQ(UString(fileName.c_str()), editor().getRecentFiles()[1]);
    EXPECT_FALSE(editor().getHistory().canUndo());

    // Save As writes the new name, which later saves use.
    const std::string copy = folder.path("copy.json");
    ASSERT_TRUE(editor().saveAs(copy.c_str()));
    EXPECT_EQ(UString(copy.c_str()), editor().getFileName());
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(3u, editor().getRecentFiles().size());
}

TEST_F(EditorTransportTest, KeysAndControlsMoveTheDemoTimeAndState)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        double time;
        PlayState state;
    };
    const auto hold = [&](KeyCode code, KeyCode modifierKey, uint32_t modifier) {
        if (modifierKey != 0) {
            key(modifierKey, modifier, true);
        }
        key(code, modifier, true, 0.0);
        // Winding lasts while the key is held: five frames of 0.1 s.
        for (int i = 0; i < 5; ++i) {
            input(0.1);
        }
    };
    const auto release = [&](KeyCode code, KeyCode modifierKey) {
        key(code, 0, false);
        if (modifierKey != 0) {
            key(modifierKey, 0, false);
        }
    };
    const Case cases[] = {
        {"F7 previous mark",
         [&] {
             key(keyF7, 0, true);
             key(keyF7, 0, false);
         },
         10.0, PlayState::Playing},
        {"F8 next mark",
         [&] {
             key(keyF8, 0, true);
             key(keyF8, 0, false);
         },
         20.0, PlayState::Playing},
        {"comma one frame back",
         [&] {
             key(',', 0, true);
             key(',', 0, false);
         },
         12.0 - 1.0 / 50.0, PlayState::Paused},
        {"period one frame on",
         [&] {
             key('.', 0, true);
             key('.', 0, false);
         },
         12.0 + 1.0 / 50.0, PlayState::Paused},
        {"F10 held winds forward", [&] { hold(keyF10, 0, 0); }, 14.0, PlayState::Forward},
        {"F10 released",
         [&] {
             hold(keyF10, 0, 0);
             release(keyF10, 0);
         },
         14.0, PlayState::Playing},
        {"Shift+F9 winds back fast", [&] { hold(keyF9, keyLeftShift, modShift); }, 4.0, PlayState::RewindFast},
        {"Ctrl+F10 winds forward fine", [&] { hold(keyF10, keyLeftCtrl, modCtrl); }, 12.125, PlayState::ForwardFine},
        {"F9 back stops at the start",
         [&] {
             hold(keyF9, keyLeftShift, modShift);
             for (int i = 0; i < 10; ++i) {
                 input(0.1);
             }
         },
         0.0, PlayState::RewindFast},
        {"skip_previous", [&] { commands().control(window(), EditorCommands::Control::SkipPrevious, false, false); },
         10.0, PlayState::Playing},
        {"skip_next", [&] { commands().control(window(), EditorCommands::Control::SkipNext, false, false); }, 20.0,
         PlayState::Playing},
        {"navigate_before", [&] { commands().control(window(), EditorCommands::Control::StepBack, false, false); },
         12.0 - 1.0 / 50.0, PlayState::Paused},
        {"navigate_next", [&] { commands().control(window(), EditorCommands::Control::StepForward, false, false); },
         12.0 + 1.0 / 50.0, PlayState::Paused},
        {"fast_forward held",
         [&] {
             commands().control(window(), EditorCommands::Control::WindForward, true, false);
             input(0.25);
         },
         16.0, PlayState::ForwardFast},
        {"fast_rewind let go",
         [&] {
             commands().control(window(), EditorCommands::Control::WindBack, false, true);
             input(0.5);
             // A frame without the button held ends the winding.
             renderFrame();
             renderFrame();
         },
         11.875, PlayState::Playing},
    };
    for (const Case& c : cases) {
        player.playState = PlayState::Playing;
        player.gotoAbsolute(window(), 12.0);
        c.act();
        EXPECT_NEAR(c.time, player.currentSeconds, 1e-6) << c.name;
        EXPECT_EQ(c.state, player.playState) << c.name;
        // Every key up again, the state back for the next case.
        for (KeyCode code : {keyF9, keyF10, keyLeftShift, keyLeftCtrl}) {
            key(code, 0, false);
        }
        // A frame without a wind button held, then the one that notices it.
        renderFrame();
        renderFrame();
        input(0.0);
    }
    // The marks: part starts and ends (the grouped part at 25 and 30) and the range's ends.
    EXPECT_DOUBLE_EQ(25.0, EditorTransport::findMark(player, 20.0, 1));
    EXPECT_DOUBLE_EQ(60.0, EditorTransport::findMark(player, 40.0, 1));
    EXPECT_DOUBLE_EQ(60.0, EditorTransport::findMark(player, 60.0, 1));
    EXPECT_DOUBLE_EQ(0.0, EditorTransport::findMark(player, 10.0, -1));
}

TEST_F(EditorCommandsTest, EscapeClosesAnOpenMenuFirstAndUnsavedEditsAskBeforeQuitting)
{
    renderFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Open "File" at the left of the menu bar: Escape closes it and does not quit.
    click(ImVec2(12.0f, static_cast<float>(ui->menuBarHeight) * 0.5f));
    renderFrame();
    ASSERT_EQ(1, openPopups());
    EXPECT_FALSE(ui->requestQuit(true));
    renderFrame();
    EXPECT_EQ(0, openPopups());
    EXPECT_FALSE(app.quitting);

    // An unsaved edit: the marker shows, and quitting asks.
    step([&] {
        player.general.name = "Edited";
        editor().demoSettingsChanged();
    });
    EXPECT_STREQ(" *", commands().getUnsavedMarker());
    for (const bool escape : {false, true}) {
        EXPECT_FALSE(ui->requestQuit(escape));
        renderFrame();
        renderFrame();
        ASSERT_EQ(1, openPopups());
        EXPECT_STREQ("Unsaved changes", ImGui::GetCurrentContext()->OpenPopupStack[0].Window->Name);
        // Escape is Cancel.
        EXPECT_FALSE(ui->requestQuit(true));
        renderFrame();
        EXPECT_EQ(0, openPopups());
        EXPECT_FALSE(app.quitting);
    }

    // "Save" writes the file, then the program quits.
    ui->requestQuit(false);
    renderFrame();
    renderFrame();
    ImGuiWindow* question = ImGui::GetCurrentContext()->OpenPopupStack[0].Window;
    ASSERT_NE(nullptr, question);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 buttons(question->DC.CursorStartPos.x,
                         question->DC.CursorStartPos.y + ImGui::GetTextLineHeight() + style.ItemSpacing.y);
    click(ImVec2(buttons.x + 4.0f, buttons.y + ImGui::GetFrameHeight() * 0.5f));
    EXPECT_TRUE(app.quitting);
    EXPECT_STREQ("", commands().getUnsavedMarker());
    EXPECT_NE(std::string::npos, HalixTest::readBytes(fileName).find("\"Edited\""));
    static_cast<void>(io);
}

TEST_F(EditorCommandsTest, OpeningWithUnsavedEditsAsksFirstAndTheOpenedDemoIsRecent)
{
    ui->selectedDemoPart = part("tuned");
    step([&] {
        player.general.loop = true;
        editor().demoSettingsChanged();
    });
    const std::string other = std::string(HALIX_TEST_DATA_DIR) + "/demofiles/edits.json";
    commands().askToOpen(other.c_str());
    renderFrame();
    renderFrame();
    ASSERT_EQ(1, openPopups());
    EXPECT_NE(nullptr, part("tuned"));
    // "Discard", the second button.
    ImGuiWindow* question = ImGui::GetCurrentContext()->OpenPopupStack[0].Window;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float saveWidth = ImGui::CalcTextSize("Save").x + 2.0f * style.FramePadding.x;
    click(ImVec2(question->DC.CursorStartPos.x + saveWidth + style.ItemSpacing.x + 4.0f,
                 question->DC.CursorStartPos.y + ImGui::GetTextLineHeight() + style.ItemSpacing.y +
                     ImGui::GetFrameHeight() * 0.5f));
    EXPECT_FALSE(app.quitting);
    EXPECT_EQ(nullptr, part("tuned"));
    EXPECT_NE(nullptr, part("other layer"));
    EXPECT_EQ(nullptr, ui->selectedDemoPart);
    EXPECT_FALSE(editor().isModified());
    ASSERT_EQ(2u, editor().getRecentFiles().size());

    // Without edits the open happens at the end of the frame that asked.
    commands().askToOpen(fileName.c_str());
    renderFrame();
    EXPECT_NE(nullptr, part("tuned"));
    EXPECT_EQ(2u, editor().getRecentFiles().size());
}

TEST_F(EditorCommandsTest, SaveAsAsksBeforeReplacingAFile)
{
    const std::string other = folder.path("other.json");
    HalixTest::writeBytes(other, "{}");
    commands().askSaveAs();
    renderFrame();
    renderFrame();
    ASSERT_EQ(1, openPopups());
    // The name field has the keyboard: its text replaced by the other file's name, then Enter.
    pressCtrl(ImGuiKey_A);
    ImGuiIO& io = ImGui::GetIO();
    io.AddInputCharactersUTF8(other.c_str());
    renderFrame();
    io.AddKeyEvent(ImGuiKey_Enter, true);
    renderFrame();
    io.AddKeyEvent(ImGuiKey_Enter, false);
    renderFrame();
    renderFrame();
    ASSERT_EQ(1, openPopups());
    ImGuiWindow* question = ImGui::GetCurrentContext()->OpenPopupStack[0].Window;
    EXPECT_STREQ("Replace file?", question->Name);
    EXPECT_EQ("{}", HalixTest::readBytes(other));
    // "Replace" is the first button, under the question.
    const ImGuiStyle& style = ImGui::GetStyle();
    click(ImVec2(question->DC.CursorStartPos.x + 4.0f, question->DC.CursorStartPos.y + ImGui::GetTextLineHeight() +
                                                           style.ItemSpacing.y + ImGui::GetFrameHeight() * 0.5f));
    EXPECT_NE(std::string::npos, HalixTest::readBytes(other).find("Editor fixture"));
    EXPECT_EQ(UString(other.c_str()), editor().getFileName());
    EXPECT_EQ(0, openPopups());
}

TEST_F(EditorCommandsTest, DiscardQuitsWithoutSavingAndNoEditsQuitAtOnce)
{
    const std::string before = HalixTest::readBytes(fileName);
    step([&] {
        player.general.loop = true;
        editor().demoSettingsChanged();
    });
    ui->requestQuit(false);
    renderFrame();
    renderFrame();
    ASSERT_EQ(1, openPopups());
    ImGuiWindow* question = ImGui::GetCurrentContext()->OpenPopupStack[0].Window;
    const ImGuiStyle& style = ImGui::GetStyle();
    const float saveWidth = ImGui::CalcTextSize("Save").x + 2.0f * style.FramePadding.x;
    const ImVec2 discard(question->DC.CursorStartPos.x + saveWidth + style.ItemSpacing.x + 4.0f,
                         question->DC.CursorStartPos.y + ImGui::GetTextLineHeight() + style.ItemSpacing.y +
                             ImGui::GetFrameHeight() * 0.5f);
    click(discard);
    EXPECT_TRUE(app.quitting);
    EXPECT_EQ(before, HalixTest::readBytes(fileName));

    app.quitting = false;
    editor().undo(window(), ui->selectedDemoPart);
    EXPECT_STREQ("", commands().getUnsavedMarker());
    EXPECT_TRUE(ui->requestQuit(false));
    EXPECT_TRUE(app.quitting);
}

} // namespace

namespace {

// The name of the dialog shown on top, or "" when none is.
std::string topPopup()
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    return context->OpenPopupStack.Size > 0 ? context->OpenPopupStack.back().Window->Name : "";
}

} // namespace

// Save as the author meets it: through a link, onto a file the author made read-only, on a disk that
// takes no more, each with the reason on the menu bar and the edits kept.
TEST_F(EditorCommandsTest, SaveWritesThroughALinkAndSaysWhyItCannot)
{
    const std::string real = folder.path("real.json");
    std::filesystem::rename(fileName, real);
    std::filesystem::create_symlink("real.json", fileName);
    const std::string original = HalixTest::readBytes(real);
    const auto edit = [&](const char* name) {
        step([&] {
            player.general.name = name;
            editor().demoSettingsChanged();
        });
    };

    edit("Linked");
    EXPECT_TRUE(editor().save());
    EXPECT_TRUE(std::filesystem::is_symlink(fileName));
    EXPECT_NE(std::string::npos, HalixTest::readBytes(real).find("\"name\": \"Linked\""));

    // Read-only: refused with its reason, and Save As is offered.
    std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const std::string linked = HalixTest::readBytes(real);
    edit("Protected");
    pressCtrlS();
    EXPECT_EQ(DemoEditor::SaveProblem::ReadOnly, editor().getSaveProblem());
    EXPECT_EQ(UString("Cannot save JSON file: the file is read-only (") + fileName.c_str() + ")", editor().getError());
    EXPECT_EQ("Save As", topPopup());
    EXPECT_STREQ(" *", commands().getUnsavedMarker());
    EXPECT_EQ(linked, HalixTest::readBytes(real));
    ui->requestQuit(true);
    renderFrame();

    // No space for the file: a file-size limit below its size (the signal it sends ignored).
    std::filesystem::permissions(real, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    struct rlimit limited = saved;
    limited.rlim_cur = 64;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const bool saved64 = editor().save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved64);
    EXPECT_EQ(DemoEditor::SaveProblem::Failed, editor().getSaveProblem());
    EXPECT_EQ(UString("Cannot save JSON file: file too large (") + fileName.c_str() + ")", editor().getError());
    EXPECT_EQ(linked, HalixTest::readBytes(real));
    EXPECT_TRUE(editor().save());
    EXPECT_NE(std::string::npos, HalixTest::readBytes(real).find("\"name\": \"Protected\""));
    EXPECT_NE(original, linked);
}

// The demo file changed from outside while edits are unsaved: Save asks first, and each answer does
// what it says.
TEST_F(EditorCommandsTest, SaveOverAnOutsideChangeAsksReloadOrKeepMine)
{
    std::string outside = HalixTest::readBytes(fileName);
    outside.replace(outside.find("Editor fixture"), 14, "Outside change");
    for (const bool keep : {true, false}) {
        step([&] {
            player.general.name = "Mine";
            editor().demoSettingsChanged();
        });
        HalixTest::writeBytes(fileName, outside);
        pressCtrlS();
        ASSERT_EQ("Changed on disk", topPopup()) << keep;
        EXPECT_EQ(outside, HalixTest::readBytes(fileName)) << keep;
        // "Reload (lose your edits)" first, "Keep mine" after it on the same line.
        ImGuiWindow* question = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
        const ImGuiStyle& style = ImGui::GetStyle();
        const float reloadWidth = ImGui::CalcTextSize("Reload (lose your edits)").x + 2.0f * style.FramePadding.x;
        const ImVec2 buttons(question->DC.CursorStartPos.x, question->DC.CursorStartPos.y + ImGui::GetTextLineHeight() +
                                                                style.ItemSpacing.y + ImGui::GetFrameHeight() * 0.5f);
        click(ImVec2(buttons.x + (keep ? reloadWidth + style.ItemSpacing.x + 4.0f : 4.0f), buttons.y));
        EXPECT_EQ("", topPopup()) << keep;
        const std::string now = HalixTest::readBytes(fileName);
        if (keep) {
            // The editor's version is written over the outside change, and the next save needs no question.
            EXPECT_NE(std::string::npos, now.find("\"Mine\"")) << now;
            EXPECT_STREQ("", commands().getUnsavedMarker());
            EXPECT_TRUE(editor().save());
        } else {
            EXPECT_EQ(outside, now);
            EXPECT_EQ(UString("Outside change"), player.general.name);
            EXPECT_STREQ("", commands().getUnsavedMarker());
            EXPECT_FALSE(editor().getHistory().canUndo());
        }
    }
}

TEST_F(EditorTransportTest, StepsStayInThePlayedRange)
{
    player.debug.playbackRange = Ranged(10.0, 20.0);
    player.debug.playbackRangeEnabled = true;
    for (const auto& [from, direction, expected] : {std::tuple<double, int, double>{10.0, -1, 10.0},
                                                    {10.01, -1, 10.0},
                                                    {20.0, 1, 20.0},
                                                    {15.0, -1, 15.0 - 0.02}}) {
        player.gotoAbsolute(window(), from);
        EditorTransport::step(window(), player, direction);
        EXPECT_NEAR(expected, player.currentSeconds, 1e-9) << from << " " << direction;
    }
}

namespace {

// What is open when Escape comes.
enum class EscapeStart
{
    Nothing,
    Edits,
    Menu,
    MenuWithEdits,
    Dialog,
    DialogWithEdits,
    // The quit question over unsaved edits.
    Question
};

struct EscapeCase
{
    const char* name;
    EscapeStart start;
    // The key's events frame by frame: P press, R release, r a held key's repeat; '|' ends a frame.
    const char* frames;
    bool quits;
    // The dialog on top afterwards ("" when none is open).
    const char* dialog;
};

void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

const EscapeCase escapeCases[] = {
    {"NoEditsPressAndReleaseInOneFrameQuit", EscapeStart::Nothing, "PR", true, ""},
    {"NoEditsPressQuitsInItsFrame", EscapeStart::Nothing, "P|R", true, ""},
    {"AReleaseAloneDoesNothing", EscapeStart::Nothing, "R", false, ""},
    {"ARepeatAloneDoesNothing", EscapeStart::Nothing, "r|r", false, ""},
    {"EditsPressAndReleaseInOneFrameAsk", EscapeStart::Edits, "PR", false, "Unsaved changes"},
    {"EditsPressAsksAndTheReleaseLeavesTheQuestion", EscapeStart::Edits, "P|R", false, "Unsaved changes"},
    {"EditsHeldKeyAsksOnce", EscapeStart::Edits, "P|r|r|r|R", false, "Unsaved changes"},
    {"QuestionPressAndReleaseInOneFrameCloseIt", EscapeStart::Question, "PR", false, ""},
    {"QuestionPressClosesItAndTheLaterReleaseDoesNotReopen", EscapeStart::Question, "P|R|", false, ""},
    {"QuestionHeldKeyClosesItOnce", EscapeStart::Question, "P|r|r|R|", false, ""},
    {"QuestionASecondPressAsksAgain", EscapeStart::Question, "P|R|P|R", false, "Unsaved changes"},
    {"MenuPressAndReleaseInOneFrameOnlyCloseIt", EscapeStart::Menu, "PR", false, ""},
    {"MenuReleaseInALaterFrameDoesNotQuit", EscapeStart::Menu, "P|R|", false, ""},
    {"MenuWithEditsOnlyClosesIt", EscapeStart::MenuWithEdits, "P|R|", false, ""},
    {"MenuASecondPressQuits", EscapeStart::Menu, "P|R|P|R", true, ""},
    {"MenuTwoPressesInOneFrameCloseItThenQuit", EscapeStart::Menu, "PRPR", true, ""},
    {"MenuWithEditsASecondPressAsks", EscapeStart::MenuWithEdits, "P|R|P|R", false, "Unsaved changes"},
    {"DialogOnlyClosesIt", EscapeStart::Dialog, "P|R|", false, ""},
    {"DialogWithEditsOnlyClosesIt", EscapeStart::DialogWithEdits, "PR|", false, ""},
};

// Escape through the overlay's real state: each event from the platform's queue handled as the
// main loop does, one overlay frame after each group of events.
class EscapeKeyTest : public OverlayFixture, public ::testing::WithParamInterface<EscapeCase>
{
protected:
    void frame(const std::string& events)
    {
        for (const char c : events) {
            // The platform's times of the keys: a repeat comes after the keyboard's repeat delay
            // (660 ms) from its press, then every 40 ms, as a key held down gives it.
            if (c == 'P') {
                keyTime += 1000000000ull;
                pressedAt = keyTime;
            } else if (c == 'r') {
                keyTime = std::max(keyTime + 40000000ull, pressedAt + 660000000ull);
            } else {
                keyTime += 10000000ull;
            }
            injector.pushKey(window().getWindowId(), 27, 0, c != 'R', c == 'r', keyTime);
        }
        Event event;
        while (window().pollEvent(event)) {
            if (EscapeKey::isEscape(event)) {
                ui->handleEscape(event);
            } else {
                ui->handleEvent(window(), FrameTimestamp(), event);
            }
        }
        ui->handleInput(window(), FrameTimestamp(0, 0, Timestamp::seconds(0.02), Timestamp(), Timestamp(), 0.02));
        renderFrame();
    }

    uint64_t keyTime = 1000000000ull;
    uint64_t pressedAt = 0;

    void start(EscapeStart start)
    {
        renderFrame();
        if (start == EscapeStart::Edits || start == EscapeStart::MenuWithEdits ||
            start == EscapeStart::DialogWithEdits || start == EscapeStart::Question) {
            step([&] {
                player.general.name = "Edited";
                editor().demoSettingsChanged();
            });
        }
        if (start == EscapeStart::Menu || start == EscapeStart::MenuWithEdits) {
            // "File", at the left of the menu bar.
            click(ImVec2(12.0f, static_cast<float>(ui->menuBarHeight) * 0.5f));
            renderFrame();
            ASSERT_EQ(1, openPopups());
        } else if (start == EscapeStart::Dialog || start == EscapeStart::DialogWithEdits) {
            commands().askSaveAs();
            renderFrame();
            renderFrame();
            ASSERT_EQ("Save As", topPopup());
        } else if (start == EscapeStart::Question) {
            ui->requestQuit(false);
            renderFrame();
            renderFrame();
            ASSERT_EQ("Unsaved changes", topPopup());
        }
    }
};

} // namespace

TEST_P(EscapeKeyTest, OnePressActsOnceOnWhatTheOverlayShows)
{
    const EscapeCase& c = GetParam();
    start(c.start);
    std::string events;
    for (const char* at = c.frames;; ++at) {
        if (*at == '|' || *at == '\0') {
            frame(events);
            events.clear();
        } else {
            events += *at;
        }
        if (*at == '\0') {
            break;
        }
    }
    // What the last events asked for shows.
    renderFrame();
    EXPECT_EQ(c.quits, app.quitting);
    EXPECT_EQ(c.dialog, topPopup());
    EXPECT_EQ(std::string(c.dialog).empty() ? 0 : 1, openPopups());
    // Nothing was saved or lost on the way.
    const bool edited = c.start == EscapeStart::Edits || c.start == EscapeStart::MenuWithEdits ||
                        c.start == EscapeStart::DialogWithEdits || c.start == EscapeStart::Question;
    EXPECT_EQ(edited, editor().isModified());
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeKeyTest, ::testing::ValuesIn(escapeCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });
