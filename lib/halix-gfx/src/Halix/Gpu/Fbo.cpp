/*
 * Manages an OpenGL framebuffer with up to eight colour texture attachments and one depth texture,
 * all sized to the window's render resolution. The GL name is created lazily by the first
 * create*Texture call, which also records the current context generation and the resolution.
 * onResize rebuilds each existing attachment at a new size, and destroy deletes the name only
 * while that same context is alive and current. Attaching goes through ScopedFramebuffer, so the
 * caller's draw and read bindings survive, and each new attachment is cleared before use; any
 * nonzero sample count is refused.
 */
#include <Halix/Gpu/Fbo.h>

#include <Halix/Gpu/GlContext.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Window/IWindowOpengl.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace Halix {

namespace {

// Any nonzero sample count throws, with the id and the count in the resources text.
void checkSamples(int samples, const UString& id)
{
    if (samples != 0) {
        UString resources = id + " samples=";
        resources.append2(samples);
        throw IllegalParametersException("halix-3d", "Multisampled frame buffer attachments are not supported",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, resources.c_str());
    }
}

// Binds `framebuffer` for the lifetime of the object and clears what it is told to whatever the
// write masks and scissor test; everything is restored afterwards.
class ScopedFramebuffer {
public:
    explicit ScopedFramebuffer(GLuint framebuffer)
    {
        // Draw and read bindings are saved separately because binding GL_FRAMEBUFFER replaces both
        // of them.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    ~ScopedFramebuffer()
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousDraw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    }

    void clearColor(int index)
    {
        GLboolean mask[4];
        // The write mask of this draw buffer and the scissor state are saved and forced open so
        // the clear reaches every texel, then put back as they were.
        glGetBooleani_v(GL_COLOR_WRITEMASK, static_cast<GLuint>(index), mask);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glColorMaski(static_cast<GLuint>(index), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Colour attachments start as transparent black.
        glClearBufferfv(GL_COLOR, index, zero);
        glColorMaski(static_cast<GLuint>(index), mask[0], mask[1], mask[2], mask[3]);
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
    }

    void clearDepth()
    {
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        const GLfloat one = 1.0f;
        // Depth starts at 1, the far end of the default depth range.
        glClearBufferfv(GL_DEPTH, 0, &one);
        glDepthMask(mask);
        if (scissor) {
            glEnable(GL_SCISSOR_TEST);
        }
    }

private:
    GLint previousDraw = 0;
    GLint previousRead = 0;
};

} // namespace

Fbo::Fbo(IWindowOpengl* window, const UString& id) : window(window), id(id) {}

Fbo::~Fbo() { destroy(); }

Vector2i Fbo::windowResolution() const
{
    // Without a window the resolution is 1x1; otherwise each side is rounded and kept at least 1.
    if (window == nullptr) {
        return Vector2i(1, 1);
    }
    const Vector2f size = window->getRenderResolution();
    return Vector2i(std::max(1, static_cast<int>(std::lround(size.x))), std::max(1, static_cast<int>(std::lround(size.y))));
}

void Fbo::ensureFramebuffer()
{
    // Only the first call creates the name; the resolution is taken here once and changes
    // afterwards only through onResize.
    if (handle == 0) {
        GLuint name = 0;
        glGenFramebuffers(1, &name);
        handle = name;
        contextGeneration = GlContext::getCurrent();
        resolution = windowResolution();
    }
}

void Fbo::attach(Attachment& attachment, int index, TexturePixelFormat format)
{
    // Any earlier texture in this slot is released by reset and replaced by a new one at the
    // current resolution.
    attachment.texture.reset(new Texture());
    attachment.texture->createAttachment(window, resolution, attachment.parameters, format);
    ScopedFramebuffer scope(handle);
    // A negative index stands for the depth attachment.
    if (index < 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, attachment.texture->getHandle(), 0);
        scope.clearDepth();
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + index), GL_TEXTURE_2D,
                               attachment.texture->getHandle(), 0);
        GLenum buffers[8];
        int count = 0;
        // The draw buffer list runs up to the highest filled colour slot, with GL_NONE for gaps:
        // slots 0 and 2 give a count of 3 and {ATTACHMENT0, NONE, ATTACHMENT2}.
        for (int i = 0; i < 8; ++i) {
            buffers[i] = colors[i].texture ? static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i) : GL_NONE;
            count = colors[i].texture ? i + 1 : count;
        }
        glDrawBuffers(count, buffers);
        scope.clearColor(index);
    }
}

void Fbo::createColorTexture(const TextureParameters& parameters, int index, int samples)
{
    checkSamples(samples, id);
    if (index < 0 || index > 7) {
        UString resources = id + " index=";
        resources.append2(index);
        throw IllegalParametersException("halix-3d", "Colour attachment index out of range", __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, resources.c_str());
    }
    ensureFramebuffer();
    colors[index].parameters = parameters;
    // Any pixel format other than Rgb becomes Rgba.
    attach(colors[index], index,
           parameters.pixelFormat == TexturePixelFormat::Rgb ? TexturePixelFormat::Rgb : TexturePixelFormat::Rgba);
}

void Fbo::createDepthTexture(const TextureParameters& parameters, int samples)
{
    checkSamples(samples, id);
    ensureFramebuffer();
    depth.parameters = parameters;
    // A mipmapping minification filter is replaced by Nearest for depth, since only level 0 is
    // attached.
    depth.parameters.minFilter = usesMipmaps(parameters.minFilter) ? MinFilter::Nearest : parameters.minFilter;
    attach(depth, -1, TexturePixelFormat::DepthComponent);
}

bool Fbo::isComplete()
{
    // Before any attachment there is no framebuffer to check.
    if (handle == 0) {
        return false;
    }
    ScopedFramebuffer scope(handle);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void Fbo::bind() { glBindFramebuffer(GL_FRAMEBUFFER, handle); }

// Binds the default framebuffer, not whatever was bound before bind().
void Fbo::unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void Fbo::applyViewport() { glViewport(0, 0, resolution.x, resolution.y); }

Texture* Fbo::getColorReadTexture(int index, int samples)
{
    // Null for a nonzero sample count, an index outside 0..7, or an empty slot.
    if (samples != 0 || index < 0 || index > 7) {
        return nullptr;
    }
    return colors[index].texture.get();
}

Texture* Fbo::getDepthTexture() { return depth.texture.get(); }

Vector2i Fbo::getResolution() const { return resolution; }

uint32_t Fbo::getHandle() const { return handle; }

UString Fbo::getId() const { return id; }

void Fbo::onResize()
{
    // Nothing is sized before the first attachment, and an unchanged size keeps the textures as
    // they are.
    if (handle == 0) {
        return;
    }
    const Vector2i size = windowResolution();
    if (size.x == resolution.x && size.y == resolution.y) {
        return;
    }
    resolution = size;
    for (int i = 0; i < 8; ++i) {
        if (colors[i].texture) {
            // Each colour texture is rebuilt with its own current pixel format.
            const TexturePixelFormat format = colors[i].texture->getPixelFormat();
            attach(colors[i], i, format);
        }
    }
    if (depth.texture) {
        attach(depth, -1, TexturePixelFormat::DepthComponent);
    }
}

void Fbo::destroy()
{
    for (Attachment& attachment : colors) {
        attachment.texture.reset();
    }
    depth.texture.reset();
    // The textures are released first. The name is deleted only in the context that made it, and
    // handle is zeroed either way so that a later create starts afresh.
    if (handle != 0 && GlContext::isAliveAndCurrent(contextGeneration)) {
        GLuint name = handle;
        glDeleteFramebuffers(1, &name);
    }
    handle = 0;
}

} // namespace Halix
