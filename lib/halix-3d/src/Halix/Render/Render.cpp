/*
 * Keeps one process-wide State that Render::create builds and Render::destroy drops. It holds the
 * engine's 2D, blit, debug-line and bitmap-font shader programs, a unit quad, an empty vertex
 * array, two samplers and the debug-line buffers. The draw and debug functions assert that State
 * exists, so create must run first with a current OpenGL context. clearScreen, blitFboToScreen and
 * debugGrid save and restore the enable flags and masks they change. draw2d turns a relative size
 * and an anchor into a model matrix and renders the quad, and blitFboToScreen letterboxes an Fbo's
 * colour texture onto the default framebuffer.
 */
#include <Halix/Render/Render.h>

#include <Halix/Camera/ICamera.h>
#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/GlContext.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Math/Degree.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>

#include "Halix/Render/PixelSize.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Halix {

// [SECTION] Index: shared state, create/destroy, clearScreen, draw2d, blitFboToScreen, debug lines.

namespace {

// Everything Render owns. It is built completely in create before it is published through state(),
// so the accessors see it either whole or not at all.
struct State {
    UString demoShaderFolder;
    UString engineShaderFolder;
    ShaderProgram draw2d;
    ShaderProgram blit;
    ShaderProgram lines;
    ShaderProgram bitmapFont;
    // Corners (0, 0)..(1, 1) of the draw2d rectangle, two triangles.
    Vao quad{"halix.render/quad2d"};
    // The blit draws its triangle from gl_VertexID; core profile still needs a vertex array.
    Vao empty{"halix.render/empty"};
    // Index 0 filters nearest and index 1 linear; blitFboToScreen picks one by its linearFilter
    // flag.
    uint32_t samplers[2] = {0, 0};
    // Debug lines: the grid's vertices first, then the axes'; the normals of the last array given.
    Vao debugLines{"halix.render/debugGrid"};
    // Grid vertices occupy [0, gridVertexCount) in debugLines and the axes follow, so each part
    // can be drawn as its own range.
    int gridVertexCount = 0;
    int axesVertexCount = 0;
    Vao normalLines{"halix.render/debugNormals"};
    // Copies of the last positions and normals given to debugNormals; the line buffer is rebuilt
    // only when these differ.
    std::vector<Vector3f> normalSourcePositions;
    std::vector<Vector3f> normalSourceNormals;
    // The context the samplers were made in; destroy deletes them only if that context is still
    // alive and current.
    uint64_t contextGeneration = 0;
    // Uniform names built once, so setting them allocates nothing.
    const UString uMvp{"uMvp"};
    const UString uUvRect{"uUvRect"};
    const UString uTexture{"uTexture"};
    const UString uAlpha{"uAlpha"};
    const UString uUvFlip{"uUvFlip"};
    const UString uModel{"model"};
    const UString uView{"view"};
    const UString uProjection{"projection"};
};

// Null before create and after destroy; isCreated and the getters test exactly this.
std::unique_ptr<State>& state()
{
    static std::unique_ptr<State> instance;
    return instance;
}

// Makes sure a non-empty folder ends in '/', so that build can append file names directly; an
// empty folder is left as it is.
UString withSlash(const UString& folder)
{
    const std::string text = folder.c_str();
    return text.empty() || text.back() == '/' ? folder : folder + "/";
}

// Loads name.330.vert and name.330.frag from the folder, then links them.
void build(ShaderProgram& program, const UString& folder, const char* name)
{
    program.createFromFiles(folder + name + ".330.vert", folder + name + ".330.frag", true);
    program.linkProgram();
}

// Which fraction of the rectangle lies left of (below) the anchor.
float alignOffset(int value, bool vertical)
{
    // Horizontal: Left 1 → 0, Center 2 → 0.5, Right 3 → 1; vertical: Top 1 → 1, Bottom 3 → 0.
    switch (value) {
    // Align values 1 and 3 are the edges, and every other value, Center included, counts as the
    // middle.
    case 1:
        return vertical ? 1.0f : 0.0f;
    case 3:
        return vertical ? 0.0f : 1.0f;
    default:
        return 0.5f;
    }
}

// Each endpoint adds 3 floats to positions and 4 to colors, keeping both arrays in step per
// vertex.
void appendLine(std::vector<float>& positions, std::vector<float>& colors, const Vector3f& from, const Vector3f& to,
                const RgbaColorf& color)
{
    for (const Vector3f& p : {from, to}) {
        positions.insert(positions.end(), {p.x, p.y, p.z});
        colors.insert(colors.end(), {color.r, color.g, color.b, color.a});
    }
}

// Worked count: i runs over 101 values, each adding two lines of 2 vertices, so the grid has 404
// vertices; the three axes add 6 more.
void buildDebugLines(State& s)
{
    std::vector<float> positions;
    std::vector<float> colors;
    const RgbaColorf dim(0.35f, 0.35f, 0.35f, 1.0f);
    const RgbaColorf bright(0.7f, 0.7f, 0.7f, 1.0f);
    for (int i = -50; i <= 50; ++i) {
        const float v = static_cast<float>(i);
        // The remainder is also 0 for negative multiples such as -50, so every tenth line is
        // bright on both sides of the origin.
        const RgbaColorf& color = i % 10 == 0 ? bright : dim;
        appendLine(positions, colors, Vector3f(v, 0.0f, -50.0f), Vector3f(v, 0.0f, 50.0f), color);
        appendLine(positions, colors, Vector3f(-50.0f, 0.0f, v), Vector3f(50.0f, 0.0f, v), color);
    }
    s.gridVertexCount = static_cast<int>(positions.size() / 3);
    appendLine(positions, colors, Vector3f(0, 0, 0), Vector3f(5, 0, 0), RgbaColorf(1, 0, 0, 1));
    appendLine(positions, colors, Vector3f(0, 0, 0), Vector3f(0, 5, 0), RgbaColorf(0, 1, 0, 1));
    appendLine(positions, colors, Vector3f(0, 0, 0), Vector3f(0, 0, 5), RgbaColorf(0, 0, 1, 1));
    s.axesVertexCount = static_cast<int>(positions.size() / 3) - s.gridVertexCount;
    const int count = static_cast<int>(positions.size() / 3);
    s.debugLines.create(PrimitiveType::Lines);
    s.debugLines.appendDataf(ShaderAttribute::Position, positions.data(), count, 3);
    s.debugLines.appendDataf(ShaderAttribute::Color, colors.data(), count, 4);
    s.debugLines.applyAppendedData();
}

// Binds the lines program and sets its model, view and projection uniforms; both debug functions
// call it right before rendering.
void setLineMatrices(State& s, ICamera& camera, const Matrix4x4f& model)
{
    s.lines.useProgram();
    s.lines.setUniform(s.uModel, model, true);
    s.lines.setUniform(s.uView, camera.getViewMatrix(), true);
    s.lines.setUniform(s.uProjection, camera.getProjectionMatrix(), true);
}

} // namespace

// [SECTION] create/destroy

void Render::create(IWindowOpengl&, const UString& demoShaderFolder, const UString& engineShaderFolder)
{
    // Calling create twice without destroy trips this assertion.
    HALIX_ASSERT_MSG("halix-3d", !state(), "Already created!");
    std::unique_ptr<State> s(new State());
    s->demoShaderFolder = withSlash(demoShaderFolder);
    s->engineShaderFolder = withSlash(engineShaderFolder);
    // Recorded so that destroy can tell whether this context still owns the sampler names.
    s->contextGeneration = GlContext::getCurrent();
    build(s->draw2d, s->engineShaderFolder, "render/2d/draw2d");
    build(s->blit, s->engineShaderFolder, "render/2d/blit");
    build(s->lines, s->engineShaderFolder, "render/debug/lines");
    build(s->bitmapFont, s->engineShaderFolder, "render/font/bitmapfont");

    // Four corners from (0, 0) to (1, 1) joined by indices into two triangles; draw2d scales this
    // square by the image's pixel size.
    const float corners[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    s->quad.create(PrimitiveType::Triangles);
    s->quad.appendDataf(ShaderAttribute::Position, corners, 4, 2);
    s->quad.appendIndices(indices, 6);
    s->quad.applyAppendedData();
    s->empty.create(PrimitiveType::Triangles);
    buildDebugLines(*s);

    // Both samplers clamp to the edge, so a blit never wraps at the border.
    glGenSamplers(2, s->samplers);
    const GLint filters[2] = {GL_NEAREST, GL_LINEAR};
    for (int i = 0; i < 2; ++i) {
        glSamplerParameteri(s->samplers[i], GL_TEXTURE_MIN_FILTER, filters[i]);
        glSamplerParameteri(s->samplers[i], GL_TEXTURE_MAG_FILTER, filters[i]);
        glSamplerParameteri(s->samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(s->samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Texture uniforms are tied to unit 0 once here, which matches the
    // glActiveTexture(GL_TEXTURE0) calls in draw2d and blitFboToScreen.
    s->draw2d.useProgram();
    s->draw2d.setUniformi(s->uTexture, 0, true);
    s->blit.useProgram();
    s->blit.setUniformi(s->uTexture, 0, true);
    glUseProgram(0);
    // Published last: if anything above throws, state() stays null and create can be called again.
    state() = std::move(s);
}

void Render::destroy()
{
    std::unique_ptr<State>& s = state();
    if (!s) {
        return;
    }
    // Without a live current context the sampler names are only forgotten, not deleted.
    if (GlContext::isAliveAndCurrent(s->contextGeneration)) {
        glDeleteSamplers(2, s->samplers);
    }
    // Dropping State runs the destructors of its programs and vertex arrays.
    s.reset();
}

bool Render::isCreated() { return state() != nullptr; }

// Returns an empty string when Render is not created; the getters below return null in that case.
UString Render::getDemoShaderFolder() { return state() ? state()->demoShaderFolder : UString(); }

UString Render::getEngineShaderFolder() { return state() ? state()->engineShaderFolder : UString(); }

ShaderProgram* Render::getLinesProgram() { return state() ? &state()->lines : nullptr; }

ShaderProgram* Render::getBitmapFontProgram() { return state() ? &state()->bitmapFont : nullptr; }

// [SECTION] clearScreen

void Render::clearScreen(ClearFlag flag, const RgbaColorf& color)
{
    // ColorDepth, Color and Depth map straight onto the boolean overload, and None does nothing.
    switch (flag) {
    case ClearFlag::None:
        return;
    case ClearFlag::ColorDepth:
        clearScreen(color, true, true);
        return;
    case ClearFlag::Color:
        clearScreen(color, true, false);
        return;
    case ClearFlag::Depth:
        clearScreen(color, false, true);
        return;
    // The stencil write mask is forced to all bits and scissoring is switched off so the whole
    // stencil buffer is cleared to 0; both are then put back before colour and depth are cleared.
    case ClearFlag::ColorDepthStencil: {
        GLint stencilMask = 0;
        glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
        glStencilMask(0xFFFFFFFFu);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
        glStencilMask(static_cast<GLuint>(stencilMask));
        clearScreen(color, true, true);
        return;
    }
    default:
        HALIX_ASSERT_MSG("halix-3d", false, "Unknown ClearFlag given!");
    }
}

// Clears the whole framebuffer even when scissoring is on. The colour and depth write masks are
// opened only for this clear and then restored to what they were.
void Render::clearScreen(const RgbaColorf& color, bool clearColor, bool clearDepth)
{
    if (!clearColor && !clearDepth) {
        return;
    }
    GLboolean colorMask[4];
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (clearColor) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(color.r, color.g, color.b, color.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepth) {
        glDepthMask(GL_TRUE);
        // Depth is cleared to 1.0, the far end of the default depth range.
        glClearDepth(1.0);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
}

// [SECTION] draw2d

void Render::draw2d(IWindowOpengl& window, ICamera& camera, Texture* texture, const Vector3f& position,
                    const Align& align, const Vector2f& relSize, RefScale refScale, float alpha, float angle,
                    const Vector2f& textureOffset, bool worldPlacement)
{
    // The pointer overload only checks for null and then forwards to the reference overload.
    HALIX_ASSERT_MSG("halix-3d", texture != nullptr, "draw2d without a texture!");
    draw2d(window, camera, *texture, position, align, relSize, refScale, alpha, angle, textureOffset, worldPlacement);
}

void Render::draw2d(IWindowOpengl& window, ICamera& camera, Texture& texture, const Vector3f& position,
                    const Align& align, const Vector2f& relSize, RefScale refScale, float alpha, float angle,
                    const Vector2f& textureOffset, bool worldPlacement)
{
    HALIX_ASSERT_MSG("halix-3d", state() != nullptr, "Render not created!");
    State& s = *state();
    // A texture that was never created draws nothing, which is not an error.
    if (!texture.isCreated()) {
        return;
    }
    const Vector2f target = window.getRenderResolution();
    // Clamped to 1 so that a zero-sized target cannot divide by zero in pixelSize or in unit
    // below.
    const float W = std::max(1.0f, target.x);
    const float H = std::max(1.0f, target.y);
    const Vector2f textureSize = texture.getResolutionf();
    // Pixel size of the drawn image, following the RefScale rules in render2d::pixelSize.
    const Vector2f size = render2d::pixelSize(relSize, refScale, textureSize.x, textureSize.y, W, H);

    // The anchor on the 2D plane (x in [-A, A], y in [-1, 1]) or in the world.
    Vector3f anchor = position;
    if (!worldPlacement) {
        const float A = window.getAspectRatio().value;
        // Screen-relative position mapped to the plane: x=0.5 gives 0 and y=0 gives the top edge
        // at 1. With an aspect ratio of 1.5, x=1 gives 1.5.
        anchor = Vector3f(A * (2.0f * position.x - 1.0f), 1.0f - 2.0f * position.y, position.z);
    }
    // The rectangle is shifted so that the anchor sits at its aligned point. For example, Center
    // with a width of 200 pixels gives ox = -100.
    const float ox = -alignOffset(static_cast<int>(align.horizontal), false) * size.x;
    const float oy = -alignOffset(static_cast<int>(align.vertical), true) * size.y;

    // model = T(anchor) * S(2 / H) * Rz(angle) * T(ox, oy) * S(w, h): corner (0..1) to world.
    const float unit = 2.0f / H;
    const float radians = Degree(angle).toRadians();
    const float c = std::cos(radians) * unit;
    const float sn = std::sin(radians) * unit;
    Matrix4x4f model = Matrix4x4f::Identity();
    // The composed product written out by hand: the upper 2x2 block rotates and scales the corner,
    // and column 3 holds the rotated offset plus the anchor.
    model(0, 0) = c * size.x;
    model(0, 1) = -sn * size.y;
    model(0, 3) = c * ox - sn * oy + anchor.x;
    model(1, 0) = sn * size.x;
    model(1, 1) = c * size.y;
    model(1, 3) = sn * ox + c * oy + anchor.y;
    model(2, 3) = anchor.z;
    const Matrix4x4f mvp = camera.getProjectionMatrix() * camera.getViewMatrix() * model;

    // For top-left-origin textures v runs downward, so the UV rect starts at 1 and steps by -1 in
    // v to keep the image upright.
    const bool topLeft = texture.getOrigin() == TextureOrigin::TopLeft;
    s.draw2d.setUniform(s.uMvp, mvp, true);
    s.draw2d.setUniformf(s.uUvRect, textureOffset.x, (topLeft ? 1.0f : 0.0f) + textureOffset.y, 1.0f,
                         topLeft ? -1.0f : 1.0f, true);
    s.draw2d.setUniformf(s.uAlpha, alpha, true);
    glActiveTexture(GL_TEXTURE0);
    texture.bind();
    s.quad.render();
}

// [SECTION] blitFboToScreen

void Render::blitFboToScreen(IWindowOpengl& window, Fbo& fbo, float aspect, const RgbaColorf& border,
                             bool linearFilter)
{
    HALIX_ASSERT_MSG("halix-3d", state() != nullptr, "Render not created!");
    State& s = *state();
    // Draws to the default framebuffer and first clears the whole drawable to the border colour,
    // so the bars around the image get that colour.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const Vector2i drawable = window.getDrawableSize();
    glViewport(0, 0, drawable.x, drawable.y);
    clearScreen(border, true, false);
    Texture* texture = fbo.getColorReadTexture(0, 0);
    // The clear has already happened, so a missing texture or an empty drawable leaves a screen
    // filled with the border colour.
    if (texture == nullptr || drawable.x < 1 || drawable.y < 1) {
        return;
    }

    int x = 0;
    int y = 0;
    int w = drawable.x;
    int h = drawable.y;
    // Letterboxing: a 1920x1080 drawable with aspect 4/3 has the wider ratio, so w = lround(1080 *
    // 1.333) = 1440 and x = 240. A non-positive or non-finite aspect fills the whole drawable.
    if (aspect > 0.0f && std::isfinite(aspect)) {
        const float drawableAspect = static_cast<float>(drawable.x) / static_cast<float>(drawable.y);
        if (drawableAspect > aspect) {
            w = std::max(1, static_cast<int>(std::lround(drawable.y * aspect)));
            x = (drawable.x - w) / 2;
        } else {
            h = std::max(1, static_cast<int>(std::lround(drawable.x / aspect)));
            y = (drawable.y - h) / 2;
        }
    }

    // Blending and depth testing are off during the blit, and their earlier states are restored
    // afterwards.
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glViewport(x, y, w, h);
    s.blit.setUniformf(s.uUvFlip, texture->getOrigin() == TextureOrigin::TopLeft ? 1.0f : 0.0f, true);
    glActiveTexture(GL_TEXTURE0);
    texture->bind();
    // A bound sampler overrides the texture's own filtering and wrap settings on unit 0 for this
    // draw.
    glBindSampler(0, s.samplers[linearFilter ? 1 : 0]);
    s.empty.bind();
    // Three vertices with no buffers: the blit shader builds its triangle from gl_VertexID.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    RenderStats::addDraw(3);
    // Unbinding the sampler lets later draws on unit 0 use the texture's own parameters again.
    glBindSampler(0, 0);
    // The viewport is reset to the full drawable, not to the viewport in use before the call.
    glViewport(0, 0, drawable.x, drawable.y);
    if (blend) {
        glEnable(GL_BLEND);
    }
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    }
}

// [SECTION] debug lines

void Render::debugGrid(IWindowOpengl&, const FrameTimestamp&, ICamera& camera, bool grid, bool axes, bool depthTest)
{
    HALIX_ASSERT_MSG("halix-3d", state() != nullptr, "Render not created!");
    State& s = *state();
    // Nothing is drawn and no GL state is touched when both parts are off.
    if (!grid && !axes) {
        return;
    }
    const GLboolean depthTestBefore = glIsEnabled(GL_DEPTH_TEST);
    GLint depthFuncBefore = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFuncBefore);
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        // LEQUAL lets lines lying at the same depth as existing geometry still pass the test.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    setLineMatrices(s, camera, Matrix4x4f::Identity());
    if (grid) {
        // The grid and the axes share one buffer and are drawn as separate vertex ranges.
        s.debugLines.render(0, s.gridVertexCount);
    }
    if (axes) {
        s.debugLines.render(s.gridVertexCount, s.axesVertexCount);
    }
    // Both the depth function and the depth-test flag are put back to their earlier values.
    glDepthFunc(static_cast<GLenum>(depthFuncBefore));
    if (depthTestBefore) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void Render::debugNormals(IWindowOpengl&, const FrameTimestamp&, ICamera& camera, Vao& vao, const Matrix4x4f& model)
{
    HALIX_ASSERT_MSG("halix-3d", state() != nullptr, "Render not created!");
    State& s = *state();
    const std::vector<Vector3f>& positions = vao.getPositions();
    const std::vector<Vector3f>& normals = vao.getNormals();
    // Only as many normals are drawn as there are pairs of positions and normals.
    const size_t count = std::min(positions.size(), normals.size());
    if (count == 0) {
        return;
    }
    // An exact, element-by-element float comparison, so any change to a vertex triggers a rebuild.
    auto same = [](const std::vector<Vector3f>& a, const std::vector<Vector3f>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Vector3f& x, const Vector3f& y) {
                   return x.x == y.x && x.y == y.y && x.z == y.z;
               });
    };
    // The line buffer is rebuilt only when it does not exist yet or its source data has changed
    // since the last call.
    if (!s.normalLines.isCreated() || !same(positions, s.normalSourcePositions) ||
        !same(normals, s.normalSourceNormals)) {
        s.normalSourcePositions = positions;
        s.normalSourceNormals = normals;
        std::vector<float> lines;
        std::vector<float> colors;
        lines.reserve(count * 6);
        colors.reserve(count * 8);
        for (size_t i = 0; i < count; ++i) {
            const Vector3f& p = positions[i];
            const Vector3f& n = normals[i];
            // Each line runs from the vertex to the vertex plus half of its normal, so a unit
            // normal draws 0.5 units long.
            lines.insert(lines.end(), {p.x, p.y, p.z, p.x + 0.5f * n.x, p.y + 0.5f * n.y, p.z + 0.5f * n.z});
            // Both ends are opaque yellow.
            colors.insert(colors.end(), {1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f});
        }
        const int vertices = static_cast<int>(count * 2);
        // The vertex array is created once and then refilled in place on later rebuilds.
        if (!s.normalLines.isCreated()) {
            s.normalLines.create(PrimitiveType::Lines);
        }
        s.normalLines.appendDataf(ShaderAttribute::Position, lines.data(), vertices, 3);
        s.normalLines.appendDataf(ShaderAttribute::Color, colors.data(), vertices, 4);
        s.normalLines.applyAppendedData();
    }
    // The caller's model matrix places the normals exactly where the mesh is drawn.
    setLineMatrices(s, camera, model);
    s.normalLines.render();
}

} // namespace Halix
