/*
 * Builds, drives and tears down a lit desert scene. create makes the camera, the vertex arrays,
 * five materials, a line shader and the sky box; the camera comes before the sky box that is
 * created with it, and the materials are made while the stone's array is bound. Each frame, steer
 * turns held movement buttons into camera motion and look turns mouse events into turning and
 * zooming. destroy releases everything create made. The materials sit behind owning pointers that
 * are never left empty, so moving a scene hands its materials over and gives the source fresh ones
 * it can still destroy or build again.
 */
#include "scenes/DesertPyramidScene.h"

#include "scenes/StonePyramid.h"

#include <Halix/Camera/CameraFps.h>
#include <Halix/Input/InputController.h>
#include <Halix/Material/MaterialColorPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement.h>
#include <Halix/Material/MaterialTexturePhong3d.h>
#include <Halix/Material/PhongMaterialParam.h>
#include <Halix/Model/Skybox.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/FrameTimestamp.h>
#include <Halix/Window/IWindowOpengl.h>

#include <cmath>
#include <utility>

namespace Halix {

namespace {

// One size is shared by the single stone array and every pyramid stone, so the two match exactly.
const Vector3f stoneSize(1.27f, 0.71f, 1.27f);

// Direction and the movement-button queries of each of the six groups, fastest speed first.
struct MovementGroup {
    Vector3f direction;
    int queries[3];
};
// steer tries a row's three queries in array order and stops at the first one that is held; that
// query's index picks the entry in movementSpeeds.
const MovementGroup movementGroups[6] = {
    {Vector3f(0, 0, 1), {13, 7, 1}},  {Vector3f(0, 0, -1), {14, 8, 2}}, {Vector3f(-1, 0, 0), {15, 9, 3}},
    {Vector3f(1, 0, 0), {16, 10, 4}}, {Vector3f(0, 1, 0), {17, 11, 5}}, {Vector3f(0, -1, 0), {18, 12, 6}},
};
// Indexed by the same position as MovementGroup::queries; steer scales the row's unit direction by
// the chosen entry, e.g. index 1 in the +z row gives (0, 0, 9).
const float movementSpeeds[3] = {18.0f, 9.0f, 3.0f};

} // namespace

// Every material is allocated here, so each pointer is non-null from construction on and create
// and destroy dereference them without checks.
DesertPyramidScene::DesertPyramidScene(const char* idPrefix)
    : pyramid(UString(idPrefix) + "::vaoPyramid")
    , stone(UString(idPrefix) + "::vaoStone")
    , sphere(UString(idPrefix) + "::vaoSphere")
    , bronzeMaterial(std::make_unique<MaterialColorPhong3d>())
    , sandstoneMaterial(std::make_unique<MaterialTexturePhong3d>())
    , crateMaterial(std::make_unique<MaterialLightmapsPhong3d>())
    , acidMaterial(std::make_unique<MaterialTexturePhong3d>())
    , desert(UString(idPrefix) + "::vaoDesert")
    , desertMaterial(std::make_unique<MaterialLightmapsPhong3d_GridHeightmapDisplacement>())
{
}

// Members start default-constructed, with the material pointers empty, and takeOver then fills
// every one of them from other.
DesertPyramidScene::DesertPyramidScene(DesertPyramidScene&& other) { takeOver(other); }

DesertPyramidScene& DesertPyramidScene::operator=(DesertPyramidScene&& other)
{
    // Self-assignment is skipped: takeOver would otherwise move members onto themselves and swap
    // this scene's own materials for fresh ones.
    if (this != &other) {
        takeOver(other);
    }
    return *this;
}

DesertPyramidScene::~DesertPyramidScene() = default;

void DesertPyramidScene::takeOver(DesertPyramidScene& other)
{
    camera = other.camera;
    // The source keeps no controller, so a later steer on it returns at once.
    input = std::exchange(other.input, nullptr);
    pyramid = std::move(other.pyramid);
    stone = std::move(other.stone);
    sphere = std::move(other.sphere);
    lineShader = std::move(other.lineShader);
    // Each material is exchanged for a newly allocated one rather than moved out, so the source's
    // destroy, which dereferences every material pointer, still has objects to call.
    bronzeMaterial = std::exchange(other.bronzeMaterial, std::make_unique<MaterialColorPhong3d>());
    sandstoneMaterial = std::exchange(other.sandstoneMaterial, std::make_unique<MaterialTexturePhong3d>());
    crateMaterial = std::exchange(other.crateMaterial, std::make_unique<MaterialLightmapsPhong3d>());
    acidMaterial = std::exchange(other.acidMaterial, std::make_unique<MaterialTexturePhong3d>());
    desert = std::move(other.desert);
    desertMaterial = std::exchange(other.desertMaterial,
                                   std::make_unique<MaterialLightmapsPhong3d_GridHeightmapDisplacement>());
    skybox = std::move(other.skybox);
}

void DesertPyramidScene::create(IWindowOpengl& window, const DemoPaths& paths, const UString& cameraId,
                                const DesertPyramidFiles& files,
                                const std::function<UString(DemoPaths::Folder, const UString&)>& find)
{
    // These fix the folder so each call below names only a file; find returns the full path that
    // the layer call receives.
    const auto texture = [&find](const char* name) { return find(DemoPaths::Folder::Textures, name); };
    const auto shader = [&find](const char* name) { return find(DemoPaths::Folder::Shaders, name); };

    // The camera comes first because the sky box at the end is created with it.
    camera.create(&window, cameraId, false);
    VaoGenerator::cube3d(stone, stoneSize, Vector3f(0, 0, 0), 31, RgbaColorf(1, 0.5f, 0.2f, 1), false);
    VaoGenerator::sphere3d(sphere, 10.0f, 20, 20, Vector3f(0, 0, 0), 7);
    // 50 layers of stoneSize make 4901 stones; the base layer rests on y = 0 and the top stone
    // rests 49 stone heights up, at 49 x 0.71 = 34.79.
    StonePyramid::generatePyramid(pyramid, 50, stoneSize);

    // The materials and the line shader are built with the stone's vertex array bound.
    stone.bind();
    bronzeMaterial->create(window, PhongMaterialParam::bronze(), "", "", "");
    sandstoneMaterial->create(window, texture(files.sandstone), PhongMaterialParam::gold(), "", "", "");
    crateMaterial->create(window, texture(files.crateDiffuse), texture(files.crateSpecular), PhongMaterialParam::gold(),
                          "", "", "");
    acidMaterial->create(window, texture(files.acid), PhongMaterialParam::gold(), "", "", "");
    desertMaterial->create(window, texture(files.sandstone), texture(files.sandSpecular), texture(files.dunes), 50.0f,
                           PhongMaterialParam::gold(), "", "", "");
    // Compiled from the two files, then linked before the stone's array is unbound.
    lineShader.createFromFiles(shader(files.lineVertex), shader(files.lineFragment), true);
    lineShader.linkProgram();
    Vao::unbind();

    VaoGenerator::gridPlane3d(desert, Vector2f(1, 1), Vector2i(512, 512), Vector2f(256, 256), Vector3f(0, -13, 0), 31,
                              RgbaColorf(1, 0, 0, 1));
    // steer does nothing while this pointer is null, that is, before create has run and on a
    // moved-from scene.
    input = window.getInputController();
    skybox.createFromPath(window, texture(files.skybox), camera, false, false, true);
    // The sky box's vertex shader is the engine's texture3d shader found through paths; only the
    // fragment shader comes from the scene's files.
    skybox.changeShaders(paths.pathShadersHalix() + "render/material/texture3d.330.vert", shader(files.skyboxFragment));
}

// Runs roughly in the reverse order of create, and the sky box, which was created with the camera,
// is released before it. The material objects stay allocated after their destroy calls, so create
// can run again on the same scene.
void DesertPyramidScene::destroy()
{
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
}

void DesertPyramidScene::steer(IWindowOpengl& window, const FrameTimestamp& time, bool flipXz)
{
    // Before create, and on a moved-from scene, there is no controller to query.
    if (input == nullptr) {
        return;
    }
    // Frame time in seconds, computed in double: a 16667 µs frame gives dt = 0.016667.
    const float dt = static_cast<float>(static_cast<double>(time.dt.asMicroseconds()) / 1000000.0);
    // Applied only to the x and z parts; the two vertical rows are never flipped.
    const float xz = flipXz ? -1.0f : 1.0f;
    for (const MovementGroup& group : movementGroups) {
        for (int speed = 0; speed < 3; ++speed) {
            // Rows are independent, so holding a +z and a -z button moves the camera by both in
            // the same frame. Within a row, the break keeps only the first held query: with
            // queries 13 and 1 both held, speed 18 applies.
            if (input->getButtonDown(window.getMovementButton(group.queries[speed]))) {
                const float v = movementSpeeds[speed];
                const Vector3f& d = group.direction;
                // Example: the -x row at speed 3 with flipXz passes (3, 0, 0), since -1 x -1 x 3 =
                // 3.
                camera.movePosition(Vector3f(d.x * xz * v, d.y * v, d.z * xz * v), dt);
                break;
            }
        }
    }
}

void DesertPyramidScene::look(const Event& event)
{
    if (event.type != Event::Mouse) {
        return;
    }
    // Kind 1 events supply dx and dy and kind 3 events supply wheelX; every other kind is ignored.
    if (event.mouse.kind == 1) {
        const float x = event.mouse.dx;
        const float y = event.mouse.dy;
        // Both deltas must be under 100 in size; dx = 150 with dy = 2 is dropped whole rather than
        // clamped.
        if (std::fabs(x) < 100.0f && std::fabs(y) < 100.0f) {
            // x is negated before the camera receives it, while y passes unchanged.
            camera.processMouseMovement(-x, y, true);
        }
    } else if (event.mouse.kind == 3) {
        camera.processMouseScroll(event.mouse.wheelX);
    }
}

Matrix4x4f DesertPyramidScene::translation(const Vector3f& offset)
{
    // Starting from identity leaves the offset as the matrix's only transform.
    Matrix4x4f model = Matrix4x4f::Identity();
    model.translate(offset);
    return model;
}

} // namespace Halix
