#pragma once

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Material/DirectionalLight.h>
#include <Halix/Material/PointLight.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Model/Model3d.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Beat/BeatState.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <cstdint>
#include <vector>

namespace Halix {

// "tellvik.head": one model (by default the layer's head.glb) drawn with the engine's model vertex
// shader and the demo's "head.330.frag", lit by one directional light of its own. Every
// "beatsPerTurn" beats the model snaps to a new pseudo-random yaw, pitch and roll; every beat the
// light comes from a new pseudo-random side; the beat pulse wobbles a camera that glides from
// "cameraStart" to "cameraEnd" over the part. Clears only the depth buffer, so earlier parts stay
// behind the model. A model that cannot be loaded is logged once and the part draws nothing.
//
// Parameters ("params", all optional): "model", "pivot", "position", "scale", "cameraStart",
// "cameraEnd", "cameraTarget", "fov", "zoomWobble", "baseYaw", "yawRange", "pitchRange",
// "rollRange", "beatsPerTurn", "noise", "harsh", "lightFrontBias", "alpha" (below 0.999 blends)
// and "tonemap" ("none", "reinhard", anything else ACES; letter case ignored).
class Head : public DemoPart {
public:
    Head(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset);
    Head(Head&& other);
    virtual Head& operator=(Head&& other);
    ~Head() override;

    void create(IWindowOpengl& window) override;
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;

    // 0 none, 1 Reinhard, 2 ACES: what the shader's "uTonemap" gets.
    int32_t getTonemap() const;
    // The model matrix for the beat state: T(position) Ry(yaw) Rx(pitch) Rz(roll) S(scale) T(-pivot),
    // with the orientation of the state's turn step.
    Matrix4x4f getModelMatrix(const BeatState& state) const;
    // The light direction for the beat state (not normalised).
    Vector3f getLightDirection(const BeatState& state) const;
    // The light uniforms of a model shader (in use): at most 2 directional and 10 point lights,
    // no spot lights.
    static void setModelLights(ShaderProgram& shader, const std::vector<DirectionalLight>& directionalLights,
                               const std::vector<PointLight>& pointLights);

private:
    UString modelFile = "head.glb";
    Vector3f pivot{0.0f, 1.59f, 0.05f};
    Vector3f position;
    float scale = 1.0f;
    Vector3f cameraStart{0.0f, 0.02f, 1.0f};
    Vector3f cameraEnd{0.0f, 0.0f, 0.6f};
    Vector3f cameraTarget;
    float fov = 42.0f;
    float zoomWobble = 0.05f;
    float baseYaw = 0.0f;
    float yawRange = 55.0f;
    float pitchRange = 22.0f;
    float rollRange = 12.0f;
    int32_t beatsPerTurn = 4;
    float noise = 0.4f;
    float harsh = 0.9f;
    float lightFrontBias = 0.45f;
    int32_t tonemap = 2;
    float alpha = 1.0f;
    bool created = false;
    CameraTarget camera;
    // Owned; null before create, after a failed load and after destroy.
    Model3d* model = nullptr;
    ShaderProgram shader;
    std::vector<DirectionalLight> directionalLights;
    std::vector<PointLight> pointLights;
};

} // namespace Halix
