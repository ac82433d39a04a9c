/*
 * Tunnel draws a pink frame in three layers: randomly scattered sprites, rings of small turning
 * quads, then the spinning cubes and mesh from FpsCubePart. create builds the sprites around the
 * part's texture, and destroy and releaseResources take them down again. The moves point each
 * moved sprite at the target's own texture. render reads only the frame's elapsed time and the
 * camera, which it also nudges each frame. A static initializer registers the part with the
 * factory and the reference under "corvodrift.tunnel".
 */
#include "corvodrift/Tunnel.h"

#include <Halix/Input/InputController.h>
#include <Halix/Math/Align.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Range.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/ClearFlag.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace Halix {

namespace {

// Camera-local directions of movement buttons 1 to 6.
const Vector3f movementDirections[6] = {{0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 3.0f}, {3.0f, 0.0f, 0.0f},
                                        {-3.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, -3.0f, 0.0f}};

// One rand() value spread uniformly over [-500, 500).
float randomCoordinate()
{
    // The factor 1/2^31 maps rand() onto [0, 1) only while RAND_MAX is below 2^31. Scaling by 1000
    // and shifting by 500 then gives [-500, 500).
    return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f) * 1000.0f - 500.0f;
}

} // namespace

Tunnel::Tunnel(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
    : FpsCubePart("Tunnel", "Tunnel", movementDirections, paths, partJson, jsonOrder, startOffset, priorityOffset)
{
}

// The sprites keep the address of the texture they were made from, so each one is rebuilt from
// this object's texture after the move.
Tunnel::Tunnel(Tunnel&& other) : FpsCubePart(std::move(other)), sprites(std::move(other.sprites))
{
    for (Sprite3d& sprite : sprites) {
        sprite.createFromTexture(&texture);
    }
    // The source is emptied so its destructor cannot destroy the sprites now held here.
    other.sprites.clear();
}

Tunnel& Tunnel::operator=(Tunnel&& other)
{
    if (this != &other) {
        // The target's own sprites and base resources are released before anything is moved over
        // them.
        Tunnel::destroy();
        FpsCubePart::operator=(std::move(other));
        sprites = std::move(other.sprites);
        for (Sprite3d& sprite : sprites) {
            sprite.createFromTexture(&texture);
        }
        other.sprites.clear();
    }
    return *this;
}

Tunnel::~Tunnel()
{
    Tunnel::destroy();
}

void Tunnel::create(IWindowOpengl& window)
{
    beginCreate(window);
    // On any failure, the half-built vertex array binding and every resource made so far are
    // released before the exception goes on.
    try {
        const UString image = findFile(DemoPaths::Folder::Textures, imageFile);
        loadTexture(window, texture, image);
        loadTexture(window, meshTexture, image);
        buildCubes();
        cubeVao.bind();
        loadProgram();
        program.linkProgram();
        Vao::unbind();

        sprites.reserve(spriteCount);
        for (int i = 0; i < spriteCount; ++i) {
            Sprite3d sprite;
            sprite.createFromTexture(&texture);
            // Of the six values drawn per sprite, the first three are discarded and the next three
            // set z, then y, then x. Changing this order moves every sprite.
            std::rand();
            std::rand();
            std::rand();
            const float z = randomCoordinate();
            const float y = randomCoordinate();
            const float x = randomCoordinate();
            sprite.setPosition(Vector3f(x, y, z));
            sprites.push_back(sprite);
            // The local copy is destroyed only after its copy has been pushed into the vector.
            sprite.destroy();
        }
    } catch (...) {
        Vao::unbind();
        releaseResources();
        throw;
    }
    finishCreate(window);
}

void Tunnel::destroy()
{
    // This guard makes destroy a no-op before create and after an earlier destroy, so the
    // destructor is harmless on a moved-from object.
    if (!created) {
        return;
    }
    releaseResources();
}

void Tunnel::releaseResources()
{
    for (Sprite3d& sprite : sprites) {
        sprite.destroy();
    }
    sprites.clear();
    FpsCubePart::releaseResources();
}

float Tunnel::ringRadius(int ring, float t)
{
    // The phase is the second within a five-second cycle plus its fraction. For t = 7.25, 7 % 5 =
    // 2 gives a phase of 2.25, so ring 3 has radius 0.005 - 0.003 - 0.00225 = -0.00025.
    const float whole = std::floor(t);
    const float phase = static_cast<float>(static_cast<long long>(whole) % 5) + (t - whole);
    return (0.005f - 0.001f * static_cast<float>(ring)) - 0.001f * phase;
}

void Tunnel::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    // The elapsed microseconds are turned into seconds, so t = 2.5 at 2,500,000 µs.
    const float t = static_cast<float>(static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0);

    Render::clearScreen(ClearFlag::ColorDepthStencil, RgbaColorf(1.0f, 0.41f, 0.71f, 1.0f));
    // With depth testing off, sprites, rings and then cubes are drawn in submission order, while
    // depth writes stay on.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);

    for (Sprite3d& sprite : sprites) {
        sprite.render(window, time, camera);
    }

    Opengl::blend(BlendMode::Transcluent);
    const Align centre{AlignHorizontal::Center, AlignVertical::Center};
    for (int h = 0; h < ringCount; ++h) {
        const float r = ringRadius(h, t);
        for (int n = 0; n < ringItemCount; ++n) {
            // Item 1 of 50 gets turn 7.2. Each quad is also rotated by turn - 180 + 25 t degrees,
            // so the quads spin at 25 degrees per second.
            const float turn = static_cast<float>(n) / static_cast<float>(ringItemCount) * 360.0f;
            // The turn in degrees goes to sin and cos as radians: the items scatter round the ring.
            const double theta = static_cast<double>(turn);
            const Vector3f position(static_cast<float>(r * std::cos(theta)), static_cast<float>(r * std::sin(theta)),
                                    0.0f);
            Render::draw2d(window, camera, texture, position, centre, Vector2f(0.001f, 0.001f), RefScale::ViewportSize,
                           1.0f, turn - 180.0f + 25.0f * t, Vector2f(0.0f, 0.0f), true);
        }
    }

    const Vector3f orientation = camera.getOrientation();
    // The wobble is added to the current orientation, so it builds up from frame to frame instead
    // of swinging round a fixed heading.
    camera.setOrientation(static_cast<float>(orientation.x + 0.4 * std::sin(5.0 * t)),
                          static_cast<float>(orientation.y + 0.4 * std::cos(5.0 * t)), orientation.z != 0.0f);
    // Blending is switched off again so the cube pass is drawn opaque.
    Opengl::blend(BlendMode::None);

    // The cube pass: every cube turning in place, then the textured mesh beside them.
    beginCubePass(window);
    // The uniform name is built once and then shared by every frame and every instance.
    static const UString modelName("model");
    // One angle is shared by all cubes, so they turn in step; only their positions and axes
    // differ.
    const float angle = spinRadians(time);
    for (const Vector3f& position : cubePositions) {
        program.setUniform(modelName, spinMatrix(position, angle, spinAxis), true);
        cubeVao.render();
    }
    program.setUniform(modelName,
                       spinMatrix(Vector3f(-2.0f, 0.0f, 0.0f), angle, extraSpinAxis), true);
    cubeMesh.render(window);
}

namespace reg_Tunnel {

bool registerTunnel()
{
    // The lambda creates a new Tunnel for each "corvodrift.tunnel" entry in a demo file.
    DemoPartFactory::instance().creators["corvodrift.tunnel"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* { return new Tunnel(paths, partJson, jsonOrder, startOffset, priorityOffset); };
    DemoPartReference::instance().meanings["corvodrift.tunnel"] = {
        "rings of turning quads, scattered sprites and spinning textured cubes on pink, seen by a wobbling free-flying "
        "camera.",
        {}};
    DemoPartReference::instance().files["corvodrift.tunnel"] = "Files it reads: textures `tunnel.png`.";
    return true;
}

// Initialising this static runs the registration when the program loads, before any demo is read.
static const bool registered_Tunnel = registerTunnel();

} // namespace reg_Tunnel

} // namespace Halix
