// "halix.imguitest": Dear ImGui inside a running demo, in a context of its own: a small window with
// a slider, a colour editor and two buttons, the optional "Another Window" and Dear ImGui's demo
// window; the frame is cleared with the edited colour. Reads "clear" and "depth".
#include <Halix/Gui/ImGuiHelper.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <epoxy/gl.h>
#include <imgui.h>

#include <utility>

namespace Halix {

namespace {

// Combined with colorKeyframesDefault in the constructor, both as the starting value and as the
// fallback for "clear".
ClearFlag clearFlagDefault = ClearFlag::ColorDepth;
// Default-constructed here, then replaced by registerImGuiTest during static initialisation. That
// assignment runs before the factory can build any part, so every ImGuiTest starts from the
// registered colour.
RgbaColorfKeyframes colorKeyframesDefault;
const DepthParam depthParamDefault(false, true);

} // namespace

class ImGuiTest : public DemoPart {
public:
    // Each member starts from its file-level default, then is overwritten by "params". A missing
    // "params", "clear" or "depth" leaves that default in place.
    ImGuiTest(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(clearFlagDefault, colorKeyframesDefault)
        , depthParam(depthParamDefault)
    {
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false,
                                                        ClearParam(clearFlagDefault, colorKeyframesDefault));
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, depthParamDefault);
    }

    // Clearing other.created means the moved-from part's destructor skips imgui.destroy(), so the
    // ImGui state now held by this part is released exactly once.
    ImGuiTest(ImGuiTest&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , created(other.created)
        , imgui(std::move(other.imgui))
        , showTestWindow(other.showTestWindow)
        , showAnotherWindow(other.showAnotherWindow)
        , clearColor(other.clearColor)
    {
        other.created = false;
    }

    ImGuiTest& operator=(ImGuiTest&& other)
    {
        if (this != &other) {
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            // created is copied before the source flag is cleared; reversing the two lines would
            // lose the flag when the source and target differ.
            created = other.created;
            other.created = false;
            imgui = std::move(other.imgui);
            showTestWindow = other.showTestWindow;
            showAnotherWindow = other.showAnotherWindow;
            clearColor = other.clearColor;
        }
        return *this;
    }

    ~ImGuiTest() override { ImGuiTest::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        // SetCurrentContext must follow imgui.create so that every later ImGui:: call in render
        // goes to this part's context rather than another one.
        imgui.create(window, false);
        ImGui::SetCurrentContext(imgui.getContext());
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        // reset restores the UI to its starting layout: the demo window shown, "Another Window"
        // hidden.
        showTestWindow = true;
        showAnotherWindow = false;
        // The clear colour is read once from the keyframes at time 0. Later edits through the
        // colour editor persist until the next reset.
        clearColor = clearParam.color.getValueInterpolated(0.0);
    }

    void destroy() override
    {
        // The created guard lets destroy run from both the destructor and an explicit call without
        // releasing the ImGui state twice.
        if (created) {
            imgui.destroy();
            created = false;
        }
    }

    bool isCreated() const override { return created; }

    void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) override
    {
        // Input reaches ImGui only through this forward; without it the widgets would not react to
        // the mouse or keyboard.
        imgui.handleEvent(window, time, event);
    }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        // Shared by every instance and kept over resets.
        static float f = 0.0f;

        // newFrame must come before any widget call in this frame; everything until imgui.render
        // only records draw data.
        imgui.newFrame(window, timestamp, true);
        // Before any window of the part's own: these land in ImGui's fallback window ("Debug").
        ImGui::Text("Hello, world!");
        // The slider writes into the function-static f, so its value is shared by all instances
        // and survives reset.
        ImGui::SliderFloat("float", &f, 0.0f, 1.0f, "%.3f", 0);
        // ColorEdit3 edits the three floats starting at clearColor.r. Alpha is left as set by
        // reset, and the edited colour feeds the clearScreen call below in the same frame.
        ImGui::ColorEdit3("clear color", &clearColor.r, 0);
        if (ImGui::Button("Test Window", ImVec2(0.0f, 0.0f))) {
            showTestWindow = !showTestWindow;
        }
        if (ImGui::Button("Another Window", ImVec2(0.0f, 0.0f))) {
            showAnotherWindow = !showAnotherWindow;
        }
        const float framerate = ImGui::GetIO().Framerate;
        ImGui::Text("Application average %.3f ms/frame (%.1f FPS)", 1000.0f / framerate, framerate);

        if (showAnotherWindow) {
            ImGui::SetNextWindowSize(ImVec2(200.0f, 100.0f), ImGuiCond_FirstUseEver);
            // Passing &showAnotherWindow gives the window a close button that sets the flag back
            // to false.
            ImGui::Begin("Another Window", &showAnotherWindow, 0);
            ImGui::Text("Hello");
            ImGui::End();
        }
        if (showTestWindow) {
            // ImGuiCond_FirstUseEver places the demo window only the first time; after that the
            // user's position is kept.
            ImGui::SetNextWindowPos(ImVec2(650.0f, 20.0f), ImGuiCond_FirstUseEver, ImVec2(0.0f, 0.0f));
            ImGui::ShowDemoWindow();
        }

        // Clearing happens after the widgets are recorded but before imgui.render, so the UI is
        // drawn over the freshly cleared frame.
        Render::clearScreen(clearParam.flag, clearColor);
        if (depthParam.depthTest) {
            // With depth testing on, GL_LEQUAL lets fragments at equal depth pass.
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(depthParam.depthWrite ? GL_TRUE : GL_FALSE);
        // The UI is drawn into the window's current drawable viewport, so it follows the window
        // size.
        imgui.render(window, window.getDrawableViewporti());
    }

private:
    ClearParam clearParam;
    DepthParam depthParam;
    bool created = false;
    ImGuiHelper imgui;
    bool showTestWindow = false;
    bool showAnotherWindow = false;
    RgbaColorf clearColor = RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f);
};

namespace reg_ImGuiTest {

bool registerImGuiTest()
{
    DemoPartFactory::instance().creators["halix.imguitest"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new ImGuiTest(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    // Assigned after the factory entry but before any part can be constructed, so constructors
    // read the registered colour.
    colorKeyframesDefault = RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0)));
    DemoPartReference::instance().meanings["halix.imguitest"] = {
        "Dear ImGui's demo window and a small test window, cleared with the edited colour.", {}};
    return true;
}

// Initialising this static runs the registration when the translation unit is loaded.
static const bool registered_ImGuiTest = registerImGuiTest();

} // namespace reg_ImGuiTest

} // namespace Halix
