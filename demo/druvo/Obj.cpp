#include "druvo/Obj.h"

#include <Halix/Image/ColorGenerator.h>

#include <Halix/Input/InputController.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/DemoPartFactory.h>

#include <cmath>
#include <utility>

namespace Halix {

namespace {

// Direction and the movement-button queries of each of the six groups, fastest speed first; the x
// and z directions are the reverse of the pyramid scene's.
struct MovementGroup {
    Vector3f direction;
    int queries[3];
};
const MovementGroup movementGroups[6] = {
    {Vector3f(0, 0, -1), {13, 7, 1}}, {Vector3f(0, 0, 1), {14, 8, 2}},   {Vector3f(1, 0, 0), {15, 9, 3}},
    {Vector3f(-1, 0, 0), {16, 10, 4}}, {Vector3f(0, 1, 0), {17, 11, 5}}, {Vector3f(0, -1, 0), {18, 12, 6}},
};
const float movementSpeeds[3] = {18.0f, 9.0f, 3.0f};

PointLight pointLightAt(const Vector3f& position)
{
    return PointLight{position, 1.0f, 0.045f, 0.0075f, RgbaColorf(0.3f, 0.3f, 0.3f, 1), RgbaColorf(0.5f, 0.5f, 0.5f, 1),
                      RgbaColorf(0.5f, 0.5f, 0.5f, 1)};
}

Matrix4x4f translated(const Vector3f& offset)
{
    Matrix4x4f model = Matrix4x4f::Identity();
    model.translate(offset);
    return model;
}

} // namespace

Obj::Obj(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
                               int priorityOffset)
    : DemoPart(paths, json, jsonOrder, startOffset, priorityOffset)
    , bronzeMaterial(std::make_unique<MaterialColorPhong3d>())
    , sandstoneMaterial(std::make_unique<MaterialTexturePhong3d>())
    , crateMaterial(std::make_unique<MaterialLightmapsPhong3d>())
    , acidMaterial(std::make_unique<MaterialTexturePhong3d>())
    , desertMaterial(std::make_unique<MaterialLightmapsPhong3d_GridHeightmapDisplacement>())
    , modelMaterial(std::make_unique<MaterialTexturePhong3d>())
    , model(std::make_unique<Model>("Obj::modelPaatti"))
{
    // Any "params" object is accepted and ignored.
    json.getAttribute("params", false);
}

Obj::Obj(Obj&& other)
    : DemoPart(std::move(other))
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
    , modelMaterial(std::move(other.modelMaterial))
    , skybox(std::move(other.skybox))
    , model(std::move(other.model))
{
    other.created = false;
    other.input = nullptr;
    other.directionalLights.clear();
    other.pointLights.clear();
}

Obj& Obj::operator=(Obj&& other)
{
    if (this != &other) {
        destroy();
        DemoPart::operator=(std::move(other));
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
        modelMaterial = std::move(other.modelMaterial);
        skybox = std::move(other.skybox);
        model = std::move(other.model);
        other.created = false;
        other.input = nullptr;
        other.directionalLights.clear();
        other.pointLights.clear();
    }
    return *this;
}

Obj::~Obj() { Obj::destroy(); }

void Obj::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("Obj", isCreated() == false, "Already created!");
    const UString textures = paths->pathTextures();
    const UString shaders = paths->pathShaders();

    camera.create(&window, UString("Obj/camera.") + getInstanceStr(), false);
    VaoGenerator::cube3d(stone, Vector3f(1.27f, 0.71f, 1.27f), Vector3f(0, 0, 0), 31, RgbaColorf(1, 0.5f, 0.2f, 1),
                         false);
    VaoGenerator::sphere3d(sphere, 10.0f, 20, 20, Vector3f(0, 0, 0), 7);
    generatePyramid(50, Vector3f(1.27f, 0.71f, 1.27f), 0.0f, 0.0f);

    stone.bind();
    bronzeMaterial->create(window, PhongMaterialParam::bronze(), "", "", "");
    sandstoneMaterial->create(window, textures + "temp/sandstone256.jpg", PhongMaterialParam::gold(), "",
                              "", "");
    crateMaterial->create(window, textures + "temp/crate-diffuse.png", textures + "temp/crate-specular.png",
                          PhongMaterialParam::gold(), "", "", "");
    acidMaterial->create(window, textures + "temp/acid.png", PhongMaterialParam::gold(), "", "", "");
    desertMaterial->create(window, textures + "temp/sandstone256.jpg", textures + "temp/sand-specular.png",
                           textures + "temp/dunes.png", 50.0f, PhongMaterialParam::gold(), "", "", "");
    lineShader.createFromFiles(shaders + "temp/linedraw3d.330.vert", shaders + "temp/linedraw3d.330.frag", true);
    lineShader.linkProgram();
    Vao::unbind();

    VaoGenerator::gridPlane3d(desert, Vector2f(1, 1), Vector2i(512, 512), Vector2f(256, 256), Vector3f(0, -13, 0), 31,
                              RgbaColorf(1, 0, 0, 1));
    input = window.getInputController();
    skybox.createFromPath(window, textures + "temp/skyboxes/NissiBeach2/", camera, false, false, true);
    skybox.changeShaders(paths->pathShadersHalix() + "render/material/texture3d.330.vert",
                         shaders + "temp/universe.330.frag");
    loadObj(window);

    created = true;
    reset(window);
}

void Obj::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("Obj", isCreated() == true, "DemoPart must be created before calling reset()");
    directionalLights.clear();
    directionalLights.push_back(DirectionalLight{Vector3f(1, -1, -1), RgbaColorf(0.3f, 0.3f, 0.3f, 1),
                                                 RgbaColorf(0.5f, 0.5f, 0.5f, 1), RgbaColorf(0.5f, 0.5f, 0.5f, 1)});
    pointLights.clear();
    pointLights.push_back(pointLightAt(Vector3f(5, 10, 15)));
    pointLights.push_back(pointLightAt(Vector3f(-10, 5, -15)));
    pointLights.push_back(pointLightAt(Vector3f(10, 60, -15)));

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
    model->destroy();
    modelMaterial->destroy();
    skybox.destroy();
    desertMaterial->destroy();
    desert.destroy();
    pyramid.destroy();
    sphere.destroy();
    stone.destroy();
    lineShader.destroy();
    acidMaterial->destroy();
    crateMaterial->destroy();
    sandstoneMaterial->destroy();
    bronzeMaterial->destroy();
    camera.destroy();
    created = false;
}

bool Obj::isCreated() const { return created; }

void Obj::handleEvent(IWindowOpengl&, const FrameTimestamp&, const Event& event)
{
    if (event.type != Event::Mouse) {
        return;
    }
    if (event.mouse.kind == 1) {
        const float x = event.mouse.dx;
        const float y = event.mouse.dy;
        if (std::fabs(x) < 100.0f && std::fabs(y) < 100.0f) {
            camera.processMouseMovement(-x, y, true);
        }
    } else if (event.mouse.kind == 3) {
        camera.processMouseScroll(event.mouse.wheelX);
    }
}

void Obj::handleInput(IWindowOpengl& window, const FrameTimestamp& time)
{
    const float dt = static_cast<float>(static_cast<double>(time.dt.asMicroseconds()) / 1000000.0);
    if (input != nullptr) {
        for (const MovementGroup& group : movementGroups) {
            for (int speed = 0; speed < 3; ++speed) {
                if (input->getButtonDown(window.getMovementButton(group.queries[speed]))) {
                    const float v = movementSpeeds[speed];
                    const Vector3f& d = group.direction;
                    camera.movePosition(Vector3f(d.x * v, d.y * v, d.z * v), dt);
                    break;
                }
            }
        }
    }
}

void Obj::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    Render::clearScreen(ColorGenerator::getColor(ColorRgb::blenderbackground), true, true);
    modelMaterial->apply(window, time, camera, directionalLights, pointLights, noSpotLights);
    modelMaterial->updateModelMatrix(translated(Vector3f(15, 40, -15)));
    model->render(window);
    Render::debugGrid(window, time, camera, true, true, true);
}

void Obj::loadObj(IWindowOpengl& window)
{
    const UString folder = paths->pathModels() + "tmp/paatti/";
    model->createFromFileObj(window, folder + "paatti.obj", folder);
    modelMaterial->create(window, paths->pathModels() + "tmp/paatti/paatti.jpg", PhongMaterialParam::whiteRubber(),
                          "", "", "");
}

// [SECTION] stone pyramid

void Obj::addStone(const Vector3f& position, Vector3f size)
{
    VaoGenerator::cube3d(pyramid, size, position, 31, RgbaColorf(0, 0, 0, 0), true);
}

void Obj::generatePyramidLayer(const Vector3f& size, int layer, float baseHeight)
{
    const float yc = baseHeight + size.y * 0.5f;
    if (layer <= 0) {
        return;
    }
    if (layer == 1) {
        addStone(Vector3f(0, yc, 0), size);
        return;
    }
    const float x0 = static_cast<float>(1 - layer) * size.x * 0.5f;
    const float z0 = static_cast<float>(1 - layer) * size.z * 0.5f;
    const float last = static_cast<float>(layer - 1);
    for (int i = 0; i < layer; ++i) {
        const float x = x0 + static_cast<float>(i) * size.x;
        addStone(Vector3f(x, yc, z0), size);
        addStone(Vector3f(x, yc, z0 + last * size.z), size);
    }
    for (int j = 1; j <= layer - 2; ++j) {
        const float z = z0 + static_cast<float>(j) * size.z;
        addStone(Vector3f(x0, yc, z), size);
        addStone(Vector3f(x0 + last * size.x, yc, z), size);
    }
}

void Obj::generatePyramid(int layerCount, const Vector3f& size, float, float)
{
    // 1 + 2 L (L - 1) stones of 24 vertices and 36 indices, written once.
    const int stones = 1 + 2 * layerCount * (layerCount - 1);
    pyramid.reservePending(24 * stones, 36 * stones);
    for (int n = 1; n <= layerCount; ++n) {
        generatePyramidLayer(size, n, static_cast<float>(layerCount - n) * size.y);
    }
    pyramid.applyAppendedData(0x88E4);
}

namespace reg_Obj {

bool registerObj()
{
    DemoPartFactory::instance().creators["druvo.obj"] =
        [](const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new Obj(paths, json, jsonOrder, startOffset, priorityOffset);
    };
    return true;
}

static const bool registered_Obj = registerObj();

} // namespace reg_Obj

} // namespace Halix
