// "halix.clearscreen": clears the frame with a colour track. Reads only "clear".
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <utility>

namespace Halix {

namespace {

// Shared by every ClearScreen. The colour track stays empty until registerClearScreen gives it a
// single key: the colour ColorGenerator returns for ColorRgb(0).
ClearFlag clearFlagDefault = ClearFlag::ColorDepthStencil;
RgbaColorfKeyframes colorKeyframesDefault;

} // namespace

class ClearScreen : public DemoPart {
public:
    ClearScreen(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(clearFlagDefault, colorKeyframesDefault)
    {
        const JsonPath params = partJson.getAttribute("params", false);
        // If "params" or its "clear" member is missing, the default flag and colour track are
        // kept.
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false,
                                                        ClearParam(clearFlagDefault, colorKeyframesDefault));
    }

    ClearScreen(ClearScreen&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , created(other.created)
    {
        // The moved-from part no longer counts as created.
        other.created = false;
    }

    ClearScreen& operator=(ClearScreen&& other)
    {
        if (this != &other) {
            clearParam = std::move(other.clearParam);
            created = other.created;
            other.created = false;
        }
        return *this;
    }

    // Called with the class name, because a destructor would not reach an override anyway.
    ~ClearScreen() override { ClearScreen::destroy(); }

    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        created = true;
        // created is set first because reset asserts it.
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
    }

    void destroy() override { created = false; }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl&, const FrameTimestamp& timestamp) override
    {
        // The elapsed time is turned from microseconds into seconds, so 2 500 000 µs reads the
        // track at 2.5.
        const float t = static_cast<float>(static_cast<double>(timestamp.elapsed.asMicroseconds()) / 1000000.0);
        Render::clearScreen(clearParam.flag, clearParam.color.getValueInterpolated(t));
    }

private:
    ClearParam clearParam;
    bool created = false;
};

namespace reg_ClearScreen {

bool registerClearScreen()
{
    // Runs during static initialisation. A later registration under the same key would replace
    // this creator.
    DemoPartFactory::instance().creators["halix.clearscreen"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new ClearScreen(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    colorKeyframesDefault = RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0)));
    DemoPartReference::instance().meanings["halix.clearscreen"] = {"clears the frame with a keyframed colour.", {}};
    return true;
}

// Initialising this constant runs the registration when the library is loaded.
static const bool registered_ClearScreen = registerClearScreen();

} // namespace reg_ClearScreen

} // namespace Halix
