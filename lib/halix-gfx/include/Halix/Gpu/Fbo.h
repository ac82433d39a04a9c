#pragma once

#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <array>
#include <cstdint>
#include <memory>

namespace Halix {

class IWindowOpengl;

// A frame buffer object at the window's render resolution, owned by the window's ResourceManager
// (ResourceManager::createFbo). Colour attachments 0..7 and one depth attachment are textures
// with origin BottomLeft; new and resized attachments are cleared (colour to 0, depth to 1).
// Creating an attachment leaves the frame-buffer binding as it was.
class HALIX_GFX_API Fbo {
public:
    Fbo(IWindowOpengl* window, const UString& id);
    ~Fbo();
    Fbo(const Fbo&) = delete;
    Fbo& operator=(const Fbo&) = delete;

    // Attachment `index` 0..7 (format RGBA unless the parameters name RGB); `samples` must be 0
    // (IllegalParametersException otherwise, as for an index outside 0..7). A second call for the
    // same index replaces the attachment.
    void createColorTexture(const TextureParameters& parameters, int index, int samples);
    // A 24-bit depth texture; `samples` must be 0.
    void createDepthTexture(const TextureParameters& parameters, int samples);
    bool isComplete();
    // Binds this frame buffer with a draw buffer per colour attachment.
    void bind();
    // Binds the default frame buffer.
    void unbind();
    // Viewport (0, 0, width, height).
    void applyViewport();
    // The attachment, or null (also for samples other than 0).
    Texture* getColorReadTexture(int index, int samples);
    Texture* getDepthTexture();
    Vector2i getResolution() const;
    uint32_t getHandle() const;
    UString getId() const;
    // Recreates every attachment at the window's current render resolution, cleared.
    void onResize();
    void destroy();

private:
    struct Attachment {
        std::unique_ptr<Texture> texture;
        TextureParameters parameters;
    };

    void ensureFramebuffer();
    void attach(Attachment& attachment, int index, TexturePixelFormat format);
    Vector2i windowResolution() const;

    IWindowOpengl* window;
    UString id;
    uint32_t handle = 0;
    uint64_t contextGeneration = 0;
    Vector2i resolution{0, 0};
    std::array<Attachment, 8> colors;
    Attachment depth;
};

} // namespace Halix
