#pragma once

#include <Halix/Camera/CameraFps.h>
#include <Halix/Material/MaterialLightmapsPhong3d_GridHeightmapDisplacement_SinWave.h>
#include <Halix/Render/Vao.h>
#include <Halix/Sprite/Sprite3d.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include "scenes/SceneLights.h"

#include <array>
#include <memory>
#include <vector>

namespace Halix {

class Texture;

// "kostrel.brigga": the lit sea of a sine-wave displaced grid, a ferry sprite bobbing and rocking on
// it with a cap and a smoke puff attached, and three 2D overlays on top (a shadow and a sun
// wobbling on a small ellipse, and a picture in the lower right corner). Reads no parameters and
// takes no input; clears nothing. After render blending stays on (source alpha, one minus source
// alpha, add) and the depth test is on with GL_LEQUAL.
//
// The six textures come from the window's resource manager and go back to it in destroy, in the
// reverse order of loading. The sea material lives behind an owning pointer because the layer's
// materials do not move; moving the part re-attaches the moved cap and smoke to the moved ferry.
class Brigga : public DemoPart {
public:
    // Texture slots in the order of loading.
    enum TextureSlot { Sun = 0, Shadow, Ferry, CornerPicture, Cap, Smoke, TextureCount };

    Brigga(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset);
    Brigga(Brigga&& other);
    ~Brigga() override;

    // Starts from empty light lists, also after an earlier destroy.
    void create(IWindowOpengl& window) override;
    // Both cameras back to their start.
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override;
    virtual Brigga& operator=(Brigga&& other);

    const std::vector<DirectionalLight>& getDirectionalLights() const { return lights.directional; }
    const std::vector<PointLight>& getPointLights() const { return lights.point; }
    const Sprite3d& getFerrySprite() const { return ferrySprite; }
    const Sprite3d& getCapSprite() const { return capSprite; }
    const Sprite3d& getSmokeSprite() const { return smokeSprite; }
    const CameraFps& getCamera3d() const { return camera3d; }
    // Where the last render put the shadow and the sun overlays.
    const Vector3f& getShadowPosition() const { return shadowPosition; }
    const Vector3f& getSunPosition() const { return sunPosition; }

private:
    // Sprite fields and light positions at part time t seconds.
    void animate(double t);
    void reattachSprites();
    // What a moved-from part keeps: nothing created, no window, no lights, textures or sprites.
    void leaveMovedFrom();

    bool created = false;
    IWindowOpengl* window = nullptr;
    CameraFps camera2d;
    CameraFps camera3d;
    SceneLights lights;
    Vao seaGrid{"Brigga::vaoSea"};
    std::unique_ptr<MaterialLightmapsPhong3d_GridHeightmapDisplacement_SinWave> seaMaterial;
    std::array<Texture*, TextureCount> textures{};
    Sprite3d ferrySprite;
    Sprite3d capSprite;
    Sprite3d smokeSprite;
    Vector3f shadowPosition;
    Vector3f sunPosition;
};

} // namespace Halix
