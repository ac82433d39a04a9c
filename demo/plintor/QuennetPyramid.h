#pragma once

#include <Halix/Math/CameraKeyframes.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include "scenes/DesertPyramidScene.h"
#include "scenes/SceneLights.h"

#include <vector>

namespace Halix {

// "plintor.quennetpyramid": a lit desert scene with the stone pyramid, a textured sphere with its
// normals shown and the debug grid under a re-shaded sky box, seen through a free-flying camera
// steered by the window's eighteen movement buttons and the mouse. Two point lights circle the
// y axis, 30 degrees per second of part time. Reads "cameraKeyframes" (kept, not used).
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
    const CameraFps& getCamera() const { return scene.camera; }
    const std::vector<DirectionalLight>& getDirectionalLights() const { return lights.directional; }
    const std::vector<PointLight>& getPointLights() const { return lights.point; }

private:
    CameraKeyframes cameraKeyframes;
    bool created = false;
    DesertPyramidScene scene{"QuennetPyramid"};
    SceneLights lights;
};

} // namespace Halix
