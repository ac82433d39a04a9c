/*
 * An interactive test of 2D image drawing. create loads five images and an orthographic camera,
 * and reset returns every selection to its start value. handleEvent and handleInput change the
 * selected image, layout, reference scale, size and angle. render reads those fields and draws the
 * selected image once or four times through Render::draw2d, with depth testing switched off. The
 * selections are plain fields shared by the input handlers and render, and render also stores the
 * size it used in relSize. The part registers itself with the part factory and the reference
 * tables when the program loads.
 */
#include "experiments/Draw2dTest.h"

#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/AspectRatio.h>
#include <Halix/Input/InputController.h>
#include <Halix/Math/Align.h>
#include <Halix/Math/Range.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Window/Event.h>

#include <epoxy/gl.h>

#include <utility>

namespace Halix {

const char* const Draw2dTest::textureFiles[textureCount] = {"backgrounds/test/1.png", "backgrounds/test/2.jpg",
                                                             "backgrounds/test/7.jpg", "backgrounds/test/5.jpg",
                                                             "backgrounds/test/6.png"};

namespace {

constexpr KeyCode keyReturn = 0x0D;
constexpr KeyCode keyBackspace = 0x08;
constexpr KeyCode keyTab = 0x09;
constexpr KeyCode keyCapsLock = 0x40000039;
constexpr KeyCode keyKeypadPlus = 0x40000057;

// Layout 3 draws one centred copy at twice the selected size, and reset returns to it.
constexpr uint64_t startLayoutMode = 3;
// This scale is in the Caps Lock cycle, so the first press moves it to
// ViewportSize_KeepAspectRatio_FromX and the eighth press brings it back.
constexpr RefScale startRefScale = RefScale::ViewportSize_KeepAspectRatio_FitRect;

// The reference scales in the order Caps Lock walks them; NoScale and Unset are not in the cycle.
RefScale nextRefScale(RefScale scale)
{
    // Any scale outside the cycle is returned unchanged, so Caps Lock leaves such a scale as it
    // is.
    switch (scale) {
    case RefScale::ImageSize:
        return RefScale::ViewportSize;
    case RefScale::ViewportSize:
        return RefScale::ImageSize_KeepAspectRatio_FitRect;
    case RefScale::ImageSize_KeepAspectRatio_FitRect:
        return RefScale::ImageSize_KeepAspectRatio_FromX;
    case RefScale::ImageSize_KeepAspectRatio_FromX:
        return RefScale::ImageSize_KeepAspectRatio_FromY;
    case RefScale::ImageSize_KeepAspectRatio_FromY:
        return RefScale::ViewportSize_KeepAspectRatio_FitRect;
    case RefScale::ViewportSize_KeepAspectRatio_FitRect:
        return RefScale::ViewportSize_KeepAspectRatio_FromX;
    case RefScale::ViewportSize_KeepAspectRatio_FromX:
        return RefScale::ViewportSize_KeepAspectRatio_FromY;
    case RefScale::ViewportSize_KeepAspectRatio_FromY:
        return RefScale::ImageSize;
    default:
        return scale;
    }
}

// One draw: the point it is drawn at and how the image is aligned to that point.
struct Placement {
    Vector3f position;
    Align align;
};

// Layouts 0 and 1 place four copies, 2 and 3 one.
const Placement layoutCorners[4] = {
    {{0.0f, 0.0f, 0.0f}, {AlignHorizontal::Right, AlignVertical::Top}},
    {{0.0f, 1.0f, 0.0f}, {AlignHorizontal::Right, AlignVertical::Bottom}},
    {{-1.0f, 0.0f, 0.0f}, {AlignHorizontal::Left, AlignVertical::Top}},
    {{-1.0f, 1.0f, 0.0f}, {AlignHorizontal::Left, AlignVertical::Bottom}}};
// All four copies share the point (-0.5, 0.5) and differ only in alignment, so they spread into
// the four quadrants around it.
const Placement layoutAligned[4] = {
    {{-0.5f, 0.5f, 0.0f}, {AlignHorizontal::Left, AlignVertical::Top}},
    {{-0.5f, 0.5f, 0.0f}, {AlignHorizontal::Left, AlignVertical::Bottom}},
    {{-0.5f, 0.5f, 0.0f}, {AlignHorizontal::Right, AlignVertical::Top}},
    {{-0.5f, 0.5f, 0.0f}, {AlignHorizontal::Right, AlignVertical::Bottom}}};
const Placement layoutCentred[1] = {{{-0.5f, 0.5f, 0.0f}, {AlignHorizontal::Center, AlignVertical::Center}}};

} // namespace

// These are the same start values that reset sets; the camera is set up only once create runs.
Draw2dTest::Draw2dTest(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                       int priorityOffset)
    : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
    , created(false)
    , input(nullptr)
    , textureIndex(0)
    , layoutMode(startLayoutMode)
    , refScale(startRefScale)
    , sizeMode(0)
    , angle(0.0f)
    , relSize(0.0f, 0.0f)
{
}

Draw2dTest::Draw2dTest(Draw2dTest&& other)
    : DemoPart(std::move(other))
    , created(other.created)
    , camera(std::move(other.camera))
    , input(other.input)
    , textures(std::move(other.textures))
    , textureIndex(other.textureIndex)
    , layoutMode(other.layoutMode)
    , refScale(other.refScale)
    , sizeMode(other.sizeMode)
    , angle(other.angle)
    , relSize(other.relSize)
{
    // With these cleared, the source's destroy returns at once and releases nothing that the
    // target now owns.
    other.created = false;
    other.input = nullptr;
    other.textures.clear();
}

Draw2dTest& Draw2dTest::operator=(Draw2dTest&& other)
{
    if (this != &other) {
        // This releases the target's own images and camera before they are overwritten by the
        // source's.
        destroy();
        created = other.created;
        camera = std::move(other.camera);
        input = other.input;
        textures = std::move(other.textures);
        textureIndex = other.textureIndex;
        layoutMode = other.layoutMode;
        refScale = other.refScale;
        sizeMode = other.sizeMode;
        angle = other.angle;
        relSize = other.relSize;
        other.created = false;
        other.input = nullptr;
        other.textures.clear();
    }
    return *this;
}

Draw2dTest::~Draw2dTest()
{
    // The qualified call runs this class's destroy, which returns at once for a part that is not
    // created or was moved from.
    Draw2dTest::destroy();
}

void Draw2dTest::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("Draw2dTest", isCreated() == false, "Already created!");
    input = window.getInputController();
    // The camera id joins "Draw2dTest/camera." with the instance string, so every instance gets
    // its own id.
    camera.create(&window, UString("Draw2dTest/camera.") + getInstanceStr(), false);
    // Nearest filtering with clamped edges shows the image pixels unsmoothed and does not repeat
    // them at the borders.
    const TextureParameters parameters("texture", TexturePixelFormat::Rgba, MinFilter::Nearest, MagFilter::Nearest,
                                       WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
    try {
        // Images load in textureFiles order, so textureIndex i always selects file i.
        for (const char* file : textureFiles) {
            auto texture = std::make_unique<Texture>();
            texture->createFromFile(window, findFile(DemoPaths::Folder::Textures, file), parameters,
                                    TexturePixelFormat::Auto, false, AspectRatio());
            textures.push_back(std::move(texture));
        }
    } catch (...) {
        // Not created, so destroy would never release what was loaded so far.
        releaseTextures();
        camera.destroy();
        input = nullptr;
        throw;
    }
    // This must be set before reset, because reset asserts that the part is created.
    created = true;
    reset(window);
}

void Draw2dTest::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("Draw2dTest", isCreated() == true, "DemoPart must be created before calling reset()");
    // Unlike FpsCubePart, the camera here sits one unit from the origin and uses an orthographic
    // projection instead of a perspective one.
    camera.reset(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), -90.0f, 0.0f);
    camera.setPosition(Vector3f(0.0f, 0.0f, 1.0f));
    camera.setProjectionOrthographic(Range<float>(0.001f, 100.0f));
    refScale = startRefScale;
    sizeMode = 0;
    angle = 0.0f;
    relSize = Vector2f(0.0f, 0.0f);
    textureIndex = 0;
    layoutMode = startLayoutMode;
}

void Draw2dTest::releaseTextures()
{
    // Each image is destroyed before the list is cleared; both destroy and a failed create rely on
    // this.
    for (std::unique_ptr<Texture>& texture : textures) {
        texture->destroy();
    }
    textures.clear();
}

void Draw2dTest::destroy()
{
    // Returning early makes repeated calls, and calls on a part that was moved from, do nothing.
    if (!created) {
        return;
    }
    releaseTextures();
    camera.destroy();
    created = false;
    input = nullptr;
}

bool Draw2dTest::isCreated() const
{
    return created;
}

void Draw2dTest::handleInput(IWindowOpengl& window, const FrameTimestamp& time)
{
    // The controller is null before create and after destroy or a move.
    if (input == nullptr) {
        return;
    }
    // The frame step is converted from microseconds to seconds, so 16667 µs becomes about 0.0167 s
    // and turns the angle by 0.25 at 15 per second.
    const float dt = static_cast<float>(static_cast<double>(time.dt.asMicroseconds()) / 1000000.0);
    // When both buttons are held, button 3 wins and the angle only grows.
    if (input->getButtonDown(window.getMovementButton(3))) {
        angle += dt * 15.0f;
    } else if (input->getButtonDown(window.getMovementButton(4))) {
        angle -= dt * 15.0f;
    }
}

void Draw2dTest::handleEvent(IWindowOpengl&, const FrameTimestamp&, const Event& event)
{
    // Only keyboard events of kind 1 that are presses go on; releases and every other event are
    // ignored.
    if (event.type != Event::Keyboard || event.keyboard.kind != 1 || !event.keyboard.pressed) {
        return;
    }
    switch (event.keyboard.key) {
    case keyReturn:
        // With five images, index 4 plus 1 gives 5, which is more than 4, so the index wraps to 0.
        textureIndex = textureIndex + 1 > textures.size() - 1 ? 0 : textureIndex + 1;
        break;
    case keyBackspace:
        angle = 0.0f;
        break;
    case keyTab:
        angle = 0.0f;
        // The layout walks 0, 1, 2, 3 and then back to 0.
        layoutMode = layoutMode >= 3 ? 0 : layoutMode + 1;
        break;
    case keyCapsLock:
        refScale = nextRefScale(refScale);
        break;
    case keyKeypadPlus:
        // The size walks 0, 1, 2 and then back to 0.
        sizeMode = sizeMode >= 2 ? 0 : sizeMode + 1;
        angle = 0.0f;
        break;
    default:
        break;
    }
}

void Draw2dTest::render(IWindowOpengl& window, const FrameTimestamp&)
{
    // The 2D draws neither test nor write depth; the end of render restores both.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    Opengl::blend(BlendMode::None);

    static const Vector2f sizes[3] = {{0.5f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.25f}};
    // An out-of-range size mode falls back to the first size.
    const Vector2f size = sizes[sizeMode < 3 ? sizeMode : 0];
    // For example, size mode 1 in layout 3 turns (0.25, 0.5) into (0.5, 1.0).
    relSize = layoutMode == 3 ? Vector2f(size.x * 2.0f, size.y * 2.0f) : size;

    // Layouts 2 and 3 use the single centred placement.
    const Placement* placements = layoutCentred;
    int count = 1;
    if (layoutMode == 0) {
        placements = layoutCorners;
        count = 4;
    } else if (layoutMode == 1) {
        placements = layoutAligned;
        count = 4;
    }
    // Nothing is drawn while the image list is empty, for example before create.
    if (textureIndex < textures.size()) {
        Texture& texture = *textures[textureIndex];
        for (int i = 0; i < count; ++i) {
            // Every copy uses the same image, size, reference scale and angle; only the position
            // and the alignment differ.
            Render::draw2d(window, camera, texture, placements[i].position, placements[i].align, relSize, refScale,
                           1.0f, angle, Vector2f(0.0f, 0.0f), false);
        }
    }

    // This puts back the depth state that the 3D parts expect, with GL_LEQUAL as the test.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

namespace reg_Draw2dTest {

// The part is stored under "experiments.draw2dtest"; the creator returns a new part made with new.
bool registerDraw2dTest()
{
    DemoPartFactory::instance().creators["experiments.draw2dtest"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new Draw2dTest(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    // The empty list means the part has no parameters to describe.
    DemoPartReference::instance().meanings["experiments.draw2dtest"] = {
        "2D images in the layouts and scales the keyboard cycles through (drawn outside the picture in its default "
        "layout).",
        {}};
    DemoPartReference::instance().files["experiments.draw2dtest"] =
        "Files it reads: textures `backgrounds/test/1.png`, `backgrounds/test/2.jpg`, "
        "`backgrounds/test/7.jpg`, `backgrounds/test/5.jpg`, `backgrounds/test/6.png`.";
    return true;
}

// The static initializer runs the registration when the program loads.
static const bool registered_Draw2dTest = registerDraw2dTest();

} // namespace reg_Draw2dTest

} // namespace Halix
