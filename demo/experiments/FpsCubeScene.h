#pragma once

#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector3.h>
#include <Halix/System/UString.h>

#include <vector>

namespace Halix {

class CameraFps;
struct Event;
struct FrameTimestamp;
class IWindowOpengl;
class InputController;
class ShaderProgram;
class Texture;
class Vao;

// What the parts with a free-flying camera over textured cubes share (the corvodrift tunnel and
// the glTF and cube tests): the cube, its ten positions, the texture loading, the camera controls,
// the spin of the cubes and the prologue of the cube pass.
class FpsCubeScene {
public:
    static constexpr int cubePositionCount = 10;

    // The centre, one cube behind it and the eight corners of a box of half-edge 0.75.
    static void appendCubePositions(std::vector<Vector3f>& positions);
    // A textured cube of edge 0.75 around the origin with every vertex stream, orange vertex colour.
    static void buildCube(Vao& vao);
    // Loads a repeating texture with mipmaps and then switches both filters to linear.
    static void loadTexture(IWindowOpengl& window, Texture& texture, const UString& path);

    // Movement buttons 1 to 6 of the window: every held button moves the camera by its direction
    // (camera-local, +z forward) times `dt`, in button order. Nothing without a controller.
    static void moveCamera(IWindowOpengl& window, const InputController* input, CameraFps& camera,
                           const Vector3f (&directions)[6], float dt);
    // Mouse motion below 100 on both axes turns the camera (vertical movement inverted); the
    // wheel's horizontal amount zooms. Every other event is ignored.
    static void turnCamera(CameraFps& camera, const Event& event);

    // The spin of part time `time`: 30 degrees per second, in radians.
    static float spinRadians(const FrameTimestamp& time);
    // Identity times a uniform scale 1.5, the translation to `position` and the rotation by
    // `radians` about `unitAxis`: a cube turning about its own centre at 1.5 x position.
    static Matrix4x4f spinMatrix(const Vector3f& position, float radians, const Vector3f& unitAxis);
    // (10, 3, 5) and (15, 3, 5) normalised.
    static const Vector3f spinAxis;
    static const Vector3f extraSpinAxis;

    // The program with "material.diffuseTexture" on unit 0, "view" from the camera, a 45 degree
    // perspective "projection" over the window's aspect ratio (near 0.1, far 100), the texture
    // bound, and the depth test on with GL_LEQUAL.
    static void beginCubePass(IWindowOpengl& window, ShaderProgram& program, const CameraFps& camera,
                              const Texture& texture);
};

} // namespace Halix
