/*
 * Draws a sea grid with a displaced, sine-wave Phong material, a ferry sprite that carries cap and
 * smoke sprites, and then three 2D overlays drawn without depth testing. Textures come from the
 * window's ResourceManager in create and go back to it in destroy. The ferry holds raw pointers to
 * the cap and smoke sprites inside this object. Because of this, both move operations rebuild
 * those links with reattachSprites and empty the source with leaveMovedFrom. Each frame, render
 * calls animate to set the sprite poses, the light orbit and the overlay positions before drawing.
 */
#include "kostrel/Brigga.h"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Math/Align.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <epoxy/gl.h>

#include <cmath>
#include <utility>

namespace Halix {

namespace {

// create loads slot i from entry i, so the order here must match the class's slot constants.
const char* const textureFiles[Brigga::TextureCount] = {"kovra/aurinko.png", "kovra/varjo.png", "kovra/brigga.png",
                                                        "kovra/kulma.png",   "kovra/pipo.png",  "kovra/savu.png"};

} // namespace

// The sea material is allocated here rather than in create, so it exists for any later create.
Brigga::Brigga(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
    : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
    , seaMaterial(std::make_unique<MaterialLightmapsPhong3d_GridHeightmapDisplacement_SinWave>())
{
}

Brigga::Brigga(Brigga&& other)
    : DemoPart(std::move(other))
    , created(other.created)
    , window(other.window)
    , camera2d(other.camera2d)
    , camera3d(other.camera3d)
    , lights(std::move(other.lights))
    , seaGrid(std::move(other.seaGrid))
    , seaMaterial(std::move(other.seaMaterial))
    , textures(other.textures)
    , ferrySprite(other.ferrySprite)
    , capSprite(other.capSprite)
    , smokeSprite(other.smokeSprite)
    , shadowPosition(other.shadowPosition)
    , sunPosition(other.sunPosition)
{
    // The copied attachment list still points at the other object's sprites; it is rebuilt to
    // point at this object's own sprites.
    reattachSprites();
    // The source is left uncreated with null texture pointers, so its destructor releases nothing
    // that this object now uses.
    other.leaveMovedFrom();
}

Brigga& Brigga::operator=(Brigga&& other)
{
    if (this != &other) {
        // This part's textures and GPU objects are released before the other part's handles
        // replace them.
        destroy();
        DemoPart::operator=(std::move(other));
        created = other.created;
        window = other.window;
        camera2d = other.camera2d;
        camera3d = other.camera3d;
        lights = std::move(other.lights);
        seaGrid = std::move(other.seaGrid);
        seaMaterial = std::move(other.seaMaterial);
        textures = other.textures;
        ferrySprite = other.ferrySprite;
        capSprite = other.capSprite;
        smokeSprite = other.smokeSprite;
        shadowPosition = other.shadowPosition;
        sunPosition = other.sunPosition;
        reattachSprites();
        other.leaveMovedFrom();
    }
    return *this;
}

Brigga::~Brigga() { Brigga::destroy(); }

void Brigga::leaveMovedFrom()
{
    created = false;
    window = nullptr;
    lights = SceneLights();
    textures.fill(nullptr);
    ferrySprite.destroy();
    capSprite.destroy();
    smokeSprite.destroy();
}

void Brigga::reattachSprites()
{
    // Attachments exist only while the part is created, in the same order that create adds them.
    ferrySprite.attached.clear();
    if (created) {
        ferrySprite.attached.push_back(&capSprite);
        ferrySprite.attached.push_back(&smokeSprite);
    }
}

void Brigga::create(IWindowOpengl& target)
{
    HALIX_ASSERT_MSG("Brigga", isCreated() == false, "Already created!");
    window = &target;
    camera2d.create(&target, UString("Kostrel/Brigga/camera2d.") + getInstanceStr(), false);
    camera3d.create(&target, UString("Kostrel/Brigga/camera3d.") + getInstanceStr(), false);

    lights.reset();

    const TextureParameters parameters("texture", TexturePixelFormat::Rgba, MinFilter::Linear, MagFilter::Linear,
                                       WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
    ResourceManager& manager = target.getResourceManager();
    for (int slot = 0; slot < TextureCount; ++slot) {
        textures[slot] = manager.loadTexture(findFile(DemoPaths::Folder::Textures, textureFiles[slot]), parameters);
    }

    // The cap is attached before the smoke, which is the same order that reattachSprites rebuilds.
    ferrySprite.createFromTexture(textures[Ferry]);
    capSprite.createFromTexture(textures[Cap]);
    ferrySprite.attached.push_back(&capSprite);
    smokeSprite.createFromTexture(textures[Smoke]);
    ferrySprite.attached.push_back(&smokeSprite);

    seaMaterial->create(target, findFile(DemoPaths::Folder::Textures, "kovra/meri-tex.png"),
                        findFile(DemoPaths::Folder::Textures, "kovra/specular.png"),
                        findFile(DemoPaths::Folder::Textures, "kovra/meri-heightmap.png"), 50.0f, Vector2f(0.04f, 0.0f),
                        2.0f, PhongMaterialParam::obsidian(), "", "", "");
    VaoGenerator::gridPlane3d(seaGrid, Vector2f(2, 2), Vector2i(512, 256), Vector2f(256, 128), Vector3f(0, -13, 0), 31,
                              RgbaColorf(1, 0, 0, 1));

    // The flag is set before reset, which asserts that the part is created.
    created = true;
    reset(target);
}

void Brigga::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("Brigga", isCreated() == true, "DemoPart must be created before calling reset()");
    camera2d.reset(Vector3f(0, 0, 0), Vector3f(0, 1, 0), -90.0f, 0.0f);
    camera2d.setPosition(Vector3f(0, 0, 3));
    camera2d.setProjectionOrthographic(Range<float>(0.001f, 10.0f));

    camera3d.reset(Vector3f(0, 0, 0), Vector3f(0, 1, 0), -90.0f, 0.0f);
    camera3d.setPosition(Vector3f(0, 17, 100));
    // Yaw -80 looks along about (0.17, 0, -0.98): from (0, 17, 100) over the sea to the origin, where
    // the ferry bobs (yaw -90 looks along -z).
    camera3d.setOrientation(-80.0f, 0.0f, true);
    camera3d.setProjectionPerspective(90.0f, Range<float>(1.0f, 1000.0f));
}

void Brigga::destroy()
{
    if (!created) {
        return;
    }
    seaMaterial->destroy();
    seaGrid.destroy();
    ferrySprite.destroy();
    // Textures are handed back through the window that loaded them, in reverse slot order.
    if (window != nullptr) {
        ResourceManager& manager = window->getResourceManager();
        for (int slot = TextureCount - 1; slot >= 0; --slot) {
            manager.releaseTexture(textures[slot]);
            textures[slot] = nullptr;
        }
    }
    camera3d.destroy();
    camera2d.destroy();
    created = false;
}

bool Brigga::isCreated() const { return created; }

// t is in seconds. The ferry bobs between y = −10 and y = 20 with period π s, pitching as 5·sin t.
// The cap pitches between −2 and 12, and the smoke swings as −10·cos 2t.
void Brigga::animate(double t)
{
    double sin2t = 0.0;
    double cos2t = 0.0;
    sincos(2.0 * t, &sin2t, &cos2t);
    ferrySprite.position = Vector3f(0.0f, 15.0f * static_cast<float>(sin2t) + 5.0f, 0.0f);
    ferrySprite.relSize = Vector2f(100.0f, 100.0f);
    ferrySprite.yaw = 0.0f;
    ferrySprite.pitch = static_cast<float>(5.0 * std::sin(t));
    ferrySprite.relOffset = Vector2f(0.0f, 0.0f);

    capSprite.position = Vector3f(-0.2f, 0.15f, 0.0f);
    capSprite.relSize = Vector2f(0.5f, 0.5f);
    capSprite.yaw = 0.0f;
    capSprite.pitch = static_cast<float>(7.0 * sin2t + 5.0);
    capSprite.relOffset = Vector2f(0.0f, -0.5f);

    smokeSprite.position = Vector3f(0.1f, 0.35f, 0.0f);
    smokeSprite.relSize = Vector2f(0.3f, 0.3f);
    smokeSprite.yaw = 0.0f;
    smokeSprite.pitch = static_cast<float>(-10.0 * cos2t);
    smokeSprite.relOffset = Vector2f(0.0f, -0.5f);

    // The scene lights move with the same time t.
    lights.orbit(t);

    double sinT = 0.0;
    double cosT = 0.0;
    sincos(t, &sinT, &cosT);
    const float s = static_cast<float>(sinT);
    const float c = static_cast<float>(cosT);
    // The shadow and the sun each trace a small ellipse centred on (1.005, −0.01), with half-axes
    // 0.005 and 0.01, a quarter turn apart. At t = 0, the shadow is at (1.005, 0) and the sun at
    // (1.01, −0.01).
    shadowPosition = Vector3f(1.005f + 0.005f * s, 0.01f * c - 0.01f, 0.0f);
    sunPosition = Vector3f(1.005f + 0.005f * c, 0.01f * s - 0.01f, 0.0f);
}

void Brigga::render(IWindowOpengl& target, const FrameTimestamp& timestamp)
{
    // The material advances its own time before it is applied for this frame.
    seaMaterial->update(timestamp);
    const double t = static_cast<double>(timestamp.elapsed.asMicroseconds()) / 1000000.0;
    animate(t);

    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    seaMaterial->apply(target, timestamp, camera3d, lights.directional, lights.point, SceneLights::noSpotLights());
    Matrix4x4f model = Matrix4x4f::Identity();
    // The model matrix is set after apply and before the grid draw, and it lowers the sea by 2
    // units.
    model.translate(Vector3f(0, -2, 0));
    seaMaterial->updateModelMatrix(model);
    seaGrid.render();

    Opengl::blend(BlendMode::Transcluent);
    ferrySprite.render(target, timestamp, camera3d);
    // Fill mode is restored, and depth testing is switched off so the overlays always draw over
    // the scene.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);

    const Align rightTop{AlignHorizontal::Right, AlignVertical::Top};
    const Align rightBottom{AlignHorizontal::Right, AlignVertical::Bottom};
    const RefScale fit = RefScale::ViewportSize_KeepAspectRatio_FitRect;
    const Vector2f noOffset(0.0f, 0.0f);
    const struct {
        Texture* texture;
        Vector3f position;
        Align align;
        Vector2f relSize;
    } overlays[3] = {{textures[Shadow], shadowPosition, rightTop, Vector2f(0.3f, 0.5f)},
                     {textures[Sun], sunPosition, rightTop, Vector2f(0.3f, 0.5f)},
                     {textures[CornerPicture], Vector3f(0.95f, 0.95f, 0.0f), rightBottom, Vector2f(0.2f, 0.2f)}};
    for (const auto& overlay : overlays) {
        // A texture slot that holds null is skipped rather than dereferenced.
        if (overlay.texture != nullptr) {
            Render::draw2d(target, camera2d, *overlay.texture, overlay.position, overlay.align, overlay.relSize, fit,
                           1.0f, 0.0f, noOffset, false);
        }
    }

    // Depth testing is restored with the same function that render set before the sea, for later
    // parts.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
}

namespace reg_Brigga {

// Maps "kostrel.brigga" to a constructor and records its description and the files it reads; the
// part has no parameters.
bool registerBrigga()
{
    DemoPartFactory::instance().creators["kostrel.brigga"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new Brigga(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    DemoPartReference::instance().meanings["kostrel.brigga"] = {
        "ferry sprites on a sine-wave sea with a sun and overlays.", {}};
    DemoPartReference::instance().files["kostrel.brigga"] =
        "Files it reads: textures `kovra/aurinko.png`, `kovra/varjo.png`, `kovra/brigga.png`, "
        "`kovra/kulma.png`, `kovra/pipo.png`, `kovra/savu.png`, `kovra/meri-tex.png`, `kovra/specular.png`, "
        "`kovra/meri-heightmap.png`.";
    return true;
}

static const bool registered_Brigga = registerBrigga();

} // namespace reg_Brigga

} // namespace Halix
