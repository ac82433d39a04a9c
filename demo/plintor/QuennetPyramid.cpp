/*
 * Draws a fixed desert scene, made of a heightmap desert, a pyramid and a sphere, over a sky box,
 * plus debug normals for the sphere and the debug grid. Its meshes, materials, camera and sky box
 * all come from one DesertPyramidScene built from the file list below. create builds the scene,
 * marks the part created and calls reset, which puts the camera and the lights back to their
 * start. Each frame, handleInput steers the camera and orbits the lights by part time, handleEvent
 * passes events to scene.look, and render applies each material with the shared lights before
 * drawing its mesh at a fixed translation. The move operations leave the source with created
 * false, default keyframes and fresh lights.
 */
#include "plintor/QuennetPyramid.h"

#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <utility>

namespace Halix {

namespace {

// The order of these entries follows the fields of DesertPyramidFiles. The file list in the
// registration text below names the same files and has to be kept in step with this one.
const DesertPyramidFiles sceneFiles = {
    "quennetpyramid/sandstone256.jpg",
    "crate/crate-diffuse.png",
    "crate/crate-specular.png",
    "acid.png",
    "sand-specular.png",
    "heightmaps/dunes.png",
    "Experiments/skyboxes/NissiBeach2/",
    "linedraw3d.330.vert",
    "linedraw3d.330.frag",
    "universe.330.frag",
};

} // namespace

QuennetPyramid::QuennetPyramid(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
                               int priorityOffset)
    : DemoPart(paths, json, jsonOrder, startOffset, priorityOffset)
{
    const JsonPath params = json.getAttribute("params", false);
    // A missing key keeps the default-constructed keyframes.
    cameraKeyframes = params.readCameraKeyframes("cameraKeyframes", false, cameraKeyframes);
}

QuennetPyramid::QuennetPyramid(QuennetPyramid&& other)
    : DemoPart(std::move(other))
    , cameraKeyframes(std::exchange(other.cameraKeyframes, CameraKeyframes()))
    , created(std::exchange(other.created, false))
    , scene(std::move(other.scene))
    , lights(std::move(other.lights))
{
    // Replaces the source's moved-from lights with a fresh SceneLights, so the source holds
    // well-defined empty state rather than whatever the move left.
    other.lights = SceneLights();
}

QuennetPyramid& QuennetPyramid::operator=(QuennetPyramid&& other)
{
    if (this != &other) {
        // Releases this part's scene before taking over the other's.
        destroy();
        DemoPart::operator=(std::move(other));
        cameraKeyframes = std::exchange(other.cameraKeyframes, CameraKeyframes());
        created = std::exchange(other.created, false);
        scene = std::move(other.scene);
        lights = std::exchange(other.lights, SceneLights());
    }
    return *this;
}

QuennetPyramid::~QuennetPyramid() { QuennetPyramid::destroy(); }

void QuennetPyramid::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("QuennetPyramid", isCreated() == false, "Already created!");
    // The camera name carries getInstanceStr, so each instance gets its own camera name. The scene
    // finds each file through this part's findFile, via the captured this.
    scene.create(window, *paths, UString("QuennetPyramid/camera.") + getInstanceStr(), sceneFiles,
                 [this](DemoPaths::Folder folder, const UString& name) { return findFile(folder, name); });

    created = true;
    reset(window);
}

void QuennetPyramid::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("QuennetPyramid", isCreated() == true, "DemoPart must be created before calling reset()");
    // Puts the lights back to their start, so an orbit that has run does not carry over into a
    // reset.
    lights.reset();

    CameraFps& camera = scene.camera;
    camera.reset(Vector3f(0, 0, 0), Vector3f(0, 1, 0), -90.0f, 0.0f);
    camera.setPosition(Vector3f(-5, 47, 5));
    // Yaw -50 looks along about (0.64, 0, -0.77): from above the pyramid's edge towards its middle
    // and the sphere over it (yaw -90 looks along -z).
    camera.setOrientation(-50.0f, 0.0f, true);
    camera.setProjectionPerspective(90.0f, Range<float>(1.0f, 1000.0f));
}

void QuennetPyramid::destroy()
{
    if (!created) {
        return;
    }
    scene.destroy();
    created = false;
}

bool QuennetPyramid::isCreated() const { return created; }

void QuennetPyramid::handleEvent(IWindowOpengl&, const FrameTimestamp&, const Event& event) { scene.look(event); }

void QuennetPyramid::handleInput(IWindowOpengl& window, const FrameTimestamp& time)
{
    scene.steer(window, time, false);
    // Orbits by part time in seconds: 1,500,000 µs becomes 1.5.
    lights.orbit(static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0);
}

void QuennetPyramid::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    const std::vector<SpotLight>& noSpotLights = SceneLights::noSpotLights();
    // The same clear runs before and after the sky box, so whatever it clears is reset between the
    // sky box and the lit geometry.
    Render::clearScreen(RgbaColorf(0, 0, 0, 0), false, true);
    scene.skybox.render(window, time, scene.camera);
    Render::clearScreen(RgbaColorf(0, 0, 0, 0), false, true);

    MaterialLightmapsPhong3d_GridHeightmapDisplacement& desertMaterial = *scene.desertMaterial;
    // For each mesh, the material is applied with the shared lights and no spot lights, then given
    // its model matrix, then the mesh is drawn.
    desertMaterial.apply(window, time, scene.camera, lights.directional, lights.point, noSpotLights);
    desertMaterial.updateModelMatrix(DesertPyramidScene::translation(Vector3f(0, -2, 0)));
    scene.desert.render();

    MaterialTexturePhong3d& sandstoneMaterial = *scene.sandstoneMaterial;
    sandstoneMaterial.apply(window, time, scene.camera, lights.directional, lights.point, noSpotLights);
    sandstoneMaterial.updateModelMatrix(DesertPyramidScene::translation(Vector3f(15, 0, -15)));
    scene.pyramid.render();

    // Kept in one variable so that the debug normals use exactly the matrix the sphere is drawn
    // with.
    const Matrix4x4f sphereModel = DesertPyramidScene::translation(Vector3f(15, 50, -15));
    MaterialTexturePhong3d& acidMaterial = *scene.acidMaterial;
    acidMaterial.apply(window, time, scene.camera, lights.directional, lights.point, noSpotLights);
    acidMaterial.updateModelMatrix(sphereModel);
    scene.sphere.render();
    Render::debugNormals(window, time, scene.camera, scene.sphere, sphereModel);

    Render::debugGrid(window, time, scene.camera, true, true, true);
}

namespace reg_QuennetPyramid {

bool registerQuennetPyramid()
{
    // Registers the creator, the reference text and the file list under "plintor.quennetpyramid".
    // It returns true only so that it can initialise the static below.
    DemoPartFactory::instance().creators["plintor.quennetpyramid"] =
        [](const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new QuennetPyramid(paths, json, jsonOrder, startOffset, priorityOffset);
    };
    DemoPartReference::instance().meanings["plintor.quennetpyramid"] = {
        "a lit desert with the stone pyramid and a textured sphere above it under a starry sky box, seen by a "
        "free-flying camera.",
        {
            {"cameraKeyframes",
             "A camera flight: keys of time, position, direction and up; none: the built-in flight."},
        }};
    DemoPartReference::instance().files["plintor.quennetpyramid"] =
        "Files it reads: textures `quennetpyramid/sandstone256.jpg`, `crate/crate-diffuse.png`, "
        "`crate/crate-specular.png`, `acid.png`, `sand-specular.png`, `heightmaps/dunes.png` and the sky box "
        "folder `Experiments/skyboxes/NissiBeach2/`; shaders `linedraw3d.330.vert`, `linedraw3d.330.frag`, "
        "`universe.330.frag`.";
    return true;
}

// Registers the type during static initialisation, so it is known to the factory before main runs.
static const bool registered_QuennetPyramid = registerQuennetPyramid();

} // namespace reg_QuennetPyramid

} // namespace Halix
