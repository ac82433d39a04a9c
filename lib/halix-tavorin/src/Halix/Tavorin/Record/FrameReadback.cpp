#include <Halix/Tavorin/Record/FrameReadback.h>

#include <Halix/Gpu/GlAllocation.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/Exceptions.h>

#include <epoxy/gl.h>

#include <cstring>

namespace Halix {

namespace {

constexpr const char* vertexShader = R"(#version 330 core
void main()
{
    // One triangle covering the viewport.
    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Target texel (x, y) holds the picture's row y counted from the top. For yuv420p the target is
// one byte a texel: the Y plane in the picture's rows, and below it the U plane (left half) beside
// the V plane (right half), each read back into its place in the packed planes.
constexpr const char* fragmentShader = R"(#version 330 core
uniform sampler2D uFrame;
uniform int uYuv420;
out vec4 outColor;

const vec3 lumaWeights = vec3(0.2126, 0.7152, 0.0722);

vec3 pictureAt(int x, int yFromTop, int height)
{
    return texelFetch(uFrame, ivec2(x, height - 1 - yFromTop), 0).rgb;
}

void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(uFrame, 0);
    if (uYuv420 == 0) {
        outColor = texelFetch(uFrame, ivec2(texel.x, size.y - 1 - texel.y), 0);
        return;
    }
    if (texel.y < size.y) {
        float luma = dot(lumaWeights, pictureAt(texel.x, texel.y, size.y));
        outColor = vec4((16.0 + 219.0 * luma) / 255.0);
        return;
    }
    // Each colour sample is the mean of its 2 x 2 pixels (centred siting).
    int halfWidth = size.x / 2;
    bool red = texel.x >= halfWidth;
    int x = 2 * (red ? texel.x - halfWidth : texel.x);
    int y = 2 * (texel.y - size.y);
    vec3 rgb = 0.25 * (pictureAt(x, y, size.y) + pictureAt(x + 1, y, size.y) + pictureAt(x, y + 1, size.y) +
                       pictureAt(x + 1, y + 1, size.y));
    float luma = dot(lumaWeights, rgb);
    float chroma = red ? (rgb.r - luma) / 1.5748 : (rgb.b - luma) / 1.8556;
    outColor = vec4((128.0 + 224.0 * chroma) / 255.0);
}
)";

// What the GL objects of create are called where the driver refuses them.
constexpr const char* readbackTargets = "the recording's read-back targets";

// The GL state a readback changes, as it was before, put back by the destructor.
class SavedState
{
public:
    SavedState()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength);
        for (size_t i = 0; i < sizeof(capabilities) / sizeof(capabilities[0]); ++i) {
            enabled[i] = glIsEnabled(capabilities[i]);
            glDisable(capabilities[i]);
        }
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~SavedState()
    {
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        for (size_t i = 0; i < sizeof(capabilities) / sizeof(capabilities[0]); ++i) {
            if (enabled[i]) {
                glEnable(capabilities[i]);
            }
        }
        glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeTexture));
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glUseProgram(static_cast<GLuint>(program));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    static constexpr GLenum capabilities[] = {GL_DEPTH_TEST, GL_BLEND,        GL_SCISSOR_TEST,
                                              GL_CULL_FACE,  GL_STENCIL_TEST, GL_FRAMEBUFFER_SRGB};
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {};
    GLint program = 0;
    GLint vertexArray = 0;
    GLint activeTexture = GL_TEXTURE0;
    GLint texture = 0;
    GLint packBuffer = 0;
    GLint packAlignment = 4;
    GLint packRowLength = 0;
    GLboolean enabled[sizeof(capabilities) / sizeof(capabilities[0])] = {};
    GLboolean colourMask[4] = {};
};

} // namespace

FrameReadback::FrameReadback() = default;

FrameReadback::~FrameReadback()
{
    destroy();
}

Vector2i FrameReadback::getImageSize(const Vector2i& size, RecordFramePixels pixels)
{
    return pixels == RecordFramePixels::Yuv420 ? Vector2i(size.x / 2, size.y) : size;
}

RecordFrameConversion FrameReadback::getConversionFor(const char* renderer)
{
    if (renderer != nullptr) {
        for (const char* software : {"llvmpipe", "softpipe", "swrast"}) {
            if (std::strstr(renderer, software) != nullptr) {
                return RecordFrameConversion::Processor;
            }
        }
    }
    return RecordFrameConversion::Gpu;
}

const char* FrameReadback::getRenderer()
{
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

void FrameReadback::create(const Vector2i& frameSize, RecordFramePixels framePixels, size_t depth,
                           RecordFrameConversion frameConversion)
{
    HALIX_ASSERT_MSG("halix-tavorin", !isCreated(), "create() twice");
    HALIX_ASSERT_MSG("halix-tavorin", depth >= 1 && frameSize.x > 0 && frameSize.y > 0, "no frames to read");
    const bool yuv = framePixels == RecordFramePixels::Yuv420;
    HALIX_ASSERT_MSG("halix-tavorin", !yuv || (frameSize.x % 2 == 0 && frameSize.y % 2 == 0),
                     "yuv420p needs even sides");
    HALIX_ASSERT_MSG("halix-tavorin", !yuv || frameConversion == RecordFrameConversion::Gpu,
                     "yuv420p is converted on the GPU only");
    size = frameSize;
    pixels = framePixels;
    conversion = frameConversion;
    head = 0;
    count = 0;
    // Half made (memory ran out, the driver refused a target) is not made at all.
    try {
        GlAllocation::clearErrors();
        createObjects(depth);
    } catch (...) {
        destroy();
        throw;
    }
}

void FrameReadback::createObjects(size_t depth)
{
    const bool yuv = pixels == RecordFramePixels::Yuv420;
    if (conversion == RecordFrameConversion::Processor) {
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(size.x) * size.y * (pixels == RecordFramePixels::Rgba ? 4 : 3);
        GLint previousBuffer = 0;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previousBuffer);
        slots.assign(depth, Slot());
        for (Slot& slot : slots) {
            glGenBuffers(1, &slot.buffer);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(previousBuffer));
        glGenFramebuffers(1, &sourceFramebuffer);
        GlAllocation::check(readbackTargets, "");
        return;
    }
    // yuv420p's planes: Y above, U beside V below it.
    targetSize = yuv ? Vector2i(size.x, size.y + size.y / 2) : size;

    program = std::make_unique<ShaderProgram>();
    program->createFromStrings(vertexShader, fragmentShader, false);
    program->linkProgram();
    const GLuint handle = program->getHandle();
    yuvLocation = glGetUniformLocation(handle, "uYuv420");
    GLint previousProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glUseProgram(handle);
    glUniform1i(glGetUniformLocation(handle, "uFrame"), 0);
    glUniform1i(yuvLocation, yuv ? 1 : 0);
    glUseProgram(static_cast<GLuint>(previousProgram));

    GLint previousTexture = 0;
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLenum status = GL_FRAMEBUFFER_COMPLETE;
    slots.assign(depth, Slot());
    for (Slot& slot : slots) {
        glGenTextures(1, &slot.target);
        glBindTexture(GL_TEXTURE_2D, slot.target);
        // RGB frames are read as RGB from an RGBA target: RGB8 need not be renderable.
        glTexImage2D(GL_TEXTURE_2D, 0, yuv ? GL_R8 : GL_RGBA8, targetSize.x, targetSize.y, 0, yuv ? GL_RED : GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &slot.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, slot.framebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot.target, 0);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
        }
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glGenVertexArrays(1, &vertexArray);
    // A target the driver had no memory for is incomplete too: that is said as such.
    GlAllocation::check(readbackTargets, "");
    HALIX_ASSERT_MSG("halix-tavorin", status == GL_FRAMEBUFFER_COMPLETE, "the read-back target is not complete");
}

void FrameReadback::destroy()
{
    for (Slot& slot : slots) {
        if (slot.fence != nullptr) {
            glDeleteSync(static_cast<GLsync>(slot.fence));
        }
        glDeleteFramebuffers(1, &slot.framebuffer);
        glDeleteTextures(1, &slot.target);
        glDeleteBuffers(1, &slot.buffer);
    }
    if (sourceFramebuffer != 0) {
        glDeleteFramebuffers(1, &sourceFramebuffer);
        sourceFramebuffer = 0;
    }
    slots.clear();
    head = 0;
    count = 0;
    if (vertexArray != 0) {
        glDeleteVertexArrays(1, &vertexArray);
        vertexArray = 0;
    }
    program.reset();
}

void FrameReadback::queue(const Texture& colour, uint64_t frame, bool keptThroughNextFrame)
{
    HALIX_ASSERT_MSG("halix-tavorin", isCreated() && !isFull(), "queue() on a full or not created readback");
    const Vector2i colourSize = colour.getResolution();
    HALIX_ASSERT_MSG("halix-tavorin", colourSize.x == size.x && colourSize.y == size.y,
                     "the frame's size is not the recording's");
    if (count > 0) {
        // The last frame's copy was owed until this frame was queued behind it.
        Slot& last = slots[(head + count - 1) % slots.size()];
        if (last.owedTexture != 0) {
            HALIX_ASSERT_MSG("halix-tavorin", last.owedTexture != colour.getHandle(),
                             "a frame kept for the read-back was drawn over");
            copyIntoBuffer(last, last.owedTexture);
        }
    }
    Slot& slot = slots[(head + count) % slots.size()];
    slot.frame = frame;
    ++count;
    if (conversion == RecordFrameConversion::Processor) {
        if (keptThroughNextFrame) {
            // Copied once the next frame is queued: the rasteriser finishes this one meanwhile.
            slot.owedTexture = colour.getHandle();
            slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            glFlush();
            return;
        }
        copyIntoBuffer(slot, colour.getHandle());
        return;
    }
    {
        const SavedState saved;
        glBindFramebuffer(GL_FRAMEBUFFER, slot.framebuffer);
        glViewport(0, 0, targetSize.x, targetSize.y);
        glUseProgram(program->getHandle());
        glBindVertexArray(vertexArray);
        glBindTexture(GL_TEXTURE_2D, colour.getHandle());
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Hands the frame to the rasteriser now, so that it is drawn while the next one is built.
    glFlush();
}

void FrameReadback::copyIntoBuffer(Slot& slot, uint32_t texture)
{
    // A software rasteriser copies into the buffer at once, on this thread, while its own threads
    // may still be drawing the frame; its own check for drawing still queued into the texture can
    // miss it when other drawing has also sampled the texture (the editor's view of the frame). So
    // the copy waits until every command before the frame's fence (or, without one, before now)
    // is done: it holds this frame's picture.
    waitFor(slot.fence != nullptr ? slot.fence : glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    {
        const SavedState saved;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFramebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, size.x, size.y, pixels == RecordFramePixels::Rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    slot.owedTexture = 0;
    slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}

void FrameReadback::waitFor(void* fence)
{
    const GLsync sync = static_cast<GLsync>(fence);
    for (;;) {
        const GLenum waited = glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        HALIX_ASSERT_MSG("halix-tavorin", waited != GL_WAIT_FAILED, "waiting for a read-back frame failed");
        if (waited != GL_TIMEOUT_EXPIRED) {
            break;
        }
    }
    glDeleteSync(sync);
}

uint64_t FrameReadback::getOldestFrame() const
{
    HALIX_ASSERT_MSG("halix-tavorin", !isEmpty(), "no frame in flight");
    return slots[head].frame;
}

uint64_t FrameReadback::take(Image& image)
{
    HALIX_ASSERT_MSG("halix-tavorin", !isEmpty(), "take() with no frame in flight");
    // The image first: memory that runs out for it leaves the frame in flight as it was.
    const Vector2i imageSize = getImageSize(size, pixels);
    const bool alpha = pixels == RecordFramePixels::Rgba;
    if (image.isCreated() && (image.getResolutioni().x != imageSize.x || image.getResolutioni().y != imageSize.y ||
                              (image.getBytesPerPixel() == 4) != alpha)) {
        image.destroy();
        image = Image();
    }
    if (!image.isCreated()) {
        image.create(imageSize, alpha, AspectRatio(), RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f));
    }

    Slot& slot = slots[head];
    if (slot.owedTexture != 0) {
        copyIntoBuffer(slot, slot.owedTexture);
    }
    waitFor(slot.fence);
    slot.fence = nullptr;
    {
        // The picture is finished: reading it is a copy, with no wait for the rasteriser.
        const SavedState saved;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, slot.framebuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        uint8_t* target = image.getPixelData();
        if (conversion == RecordFrameConversion::Processor) {
            // The buffer holds the rows bottom first: copied out in reverse, the picture turns over
            // at no cost beyond the copy.
            const size_t rowBytes = static_cast<size_t>(size.x) * static_cast<size_t>(image.getBytesPerPixel());
            glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
            const auto* drawn = static_cast<const uint8_t*>(
                glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0,
                                 static_cast<GLsizeiptr>(rowBytes * static_cast<size_t>(size.y)), GL_MAP_READ_BIT));
            HALIX_ASSERT_MSG("halix-tavorin", drawn != nullptr, "a read-back buffer cannot be mapped");
            for (int y = 0; y < size.y; ++y) {
                std::memcpy(target + rowBytes * static_cast<size_t>(y),
                            drawn + rowBytes * static_cast<size_t>(size.y - 1 - y), rowBytes);
            }
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        } else if (pixels == RecordFramePixels::Yuv420) {
            // Y, then U and V: each plane's rows packed after the previous plane.
            const GLsizei halfWidth = size.x / 2;
            const GLsizei halfHeight = size.y / 2;
            uint8_t* planeU = target + static_cast<size_t>(size.x) * static_cast<size_t>(size.y);
            uint8_t* planeV = planeU + static_cast<size_t>(halfWidth) * static_cast<size_t>(halfHeight);
            glReadPixels(0, 0, size.x, size.y, GL_RED, GL_UNSIGNED_BYTE, target);
            glReadPixels(0, size.y, halfWidth, halfHeight, GL_RED, GL_UNSIGNED_BYTE, planeU);
            glReadPixels(halfWidth, size.y, halfWidth, halfHeight, GL_RED, GL_UNSIGNED_BYTE, planeV);
        } else {
            glReadPixels(0, 0, size.x, size.y, pixels == RecordFramePixels::Rgb ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE,
                         target);
        }
    }

    const uint64_t frame = slot.frame;
    head = (head + 1) % slots.size();
    --count;
    return frame;
}

} // namespace Halix
