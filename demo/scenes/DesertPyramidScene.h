#pragma once

#include <Halix/Camera/CameraFps.h>
#include <Halix/Material/MaterialColorPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement.h>
#include <Halix/Material/MaterialTexturePhong3d.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Model/Skybox.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>

#include <functional>
#include <memory>

namespace Halix {

class IWindowOpengl;
class InputController;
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
// camera, that the parts "plintor.quennetpyramid" and "druvo.obj" each hold and build from their
// own files. The materials live behind owning pointers because the layer's materials do not
// move; the scene moves with its part.
class DesertPyramidScene {
public:
    // The vertex arrays are named `<idPrefix>::vaoPyramid`, `::vaoStone`, `::vaoSphere` and
    // `::vaoDesert`.
    explicit DesertPyramidScene(const char* idPrefix);
    // The source keeps no input controller and fresh, empty materials: it can be built again.
    DesertPyramidScene(DesertPyramidScene&& other);
    DesertPyramidScene& operator=(DesertPyramidScene&& other);
    DesertPyramidScene(const DesertPyramidScene&) = delete;
    DesertPyramidScene& operator=(const DesertPyramidScene&) = delete;
    ~DesertPyramidScene();

    // Creates the camera (id `cameraId`), the stone, the sphere, the 50-layer pyramid, the five
    // materials, the line shader, the desert grid and the sky box, and takes the window's input
    // controller. Each file is where `find` says (the part's findFile); the engine's sky box
    // shader comes from `paths`. What a layer call throws (a missing file) is not caught.
    void create(IWindowOpengl& window, const DemoPaths& paths, const UString& cameraId, const DesertPyramidFiles& files,
                const std::function<UString(DemoPaths::Folder, const UString&)>& find);
    // Releases what create made, the sky box first and the camera last.
    void destroy();

    // The eighteen movement buttons move the camera: per direction the fastest held speed (18, 9
    // or 3 per second) counts. `flipXz` reverses the x and z directions.
    void steer(IWindowOpengl& window, const FrameTimestamp& time, bool flipXz);
    // Mouse motion below 100 in both axes turns the camera (x reversed); the wheel zooms.
    void look(const Event& event);

    // The identity moved by `offset`: where the scene's objects are drawn.
    static Matrix4x4f translation(const Vector3f& offset);

    CameraFps camera;
    InputController* input = nullptr;
    Vao pyramid;
    Vao stone;
    Vao sphere;
    ShaderProgram lineShader;
    std::unique_ptr<MaterialColorPhong3d> bronzeMaterial;
    std::unique_ptr<MaterialTexturePhong3d> sandstoneMaterial;
    std::unique_ptr<MaterialLightmapsPhong3d> crateMaterial;
    std::unique_ptr<MaterialTexturePhong3d> acidMaterial;
    Vao desert;
    std::unique_ptr<MaterialLightmapsPhong3d_GridHeightmapDisplacement> desertMaterial;
    Skybox skybox;

private:
    void takeOver(DesertPyramidScene& other);
};

} // namespace Halix
