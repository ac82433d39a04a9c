#pragma once

#include <Halix/Camera/CameraFps.h>
#include <Halix/Material/DirectionalLight.h>
#include <Halix/Material/MaterialColorPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d.h>
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement.h>
#include <Halix/Material/MaterialTexturePhong3d.h>
#include <Halix/Material/PointLight.h>
#include <Halix/Material/SpotLight.h>
#include <Halix/Model/Model.h>
#include <Halix/Model/Skybox.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Tavorin/DemoPart.h>

#include "scenes/DesertPyramidScene.h"

#include <memory>
#include <vector>

namespace Halix {

class InputController;

// "druvo.obj": a textured OBJ model ("tmp/paatti/paatti.obj" in the models folder) on a grey
// background over the debug grid, lit by one directional and three still point lights, seen
// through the free-flying camera of "plintor.quennetpyramid" (its x and z movement reversed).
// It builds that part's whole scene from the "temp/" data folders as well, but draws only the
// model and the grid. Reads no parameters.
//
// The materials and the model live behind owning pointers because the layer's do not move; the part
// itself moves.
class Obj : public DemoPart {
public:
    Obj(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset);
    Obj(Obj&& other);
    ~Obj() override;

    void create(IWindowOpengl& window) override;
    // Camera and lights back to their start.
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    // Movement buttons move the camera (fastest held speed per direction).
    void handleInput(IWindowOpengl& window, const FrameTimestamp& time) override;
    // Mouse motion below 100 in both axes turns the camera; the wheel zooms.
    void handleEvent(IWindowOpengl& window, const FrameTimestamp& time, const Event& event) override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;
    virtual Obj& operator=(Obj&& other);

    const CameraFps& getCamera() const { return camera; }
    const std::vector<DirectionalLight>& getDirectionalLights() const { return directionalLights; }
    const std::vector<PointLight>& getPointLights() const { return pointLights; }

private:
    // The scene's members as the shared builder sees them.
    DesertPyramidScene scene();
    void loadObj(IWindowOpengl& window);

    bool created = false;
    CameraFps camera;
    InputController* input = nullptr;
    Vao pyramid{"Obj::vaoPyramid"};
    Vao stone{"Obj::vaoStone"};
    Vao sphere{"Obj::vaoSphere"};
    ShaderProgram lineShader;
    std::unique_ptr<MaterialColorPhong3d> bronzeMaterial;
    std::unique_ptr<MaterialTexturePhong3d> sandstoneMaterial;
    std::unique_ptr<MaterialLightmapsPhong3d> crateMaterial;
    std::unique_ptr<MaterialTexturePhong3d> acidMaterial;
    std::vector<DirectionalLight> directionalLights;
    std::vector<PointLight> pointLights;
    Vao desert{"Obj::vaoDesert"};
    std::unique_ptr<MaterialLightmapsPhong3d_GridHeightmapDisplacement> desertMaterial;
    std::unique_ptr<MaterialTexturePhong3d> modelMaterial;
    Skybox skybox;
    std::unique_ptr<Model> model;
    const std::vector<SpotLight> noSpotLights;
};

} // namespace Halix
