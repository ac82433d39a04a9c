#include "plintor/QuennetPyramid.h"

#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/DemoPartFactory.h>

#include <cmath>
#include <utility>

namespace Halix {

namespace {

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
    , bronzeMaterial(std::make_unique<MaterialColorPhong3d>())
    , sandstoneMaterial(std::make_unique<MaterialTexturePhong3d>())
    , crateMaterial(std::make_unique<MaterialLightmapsPhong3d>())
    , acidMaterial(std::make_unique<MaterialTexturePhong3d>())
    , desertMaterial(std::make_unique<MaterialLightmapsPhong3d_GridHeightmapDisplacement>())
{
    const JsonPath params = json.getAttribute("params", false);
    cameraKeyframes = params.readCameraKeyframes("cameraKeyframes", false, cameraKeyframes);
}

QuennetPyramid::QuennetPyramid(QuennetPyramid&& other)
    : DemoPart(std::move(other))
    , cameraKeyframes(std::move(other.cameraKeyframes))
    , created(other.created)
    , camera(other.camera)
    , input(other.input)
    , pyramid(std::move(other.pyramid))
    , stone(std::move(other.stone))
    , sphere(std::move(other.sphere))
    , lineShader(std::move(other.lineShader))
    , bronzeMaterial(std::move(other.bronzeMaterial))
    , sandstoneMaterial(std::move(other.sandstoneMaterial))
    , crateMaterial(std::move(other.crateMaterial))
    , acidMaterial(std::move(other.acidMaterial))
    , directionalLights(std::move(other.directionalLights))
    , pointLights(std::move(other.pointLights))
    , desert(std::move(other.desert))
    , desertMaterial(std::move(other.desertMaterial))
    , skybox(std::move(other.skybox))
{
    other.cameraKeyframes = CameraKeyframes();
    other.created = false;
    other.input = nullptr;
    other.directionalLights.clear();
    other.pointLights.clear();
}

QuennetPyramid& QuennetPyramid::operator=(QuennetPyramid&& other)
{
    if (this != &other) {
        destroy();
        DemoPart::operator=(std::move(other));
        cameraKeyframes = std::move(other.cameraKeyframes);
        created = other.created;
        camera = other.camera;
        input = other.input;
        pyramid = std::move(other.pyramid);
        stone = std::move(other.stone);
        sphere = std::move(other.sphere);
        lineShader = std::move(other.lineShader);
        bronzeMaterial = std::move(other.bronzeMaterial);
        sandstoneMaterial = std::move(other.sandstoneMaterial);
        crateMaterial = std::move(other.crateMaterial);
        acidMaterial = std::move(other.acidMaterial);
        directionalLights = std::move(other.directionalLights);
        pointLights = std::move(other.pointLights);
        desert = std::move(other.desert);
        desertMaterial = std::move(other.desertMaterial);
        skybox = std::move(other.skybox);
        other.cameraKeyframes = CameraKeyframes();
        other.created = false;
        other.input = nullptr;
        other.directionalLights.clear();
        other.pointLights.clear();
    }
    return *this;
}

QuennetPyramid::~QuennetPyramid() { QuennetPyramid::destroy(); }

void QuennetPyramid::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("QuennetPyramid", isCreated() == false, "Already created!");
    scene().create(window, *paths, UString("QuennetPyramid/camera.") + getInstanceStr(), sceneFiles);

    created = true;
    reset(window);
}

void QuennetPyramid::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("QuennetPyramid", isCreated() == true, "DemoPart must be created before calling reset()");
    directionalLights.clear();
    directionalLights.push_back(DesertPyramidScene::sunLight());
    pointLights.clear();
    pointLights.push_back(DesertPyramidScene::pointLightAt(Vector3f(5, 10, 15)));
    pointLights.push_back(DesertPyramidScene::pointLightAt(Vector3f(-10, 5, -15)));

    camera.reset(Vector3f(0, 0, 0), Vector3f(0, 1, 0), -90.0f, 0.0f);
    camera.setPosition(Vector3f(-5, 47, 5));
    camera.setOrientation(130.0f, 0.0f, true);
    camera.setProjectionPerspective(90.0f, Range<float>(1.0f, 1000.0f));
}

void QuennetPyramid::destroy()
{
    if (!created) {
        return;
    }
    scene().destroy();
    created = false;
}

bool QuennetPyramid::isCreated() const { return created; }

void QuennetPyramid::handleEvent(IWindowOpengl&, const FrameTimestamp&, const Event& event) { scene().look(event); }

void QuennetPyramid::handleInput(IWindowOpengl& window, const FrameTimestamp& time)
{
    scene().steer(window, time, false);

    const float a = static_cast<float>(static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0 * 30.0) *
                    0.017453292f;
    const float pi = 3.1415927f;
    pointLights[0].position = Vector3f(15.0f * std::cos(a), 10.0f, 15.0f * std::sin(a));
    pointLights[1].position = Vector3f(20.0f * std::cos(a + pi), 5.0f, 20.0f * std::sin(a + pi));
}

void QuennetPyramid::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    Render::clearScreen(RgbaColorf(0, 0, 0, 0), false, true);
    skybox.render(window, time, camera);
    Render::clearScreen(RgbaColorf(0, 0, 0, 0), false, true);

    desertMaterial->apply(window, time, camera, directionalLights, pointLights, noSpotLights);
    desertMaterial->updateModelMatrix(DesertPyramidScene::translation(Vector3f(0, -2, 0)));
    desert.render();

    sandstoneMaterial->apply(window, time, camera, directionalLights, pointLights, noSpotLights);
    sandstoneMaterial->updateModelMatrix(DesertPyramidScene::translation(Vector3f(15, 0, -15)));
    pyramid.render();

    const Matrix4x4f sphereModel = DesertPyramidScene::translation(Vector3f(15, 50, -15));
    acidMaterial->apply(window, time, camera, directionalLights, pointLights, noSpotLights);
    acidMaterial->updateModelMatrix(sphereModel);
    sphere.render();
    Render::debugNormals(window, time, camera, sphere, sphereModel);

    Render::debugGrid(window, time, camera, true, true, true);
}

DesertPyramidScene QuennetPyramid::scene()
{
    return DesertPyramidScene{camera,        input,           pyramid,         stone,         sphere,
                              lineShader,    *bronzeMaterial, *sandstoneMaterial, *crateMaterial, *acidMaterial,
                              desert,        *desertMaterial, skybox};
}

namespace reg_QuennetPyramid {

bool registerQuennetPyramid()
{
    DemoPartFactory::instance().creators["plintor.quennetpyramid"] =
        [](const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new QuennetPyramid(paths, json, jsonOrder, startOffset, priorityOffset);
    };
    return true;
}

static const bool registered_QuennetPyramid = registerQuennetPyramid();

} // namespace reg_QuennetPyramid

} // namespace Halix
