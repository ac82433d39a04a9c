/*
 * Shared state and helpers for parts that fly a camera among textured cubes. A concrete part calls
 * beginCreate, the loaders and buildCubes in its own order, then finishCreate, which marks the
 * part created and resets the camera. handleInput and handleEvent drive the camera from the
 * movement buttons and the mouse. spinRadians and spinMatrix place each turning cube, and
 * beginCubePass prepares the program for drawing. The cube mesh holds a pointer to this object's
 * meshTexture, so both moves repoint it and leave the source empty.
 */
#include "experiments/FpsCubePart.h"

#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/AspectRatio.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Input/InputController.h>
#include <Halix/Math/Degree.h>
#include <Halix/Math/Range.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/FrameTimestamp.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>

#include <cmath>
#include <utility>

namespace Halix {

const Vector3f FpsCubePart::spinAxis(0.8638684f, 0.25916055f, 0.4319342f);
const Vector3f FpsCubePart::extraSpinAxis(0.93205464f, 0.18641093f, 0.3106849f);

// Only the address of `directions` is kept, so the array must outlive the part. The vertex array,
// mesh and model get ids that start with the prefix.
FpsCubePart::FpsCubePart(const char* component, const UString& idPrefix, const Vector3f (&directions)[6],
                         const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                         int priorityOffset)
    : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
    , component(component)
    , idPrefix(idPrefix)
    , directions(&directions)
    , created(false)
    , input(nullptr)
    , cubeVao(idPrefix + " vaoCube")
    , cubeMesh(idPrefix + " testCubeMesh")
    , model(idPrefix + " testModel")
{
}

// component and idPrefix are copied and `directions` is shared, so source and target name the same
// array.
FpsCubePart::FpsCubePart(FpsCubePart&& other)
    : DemoPart(std::move(other))
    , component(other.component)
    , idPrefix(other.idPrefix)
    , directions(other.directions)
    , created(other.created)
    , camera(std::move(other.camera))
    , input(other.input)
    , cubeVao(std::move(other.cubeVao))
    , cubePositions(std::move(other.cubePositions))
    , texture(std::move(other.texture))
    , meshTexture(std::move(other.meshTexture))
    , cubeMesh(std::move(other.cubeMesh))
    , model(std::move(other.model))
    , program(std::move(other.program))
{
    finishMoveFrom(other);
}

FpsCubePart& FpsCubePart::operator=(FpsCubePart&& other)
{
    if (this == &other) {
        return *this;
    }
    // The qualified call runs this class's destroy and releases the target's resources before they
    // are overwritten.
    FpsCubePart::destroy();
    created = other.created;
    camera = std::move(other.camera);
    input = other.input;
    cubeVao = std::move(other.cubeVao);
    cubePositions = std::move(other.cubePositions);
    texture = std::move(other.texture);
    meshTexture = std::move(other.meshTexture);
    cubeMesh = std::move(other.cubeMesh);
    model = std::move(other.model);
    program = std::move(other.program);
    finishMoveFrom(other);
    return *this;
}

// After a move, the mesh's texture list can still hold the source's meshTexture address, so it is
// pointed back at this object's own member.
void FpsCubePart::finishMoveFrom(FpsCubePart& other)
{
    // The mesh borrowed the source's own texture member.
    for (Texture*& borrowed : cubeMesh.getTextures()) {
        if (borrowed == &other.meshTexture) {
            borrowed = &meshTexture;
        }
    }
    // With these cleared, the source's destroy returns early and releases nothing that was moved
    // away.
    other.created = false;
    other.input = nullptr;
    other.cubePositions.clear();
}

FpsCubePart::~FpsCubePart()
{
    FpsCubePart::destroy();
}

void FpsCubePart::beginCreate(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG(component, isCreated() == false, "Already created!");
    // The camera must exist before finishCreate, because reset moves it.
    camera.create(&window, idPrefix + "/camera." + getInstanceStr(), false);
    input = window.getInputController();
}

void FpsCubePart::loadTexture(IWindowOpengl& window, Texture& target, const UString& path)
{
    const TextureParameters parameters("texture", TexturePixelFormat::Auto, MinFilter::NearestMipmapLinear,
                                       MagFilter::Linear, WrapStyle::Repeat, WrapStyle::Repeat, false);
    target.createFromFile(window, path, parameters, TexturePixelFormat::Auto, false, AspectRatio());
    target.setMinFilter(MinFilter::Linear);
    target.setMagFilter(MagFilter::Linear);
}

void FpsCubePart::buildCubes()
{
    const Vector3f size(0.75f, 0.75f, 0.75f);
    const Vector3f centre(0.0f, 0.0f, 0.0f);
    const RgbaColorf colour(1.0f, 0.5f, 0.2f, 1.0f);
    VaoGenerator::cube3d(cubeMesh.getVao(), size, centre, 31, colour, false);
    // The mesh keeps only this pointer to a member, which is why finishMoveFrom must repoint it
    // after every move.
    cubeMesh.getTextures().push_back(&meshTexture);
    // The same cube is built a second time into a vertex array of its own, separate from the mesh.
    VaoGenerator::cube3d(cubeVao, size, centre, 31, colour, false);

    // After spinMatrix scales by 1.5, the third entry (0.75, 0.75, 0.75) ends up centred at
    // (1.125, 1.125, 1.125).
    static const Vector3f table[cubePositionCount] = {
        {0.0f, 0.0f, 0.0f},     {0.5f, -0.5f, -3.0f},   {0.75f, 0.75f, 0.75f},   {0.75f, -0.75f, -0.75f},
        {0.75f, 0.75f, -0.75f}, {-0.75f, 0.75f, 0.75f}, {-0.75f, -0.75f, 0.75f}, {-0.75f, 0.75f, -0.75f},
        {0.75f, -0.75f, 0.75f}, {-0.75f, -0.75f, -0.75f}};
    // The positions are appended, so calling this twice would leave 20 of them.
    cubePositions.insert(cubePositions.end(), table, table + cubePositionCount);
}

void FpsCubePart::loadProgram()
{
    program.createFromFiles(paths->pathShadersHalix() + "render/material/texture3d.330.vert",
                            paths->pathShadersHalix() + "render/material/texture3d.330.frag", true);
}

void FpsCubePart::finishCreate(IWindowOpengl& window)
{
    // This must be set before reset, because reset asserts that the part is created.
    created = true;
    reset(window);
}

void FpsCubePart::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG(component, isCreated() == true, "DemoPart must be created before calling reset()");
    camera.reset(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), -90.0f, 0.0f);
    camera.setPosition(Vector3f(0.0f, 0.0f, 3.0f));
    camera.setProjectionPerspective(90.0f, Range<float>(0.001f, 100.0f));
}

void FpsCubePart::destroy()
{
    // Returning early makes a second destroy, or a destroy after a move, do nothing.
    if (!created) {
        return;
    }
    releaseResources();
}

void FpsCubePart::releaseResources()
{
    program.destroy();
    model.destroy();
    cubePositions.clear();
    cubeVao.destroy();
    cubeMesh.destroy();
    meshTexture.destroy();
    texture.destroy();
    // The pointer is cleared so that handleInput stops touching the controller.
    input = nullptr;
    camera.destroy();
    // With the flag cleared, beginCreate's assertion allows the part to be created again.
    created = false;
}

bool FpsCubePart::isCreated() const
{
    return created;
}

void FpsCubePart::handleInput(IWindowOpengl& window, const FrameTimestamp& time)
{
    // The controller is null until beginCreate and after releaseResources or a move.
    if (input == nullptr) {
        return;
    }
    // The frame step is converted from microseconds to seconds.
    const float dt = static_cast<float>(static_cast<double>(time.dt.asMicroseconds()) / 1000000.0);
    for (int button = 0; button < 6; ++button) {
        // Button button + 1 maps to directions[button], so button 1 uses the first direction.
        if (input->getButtonDown(window.getMovementButton(button + 1))) {
            camera.movePosition((*directions)[button], dt);
        }
    }
}

void FpsCubePart::handleEvent(IWindowOpengl&, const FrameTimestamp&, const Event& event)
{
    if (event.type != Event::Mouse) {
        return;
    }
    if (event.mouse.kind == 1) {
        // A jump of 100 or more on either axis is dropped entirely rather than clamped.
        if (std::fabs(event.mouse.dx) < 100.0f && std::fabs(event.mouse.dy) < 100.0f) {
            camera.processMouseMovement(event.mouse.dx, -event.mouse.dy, true);
        }
    } else if (event.mouse.kind == 3) {
        // Only the horizontal wheel amount is used; vertical wheel movement has no effect.
        camera.processMouseScroll(event.mouse.wheelX);
    }
}

float FpsCubePart::spinRadians(const FrameTimestamp& time)
{
    // The part time in seconds is multiplied by 30, so 2 s gives 60 degrees.
    const float degrees = static_cast<float>(static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0 * 30.0);
    // Degrees are converted to radians, so 60 degrees becomes about 1.0472.
    return degrees * 0.017453292f;
}

Matrix4x4f FpsCubePart::spinMatrix(const Vector3f& position, float radians, const Vector3f& unitAxis)
{
    Matrix4x4f matrix = Matrix4x4f::Identity();
    matrix.scale(1.5f);
    matrix.translate(position);
    matrix.rotate(radians, unitAxis);
    return matrix;
}

void FpsCubePart::beginCubePass(IWindowOpengl& window)
{
    // The uniform names are built once and then reused every frame.
    static const UString diffuseTexture("material.diffuseTexture");
    static const UString view("view");
    static const UString projection("projection");
    program.useProgram();
    // The sampler reads texture unit 0, where the texture is expected to be bound.
    program.setUniformi(diffuseTexture, 0, true);
    program.setUniform(view, camera.getViewMatrix(), true);
    // This projection is computed here every pass and does not come from the camera's own 90
    // degree projection that reset sets.
    program.setUniform(projection,
                       Matrix4x4f::perspectiveProjection(window.getAspectRatio(), Degree(45.0f), 0.1f, 100.0f), true);
    texture.bind();
    // The depth test is turned back on here for the 3D cubes after any 2D drawing.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
}

} // namespace Halix
