/*
 * Static helpers for the free-flying cube scenes that work on a camera, program, vertex array and
 * texture passed in by the caller, rather than owned ones: they fill cube positions, build a cube,
 * load a texture, move and turn the camera, spin cubes and set up the cube pass. They keep no
 * state of their own, so callers must create the objects and keep them alive.
 */
#include "experiments/FpsCubeScene.h"

#include <Halix/Camera/CameraFps.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/AspectRatio.h>
#include <Halix/Input/InputController.h>
#include <Halix/Math/Degree.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/FrameTimestamp.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>

#include <cmath>

namespace Halix {

const Vector3f FpsCubeScene::spinAxis(0.8638684f, 0.25916055f, 0.4319342f);
const Vector3f FpsCubeScene::extraSpinAxis(0.93205464f, 0.18641093f, 0.3106849f);

// The ten positions are appended, so the vector keeps whatever it held before.
void FpsCubeScene::appendCubePositions(std::vector<Vector3f>& positions)
{
    static const Vector3f table[cubePositionCount] = {
        {0.0f, 0.0f, 0.0f},      {0.5f, -0.5f, -3.0f},     {0.75f, 0.75f, 0.75f},  {0.75f, -0.75f, -0.75f},
        {0.75f, 0.75f, -0.75f},  {-0.75f, 0.75f, 0.75f},   {-0.75f, -0.75f, 0.75f}, {-0.75f, 0.75f, -0.75f},
        {0.75f, -0.75f, 0.75f},  {-0.75f, -0.75f, -0.75f}};
    positions.insert(positions.end(), table, table + cubePositionCount);
}

void FpsCubeScene::buildCube(Vao& vao)
{
    // This builds an orange cube of edge 0.75 centred at the origin, using vertex stream mask 31.
    VaoGenerator::cube3d(vao, Vector3f(0.75f, 0.75f, 0.75f), Vector3f(0.0f, 0.0f, 0.0f), 31,
                         RgbaColorf(1.0f, 0.5f, 0.2f, 1.0f), false);
}

void FpsCubeScene::loadTexture(IWindowOpengl& window, Texture& texture, const UString& path)
{
    // The texture loads with mipmaps and repeating edges; right after loading, both filters are
    // switched to linear.
    const TextureParameters parameters("texture", TexturePixelFormat::Auto, MinFilter::NearestMipmapLinear,
                                       MagFilter::Linear, WrapStyle::Repeat, WrapStyle::Repeat, false);
    texture.createFromFile(window, path, parameters, TexturePixelFormat::Auto, false, AspectRatio());
    texture.setMinFilter(MinFilter::Linear);
    texture.setMagFilter(MagFilter::Linear);
}

void FpsCubeScene::moveCamera(IWindowOpengl& window, const InputController* input, CameraFps& camera,
                              const Vector3f (&directions)[6], float dt)
{
    // A null controller, such as one not yet taken from the window, moves nothing.
    if (input == nullptr) {
        return;
    }
    for (int button = 0; button < 6; ++button) {
        // Button button + 1 moves the camera by directions[button] scaled by dt; every held button
        // adds its move.
        if (input->getButtonDown(window.getMovementButton(button + 1))) {
            camera.movePosition(directions[button], dt);
        }
    }
}

void FpsCubeScene::turnCamera(CameraFps& camera, const Event& event)
{
    if (event.type != Event::Mouse) {
        return;
    }
    if (event.mouse.kind == 1) {
        // Mouse motion of 100 or more on either axis is ignored; the vertical amount is inverted
        // before turning the camera.
        if (std::fabs(event.mouse.dx) < 100.0f && std::fabs(event.mouse.dy) < 100.0f) {
            camera.processMouseMovement(event.mouse.dx, -event.mouse.dy, true);
        }
    } else if (event.mouse.kind == 3) {
        camera.processMouseScroll(event.mouse.wheelX);
    }
}

float FpsCubeScene::spinRadians(const FrameTimestamp& time)
{
    // The part time in seconds is multiplied by 30 degrees, so 3 s gives 90 degrees.
    const float degrees = static_cast<float>(static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0 * 30.0);
    // Degrees are converted to radians, so 90 degrees gives about 1.5708.
    return degrees * 0.017453292f;
}

Matrix4x4f FpsCubeScene::spinMatrix(const Vector3f& position, float radians, const Vector3f& unitAxis)
{
    // The matrix scales by 1.5 first, then translates, then rotates about the given unit axis.
    Matrix4x4f model = Matrix4x4f::Identity();
    model.scale(1.5f);
    model.translate(position);
    model.rotate(radians, unitAxis);
    return model;
}

// The caller picks the texture to bind, and the program must already be built.
void FpsCubeScene::beginCubePass(IWindowOpengl& window, ShaderProgram& program, const CameraFps& camera,
                                 const Texture& texture)
{
    static const UString diffuseTexture("material.diffuseTexture");
    static const UString view("view");
    static const UString projection("projection");
    program.useProgram();
    program.setUniformi(diffuseTexture, 0, true);
    program.setUniform(view, camera.getViewMatrix(), true);
    // The projection is fixed at 45 degrees over the window's aspect ratio, independent of the
    // camera's own projection.
    program.setUniform(projection,
                       Matrix4x4f::perspectiveProjection(window.getAspectRatio(), Degree(45.0f), 0.1f, 100.0f), true);
    texture.bind();
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
}

} // namespace Halix
