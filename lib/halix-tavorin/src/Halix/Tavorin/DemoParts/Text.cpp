// "halix.text": a block of text in a fixed-width bitmap font at a keyframed position, angle and
// opacity, optionally revealed one code point after another at a fixed rate.
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Font/BitmapFontFixedWidth.h>
#include <Halix/Gpu/TextureParametersParam.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Math/FloatKeyframes.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2Keyframes.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Param/FontFixedWidthParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include "PartRenderState.h"
#include "TextWindow.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <utility>

namespace Halix {

namespace {

ClearParam defaultClearParam;
DepthParam defaultDepthParam(false, false);
// Filled by registerText; it is read only when a part is constructed.
UString defaultText;
Vector2f defaultRelativePosition(0.5f, 0.5f);
Vector2f defaultRelativeCharacterSize(0.08f, 0.08f);
Vector2f defaultRelativeSpacing(0.01f, 0.01f);
constexpr BlendMode defaultBlendMode = BlendMode::Transcluent;
constexpr RefScale defaultRefScale = RefScale::ViewportSize_KeepAspectRatio_FromX;

} // namespace

class Text : public DemoPart
{
public:
    // Defaults first, then any attribute present in the optional "params" object overrides them.
    Text(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , blendMode(defaultBlendMode)
        , fontParam(TextureParametersParam(), 0, 4)
        , text(defaultText)
        , relativePosition(defaultRelativePosition)
        , alpha(1.0f)
        , relativeCharacterSize(defaultRelativeCharacterSize)
        , relativeSpacing(defaultRelativeSpacing)
        , refScale(defaultRefScale)
        , angleZ(0.0f)
    {
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, defaultClearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        blendMode = JsonHelper::readBlendMode(params, "blend", false, defaultBlendMode);
        fontParam.parseAttributeAsObject(params, "fontFixedWidth", false);
        // Newlines are kept here: the font lays out "\n" as a new line.
        text = params.readStringOrArrayOfStrings("text", false, defaultText);
        relativePosition = params.readVector2fKeyframes("relativePosition", false, relativePosition);
        alpha = params.readFloatKeyframes("alpha", false, alpha);
        // Size and spacing are read as plain vectors, not keyframes, so they stay the same for the
        // whole part.
        relativeCharacterSize =
            params.readVector2fArrayFormat("relativeCharacterSize", false, defaultRelativeCharacterSize);
        relativeSpacing = params.readVector2fArrayFormat("relativeSpacing", false, defaultRelativeSpacing);
        refScale = params.readRefScale("refScale", false, defaultRefScale);
        angleZ = params.readFloatKeyframes("angleZ", false, angleZ);
        // 0 shows the whole text at once. Any other value, compared exactly, makes reset and
        // render reveal it gradually.
        revealCharactersPerSecond = params.readNumberf("revealCharactersPerSecond", false, 0.0f);
    }

    Text(Text&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , blendMode(other.blendMode)
        , fontParam(std::move(other.fontParam))
        , text(std::move(other.text))
        , relativePosition(std::move(other.relativePosition))
        , alpha(std::move(other.alpha))
        , relativeCharacterSize(other.relativeCharacterSize)
        , relativeSpacing(other.relativeSpacing)
        , refScale(other.refScale)
        , angleZ(std::move(other.angleZ))
        , revealCharactersPerSecond(other.revealCharactersPerSecond)
        , created(other.created)
        , camera(std::move(other.camera))
        , font(std::move(other.font))
        , visibleText(std::move(other.visibleText))
        , scratch(std::move(other.scratch))
    {
        // With created false, the moved-from part's destructor leaves alone the camera and font
        // moved here.
        other.created = false;
    }

    // Releases this part's own camera and font first; the base part (settings, id, timing) stays.
    Text& operator=(Text&& other)
    {
        if (this != &other) {
            destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            blendMode = other.blendMode;
            fontParam = std::move(other.fontParam);
            text = std::move(other.text);
            relativePosition = std::move(other.relativePosition);
            alpha = std::move(other.alpha);
            relativeCharacterSize = other.relativeCharacterSize;
            relativeSpacing = other.relativeSpacing;
            refScale = other.refScale;
            angleZ = std::move(other.angleZ);
            revealCharactersPerSecond = other.revealCharactersPerSecond;
            created = other.created;
            camera = std::move(other.camera);
            font = std::move(other.font);
            visibleText = std::move(other.visibleText);
            scratch = std::move(other.scratch);
            // The source gives up ownership the same way as in the move constructor.
            other.created = false;
        }
        return *this;
    }

    // During destruction the dynamic type is this class. destroy does nothing when the part was
    // never created or was moved from.
    ~Text() override { Text::destroy(); }

    // A font that cannot be loaded leaves nothing built behind: the camera is released and the
    // error passes on.
    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        // The camera comes first, so a failed font load only has the camera to undo.
        camera.create(&window, UString("Tavorin/Text/camera.") + getInstanceStr(), false);
        try {
            textWindow::fontMember(settings).use([&] {
                font = textWindow::createFont(window, findFile(DemoPaths::Folder::Textures, fontParam.texture.source),
                                              fontParam);
            });
        } catch (...) {
            camera.destroy();
            throw;
        }
        // Room for the whole text, so revealing it allocates nothing per frame.
        scratch.reserve(std::char_traits<char>::length(text.c_str()) + 1);
        // Set before reset, which asserts isCreated() and uses the font just created.
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        textWindow::resetCamera(camera);
        // Sets the text shown before the first frame: all of it, or nothing when it will be
        // revealed.
        if (revealCharactersPerSecond == 0.0f) {
            visibleText.set(text.c_str());
        } else {
            visibleText.set("");
        }
        // The font's layout is built from visibleText and the constant spacing.
        font->updateText(visibleText, relativeSpacing, true);
    }

    void destroy() override
    {
        if (!created) {
            return;
        }
        camera.destroy();
        font.reset();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        const float t = PartRenderState::partTime(timestamp);
        // Without a reveal rate, the whole text is set on every frame.
        if (revealCharactersPerSecond == 0.0f) {
            visibleText.set(text.c_str());
        } else {
            // Counting throws for text that is not UTF-8; the prefix is then known to be valid.
            const size_t shown = textWindow::revealCount(revealCharactersPerSecond, t, text.getLength());
            // Always a prefix: copying starts at code point 0 and takes the count computed from
            // the rate and part time.
            textWindow::copyCodePoints(text, 0, shown, scratch, visibleText);
        }
        // The layout is rebuilt on every frame from the current visibleText, before drawing.
        font->updateText(visibleText, relativeSpacing, true);

        // PartRenderState::begin and end bracket all drawing in this frame.
        PartRenderState::begin(clearParam, depthParam, blendMode, t);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        const Vector2f position = relativePosition.getValueInterpolated(t);
        const float angle = angleZ.getValueInterpolated(t);
        const float opacity = alpha.getValueInterpolated(t);
        // Only position, angle and opacity change over time; the character size stays fixed.
        font->renderText(window, camera, Vector3f(position.x, position.y, 0.0f), relativeCharacterSize, refScale,
                         opacity, angle);
        PartRenderState::end();
    }

private:
    ClearParam clearParam;
    DepthParam depthParam;
    BlendMode blendMode;
    FontFixedWidthParam fontParam;
    UString text;
    Vector2fKeyframes relativePosition;
    FloatKeyframes alpha;
    // Plain vectors rather than keyframes, unlike the scroller's.
    Vector2f relativeCharacterSize;
    Vector2f relativeSpacing;
    RefScale refScale;
    FloatKeyframes angleZ;
    float revealCharactersPerSecond = 0.0f;
    bool created = false;
    CameraTarget camera;
    // Owned by this part; it is non-null only while created.
    std::unique_ptr<BitmapFontFixedWidth> font;
    // The text handed to the font on the last frame, and the bytes it is cut from.
    UString visibleText;
    std::string scratch;
};

namespace reg_Text {

// Runs during static initialization through registered_Text. It stores the creator, fills the
// defaults and writes the reference text. The creator returns a new object its caller owns.
bool registerText()
{
    DemoPartFactory::instance().creators["halix.text"] = [](const DemoPaths* paths, const JsonPath& partJson,
                                                            int jsonOrder, double startOffset,
                                                            int priorityOffset) -> DemoPart* {
        return new Text(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    // The default text spans five lines, separated by newlines.
    defaultText = "Placeholder text...\nLorem ipsum dolor sit amet,\nconsectetur adipiscing elit.\n"
                  "Praesent aliquet quam quam,\nut suscipit ante dignissim a.";
    DemoPartReference::instance().meanings["halix.text"] = {
        "a block of text in a fixed-width bitmap font, optionally revealed letter by letter.",
        {
            {"fontFixedWidth", "The bitmap font: an image of fixed-width glyphs."},
            {"text", "The text; \"\\n\" starts a new line. An array's strings are joined."},
            {"relativePosition",
             "Where the block's centre sits: a fraction of the view, 0..1 from the top-left corner."},
            {"alpha", "Opacity, 0..1."},
            {"relativeCharacterSize", "Size of one character, relative to what \"refScale\" names."},
            {"relativeSpacing", "Gap between characters and between lines, relative like the character size."},
            {"refScale", "Which size relativeCharacterSize is relative to: the image's or the viewport's, keeping "
                         "its aspect ratio or not (see demo-file.md)."},
            {"angleZ", "Counter-clockwise turn, degrees."},
            {"revealCharactersPerSecond", "Characters shown per second from the part's start; 0: all at once."},
        }};
    DemoPartReference::instance().files["halix.text"] =
        "Files it reads: textures `font-fixed-16x16.png` (the default of fontFixedWidth.source).";
    return true;
}

// Defined after the defaults, so it is initialized after them and its assignments are not
// overwritten.
static const bool registered_Text = registerText();

} // namespace reg_Text

} // namespace Halix
