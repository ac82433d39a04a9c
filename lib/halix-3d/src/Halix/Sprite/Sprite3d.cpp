/*
 * Draws a textured quad in 3D, sized from its texture and a reference-scale mode, turned by yaw,
 * pitch and roll, and able to show one cell of a sprite-sheet animation. The setters only store
 * state. getModelMatrix and getUvRect turn that state into a transform and a texture rectangle
 * when renderWithParent draws. Every sprite draws with one program and one unit quad, held in a
 * function-local static and rebuilt when the current GL context generation changes. Attached
 * sprites are drawn after their parent, with the parent's model matrix premultiplied, so they
 * follow it.
 */
#include <Halix/Sprite/Sprite3d.h>

#include <Halix/Camera/ICamera.h>
#include <Halix/Gpu/GlContext.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Window/IWindowOpengl.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Halix {

namespace {

constexpr float degreesToRadians = 3.14159265358979f / 180.0f;

// The layer's sprite program and unit quad, shared by every sprite of the current context and
// rebuilt when a new context generation draws; never freed per sprite.
struct SharedQuad {
    uint64_t generation = GlContext::None;
    std::unique_ptr<ShaderProgram> program;
    std::unique_ptr<Vao> quad;
    const UString model{"model"}, view{"view"}, projection{"projection"}, uvRect{"uUvRect"}, texture{"uTexture"},
        alpha{"uAlpha"};

    // Rebuilds the program and quad only when none exists yet or the context generation differs
    // from the one they were built for; otherwise it returns at once, so calling it before every
    // draw costs one comparison.
    void require()
    {
        const uint64_t current = GlContext::getCurrent();
        if (program && generation == current) {
            return;
        }
        HALIX_ASSERT_MSG("halix-3d", Render::isCreated(), "Render::create must run before sprites are drawn");
        program = std::make_unique<ShaderProgram>();
        program->createFromFiles(Render::getEngineShaderFolder() + "render/sprite/sprite3d.330.vert",
                                 Render::getEngineShaderFolder() + "render/sprite/sprite3d.330.frag", true);
        program->linkProgram();
        quad = std::make_unique<Vao>("halix.sprite3d/quad");
        // A unit square centred on the origin, corners counter-clockwise from bottom-left; v runs
        // from 1 on the bottom edge to 0 on the top, and triangles 0-1-2 and 0-2-3 cover it.
        const float positions[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
        const float uvs[8] = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        quad->create(PrimitiveType::Triangles);
        quad->appendDataf(ShaderAttribute::Position, positions, 4, 2);
        quad->appendDataf(ShaderAttribute::Uv, uvs, 4, 2);
        quad->appendIndices(indices, 6);
        quad->applyAppendedData();
        // Stored only after both objects are built, so the early return above cannot match a pair
        // whose build stopped part way.
        generation = current;
    }
};

SharedQuad& sharedQuad()
{
    // Built on first use and shared by every Sprite3d; nothing here is released when a sprite goes
    // away.
    static SharedQuad shared;
    return shared;
}

// Quad size in world units: image modes divide texel counts by ppu (100), viewport modes take rel
// as world units. Example: 256x128 with rel (1, 1) and ImageSize gives (2.56, 1.28). Sides are
// clamped to at least 1, so no ratio divides by zero.
Vector2f worldSize(RefScale scale, const Vector2f& rel, const Vector2i& texture)
{
    const float tw = float(std::max(texture.x, 1));
    const float th = float(std::max(texture.y, 1));
    const float ppu = 100.0f;
    switch (scale) {
    case RefScale::ImageSize:
        return {rel.x * tw / ppu, rel.y * th / ppu};
    case RefScale::ImageSize_KeepAspectRatio_FitRect: {
        // The smaller factor scales both sides: rel (2, 0.5) with 256x128 gives (1.28, 0.64).
        const float s = std::min(rel.x, rel.y);
        return {s * tw / ppu, s * th / ppu};
    }
    case RefScale::ImageSize_KeepAspectRatio_FromX:
        return {rel.x * tw / ppu, rel.x * th / ppu};
    case RefScale::ImageSize_KeepAspectRatio_FromY:
        return {rel.y * tw / ppu, rel.y * th / ppu};
    case RefScale::ViewportSize:
        return rel;
    case RefScale::ViewportSize_KeepAspectRatio_FromX:
        // Width from rel.x, height from the texture's aspect: rel.x 2 with 200x100 gives (2, 1).
        return {rel.x, rel.x * th / tw};
    case RefScale::ViewportSize_KeepAspectRatio_FromY:
        return {rel.y * tw / th, rel.y};
    case RefScale::NoScale:
        return {tw / ppu, th / ppu};
    default: { // FitRect and Unset: the largest tw:th rectangle inside rel
        // Example: 200x100 inside rel (4, 4) gives s = min(0.02, 0.04) = 0.02, so (4, 2).
        const float s = std::min(rel.x / tw, rel.y / th);
        return {tw * s, th * s};
    }
    }
}

} // namespace

// A null texture is accepted; renderWithParent then draws neither this sprite nor its attachments.
void Sprite3d::createFromTexture(Texture* newTexture)
{
    texture = newTexture;
}

void Sprite3d::setAnimationsFromTexture(const std::vector<Sprite3dAnimationParam>& list)
{
    animations = list;
}

// Any index is stored; one outside the animation list makes getUvRect return the whole texture.
void Sprite3d::setCurrentAnimationIndex(int index)
{
    animationIndex = index;
}

void Sprite3d::setPosition(const Vector3f& value)
{
    position = value;
}

void Sprite3d::setRelSize(const Vector2f& value)
{
    relSize = value;
}

void Sprite3d::setYaw(float value)
{
    yaw = value;
}

void Sprite3d::setPitch(float value)
{
    pitch = value;
}

void Sprite3d::setRoll(float value)
{
    roll = value;
}

void Sprite3d::setAlpha(float value)
{
    alpha = value;
}

void Sprite3d::setRelOffset(const Vector2f& value)
{
    relOffset = value;
}

void Sprite3d::setRefScale(RefScale value)
{
    refScale = value;
}

Matrix4x4f Sprite3d::getModelMatrix() const
{
    // Without a texture, the size is worked out as for a 1x1 image.
    const Vector2f size = worldSize(refScale, relSize, texture != nullptr ? texture->getResolution() : Vector2i(1, 1));
    Matrix4x4f m = Matrix4x4f::Identity();
    m.translate(position);
    // Angles are kept in degrees and converted here; the rotations compose after the translation
    // as yaw about Y, pitch about X, then roll about Z.
    m.rotate(yaw * degreesToRadians, Vector3f(0, 1, 0));
    m.rotate(pitch * degreesToRadians, Vector3f(1, 0, 0));
    m.rotate(roll * degreesToRadians, Vector3f(0, 0, 1));
    Matrix4x4f scale = Matrix4x4f::Identity();
    scale(0, 0) = size.x;
    scale(1, 1) = size.y;
    m *= scale;
    // The offset is negated and applied after the scale.
    m.translate(Vector3f(-relOffset.x, -relOffset.y, 0.0f));
    return m;
}

// Writes the region to sample as (u, v, width, height): the whole texture (0, 0, 1, 1) unless
// animationIndex names an entry of animations.
void Sprite3d::getUvRect(double elapsedSeconds, float out[4]) const
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 1.0f;
    out[3] = 1.0f;
    if (animationIndex < 0 || size_t(animationIndex) >= animations.size()) {
        return;
    }
    const Sprite3dAnimationParam& a = animations[size_t(animationIndex)];
    // Clamped to at least 1, so the division and modulo below never see zero.
    const int cols = std::max(a.grid.x, 1);
    const int rows = std::max(a.grid.y, 1);
    const int count = std::max(a.frameCount, 1);
    double frames = std::floor(std::max(elapsedSeconds, 0.0) * double(a.fps));
    // A non-finite product, such as from an infinite or NaN fps, falls back to frame 0.
    if (!std::isfinite(frames)) {
        frames = 0.0;
    }
    // A looping clip wraps into 0..count-1; otherwise it holds at count-1, with frames capped at
    // 1e15 before the int64 cast. Example: fps 10, elapsed 0.45 s, count 3, loop: frames 4, k 1.
    const int64_t k = a.loop ? int64_t(std::fmod(frames, double(count))) : std::min<int64_t>(int64_t(std::min(frames, 1e15)), count - 1);
    // Clamped to the grid's last cell. Continuing the example with firstFrame 1 on a 4x2 grid:
    // cell 2, so out = (0.5, 0, 0.25, 0.5).
    const int64_t cell = std::min<int64_t>(int64_t(a.firstFrame) + k, int64_t(cols) * rows - 1);
    out[0] = float(cell % cols) / float(cols);
    out[1] = float(cell / cols) / float(rows);
    out[2] = 1.0f / float(cols);
    out[3] = 1.0f / float(rows);
}

void Sprite3d::render(IWindowOpengl& window, const FrameTimestamp& time, const ICamera& camera)
{
    renderWithParent(window, time, camera, Matrix4x4f::Identity(), 0);
}

void Sprite3d::renderWithParent(IWindowOpengl& window, const FrameTimestamp& time, const ICamera& camera,
                                const Matrix4x4f& parent, int depth)
{
    // Depth 0 through 32 are drawn, so at most 33 nested levels render.
    if (texture == nullptr || depth > 32) {
        return; // a cycle of attachments stops here
    }
    SharedQuad& shared = sharedQuad();
    // Runs before the program is taken, because it may replace the shared program and quad.
    shared.require();
    const Matrix4x4f model = parent * getModelMatrix();
    float uv[4];
    getUvRect(time.elapsed.asSeconds(), uv);
    ShaderProgram& program = *shared.program;
    program.useProgram();
    program.setUniform(shared.model, model, false);
    program.setUniform(shared.view, camera.getViewMatrix(), false);
    program.setUniform(shared.projection, camera.getProjectionMatrix(), false);
    program.setUniformf(shared.uvRect, uv[0], uv[1], uv[2], uv[3], false);
    // The sampler reads unit 0, which is made the active unit just before the texture is bound.
    program.setUniformi(shared.texture, 0, false);
    program.setUniformf(shared.alpha, alpha, false);
    window.setActiveTextureUnit(0);
    texture->bind();
    shared.quad->render();
    for (Sprite3d* child : attached) {
        if (child != nullptr) {
            // Children get this sprite's full model matrix as their parent.
            child->renderWithParent(window, time, camera, model, depth + 1);
        }
    }
}

void Sprite3d::destroy()
{
    // Drops the texture pointer and the attachment list without touching what they pointed to;
    // render then draws nothing.
    texture = nullptr;
    attached.clear();
}

// The argument is ignored.
UString Sprite3d::toString(const UString&) const
{
    UString text("{ position=(");
    text.append2(position.x);
    text.append(", ");
    text.append2(position.y);
    text.append(", ");
    text.append2(position.z);
    text.append("), relSize=" + relSize.toString() + ", yaw=");
    text.append2(yaw);
    text.append(", pitch=");
    text.append2(pitch);
    text.append(", roll=");
    text.append2(roll);
    text.append(", alpha=");
    text.append2(alpha);
    text.append(", relOffset=" + relOffset.toString() + ", animationIndex=");
    text.append2(animationIndex);
    text.append(texture != nullptr ? ", texture=yes }" : ", texture=no }");
    return text;
}

} // namespace Halix
