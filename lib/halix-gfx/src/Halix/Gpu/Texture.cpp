/*
 * Wraps one 2D OpenGL texture: making it from a file, an Image, zeros or as a framebuffer
 * attachment, uploading pixels and mipmap levels, sampling state, reading it back and releasing
 * it. Every creation path goes through begin, which validates the request and generates the GL
 * name. Storage is then filled by upload, by uploadWithLevels, or by allocateLevels followed by
 * uploadRows, and checkAllocated runs last. loadFile first asks PreparedTextures for a texture
 * uploaded ahead and otherwise decodes the file itself. mipmapsBuilt and immutable describe the
 * storage, so applySampling generates levels only when they are missing, and upload writes into
 * fixed storage instead of redefining it.
 */
#include <Halix/Gpu/Texture.h>

#include "Halix/Gpu/MipmapLevels.h"

#include <Halix/Gpu/GlAllocation.h>
#include <Halix/Gpu/GlContext.h>
#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/Gpu/PreparedTextures.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/Logger.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <vector>

namespace Halix {

namespace {

// A query that yields nothing positive becomes 1, so sizes are always checked against a positive
// limit.
int maxTextureSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 1;
}

// Every format but Rgb counts 4 bytes, including Auto and DepthComponent.
int bytesPerPixel(TexturePixelFormat format) { return format == TexturePixelFormat::Rgb ? 3 : 4; }

// Auto and any other colour format upload as GL_RGBA.
GLenum externalFormat(TexturePixelFormat format)
{
    switch (format) {
    case TexturePixelFormat::Rgb:
        return GL_RGB;
    case TexturePixelFormat::DepthComponent:
        return GL_DEPTH_COMPONENT;
    default:
        return GL_RGBA;
    }
}

// Throws with the source and the rendered parameters attached, so the message names the texture at
// fault.
void checkParameters(const TextureParameters& parameters, const UString& source)
{
    if (!isValid(parameters.pixelFormat) || !isValid(parameters.minFilter) || !isValid(parameters.magFilter) ||
        !isValid(parameters.wrapS) || !isValid(parameters.wrapT)) {
        throw IllegalParametersException("halix-3d", "Invalid texture parameters", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, (source + " " + parameters.toString()).c_str());
    }
}

// Pixel rows of any width are tightly packed in our buffers.
class PixelStoreAlignment {
public:
    // Saves the current alignments and sets both to 1, and the destructor restores them. For
    // example, an RGB row 5 pixels wide is 15 bytes, where the default alignment of 4 would make
    // GL expect 16.
    PixelStoreAlignment()
    {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    ~PixelStoreAlignment()
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
        glPixelStorei(GL_PACK_ALIGNMENT, pack);
    }

private:
    GLint unpack = 4;
    GLint pack = 4;
};

} // namespace

Texture::Texture() = default;

Texture::~Texture() { destroy(); }

Texture::Texture(Texture&& other) noexcept { *this = std::move(other); }

// The name held here is released first. The other texture's handle is zeroed so that its
// destructor won't delete the name that now belongs to this one.
Texture& Texture::operator=(Texture&& other) noexcept
{
    if (this != &other) {
        destroy();
        window = other.window;
        handle = other.handle;
        contextGeneration = other.contextGeneration;
        resolution = other.resolution;
        parameters = std::move(other.parameters);
        pixelFormat = other.pixelFormat;
        origin = other.origin;
        aspectRatioTarget = std::move(other.aspectRatioTarget);
        source = std::move(other.source);
        cpuCopy = std::move(other.cpuCopy);
        mipmapsBuilt = other.mipmapsBuilt;
        immutable = other.immutable;
        other.handle = 0;
        other.window = nullptr;
        other.resolution = Vector2i(0, 0);
        other.mipmapsBuilt = false;
        other.immutable = false;
    }
    return *this;
}

void Texture::begin(IWindowOpengl* window, const Vector2i& size, const TextureParameters& parameters,
                    TexturePixelFormat format, const AspectRatio& aspectRatioTarget, const UString& source)
{
    HALIX_ASSERT_MSG("halix-3d", handle == 0, "Already created!");
    checkParameters(parameters, source);
    const int maxSide = maxTextureSize();
    // Both sides must be at least 1 and no larger than the driver's limit; otherwise the texture
    // is rejected before any GL name exists.
    if (size.x < 1 || size.y < 1 || size.x > maxSide || size.y > maxSide) {
        UString resources = size.toString() + " " + source;
        throw IllegalParametersException("halix-3d", "Texture size out of range", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, resources.c_str());
    }
    this->window = window;
    this->resolution = size;
    this->parameters = parameters;
    this->pixelFormat = format;
    this->aspectRatioTarget = aspectRatioTarget;
    this->source = source;
    origin = TextureOrigin::TopLeft;
    mipmapsBuilt = false;
    immutable = false;
    // The context generation recorded here is what destroy and PreparedTextures::take compare
    // against.
    contextGeneration = GlContext::getCurrent();
    // GL errors left by earlier calls are cleared before the first call made for this texture.
    GlAllocation::clearErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    handle = name;
}

void Texture::checkAllocated() const
{
    GlAllocation::check("a " + std::to_string(resolution.x) + "x" + std::to_string(resolution.y) + " texture",
                        source.c_str());
}

void Texture::createFromFile(IWindowOpengl& window, const UString& path, const TextureParameters& parameters,
                             TexturePixelFormat format, bool keepCpuCopy, const AspectRatio& aspectRatioTarget)
{
    loadFile(&window, path, parameters, format, keepCpuCopy, aspectRatioTarget);
}

void Texture::loadFile(IWindowOpengl* window, const UString& path, const TextureParameters& parameters,
                       TexturePixelFormat format, bool keepCpuCopy, const AspectRatio& aspectRatioTarget)
{
    HALIX_ASSERT_MSG("halix-3d", handle == 0, "Already created!");
    checkParameters(parameters, path);
    // Auto falls back to the parameters' format. If that is Auto too, channels becomes 0 and the
    // file keeps its own channel count.
    TexturePixelFormat wanted = format != TexturePixelFormat::Auto ? format : parameters.pixelFormat;
    if (wanted == TexturePixelFormat::DepthComponent) {
        throw IllegalParametersException("halix-3d", "A picture file cannot make a depth texture",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, path.c_str());
    }
    const int channels = wanted == TexturePixelFormat::Auto ? 0 : bytesPerPixel(wanted);
    Texture ready;
    PictureDecoder::Picture pixels;
    // A texture prepared ahead is used only if it matches the channel count and fits the driver's
    // limit.
    if (PreparedTextures::take(path, channels, maxTextureSize(), ready, pixels)) {
        // Read and uploaded ahead, for this file's users as much as a read here would be.
        FileReadRecorder::noteRead(path);
        *this = std::move(ready);
        // The prepared texture was begun with no window and default parameters, so the caller's
        // are applied here and then pushed to GL by applySampling.
        this->window = window;
        this->parameters = parameters;
        this->aspectRatioTarget = aspectRatioTarget;
        this->source = path;
        applySampling();
        if (keepCpuCopy) {
            // The bytes come from the prepared picture, because the texture itself holds no CPU
            // pixels.
            const size_t bytes = static_cast<size_t>(pixels.width) * pixels.height * pixels.channels;
            cpuCopy.reset(new uint8_t[bytes]);
            std::memcpy(cpuCopy.get(), pixels.pixels.get(), bytes);
        }
        return;
    }
    ImageDecoder::Decoded decoded = ImageDecoder::decode(path, channels, maxTextureSize());
    // The format follows the channels actually decoded: 3 gives Rgb, anything else Rgba.
    wanted = decoded.channels == 3 ? TexturePixelFormat::Rgb : TexturePixelFormat::Rgba;

    begin(window, Vector2i(decoded.width, decoded.height), parameters, wanted, aspectRatioTarget, path);
    uploadWithLevels(decoded.pixels.get());
    checkAllocated();
    if (keepCpuCopy) {
        const size_t bytes = static_cast<size_t>(decoded.width) * decoded.height * decoded.channels;
        cpuCopy.reset(new uint8_t[bytes]);
        std::memcpy(cpuCopy.get(), decoded.pixels.get(), bytes);
    }
}

void Texture::createFromImage(IWindowOpengl& window, const Image& image, const TextureParameters& parameters,
                              bool keepCpuCopy)
{
    // source is a non-const alias of image, used for getPixelData.
    Image& source = const_cast<Image&>(image);
    const TexturePixelFormat format = image.getBytesPerPixel() == 3 ? TexturePixelFormat::Rgb : TexturePixelFormat::Rgba;
    if (!image.isCreated()) {
        throw IllegalParametersException("halix-3d", "Texture from an image without pixels", __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, image.getSourceFileName().c_str());
    }
    begin(&window, image.getResolutioni(), parameters, format, image.getAspectRatioTarget(),
          image.getSourceFileName());
    uploadWithLevels(source.getPixelData());
    checkAllocated();
    if (keepCpuCopy) {
        // The copy size comes from the format, so 3 bytes per pixel for Rgb and 4 otherwise.
        const size_t bytes = static_cast<size_t>(resolution.x) * resolution.y * bytesPerPixel(format);
        cpuCopy.reset(new uint8_t[bytes]);
        std::memcpy(cpuCopy.get(), source.getPixelData(), bytes);
    }
}

void Texture::createEmpty(IWindowOpengl& window, const Vector2i& size, const TextureParameters& parameters,
                          TexturePixelFormat format, bool keepCpuCopy, const AspectRatio& aspectRatioTarget)
{
    // Auto becomes Rgba; a depth texture can't keep a CPU copy and is rejected before any GL name
    // is made.
    const TexturePixelFormat used = format == TexturePixelFormat::Auto ? TexturePixelFormat::Rgba : format;
    HALIX_ASSERT_MSG("halix-3d", handle == 0, "Already created!");
    if (!isValid(format) || (keepCpuCopy && used == TexturePixelFormat::DepthComponent)) {
        UString resources;
        resources.append2(static_cast<uint32_t>(format));
        throw IllegalParametersException("halix-3d", "Invalid texture pixel format", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, resources.c_str());
    }
    begin(&window, size, parameters, used, aspectRatioTarget, parameters.id);
    // A depth texture gets storage with no pixels and no mipmap levels.
    if (used == TexturePixelFormat::DepthComponent) {
        upload(nullptr);
        checkAllocated();
        return;
    }
    const size_t bytes = static_cast<size_t>(size.x) * size.y * bytesPerPixel(used);
    // The buffer is value-initialised to zeros; the same buffer becomes the CPU copy when one is
    // kept.
    std::unique_ptr<uint8_t[]> zeros(new uint8_t[bytes]());
    uploadWithLevels(zeros.get());
    checkAllocated();
    if (keepCpuCopy) {
        cpuCopy = std::move(zeros);
    }
}

void Texture::createAttachment(IWindowOpengl* window, const Vector2i& size, const TextureParameters& parameters,
                               TexturePixelFormat format)
{
    const TexturePixelFormat used = format == TexturePixelFormat::Auto ? TexturePixelFormat::Rgba : format;
    begin(window, size, parameters, used, AspectRatio(), parameters.id);
    // Attachments are drawn into by GL with rows from the bottom, so readImage flips them.
    origin = TextureOrigin::BottomLeft;
    upload(nullptr);
    checkAllocated();
}

void Texture::upload(const uint8_t* pixels)
{
    PixelStoreAlignment alignment;
    glBindTexture(GL_TEXTURE_2D, handle);
    const GLenum format = externalFormat(pixelFormat);
    // Depth storage is 24-bit, with no pixel data.
    if (pixelFormat == TexturePixelFormat::DepthComponent) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution.x, resolution.y, 0, format, GL_UNSIGNED_INT,
                     nullptr);
    } else if (immutable) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, resolution.x, resolution.y, format, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, pixelFormat == TexturePixelFormat::Rgb ? GL_RGB8 : GL_RGBA8, resolution.x,
                     resolution.y, 0, format, GL_UNSIGNED_BYTE, pixels);
    }
    // The old levels no longer match level 0; applySampling rebuilds them if the minifying filter
    // uses mipmaps.
    mipmapsBuilt = false;
    applySampling();
}

void Texture::uploadWithLevels(const uint8_t* pixels)
{
    // The driver's own generation can cost far more than the arithmetic: a software rasteriser
    // compiles a blit shader for each texture format and size class it first meets, at start-up.
    constexpr int largestCpuSide = 4096;
    // Missing pixels, depth textures and filters without mipmaps need only level 0.
    if (pixels == nullptr || pixelFormat == TexturePixelFormat::DepthComponent || !usesMipmaps(parameters.minFilter)) {
        upload(pixels);
        return;
    }
    if (resolution.x > largestCpuSide || resolution.y > largestCpuSide) {
        // Every level is allocated before the picture goes in: generating the levels of a texture
        // made with one had Mesa allocate the whole chain anew beside it and copy the picture over
        // (1.4 GB beside 1 GB for 16384 x 16384 RGBA).
        allocateLevels();
        uploadRows(0, 0, resolution.y, pixels);
        // uploadRows restores the earlier binding, so the texture is bound again before
        // glGenerateMipmap.
        glBindTexture(GL_TEXTURE_2D, handle);
        glGenerateMipmap(GL_TEXTURE_2D);
        applySampling();
        return;
    }
    PixelStoreAlignment alignment;
    glBindTexture(GL_TEXTURE_2D, handle);
    const GLenum internal = pixelFormat == TexturePixelFormat::Rgb ? GL_RGB8 : GL_RGBA8;
    const GLenum format = externalFormat(pixelFormat);
    const int channels = bytesPerPixel(pixelFormat);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, resolution.x, resolution.y, 0, format, GL_UNSIGNED_BYTE, pixels);
    // above holds the level just uploaded, which is the source for the next one. Swapping the two
    // buffers reuses them instead of allocating a new buffer for each level.
    std::vector<uint8_t> above;
    std::vector<uint8_t> level(static_cast<size_t>(MipmapLevels::side(resolution.x, 1)) *
                               MipmapLevels::side(resolution.y, 1) * channels);
    const uint8_t* source = pixels;
    int width = resolution.x;
    int height = resolution.y;
    // index is the GL level being defined, and the loop stops once both sides have reached 1.
    for (int index = 1; width > 1 || height > 1; ++index) {
        MipmapLevels::halve(source, width, height, channels, level.data());
        width = MipmapLevels::side(width, 1);
        height = MipmapLevels::side(height, 1);
        glTexImage2D(GL_TEXTURE_2D, index, internal, width, height, 0, format, GL_UNSIGNED_BYTE, level.data());
        above.swap(level);
        level.resize(static_cast<size_t>(MipmapLevels::side(width, 1)) * MipmapLevels::side(height, 1) * channels);
        source = above.data();
    }
    // Every level was given here, so applySampling won't generate them again.
    mipmapsBuilt = true;
    applySampling();
}

void Texture::allocateLevels()
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, handle);
    const GLenum internal = pixelFormat == TexturePixelFormat::Rgb ? GL_RGB8 : GL_RGBA8;
    int levels = 1;
    // Levels are counted until the level before the last is 1 on both sides, so the chain ends at
    // 1x1.
    while (MipmapLevels::side(resolution.x, levels - 1) > 1 || MipmapLevels::side(resolution.y, levels - 1) > 1) {
        ++levels;
    }
    // One allocation for the whole chain: level by level, a software rasteriser took several
    // times as long (seconds for 4096 x 4096 on a loaded machine).
    immutable = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
    if (immutable) {
        glTexStorage2D(GL_TEXTURE_2D, levels, internal, resolution.x, resolution.y);
    } else {
        // Without glTexStorage2D, each level is defined separately with no data.
        for (int level = 0; level < levels; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, internal, MipmapLevels::side(resolution.x, level),
                         MipmapLevels::side(resolution.y, level), 0, externalFormat(pixelFormat), GL_UNSIGNED_BYTE,
                         nullptr);
        }
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    // The levels exist but are still empty; setting the flag keeps applySampling from generating
    // over them before uploadRows fills them.
    mipmapsBuilt = true;
    checkAllocated();
}

// Writes full-width rows into a level whose storage already exists, with the width taken from that
// level, and restores the earlier binding.
void Texture::uploadRows(int level, int firstRow, int rows, const uint8_t* pixels)
{
    PixelStoreAlignment alignment;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, handle);
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, firstRow, MipmapLevels::side(resolution.x, level), rows,
                    externalFormat(pixelFormat), GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// Leaves this texture bound, and generates levels only for colour textures whose filter uses them
// and whose levels are missing.
void Texture::applySampling()
{
    glBindTexture(GL_TEXTURE_2D, handle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(parameters.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(parameters.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(parameters.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(parameters.wrapT));
    if (usesMipmaps(parameters.minFilter) && !mipmapsBuilt && pixelFormat != TexturePixelFormat::DepthComponent) {
        glGenerateMipmap(GL_TEXTURE_2D);
        mipmapsBuilt = true;
    }
}

uint8_t* Texture::getPixelData() { return cpuCopy.get(); }

// Does nothing for a texture that hasn't been created or keeps no CPU copy.
void Texture::updateFromInternal()
{
    if (handle != 0 && cpuCopy) {
        upload(cpuCopy.get());
    }
}

// The new values are stored and checked; they reach GL only once the texture exists.
void Texture::setWrapStyle(WrapStyle s, WrapStyle t)
{
    parameters.wrapS = s;
    parameters.wrapT = t;
    checkParameters(parameters, source);
    if (handle != 0) {
        applySampling();
    }
}

void Texture::setMinFilter(MinFilter filter)
{
    parameters.minFilter = filter;
    checkParameters(parameters, source);
    if (handle != 0) {
        applySampling();
    }
}

void Texture::setMagFilter(MagFilter filter)
{
    parameters.magFilter = filter;
    checkParameters(parameters, source);
    if (handle != 0) {
        applySampling();
    }
}

void Texture::bind() const { glBindTexture(GL_TEXTURE_2D, handle); }

void Texture::unbind() const { glBindTexture(GL_TEXTURE_2D, 0); }

uint32_t Texture::getHandle() const { return handle; }
Vector2i Texture::getResolution() const { return resolution; }
Vector2f Texture::getResolutionf() const
{
    return Vector2f(static_cast<float>(resolution.x), static_cast<float>(resolution.y));
}
const TextureParameters& Texture::getParameters() const { return parameters; }
TextureOrigin Texture::getOrigin() const { return origin; }
TexturePixelFormat Texture::getPixelFormat() const { return pixelFormat; }
bool Texture::isCreated() const { return handle != 0; }

AspectRatio Texture::getAspectRatioTarget() const
{
    return aspectRatioTarget.value > 0.0f ? aspectRatioTarget : AspectRatio(resolution, "");
}

bool Texture::readImage(Image& image, int mipLevel) const
{
    // The count is 1 plus the whole part of log2 of the larger side. For 300 x 200 that is 1 + 8 =
    // 9 levels, and level 2 is read at 75 x 50.
    const int levels = 1 + static_cast<int>(std::log2(std::max(1, std::max(resolution.x, resolution.y))));
    if (handle == 0 || pixelFormat == TexturePixelFormat::DepthComponent || mipLevel < 0 || mipLevel >= levels ||
        (mipLevel > 0 && !mipmapsBuilt)) {
        LOG_ERROR("halix-3d", "Cannot read back texture \"" << parameters.id << "\" level " << mipLevel
                                                            << ": not a created colour texture with that level");
        return false;
    }
    const Vector2i size(std::max(1, resolution.x >> mipLevel), std::max(1, resolution.y >> mipLevel));
    const bool alpha = pixelFormat != TexturePixelFormat::Rgb;
    // An image of the wrong size or alpha is replaced, so its pixel buffer matches what GL writes.
    if (image.isCreated() &&
        (image.getResolutioni().x != size.x || image.getResolutioni().y != size.y || (image.getBytesPerPixel() == 4) != alpha)) {
        image.destroy();
        image = Image();
    }
    if (!image.isCreated()) {
        image.create(size, alpha, AspectRatio(), RgbaColorf(0.0f, 0.0f, 0.0f, 0.0f));
    }
    PixelStoreAlignment alignment;
    glBindTexture(GL_TEXTURE_2D, handle);
    // The whole level is read into the image's buffer, with the packing alignment at 1.
    glGetTexImage(GL_TEXTURE_2D, mipLevel, externalFormat(pixelFormat), GL_UNSIGNED_BYTE, image.getPixelData());
    if (origin == TextureOrigin::BottomLeft) {
        image.flipVertically();
    }
    return true;
}

bool Texture::saveToFile(const UString& file, const ImageSaveFormat& format, int mipLevel) const
{
    // Any exception from reading back or saving is logged and reported as false.
    try {
        Image image;
        if (!readImage(image, mipLevel)) {
            LOG_ERROR("halix-3d", "Cannot save texture to \"" << file << "\": nothing to read back");
            return false;
        }
        return image.saveToFile(file, format, false);
    } catch (const std::exception& e) {
        LOG_ERROR("halix-3d", "Cannot save texture to \"" << file << "\": " << e.what());
        return false;
    }
}

bool Texture::isSupportedByFileExtension(const UString& path)
{
    const std::string text = path.c_str();
    const size_t dot = text.find_last_of('.');
    const size_t slash = text.find_last_of('/');
    // The dot must come after the last slash: "dir.v2/file" has no extension, while "a/B.PNG"
    // gives "png", lower-cased here, which is accepted.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return false;
    }
    std::string extension = text.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const char* const supported[] = {"png", "jpg", "jpeg", "bmp", "tga", "gif", "psd", "ppm", "pgm"};
    return std::any_of(std::begin(supported), std::end(supported),
                       [&](const char* known) { return extension == known; });
}

void Texture::destroy()
{
    // The GL name is deleted only while the context that made it is alive and current; otherwise
    // it is only forgotten here.
    if (handle != 0 && GlContext::isAliveAndCurrent(contextGeneration)) {
        GLuint name = handle;
        glDeleteTextures(1, &name);
    }
    handle = 0;
    window = nullptr;
    cpuCopy.reset();
    mipmapsBuilt = false;
    immutable = false;
}

// The argument is unused.
UString Texture::toString(const UString&) const
{
    UString text = "{ handle=";
    text.append2(handle);
    text.append(", resolution=" + resolution.toString() + ", parameters=" + parameters.toString() + ", origin=" +
                (origin == TextureOrigin::TopLeft ? "TopLeft" : "BottomLeft") + ", source=" + source + " }");
    return text;
}

} // namespace Halix
