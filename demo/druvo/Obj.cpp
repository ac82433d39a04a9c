/*
 * Obj shows a textured OBJ model over the debug grid inside a desert pyramid scene. The scene
 * supplies the camera, the look and steer input, and the files listed in sceneFiles. create builds
 * the scene, loads the model and its material, marks the part created and then calls reset. reset
 * puts back a single point light and a fixed camera. render clears the screen, applies the Phong
 * material with that light and the camera, draws the model at a fixed translation and overlays the
 * grid. A static initializer registers the part as "druvo.obj".
 */
#include "druvo/Obj.h"

#include <Halix/Image/ColorGenerator.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <utility>

namespace Halix {

namespace {

// The pyramid scene's files, from the "temp/" folders.
const DesertPyramidFiles sceneFiles = {
    "temp/sandstone256.jpg",
    "temp/crate-diffuse.png",
    "temp/crate-specular.png",
    "temp/acid.png",
    "temp/sand-specular.png",
    "temp/dunes.png",
    "temp/skyboxes/NissiBeach2/",
    "temp/linedraw3d.330.vert",
    "temp/linedraw3d.330.frag",
    "temp/universe.330.frag",
};

} // namespace

// The material and model are allocated here, before create, so the pointers are never null.
Obj::Obj(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset)
    : DemoPart(paths, json, jsonOrder, startOffset, priorityOffset)
    , modelMaterial(std::make_unique<MaterialTexturePhong3d>())
    , model(std::make_unique<Model>("Obj::modelPaatti"))
{
    // Any "params" object is accepted and ignored.
    json.getAttribute("params", false);
}

// The source gets a fresh material and model and created = false. Its destructor then skips
// destroy and never touches the resources moved here.
Obj::Obj(Obj&& other)
    : DemoPart(std::move(other))
    , created(std::exchange(other.created, false))
    , scene(std::move(other.scene))
    , lights(std::exchange(other.lights, SceneLights()))
    , modelMaterial(std::exchange(other.modelMaterial, std::make_unique<MaterialTexturePhong3d>()))
    , model(std::exchange(other.model, std::make_unique<Model>("Obj::modelPaatti")))
{
}

Obj& Obj::operator=(Obj&& other)
{
    if (this != &other) {
        // The target's GPU resources go before its members are replaced; otherwise they would be
        // lost untouched.
        destroy();
        DemoPart::operator=(std::move(other));
        created = std::exchange(other.created, false);
        scene = std::move(other.scene);
        lights = std::exchange(other.lights, SceneLights());
        modelMaterial = std::exchange(other.modelMaterial, std::make_unique<MaterialTexturePhong3d>());
        model = std::exchange(other.model, std::make_unique<Model>("Obj::modelPaatti"));
    }
    return *this;
}

Obj::~Obj() { Obj::destroy(); }

void Obj::create(IWindowOpengl& window)
{
    // A second create without destroy is stopped here.
    HALIX_ASSERT_MSG("Obj", isCreated() == false, "Already created!");
    // Each instance gets its own camera name through getInstanceStr(), and scene files are looked
    // up through this part's own findFile.
    scene.create(window, *paths, UString("Obj/camera.") + getInstanceStr(), sceneFiles,
                 [this](DemoPaths::Folder folder, const UString& name) { return findFile(folder, name); });
    loadObj(window);

    // created must be set before reset, which asserts it.
    created = true;
    reset(window);
}

void Obj::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("Obj", isCreated() == true, "DemoPart must be created before calling reset()");
    // Clearing first keeps repeated resets from piling up point lights: after each reset exactly
    // one light at (10, 60, -15) has been added.
    lights.reset();
    lights.point.push_back(SceneLights::pointLightAt(Vector3f(10, 60, -15)));

    CameraFps& camera = scene.camera;
    // The camera starts at the origin with up along +y and yaw -90. It is then moved to (7, 47,
    // -7) and turned to yaw -40 with a 90-degree field of view and a depth range of 1 to 1000.
    camera.reset(Vector3f(0, 0, 0), Vector3f(0, 1, 0), -90.0f, 0.0f);
    camera.setPosition(Vector3f(7, 47, -7));
    camera.setOrientation(-40.0f, 0.0f, true);
    camera.setProjectionPerspective(90.0f, Range<float>(1.0f, 1000.0f));
}

void Obj::destroy()
{
    if (!created) {
        return;
    }
    // The model and material objects stay allocated; only what create made in them is released, so
    // create can run again.
    model->destroy();
    modelMaterial->destroy();
    scene.destroy();
    created = false;
}

bool Obj::isCreated() const { return created; }

void Obj::handleEvent(IWindowOpengl&, const FrameTimestamp&, const Event& event) { scene.look(event); }

// The x and z directions are the reverse of the pyramid scene's; the lights stay still.
void Obj::handleInput(IWindowOpengl& window, const FrameTimestamp& time) { scene.steer(window, time, true); }

void Obj::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    Render::clearScreen(ColorGenerator::getColor(ColorRgb::blenderbackground), true, true);
    // Only the directional and point lights from reset reach the material; spot lights are always
    // empty.
    modelMaterial->apply(window, time, scene.camera, lights.directional, lights.point, SceneLights::noSpotLights());
    // The model sits at (15, 40, -15), in front of the camera's start at (7, 47, -7).
    modelMaterial->updateModelMatrix(DesertPyramidScene::translation(Vector3f(15, 40, -15)));
    model->render(window);
    Render::debugGrid(window, time, scene.camera, true, true, true);
}

void Obj::loadObj(IWindowOpengl& window)
{
    // The model's materials lie beside it, wherever it was found.
    const UString modelFile = findFile(DemoPaths::Folder::Models, "tmp/paatti/paatti.obj");
    // The folder passed for the model's materials is the model's own path with a trailing slash,
    // for example ".../tmp/paatti/".
    model->createFromFileObj(window, modelFile, File::addSlashToPathIfNeeded(File::getFileNamePath(modelFile)));
    modelMaterial->create(window, findFile(DemoPaths::Folder::Models, "tmp/paatti/paatti.jpg"),
                          PhongMaterialParam::whiteRubber(), "", "", "");
}

namespace reg_Obj {

bool registerObj()
{
    DemoPartFactory::instance().creators["druvo.obj"] =
        [](const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        // The factory owns nothing here: each call returns a new Obj for the caller to keep.
        return new Obj(paths, json, jsonOrder, startOffset, priorityOffset);
    };
    DemoPartReference::instance().meanings["druvo.obj"] = {"a textured OBJ boat over the debug grid on grey.", {}};
    DemoPartReference::instance().files["druvo.obj"] =
        "Files it reads: textures `temp/sandstone256.jpg`, `temp/crate-diffuse.png`, "
        "`temp/crate-specular.png`, `temp/acid.png`, `temp/sand-specular.png`, `temp/dunes.png` and the sky "
        "box folder `temp/skyboxes/NissiBeach2/`; shaders `temp/linedraw3d.330.vert`, "
        "`temp/linedraw3d.330.frag`, `temp/universe.330.frag`; models `tmp/paatti/paatti.obj` (its materials "
        "beside it) and `tmp/paatti/paatti.jpg`.";
    return true;
}

// Initialising this static registers "druvo.obj" at program load.
static const bool registered_Obj = registerObj();

} // namespace reg_Obj

} // namespace Halix
