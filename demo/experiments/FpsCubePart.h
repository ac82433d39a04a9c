#pragma once

#include <Halix/Camera/CameraFps.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Model/Mesh.h>
#include <Halix/Model/Model.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <vector>

namespace Halix {

class InputController;

// What the parts with a free-flying camera over textured cubes share (the corvodrift tunnel and
// the glTF and cube tests): the camera with its movement buttons and mouse controls, a cube as a
// vertex array and as a mesh with a texture of its own, ten cube positions, a main texture, a
// model and the engine's textured-material program, plus the spin of the cubes and the prologue
// of the cube pass. A concrete part builds them in its own create (with the helpers below), in
// the order it needs, and renders them its own way.
class FpsCubePart : public DemoPart {
public:
    static constexpr int cubePositionCount = 10;

    // `component` names the part in assertions; `directions` are the camera-local moves of
    // movement buttons 1 to 6.
    FpsCubePart(const char* component, const UString& idPrefix, const Vector3f (&directions)[6],
                const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                int priorityOffset);
    // Both moves keep the cube mesh on the target's own mesh texture.
    FpsCubePart(FpsCubePart&& other);
    // Destroys the target's resources first; the DemoPart base is not touched.
    FpsCubePart& operator=(FpsCubePart&& other);
    FpsCubePart(const FpsCubePart&) = delete;
    FpsCubePart& operator=(const FpsCubePart&) = delete;
    ~FpsCubePart() override;

    // Camera at (0, 0, 3) looking along -z, up +y, 90 degree perspective over 0.001 to 100.
    void reset(IWindowOpengl& window) override;
    // Program, model, positions, cube, mesh, both textures, controller and camera, in that order.
    void destroy() override;
    bool isCreated() const override;
    // Every held movement button moves the camera by its direction times the step, in button order.
    void handleInput(IWindowOpengl& window, const FrameTimestamp& time) override;
    // Mouse motion below 100 on both axes turns the camera (vertical inverted); the wheel's
    // horizontal amount zooms. Every other event is ignored.
    void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) override;

    const CameraFps& getCamera() const { return camera; }
    const std::vector<Vector3f>& getCubePositions() const { return cubePositions; }
    const Texture& getTexture() const { return texture; }
    const Texture& getMeshTexture() const { return meshTexture; }
    Mesh& getCubeMesh() { return cubeMesh; }

    // The spin at part time `time`: 30 degrees per second, in radians.
    static float spinRadians(const FrameTimestamp& time);
    // Identity times a uniform scale 1.5, the translation to `position` and the rotation by
    // `radians` about `unitAxis`: a cube turning about its own centre at 1.5 x position.
    static Matrix4x4f spinMatrix(const Vector3f& position, float radians, const Vector3f& unitAxis);
    // (10, 3, 5) and (15, 3, 5) normalised.
    static const Vector3f spinAxis;
    static const Vector3f extraSpinAxis;

protected:
    // Asserts that the part is not created, then makes the camera ("<prefix>/camera." and the
    // instance) and takes the window's input controller.
    void beginCreate(IWindowOpengl& window);
    // A repeating texture with mipmaps whose filters then both become linear.
    static void loadTexture(IWindowOpengl& window, Texture& target, const UString& path);
    // The cube (edge 0.75, every vertex stream, orange vertex colour) into the mesh, with the
    // mesh texture attached, and into the cube vertex array; then the ten positions.
    void buildCubes();
    // The engine's texture3d program from its files, not yet linked.
    void loadProgram();
    // Marks the part created and resets it.
    void finishCreate(IWindowOpengl& window);
    // The steps of destroy, whether created or not: a create that fails part-way calls it before
    // passing the exception on, so the part is left as constructed and may be created again.
    virtual void releaseResources();
    // The program with "material.diffuseTexture" on unit 0, "view" from the camera, a 45 degree
    // perspective "projection" over the window's aspect ratio (near 0.1, far 100), the main
    // texture bound, and the depth test on with GL_LEQUAL.
    void beginCubePass(IWindowOpengl& window);

    const char* component;
    UString idPrefix;
    const Vector3f (*directions)[6];
    bool created;
    CameraFps camera;
    InputController* input;
    Vao cubeVao;
    std::vector<Vector3f> cubePositions;
    Texture texture;
    Texture meshTexture;
    Mesh cubeMesh;
    Model model;
    ShaderProgram program;

private:
    void finishMoveFrom(FpsCubePart& other);
};

} // namespace Halix
