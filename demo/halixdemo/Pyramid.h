#pragma once

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Beat/BeatState.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <cstdint>

namespace Halix {

// "tellvik.pyramid": a stepped pyramid of 4901 textured stones in 50 hollow layers, all in one
// vertex array drawn with one call, seen by a camera that dollies from "cameraStart" to
// "cameraEnd" over the part. The beat pulse wobbles the dolly, the kick follower raises the
// opacity and the shader's noise, and from "spinStart" (demo seconds) on the pyramid turns by
// "spinDegrees" about "spinAxis" through "cameraTarget" at the start of every "spinEveryBeats"
// beats, easing into each position within "spinTurnFraction" of the step.
//
// Parameters ("params", all optional): "texture" (relative to the textures folder), "cameraStart",
// "cameraEnd", "cameraTarget", "fov", "zoomWobble", "lightDir", "alpha", "alphaBeat", "noise",
// "noiseBeat", "spinStart" (negative: no spin), "spinDegrees", "spinEveryBeats", "spinAxis" (a
// zero-length or non-finite axis spins nothing), "spinTurnFraction". A vector that is not an array
// of three numbers fails the construction.
class Pyramid : public DemoPart {
public:
    Pyramid(const DemoPaths* paths, const JsonPath& json, int jsonOrder, double startOffset, int priorityOffset);
    Pyramid(Pyramid&& other);
    virtual Pyramid& operator=(Pyramid&& other);
    ~Pyramid() override;

    void create(IWindowOpengl& window) override;
    void reset(IWindowOpengl& window) override;
    void destroy() override;
    bool isCreated() const override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;

    // The stones' vertex array (its CPU copy of the positions holds every stone).
    const Vao& getStones() const;
    // Where the camera stands at part-relative time `seconds` with beat pulse `pulse`.
    Vector3f getCameraPosition(double seconds, float pulse) const;
    // The spin about the camera target for the beat state; the identity while the spin is off.
    Matrix4x4f getSpinMatrix(const BeatState& state) const;

private:
    UString textureFile = "../tellvik/sandstone-bw-256.jpg";
    Vector3f cameraStart{23.0f, 14.0f, 23.0f};
    Vector3f cameraEnd{62.0f, 32.0f, 62.0f};
    Vector3f cameraTarget{0.0f, 12.0f, 0.0f};
    float fov = 60.0f;
    float zoomWobble = 0.06f;
    Vector3f lightDir{-1.0f, -0.5f, 0.25f};
    float alpha = 0.4f;
    float alphaBeat = 0.4f;
    float noise = 0.3f;
    float noiseBeat = 1.6f;
    double spinStart = -1.0;
    float spinDegrees = 90.0f;
    int32_t spinEveryBeats = 4;
    Vector3f spinAxis{1.0f, 0.0f, 0.0f};
    float spinTurnFraction = 0.22f;
    bool created = false;
    CameraTarget camera;
    Vao pyramid;
    ShaderProgram shader;
    Texture texture;
};

} // namespace Halix
