// "halix.simplescroller": one line of text moving horizontally at a constant speed, drawn letter
// by letter in a fixed-width bitmap font; only the letters that can be on screen are drawn.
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

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace Halix {

namespace {

ClearParam defaultClearParam;
DepthParam defaultDepthParam(false, false);
// Empty until registerSimpleScroller fills it; a part reads it only when constructed, which
// happens after registration.
UString defaultScrollerText;
Vector2f defaultRelativeCharacterSize(0.08f, 0.08f);
Vector2f defaultRelativeSpacing(0.01f, 0.01f);
// Both defaults are constexpr, so they hold their values before any dynamic initialization in this
// file runs.
constexpr BlendMode defaultBlendMode = BlendMode::Transcluent;
constexpr RefScale defaultRefScale = RefScale::ViewportSize_KeepAspectRatio_FromX;

} // namespace

class SimpleScroller : public DemoPart
{
public:
    // Each member starts at a default, and any attribute present in the optional "params" object
    // overrides it. scrollSpeedX and scrollPosX take their in-class defaults of 0.4 and 1.0, the
    // same values readNumberf falls back to below.
    SimpleScroller(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                   int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , blendMode(defaultBlendMode)
        , fontParam(TextureParametersParam(), 0, 4)
        , text(defaultScrollerText)
        , relativePositionY(0.5f)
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
        // The text is copied into plain bytes so newlines can become spaces: the scroller draws a
        // single line, so "AB\nCD" scrolls as "AB CD".
        std::string bytes = params.readStringOrArrayOfStrings("text", false, defaultScrollerText).c_str();
        std::replace(bytes.begin(), bytes.end(), '\n', ' ');
        text = bytes.c_str();
        // Each keyframed read falls back to the member's current value, which the initializer list
        // set.
        relativePositionY = params.readFloatKeyframes("relativePositionY", false, relativePositionY);
        // With the defaults (start 1.0, speed 0.4), render puts the text's start at x = 1.0 - 0.4
        // * t: the right edge at t = 0, 0.6 at t = 1 and the left edge at t = 2.5.
        scrollSpeedX = params.readNumberf("scrollSpeedX", false, 0.4f);
        scrollPosX = params.readNumberf("scrollPosX", false, 1.0f);
        alpha = params.readFloatKeyframes("alpha", false, alpha);
        relativeCharacterSize = params.readVector2fKeyframes("relativeCharacterSize", false, relativeCharacterSize);
        relativeSpacing = params.readVector2fKeyframes("relativeSpacing", false, relativeSpacing);
        refScale = params.readRefScale("refScale", false, defaultRefScale);
        angleZ = params.readFloatKeyframes("angleZ", false, angleZ);
    }

    SimpleScroller(SimpleScroller&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , blendMode(other.blendMode)
        , fontParam(std::move(other.fontParam))
        , text(std::move(other.text))
        , relativePositionY(std::move(other.relativePositionY))
        , scrollSpeedX(other.scrollSpeedX)
        , scrollPosX(other.scrollPosX)
        , alpha(std::move(other.alpha))
        , relativeCharacterSize(std::move(other.relativeCharacterSize))
        , relativeSpacing(std::move(other.relativeSpacing))
        , refScale(other.refScale)
        , angleZ(std::move(other.angleZ))
        , created(other.created)
        , camera(std::move(other.camera))
        , font(std::move(other.font))
        , visibleText(std::move(other.visibleText))
        , scratch(std::move(other.scratch))
    {
        // With created false, the moved-from part's destroy() returns at once, so its destructor
        // leaves alone the camera that now belongs to this object.
        other.created = false;
    }

    // Releases this part's own camera and font first; the base part (settings, id, timing) stays.
    SimpleScroller& operator=(SimpleScroller&& other)
    {
        // Without this guard, a self-move would destroy the camera and font and then move the
        // empty state onto itself.
        if (this != &other) {
            destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            blendMode = other.blendMode;
            fontParam = std::move(other.fontParam);
            text = std::move(other.text);
            relativePositionY = std::move(other.relativePositionY);
            scrollSpeedX = other.scrollSpeedX;
            scrollPosX = other.scrollPosX;
            alpha = std::move(other.alpha);
            relativeCharacterSize = std::move(other.relativeCharacterSize);
            relativeSpacing = std::move(other.relativeSpacing);
            refScale = other.refScale;
            angleZ = std::move(other.angleZ);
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

    // During destruction the dynamic type is this class, so this is the same as a virtual call. It
    // does nothing when the part was never created or was moved from.
    ~SimpleScroller() override { SimpleScroller::destroy(); }

    // A font that cannot be loaded leaves nothing built behind: the camera is released and the
    // error passes on.
    void create(IWindowOpengl& window) override
    {
        // The camera is created before the font, so a failed font load only has the camera to
        // undo.
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        camera.create(&window, UString("Tavorin/SimpleScroller/camera.") + getInstanceStr(), false);
        try {
            textWindow::fontMember(settings).use([&] {
                font = textWindow::createFont(window, findFile(DemoPaths::Folder::Textures, fontParam.texture.source),
                                              fontParam);
            });
        } catch (...) {
            camera.destroy();
            throw;
        }
        // Room for the bytes of the whole text plus one, the most any frame's run of letters can
        // need.
        scratch.reserve(std::char_traits<char>::length(text.c_str()) + 1);
        // created is set before reset because reset asserts isCreated().
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        // Only the camera is reset: the scroll offset comes from part time on each frame, so there
        // is no scroll state to rewind.
        textWindow::resetCamera(camera);
    }

    void destroy() override
    {
        // Returning early when not created makes destroy safe to call repeatedly, from the
        // destructor, from move assignment and directly.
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
        // x is the left end of the line in view fractions. A negative scrollSpeedX makes it grow
        // instead, moving the text to the right.
        const float x = scrollPosX - scrollSpeedX * t;
        const float y = relativePositionY.getValueInterpolated(t);
        const Vector2f size = relativeCharacterSize.getValueInterpolated(t);
        // Past the right edge no letter can be on screen, so the frame stops before the font is
        // asked for metrics. With a negative speed the part stops drawing once x passes 1.
        if (x > 1.0f) {
            return;
        }
        const Vector2f spacing = relativeSpacing.getValueInterpolated(t);
        // Letters are skipped and placed by the font's own advance (spacing included): counted by
        // the width alone, the line would jump back by the spacing whenever a letter leaves.
        const BitmapFontFixedWidth::LineMetrics line = font->getLineMetrics(window, size, spacing, refScale);
        // Counting throws for text that is not UTF-8; the letters copied are then known to be valid.
        const textWindow::ScrollFrame frame =
            textWindow::scrollFrame(x, y, line.advance, line.cellWidth, size.y, text.getLength());
        // Returning here, before begin, means no render state was changed and no matching end is
        // needed.
        if (!frame.visible) {
            return;
        }
        // Every path that reaches begin also reaches the end call below.
        PartRenderState::begin(clearParam, depthParam, blendMode, t);
        // Polygons are filled whatever mode an earlier part left set.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // Only frame.count code points from frame.first are copied, through scratch, into
        // visibleText, so letters off screen are never laid out.
        textWindow::copyCodePoints(text, frame.first, frame.count, scratch, visibleText);
        const float angle = angleZ.getValueInterpolated(t);
        const float opacity = alpha.getValueInterpolated(t);
        // The letters are placed from frame.startX, the position of the first letter copied, not
        // from x, so they keep their place in the moving line.
        font->renderTextIndividualLetters(window, camera, visibleText, Vector3f(frame.startX, y, 0.0f), size, spacing,
                                          refScale, opacity, angle, false);
        PartRenderState::end();
    }

private:
    ClearParam clearParam;
    DepthParam depthParam;
    BlendMode blendMode;
    FontFixedWidthParam fontParam;
    UString text;
    FloatKeyframes relativePositionY;
    float scrollSpeedX = 0.4f;
    float scrollPosX = 1.0f;
    FloatKeyframes alpha;
    Vector2fKeyframes relativeCharacterSize;
    Vector2fKeyframes relativeSpacing;
    RefScale refScale;
    FloatKeyframes angleZ;
    // Guards create, reset and destroy. It is true only between a successful create and the next
    // destroy.
    bool created = false;
    CameraTarget camera;
    // Owned by this part; it is non-null only while created.
    std::unique_ptr<BitmapFontFixedWidth> font;
    // The letters drawn on the last frame, and the bytes they are cut from.
    UString visibleText;
    std::string scratch;
};

namespace reg_SimpleScroller {

// Runs once during static initialization, through registered_SimpleScroller. It stores a creator
// under the type name, fills the defaults and writes the reference text. The creator returns a new
// object that its caller owns.
bool registerSimpleScroller()
{
    DemoPartFactory::instance().creators["halix.simplescroller"] = [](const DemoPaths* paths, const JsonPath& partJson,
                                                                      int jsonOrder, double startOffset,
                                                                      int priorityOffset) -> DemoPart* {
        return new SimpleScroller(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    // The default clear: colour and depth, to ColorGenerator's colour for ColorRgb(0).
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    defaultScrollerText =
        "Placeholder scroller text... Lorem ipsum dolor sit amet, consectetur adipiscing elit. Praesent aliquet "
        "quam quam, ut suscipit ante dignissim a. Praesent rhoncus sapien vitae dolor lacinia, sed finibus est "
        "molestie. Aliquam non rhoncus nisi, et pretium tellus. Sed convallis nibh massa, ut pretium leo tempor at. "
        "Quisque dolor dolor, vulputate sed dapibus id, consectetur ut massa. Pellentesque quis ex scelerisque, "
        "accumsan dolor ac, ornare justo. Nullam id massa eget arcu ultrices tristique et ut enim. Donec egestas leo "
        "a dapibus vehicula. Curabitur efficitur leo sed ligula efficitur semper. Proin at dolor in dui lobortis "
        "efficitur. Suspendisse fermentum est nec ligula accumsan pulvinar. Praesent elit ex, finibus ac orci ac, "
        "tincidunt placerat leo. Praesent in neque quam.";
    DemoPartReference::instance().meanings["halix.simplescroller"] = {
        "one line of bitmap-font text scrolling across the frame.",
        {
            {"fontFixedWidth", "The bitmap font: an image of fixed-width glyphs."},
            {"text", "The text; an array's strings are joined."},
            {"relativePositionY", "Height of the line: a fraction of the view, 0 at the top."},
            {"scrollSpeedX", "Views scrolled per second (1 crosses the view in a second)."},
            {"scrollPosX",
             "Where the text's start is at the part's start: a fraction of the view (1: the right edge)."},
            {"alpha", "Opacity, 0..1."},
            {"relativeCharacterSize", "Size of one character, relative to what \"refScale\" names."},
            {"relativeSpacing", "Gap between characters, relative like the character size."},
            {"refScale", "Which size relativeCharacterSize is relative to: the image's or the viewport's, keeping "
                         "its aspect ratio or not (see demo-file.md)."},
            {"angleZ", "Counter-clockwise turn, degrees."},
        }};
    DemoPartReference::instance().files["halix.simplescroller"] =
        "Files it reads: textures `font-fixed-16x16.png` (the default of fontFixedWidth.source).";
    return true;
}

// Defined after the defaults above in the same file, so it is initialized after them and its
// assignments to them are not overwritten.
static const bool registered_SimpleScroller = registerSimpleScroller();

} // namespace reg_SimpleScroller

} // namespace Halix
