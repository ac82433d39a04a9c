#pragma once

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Beat/BeatState.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <cstdint>

namespace Halix {

// "tellvik.eye": a window-sized quad drawn with the demo's eye shader over what earlier parts drew
// (blended), fed with a gaze offset that jumps to a new pseudo-random point every
// "gazeEveryBeats" beats of the beat clock, the kick follower as the beat level, the demo time and
// an opacity that fades in at the part's start and out at its end. Keeps no beat state of its own,
// so seeking needs no special handling.
//
// Parameters ("params", all optional): "shaderFrag" ("eye.330.frag"), "shaderVert"
// ("beatsync.330.vert"), "gazeAmount" (0.05), "gazeEveryBeats" (1), "musicOffset" (0, seconds added
// to "iTime"), "fadeIn" and "fadeOut" (1 s each, 0 or less: no fade), "alpha" (1).
class Eye : public DemoPart {
public:
    Eye(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset);
    Eye(Eye&& other);
    virtual Eye& operator=(Eye&& other);
    ~Eye() override;

    void create(IWindowOpengl& window) override;
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;

    // The fade factor (0..1) at part-relative time `seconds`: rising over "fadeIn" from the start,
    // falling over "fadeOut" to the end; the smaller one wins where they overlap.
    float getFade(double seconds) const;
    // The gaze offset for the beat state: constant within a step of "gazeEveryBeats" beats.
    Vector2f getGaze(const BeatState& state) const;

private:
    UString fragmentShaderFile = "eye.330.frag";
    UString vertexShaderFile = "beatsync.330.vert";
    float gazeAmount = 0.05f;
    int32_t gazeEveryBeats = 1;
    double musicOffset = 0.0;
    float fadeIn = 1.0f;
    float fadeOut = 1.0f;
    float alpha = 1.0f;
    bool created = false;
    ShaderProgram shader;
    Vao quad;
    CameraTarget camera;
};

} // namespace Halix
