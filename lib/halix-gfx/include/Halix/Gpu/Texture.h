#pragma once

#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/AspectRatio.h>
#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <memory>

namespace Halix {

class IWindowOpengl;

// Which picture row texture row 0 holds: decoded images and CPU buffers are uploaded top row
// first; frame-buffer attachments hold the bottom row first.
enum class TextureOrigin : uint8_t { TopLeft = 0, BottomLeft = 1 };

// A 2D OpenGL texture. Default-constructed empty; a create operation builds it (a second one fails
// the assertion "Already created!"); destroy frees it and is harmless when not created; moves
// transfer the GL name. The GL name is deleted only while the context generation it was made in is
// alive and current, otherwise it is just forgotten. Mipmaps are generated whenever the minifying
// filter samples them (at creation, setMinFilter and updateFromInternal). At creation from pixels
// (up to 4096 x 4096) they are built on the CPU, each texel the rounded mean of the 2 x 2 above
// it; otherwise the driver generates them. A file whose texture was uploaded ahead
// (PreparedTextures) gives that texture, every level built on the CPU, whatever its size.
//
// Failures throw (component "halix-3d"): FileNotFoundException "Cannot load texture file" (the
// path), IllegalFormatException for undecodable files and pictures larger than the GL limit (the
// path), IllegalParametersException for sizes outside 1..GL_MAX_TEXTURE_SIZE and for parameter
// values outside their lists, MemoryAllocationFailedException when the driver refuses the storage
// ("Not enough memory to make a <w>x<h> texture (the graphics driver refused it)", the path or id).
class HALIX_GFX_API Texture {
public:
    Texture();
    ~Texture();
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Decodes the file. Pixel format: `format`, else the parameters', else the file's own (grey
    // becomes RGB, grey with alpha RGBA). With keepCpuCopy the decoded pixels stay for
    // getPixelData.
    void createFromFile(IWindowOpengl& window, const UString& path, const TextureParameters& parameters,
                        TexturePixelFormat format = TexturePixelFormat::Auto, bool keepCpuCopy = false,
                        const AspectRatio& aspectRatioTarget = AspectRatio());
    // Uploads the image (RGB or RGBA by its pixel size, unless the parameters name a format).
    void createFromImage(IWindowOpengl& window, const Image& image, const TextureParameters& parameters,
                         bool keepCpuCopy = false);
    // Zeroed pixels of `format` (Auto means RGBA); with keepCpuCopy a zeroed buffer of width x
    // height x 3 or 4 bytes, row 0 = top.
    void createEmpty(IWindowOpengl& window, const Vector2i& size, const TextureParameters& parameters,
                     TexturePixelFormat format, bool keepCpuCopy, const AspectRatio& aspectRatioTarget);
    // A frame-buffer attachment: as createEmpty without a CPU copy, origin BottomLeft. Used by Fbo.
    void createAttachment(IWindowOpengl* window, const Vector2i& size, const TextureParameters& parameters,
                          TexturePixelFormat format);

    // The CPU copy (null without one); updateFromInternal uploads it again.
    uint8_t* getPixelData();
    void updateFromInternal();

    void setWrapStyle(WrapStyle s, WrapStyle t);
    void setMinFilter(MinFilter filter);
    void setMagFilter(MagFilter filter);
    // On the active texture unit (IWindowOpengl::setActiveTextureUnit).
    void bind() const;
    void unbind() const;

    // GL name (also the ImGui texture id); 0 when not created.
    uint32_t getHandle() const;
    Vector2i getResolution() const;
    Vector2f getResolutionf() const;
    const TextureParameters& getParameters() const;
    TextureOrigin getOrigin() const;
    // RGB or RGBA (DepthComponent for depth attachments).
    TexturePixelFormat getPixelFormat() const;
    bool isCreated() const;
    // The ratio given at creation, else that of the resolution.
    AspectRatio getAspectRatioTarget() const;

    // Reads level `mipLevel` back into `image` (RGB or RGBA as stored), top of the picture first
    // for both origins. False (ERROR line) for a texture that is not created, a depth texture or a
    // level outside the texture.
    bool readImage(Image& image, int mipLevel) const;
    // Reads back and writes PNG, BMP or TGA through Image::saveToFile, top of the picture first.
    // Any failure logs ERROR with the file and the reason and returns false; never throws.
    bool saveToFile(const UString& file, const ImageSaveFormat& format, int mipLevel) const;

    // png, jpg, jpeg, bmp, tga, gif, psd, ppm, pgm; ASCII case ignored.
    static bool isSupportedByFileExtension(const UString& path);

    void destroy();
    UString toString(const UString& indent) const;

private:
    friend class ResourceManager;
    friend class PreparedTextures;

    // createFromFile without a window (the resource manager's loads).
    void loadFile(IWindowOpengl* window, const UString& path, const TextureParameters& parameters,
                  TexturePixelFormat format, bool keepCpuCopy, const AspectRatio& aspectRatioTarget);
    void upload(const uint8_t* pixels);
    // Creation's upload: with a mipmap filter the levels are built here from `pixels`.
    void uploadWithLevels(const uint8_t* pixels);
    void applySampling();
    // Storage for every mipmap level, filled later by uploadRows (the levels count as built).
    void allocateLevels();
    // `rows` tightly packed rows of level `level` from row `firstRow` on; the binding of the
    // active unit stays as it was.
    void uploadRows(int level, int firstRow, int rows, const uint8_t* pixels);
    void begin(IWindowOpengl* window, const Vector2i& size, const TextureParameters& parameters,
               TexturePixelFormat format, const AspectRatio& aspectRatioTarget, const UString& source);
    // After creation's allocation: the driver's refusal is the memory error naming `source`
    // (GlAllocation). Never on the per-frame path.
    void checkAllocated() const;

    IWindowOpengl* window = nullptr;
    uint32_t handle = 0;
    uint64_t contextGeneration = 0;
    Vector2i resolution{0, 0};
    TextureParameters parameters;
    TexturePixelFormat pixelFormat = TexturePixelFormat::Auto;
    TextureOrigin origin = TextureOrigin::TopLeft;
    AspectRatio aspectRatioTarget;
    UString source;
    std::unique_ptr<uint8_t[]> cpuCopy;
    bool mipmapsBuilt = false;
    // Storage made once for every level (allocateLevels): uploads replace its pixels only.
    bool immutable = false;
};

} // namespace Halix
