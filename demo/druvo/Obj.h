#pragma once

#include <Halix/Material/MaterialTexturePhong3d.h>
#include <Halix/Model/Model.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include "scenes/DesertPyramidScene.h"
#include "scenes/SceneLights.h"

#include <memory>
#include <vector>

namespace Halix {

// "druvo.obj": a textured OBJ model ("tmp/paatti/paatti.obj" in the models folder) on a grey
// background over the debug grid, lit by one directional and three still point lights, seen
// through the free-flying camera of "plintor.quennetpyramid" (its x and z movement reversed).
// It builds that part's whole scene from the "temp/" data folders as well, but draws only the
// model and the grid. Reads no parameters.
//
// The model and its material live behind owning pointers because the layer's do not move; the
// part itself moves.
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

    const CameraFps& getCamera() const { return scene.camera; }
    const std::vector<DirectionalLight>& getDirectionalLights() const { return lights.directional; }
    const std::vector<PointLight>& getPointLights() const { return lights.point; }

private:
    void loadObj(IWindowOpengl& window);

    bool created = false;
    DesertPyramidScene scene{"Obj"};
    SceneLights lights;
    std::unique_ptr<MaterialTexturePhong3d> modelMaterial;
    std::unique_ptr<Model> model;
};

} // namespace Halix
