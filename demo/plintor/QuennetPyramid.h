#pragma once

#include <Halix/Camera/CameraFps.h>
#include <Halix/Material/DirectionalLight.h>
#include <Halix/Material/MaterialColorPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement.h>
#include <Halix/Material/MaterialTexturePhong3d.h>
#include <Halix/Material/PointLight.h>
#include <Halix/Material/SpotLight.h>
#include <Halix/Math/CameraKeyframes.h>
#include <Halix/Model/Skybox.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Tavorin/DemoPart.h>

#include "scenes/DesertPyramidScene.h"

#include <memory>
#include <vector>

namespace Halix {

class InputController;

// "plintor.quennetpyramid": a lit desert scene with the stone pyramid, a textured sphere with its
// normals shown and the debug grid under a re-shaded sky box, seen through a free-flying camera
// steered by the window's eighteen movement buttons and the mouse. Two point lights circle the
// y axis, 30 degrees per second of part time. Reads "cameraKeyframes" (kept, not used).
//
// The materials live behind owning pointers because the layer's materials do not move; the part
// itself moves.
class QuennetPyramid : public DemoPart {
public:
    QuennetPyramid(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset);
    QuennetPyramid(QuennetPyramid&& other);
    ~QuennetPyramid() override;

    void create(IWindowOpengl& window) override;
    // Camera and lights back to their start.
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    // Movement buttons move the camera (fastest held speed per direction); the lights orbit.
    void handleInput(IWindowOpengl& window, const FrameTimestamp& time) override;
    // Mouse motion below 100 in both axes turns the camera; the wheel zooms.
    void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;
    virtual QuennetPyramid& operator=(QuennetPyramid&& other);

    const CameraKeyframes& getCameraKeyframes() const { return cameraKeyframes; }
    const CameraFps& getCamera() const { return camera; }
    const std::vector<DirectionalLight>& getDirectionalLights() const { return directionalLights; }
    const std::vector<PointLight>& getPointLights() const { return pointLights; }

private:
    // The scene's members as the shared builder sees them.
    DesertPyramidScene scene();

    CameraKeyframes cameraKeyframes;
    bool created = false;
    CameraFps camera;
    InputController* input = nullptr;
    Vao pyramid{"QuennetPyramid::vaoPyramid"};
    Vao stone{"QuennetPyramid::vaoStone"};
    Vao sphere{"QuennetPyramid::vaoSphere"};
    ShaderProgram lineShader;
    std::unique_ptr<MaterialColorPhong3d> bronzeMaterial;
    std::unique_ptr<MaterialTexturePhong3d> sandstoneMaterial;
    std::unique_ptr<MaterialLightmapsPhong3d> crateMaterial;
    std::unique_ptr<MaterialTexturePhong3d> acidMaterial;
    std::vector<DirectionalLight> directionalLights;
    std::vector<PointLight> pointLights;
    Vao desert{"QuennetPyramid::vaoDesert"};
    std::unique_ptr<MaterialLightmapsPhong3d_GridHeightmapDisplacement> desertMaterial;
    Skybox skybox;
    const std::vector<SpotLight> noSpotLights;
};

} // namespace Halix
