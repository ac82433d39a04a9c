/*
 * Simulates and draws particles on the GPU with transform feedback, alternating between two buffer
 * pairs. Each pair holds one vec4 of position and age and one vec4 of velocity and life per
 * particle. update runs the update program over the pair at current with rasterization off,
 * captures its outputs into the other pair and flips current; render then draws one six-vertex
 * quad per particle, as instances, from the pair at current. create must run first, and both
 * return early while capacity is 0; destroy, also run by the destructor, undoes create so it may
 * run again.
 */
#include <Halix/Particle/GpuParticleSystem.h>

#include <Halix/Camera/ICamera.h>
#include <Halix/Gpu/GlAllocation.h>
#include <Halix/Gpu/GlContext.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Render/Opengl.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace Halix {

namespace {

// Uniform names as the shaders must declare them, built once and shared by update and render.
struct UniformNames {
    const UString dt{"uDt"}, time{"uTime"}, seed{"uSeed"}, emitterPosition{"uEmitterPosition"},
        emitterPositionSpread{"uEmitterPositionSpread"}, velocity{"uVelocity"}, velocitySpread{"uVelocitySpread"},
        gravity{"uGravity"}, lifeMin{"uLifeMin"}, lifeMax{"uLifeMax"}, view{"view"}, projection{"projection"},
        sizeStart{"uSizeStart"}, sizeEnd{"uSizeEnd"}, colorStart{"uColorStart"}, colorEnd{"uColorEnd"},
        hasTexture{"uHasTexture"}, texture{"uTexture"};
};

const UniformNames& uniformNames()
{
    static const UniformNames names;
    return names;
}

// Points attribute 0 at the position/age buffer and attribute 1 at the velocity/life buffer, four
// packed floats each. With instanced the divisor is 1, so each drawn instance reads one particle;
// without it each point vertex reads one. The vertex array keeps the buffers recorded by
// glVertexAttribPointer, so unbinding GL_ARRAY_BUFFER at the end does not lose them.
void setAttributes(uint32_t posAge, uint32_t velLife, bool instanced)
{
    glBindBuffer(GL_ARRAY_BUFFER, posAge);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(0, instanced ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, velLife);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(1, instanced ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace

GpuParticleSystem::GpuParticleSystem() = default;

GpuParticleSystem::~GpuParticleSystem()
{
    destroy();
}

bool GpuParticleSystem::create(IWindowOpengl& target, const GpuParticleParams& params,
                               const UString& engineShaderFolder, const UString& texturePath)
{
    // Calling create twice without destroy in between trips this assert.
    HALIX_ASSERT_MSG("halix-3d", capacity == 0, "Already created!");
    if (params.maxParticles < 1 || params.maxParticles > 1048576) {
        throw IllegalParametersException("halix-3d", "GPU particle count must be 1..1048576", __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, std::to_string(params.maxParticles));
    }
    // Not linked yet: transform feedback varyings take effect only at link time, so they must be
    // set between creating and linking.
    updateProgram.createFromFiles(engineShaderFolder + "render/particles/gpuparticles-update.330.vert",
                                  engineShaderFolder + "render/particles/gpuparticles-update.330.frag", false);
    const char* varyings[] = {"vPosAge", "vVelLife"};
    // GL_SEPARATE_ATTRIBS sends vPosAge and vVelLife to feedback binding points 0 and 1, matching
    // the glBindBufferBase calls in update.
    glTransformFeedbackVaryings(updateProgram.getHandle(), 2, varyings, GL_SEPARATE_ATTRIBS);
    updateProgram.linkProgram();
    drawProgram.createFromFiles(engineShaderFolder + "render/particles/gpuparticles.330.vert",
                                engineShaderFolder + "render/particles/gpuparticles.330.frag", false);
    drawProgram.linkProgram();

    capacity = params.maxParticles;
    std::vector<float> posAge(size_t(capacity) * 4);
    const std::vector<float> velLife(size_t(capacity) * 4, 0.0f);
    for (int i = 0; i < capacity; ++i) {
        posAge[size_t(i) * 4 + 0] = params.emitterPosition.x;
        posAge[size_t(i) * 4 + 1] = params.emitterPosition.y;
        posAge[size_t(i) * 4 + 2] = params.emitterPosition.z;
        // Births spread over the first life span: a steady fountain from the start.
        posAge[size_t(i) * 4 + 3] = -(float(i) / float(capacity)) * params.lifeMax;
    }
    // Clears earlier GL errors so the check below reports only failures of these allocations.
    GlAllocation::clearErrors();
    // buffers is two pairs stored one after the other, so four names fill both; both pairs get the
    // same initial data.
    glGenBuffers(4, &buffers[0][0]);
    for (auto& pair : buffers) {
        glBindBuffer(GL_ARRAY_BUFFER, pair[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(posAge.size() * sizeof(float)), posAge.data(), GL_DYNAMIC_COPY);
        glBindBuffer(GL_ARRAY_BUFFER, pair[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(velLife.size() * sizeof(float)), velLife.data(), GL_DYNAMIC_COPY);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GlAllocation::check("the buffers of " + std::to_string(capacity) + " GPU particles", texturePath.c_str());
    glGenVertexArrays(2, updateVaos);
    glGenVertexArrays(2, drawVaos);
    for (int i = 0; i < 2; ++i) {
        glBindVertexArray(updateVaos[i]);
        setAttributes(buffers[i][0], buffers[i][1], false);
        glBindVertexArray(drawVaos[i]);
        setAttributes(buffers[i][0], buffers[i][1], true);
    }
    glBindVertexArray(0);
    glGenTransformFeedbacks(1, &feedback);
    current = 0;
    // update passes this same value on every frame.
    seed = 0x2545F491u;
    contextGeneration = GlContext::getCurrent();
    window = &target;
    // An empty path leaves texture null, so render sets uHasTexture to 0 and binds nothing.
    if (!texturePath.isEmpty()) {
        const TextureParameters parameters("gpuparticles.texture", TexturePixelFormat::Rgba, MinFilter::Linear,
                                           MagFilter::Linear, WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
        texture = target.getResourceManager().loadTexture(texturePath, parameters);
    }
    return true;
}

void GpuParticleSystem::update(float dt, float t, const GpuParticleParams& params)
{
    if (capacity == 0) {
        return;
    }
    const UniformNames& u = uniformNames();
    updateProgram.useProgram();
    updateProgram.setUniformf(u.dt, dt, false);
    updateProgram.setUniformf(u.time, t, false);
    updateProgram.setUniformi(u.seed, int(seed), false);
    updateProgram.setUniform(u.emitterPosition, params.emitterPosition, false);
    updateProgram.setUniform(u.emitterPositionSpread, params.emitterPositionSpread, false);
    updateProgram.setUniform(u.velocity, params.velocity, false);
    updateProgram.setUniform(u.velocitySpread, params.velocitySpread, false);
    updateProgram.setUniform(u.gravity, params.gravity, false);
    updateProgram.setUniformf(u.lifeMin, params.lifeMin, false);
    updateProgram.setUniformf(u.lifeMax, params.lifeMax, false);

    // Flips between 0 and 1: this frame reads from current and writes into the other pair.
    const int next = 1 - current;
    // Only the vertex outputs are wanted, so rasterization is switched off for this draw.
    glEnable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(updateVaos[current]);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedback);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffers[next][0]);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 1, buffers[next][1]);
    glBeginTransformFeedback(GL_POINTS);
    // One point per particle; each point's outputs land at the same index in the next pair.
    glDrawArrays(GL_POINTS, 0, capacity);
    glEndTransformFeedback();
    // The next pair is unbound from transform feedback before it becomes the source that render
    // and the next update read.
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 1, 0);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    glDisable(GL_RASTERIZER_DISCARD);
    glBindVertexArray(0);
    current = next;
}

void GpuParticleSystem::render(IWindowOpengl& target, ICamera& camera, const GpuParticleParams& params)
{
    if (capacity == 0) {
        return;
    }
    const UniformNames& u = uniformNames();
    drawProgram.useProgram();
    drawProgram.setUniform(u.view, camera.getViewMatrix(), false);
    drawProgram.setUniform(u.projection, camera.getProjectionMatrix(), false);
    drawProgram.setUniformf(u.sizeStart, params.sizeStart, false);
    drawProgram.setUniformf(u.sizeEnd, params.sizeEnd, false);
    drawProgram.setUniformRgba(u.colorStart, params.colorStart, false);
    drawProgram.setUniformRgba(u.colorEnd, params.colorEnd, false);
    // 0 when create got no texture path; the sampler always uses unit 0.
    drawProgram.setUniformi(u.hasTexture, texture != nullptr ? 1 : 0, false);
    drawProgram.setUniformi(u.texture, 0, false);
    if (texture != nullptr) {
        target.setActiveTextureUnit(0);
        texture->bind();
    }
    Opengl::blend(params.blend);
    glBindVertexArray(drawVaos[current]);
    // Six vertices per instance and one instance per slot; every slot is drawn, whatever its age.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, capacity);
    glBindVertexArray(0);
}

int GpuParticleSystem::getCapacity() const
{
    return capacity;
}

bool GpuParticleSystem::isCreated() const
{
    return capacity > 0;
}

void GpuParticleSystem::destroy()
{
    // GL objects are deleted only while the context that created them is alive and current;
    // otherwise the handles are just forgotten.
    if (capacity > 0 && GlContext::isAliveAndCurrent(contextGeneration)) {
        glDeleteTransformFeedbacks(1, &feedback);
        glDeleteVertexArrays(2, updateVaos);
        glDeleteVertexArrays(2, drawVaos);
        glDeleteBuffers(4, &buffers[0][0]);
    }
    // Handles are zeroed in either case, so a second destroy, such as the destructor's, deletes
    // nothing.
    feedback = 0;
    updateVaos[0] = updateVaos[1] = drawVaos[0] = drawVaos[1] = 0;
    buffers[0][0] = buffers[0][1] = buffers[1][0] = buffers[1][1] = 0;
    // The texture goes back to the window's resource manager only while that context lives, which
    // need not be the current one.
    if (texture != nullptr && window != nullptr && GlContext::isAlive(contextGeneration)) {
        window->getResourceManager().releaseTexture(texture);
    }
    texture = nullptr;
    window = nullptr;
    updateProgram.destroy();
    drawProgram.destroy();
    capacity = 0;
}

} // namespace Halix
