#pragma once

#include <Halix/Particle/GpuParticleParams.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/UString.h>

#include <cstdint>

namespace Halix {

class ICamera;
class IWindowOpengl;
class Texture;

// A particle fountain that lives on the GPU: position + age and velocity + life of every slot in
// two buffer pairs updated by transform feedback (ping-pong), drawn as instanced camera-facing
// quads. Slot i is first born at age -(i / max) lifeMax, and respawns when its age reaches its
// life with values from a hash of (slot, time, seed): the fountain is steady and deterministic.
class HALIX_3D_API GpuParticleSystem {
public:
    GpuParticleSystem();
    ~GpuParticleSystem();
    GpuParticleSystem(const GpuParticleSystem&) = delete;
    GpuParticleSystem& operator=(const GpuParticleSystem&) = delete;

    // maxParticles must be 1..1,048,576, else IllegalParametersException (the value as
    // resources). Missing shaders throw; a texture path that does not load gives the fallback
    // texture (ERROR line); an empty path draws soft round points. True on success.
    bool create(IWindowOpengl& window, const GpuParticleParams& params, const UString& engineShaderFolder,
                const UString& texturePath);
    // One feedback pass of `dt` seconds (the caller bounds it) at time `t`. Nothing when not created.
    void update(float dt, float t, const GpuParticleParams& params);
    // Draws with Opengl::blend(params.blend); other state untouched. Nothing when not created.
    void render(IWindowOpengl& window, ICamera& camera, const GpuParticleParams& params);
    int getCapacity() const;
    bool isCreated() const;
    void destroy();

private:
    ShaderProgram updateProgram;
    ShaderProgram drawProgram;
    uint32_t buffers[2][2] = {{0, 0}, {0, 0}}; // [pair][posAge, velLife]
    uint32_t updateVaos[2] = {0, 0};
    uint32_t drawVaos[2] = {0, 0};
    uint32_t feedback = 0;
    int current = 0;
    int capacity = 0;
    uint32_t seed = 0;
    uint64_t contextGeneration = 0;
    IWindowOpengl* window = nullptr;
    Texture* texture = nullptr;
};

} // namespace Halix
