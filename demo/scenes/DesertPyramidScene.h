#pragma once

#include <Halix/Material/DirectionalLight.h>
#include <Halix/Material/PointLight.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector3.h>
#include <Halix/System/UString.h>

namespace Halix {

class CameraFps;
class DemoPaths;
class IWindowOpengl;
class InputController;
class MaterialColorPhong3d;
class MaterialLightmapsPhong3d;
class MaterialLightmapsPhong3d_GridHeightmapDisplacement;
class MaterialTexturePhong3d;
class ShaderProgram;
class Skybox;
class Vao;
struct Event;
struct FrameTimestamp;

// The data files a desert pyramid scene is built from. Texture names are relative to the demo's
// textures folder, shader names to its shaders folder; the sky box folder ends in "/".
struct DesertPyramidFiles {
    const char* sandstone;     // the pyramid's material and the desert's diffuse map
    const char* crateDiffuse;  // the crate material's diffuse map
    const char* crateSpecular; // and its specular map
    const char* acid;          // the sphere's material
    const char* sandSpecular;  // the desert's specular map
    const char* dunes;         // the desert's heightmap
    const char* skybox;        // the sky box folder
    const char* lineVertex;    // the line shader
    const char* lineFragment;
    const char* skyboxFragment; // replaces the sky box's fragment shader
};

// The lit desert scene with the stone pyramid, a sphere and a sky box, seen through a free-flying
// camera, that the parts "plintor.quennetpyramid" and "druvo.obj" build from their own files into
// their own members. A scene is a view of those members, made where it is used: it owns nothing.
class DesertPyramidScene {
public:
    CameraFps& camera;
    InputController*& input;
    Vao& pyramid;
    Vao& stone;
    Vao& sphere;
    ShaderProgram& lineShader;
    MaterialColorPhong3d& bronzeMaterial;
    MaterialTexturePhong3d& sandstoneMaterial;
    MaterialLightmapsPhong3d& crateMaterial;
    MaterialTexturePhong3d& acidMaterial;
    Vao& desert;
    MaterialLightmapsPhong3d_GridHeightmapDisplacement& desertMaterial;
    Skybox& skybox;

    // Creates the camera (id `cameraId`), the stone, the sphere, the 50-layer pyramid, the five
    // materials, the line shader, the desert grid and the sky box, and takes the window's input
    // controller. What a layer call throws (a missing file) is not caught.
    void create(IWindowOpengl& window, const DemoPaths& paths, const UString& cameraId,
                const DesertPyramidFiles& files) const;
    // Releases what create made, the sky box first and the camera last.
    void destroy() const;

    // The eighteen movement buttons move the camera: per direction the fastest held speed (18, 9
    // or 3 per second) counts. `flipXz` reverses the x and z directions.
    void steer(IWindowOpengl& window, const FrameTimestamp& time, bool flipXz) const;
    // Mouse motion below 100 in both axes turns the camera (x reversed); the wheel zooms.
    void look(const Event& event) const;

    // The scene's sun: direction (1, -1, -1), ambient 0.3, diffuse and specular 0.5.
    static DirectionalLight sunLight();
    // A point light at `position`: attenuation 1, 0.045, 0.0075; ambient 0.3, diffuse and
    // specular 0.5.
    static PointLight pointLightAt(const Vector3f& position);
    // The identity moved by `offset`: where the scene's objects are drawn.
    static Matrix4x4f translation(const Vector3f& offset);
};

} // namespace Halix
