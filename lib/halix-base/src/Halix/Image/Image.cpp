/*
 * Keeps one image as a packed, row-major buffer of RGB or RGBA bytes, together with its
 * resolution, pixel size, source file name and aspect ratio target. Every creator (create,
 * createFromFile, createFromMemory) requires an image that is not yet created. Each goes through
 * allocate, which checks the size and sets the shape fields, and then marks the image created.
 * Editing methods change the buffer in place and convert colours through componentToByte and
 * byteToComponent. saveToFile hands the bytes to ImageFileWriter. Copies duplicate the buffer
 * through createFromMemory, while moves hand it over and reset the source.
 */
#include <Halix/Image/Image.h>
#include <Halix/Image/ImageFileWriter.h>
#include <Halix/Image/PictureDecoder.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/FileReader.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Halix {

namespace {

const char* const kComponent = "halix-base";

// The largest side createFromFile loads: the largest texture OpenGL implementations commonly take.
constexpr int maxLoadedSide = 16384;

// The low 8 bits of trunc(component * 255). NaN and products beyond the 32-bit range (which a
// plain float-to-int conversion leaves undefined) are first brought to 0 or the nearest bound.
uint8_t componentToByte(float component)
{
    // Worked values: 0.5 gives 127.5, truncated to 127. 1.2 gives 306, whose low 8 bits are 50.
    // -0.1 gives -25, which keeps its low byte 231. Out-of-range components therefore wrap rather
    // than saturate.
    const float product = component * 255.0f;
    int32_t value = 0;
    if (product >= 2147483647.0f) {
        value = std::numeric_limits<int32_t>::max();
    } else if (product <= -2147483648.0f) {
        value = std::numeric_limits<int32_t>::min();
    } else if (product == product) {
        value = static_cast<int32_t>(product);
    }
    return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

float byteToComponent(uint8_t byte)
{
    // 0 maps to 0.0 and 255 to exactly 1.0, so componentToByte gives back the same byte for these.
    return static_cast<float>(byte) / 255.0f;
}

} // namespace

// Each enumerator maps to its own name; any value outside the switch gives "Unknown value".
UString imageSaveFormatToString(ImageSaveFormat format)
{
    switch (format) {
    case ImageSaveFormat::Unset:
        return "Unset";
    case ImageSaveFormat::Png:
        return "Png";
    case ImageSaveFormat::Bmp:
        return "Bmp";
    case ImageSaveFormat::Tga:
        return "Tga";
    case ImageSaveFormat::Size:
        return "Size";
    }
    return "Unknown value";
}

// [SECTION] Construction, copies and moves

Image::Image() = default;

Image::~Image()
{
    // destroy frees the buffer only when created is set.
    destroy();
}

// The shape fields are copied first, so a source without a buffer yields a shape-only copy. With a
// buffer, createFromMemory allocates a new one, copies the bytes and marks this image created.
Image::Image(const Image& other)
    : resolution(other.resolution),
      bytesPerPixel(other.bytesPerPixel),
      sourceFileName(other.sourceFileName),
      aspectRatioTarget(other.aspectRatioTarget)
{
    if (other.pixelData != nullptr) {
        createFromMemory(other.resolution, other.bytesPerPixel == 4, other.pixelData.get(), other.aspectRatioTarget);
    }
}

Image& Image::operator=(const Image& other)
{
    if (this == &other) {
        return *this;
    }
    // The buffer already held is not freed first, so assigning to a created image is refused.
    HALIX_ASSERT_MSG(kComponent, isCreated() == false, "Already created!");
    if (other.pixelData != nullptr) {
        createFromMemory(other.resolution, other.bytesPerPixel == 4, other.pixelData.get(), other.aspectRatioTarget);
    } else {
        resolution = other.resolution;
        bytesPerPixel = other.bytesPerPixel;
        aspectRatioTarget = other.aspectRatioTarget;
    }
    sourceFileName = other.sourceFileName;
    return *this;
}

// The buffer pointer is handed over without copying the pixels. The source is then reset, so it
// reports not created and frees nothing.
Image::Image(Image&& other) noexcept
    : created(other.created),
      resolution(other.resolution),
      pixelData(std::move(other.pixelData)),
      bytesPerPixel(other.bytesPerPixel),
      sourceFileName(std::move(other.sourceFileName)),
      aspectRatioTarget(std::move(other.aspectRatioTarget))
{
    other.resetToDefault();
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    created = other.created;
    resolution = other.resolution;
    pixelData = std::move(other.pixelData);
    bytesPerPixel = other.bytesPerPixel;
    sourceFileName = std::move(other.sourceFileName);
    aspectRatioTarget = std::move(other.aspectRatioTarget);
    other.resetToDefault();
    return *this;
}

// Returns every field to the empty state a default-constructed image has; moves rely on this for
// their source.
void Image::resetToDefault()
{
    created = false;
    resolution = Vector2i{0, 0};
    pixelData.reset();
    bytesPerPixel = 0;
    sourceFileName = UString();
    aspectRatioTarget = AspectRatio();
}

// [SECTION] Creators

void Image::allocate(const Vector2i& newResolution, bool alpha, const AspectRatio& newAspectRatioTarget)
{
    // Worked example: 20000 x 20000 with alpha is 1.6e9 bytes and is accepted. 30000 x 30000
    // without alpha is 2.7e9 bytes, which is at least 2^31 and throws. A negative side throws,
    // while a zero side gives an empty buffer.
    const int newBytesPerPixel = alpha ? 4 : 3;
    // In 64 bits, so that an oversized request is refused instead of wrapping to a small buffer. Two
    // sides below 2^31 multiply to below 2^62; the pixel size is applied only once that is small.
    const int64_t limit = int64_t{1} << 31;
    const int64_t pixelCount = int64_t{newResolution.x} * int64_t{newResolution.y};
    const int64_t byteCount = pixelCount < limit ? pixelCount * newBytesPerPixel : limit;
    if (newResolution.x < 0 || newResolution.y < 0 || byteCount >= limit) {
        throw IllegalParametersException(kComponent, "Image size out of range", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                         newResolution.toString().c_str());
    }
    // The fields change only after the allocation succeeded, so a throw above leaves them as they
    // were.
    pixelData.reset(new uint8_t[static_cast<size_t>(byteCount)]);
    bytesPerPixel = newBytesPerPixel;
    resolution = newResolution;
    // A target whose value is 0 is replaced by the ratio of the resolution itself.
    aspectRatioTarget = newAspectRatioTarget.value != 0.0f ? newAspectRatioTarget : AspectRatio(newResolution, "");
}

void Image::create(const Vector2i& newResolution, bool alpha, const AspectRatio& newAspectRatioTarget, const RgbaColorf& color)
{
    HALIX_ASSERT_MSG(kComponent, isCreated() == false, "Already created!");
    allocate(newResolution, alpha, newAspectRatioTarget);
    // The new buffer is filled before created is set; clear asserts only that the buffer exists.
    clear(color);
    created = true;
}

void Image::create(int width, int height, bool alpha, const AspectRatio& newAspectRatioTarget, const RgbaColorf& color)
{
    create(Vector2i{width, height}, alpha, newAspectRatioTarget, color);
}

// Failures throw rather than return false, so a call that returns gives true.
bool Image::createFromFile(const UString& fileName, bool alpha, const AspectRatio& newAspectRatioTarget)
{
    HALIX_ASSERT_MSG(kComponent, isCreated() == false, "Already created!");

    // Nothing at the path is told apart from what is there but cannot be used, which says why.
    const std::string encoded =
        FileReader::readOrThrow(fileName, kComponent, "Cannot load image", PictureDecoder::getFileLimit());
    PictureDecoder::Picture picture;
    std::string reason;
    // The decoder is asked for the image's own channel count, so its pixels already have the
    // layout the memcpy below copies.
    switch (PictureDecoder::decode(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size(), alpha ? 4 : 3,
                                   maxLoadedSide, picture, reason)) {
    case PictureDecoder::Result::Decoded:
        break;
    // The decoder's reason is replaced by the measured size, for instance "picture of 20000 x 100
    // pixels, larger than 16384 on a side".
    case PictureDecoder::Result::SideOutOfRange:
        reason = "picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                 " pixels, larger than " + std::to_string(maxLoadedSide) + " on a side";
        [[fallthrough]];
    // Every other result throws with the reason the decoder filled in.
    default:
        throw IllegalFormatException(kComponent, "Failed to load file. Reason: " + reason, __PRETTY_FUNCTION__,
                                     __FILE__, __LINE__, fileName.c_str());
    }
    const int width = picture.width;
    const int height = picture.height;
    allocate(Vector2i{width, height}, alpha, newAspectRatioTarget);
    // This relies on the decoded picture holding exactly width * height * bytesPerPixel bytes.
    std::memcpy(pixelData.get(), picture.pixels.get(), static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel);
    sourceFileName = fileName;
    created = true;
    return true;
}

// data must hold at least width * height * (3 or 4) bytes. When that product is 0, data is never
// read.
void Image::createFromMemory(const Vector2i& newResolution, bool alpha, const uint8_t* data, const AspectRatio& newAspectRatioTarget)
{
    HALIX_ASSERT_MSG(kComponent, isCreated() == false, "Already created!");
    allocate(newResolution, alpha, newAspectRatioTarget);
    const size_t byteCount = static_cast<size_t>(resolution.x) * static_cast<size_t>(resolution.y) * bytesPerPixel;
    if (byteCount > 0) {
        std::memcpy(pixelData.get(), data, byteCount);
    }
    created = true;
}

void Image::createFromMemory(int width, int height, bool alpha, const uint8_t* data, const AspectRatio& newAspectRatioTarget)
{
    createFromMemory(Vector2i{width, height}, alpha, data, newAspectRatioTarget);
}

// [SECTION] Lifecycle and access

bool Image::isCreated() const
{
    return created;
}

// Only the buffer is dropped. Resolution, pixel size, file name and ratio target stay, and the
// image may be created again afterwards.
void Image::destroy()
{
    if (!created) {
        return;
    }
    pixelData.reset();
    created = false;
}

uint8_t* Image::getPixelData()
{
    // The pointer stays valid until destroy or a move; the flips keep the same buffer.
    return pixelData.get();
}

Vector2i Image::getResolutioni() const
{
    return resolution;
}

Vector2f Image::getResolutionf() const
{
    return Vector2f{static_cast<float>(resolution.x), static_cast<float>(resolution.y)};
}

int Image::getBytesPerPixel() const
{
    return bytesPerPixel;
}

int Image::getBitsPerPixel() const
{
    return bytesPerPixel * 8;
}

UString Image::getSourceFileName() const
{
    return sourceFileName;
}

AspectRatio Image::getAspectRatioTarget() const
{
    return aspectRatioTarget;
}

AspectRatio Image::getAspectRatioActual() const
{
    // A zero height yields a default AspectRatio instead of a ratio built from a zero side.
    if (resolution.y == 0) {
        return AspectRatio();
    }
    return AspectRatio(resolution, "");
}

// [SECTION] Editing

void Image::clear(const RgbaColorf& color)
{
    HALIX_ASSERT(kComponent, pixelData != nullptr);
    // A zero-area image has nothing to fill once the buffer is known to exist.
    if (int64_t{resolution.x} * int64_t{resolution.y} < 1) {
        return;
    }
    const size_t pixelCount = static_cast<size_t>(resolution.x) * static_cast<size_t>(resolution.y);
    const uint8_t rgba[4] = {componentToByte(color.r), componentToByte(color.g), componentToByte(color.b), componentToByte(color.a)};
    uint8_t* pixels = pixelData.get();
    if (bytesPerPixel == 4) {
        // The word is built by copying bytes, so memory holds r, g, b, a in that order on any byte
        // order.
        uint32_t word = 0;
        std::memcpy(&word, rgba, 4);
        for (size_t i = 0; i < pixelCount; ++i) {
            std::memcpy(pixels + i * 4, &word, 4);
        }
    } else if (bytesPerPixel == 3) {
        for (size_t i = 0; i < pixelCount; ++i) {
            std::memcpy(pixels + i * 3, rgba, 3);
        }
    } else {
        // Only 3 and 4 bytes per pixel are handled.
        HALIX_ASSERT_FAIL(kComponent);
    }
}

void Image::clear(const RgbaColorf& /*color*/, const Recti& /*rect*/)
{
    // This overload only fails an assertion and never fills the rectangle.
    HALIX_ASSERT_FAIL(kComponent);
}

void Image::applyAlphaMaskFromColor(const RgbaColorf& /*color*/, uint8_t /*alpha*/)
{
    // This method only fails an assertion and changes no pixel.
    HALIX_ASSERT_FAIL(kComponent);
}

void Image::setPixel(const Vector2i& position, const RgbaColorf& color)
{
    // Out-of-range positions and a missing buffer are ignored silently. getPixel throws in the
    // same cases.
    if (pixelData == nullptr || position.x < 0 || position.y < 0 || position.x >= resolution.x || position.y >= resolution.y) {
        return;
    }
    // Row-major offset: in an RGBA image 10 pixels wide, pixel (3, 2) starts at (2 * 10 + 3) * 4 =
    // 92.
    uint8_t* pixel = pixelData.get() + (static_cast<size_t>(position.y) * resolution.x + position.x) * bytesPerPixel;
    pixel[0] = componentToByte(color.r);
    pixel[1] = componentToByte(color.g);
    pixel[2] = componentToByte(color.b);
    // In an RGB image the alpha component is dropped.
    if (bytesPerPixel == 4) {
        pixel[3] = componentToByte(color.a);
    }
}

void Image::setPixel(int x, int y, const RgbaColorf& color)
{
    setPixel(Vector2i{x, y}, color);
}

RgbaColorf Image::getPixel(const Vector2i& position) const
{
    // Without a buffer there is no pixel to read, whatever resolution the image remembers.
    const int width = pixelData != nullptr ? resolution.x : 0;
    const int height = pixelData != nullptr ? resolution.y : 0;
    if (position.x < 0 || position.y < 0 || position.x >= width || position.y >= height) {
        UString message("Given position out of bounds. position=");
        message.append(position.toString());
        message.append(", bounds=(0, 0), [");
        message.append2(width);
        message.append(" x ");
        message.append2(height);
        message.append("]");
        // The message gives the bounds as 0 x 0 whenever the buffer is missing.
        throw IllegalParametersException(kComponent, message.c_str(), __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
    }
    const uint8_t* pixel = pixelData.get() + (static_cast<size_t>(position.y) * width + position.x) * bytesPerPixel;
    // RGB images report full opacity.
    const float alpha = bytesPerPixel == 4 ? byteToComponent(pixel[3]) : 1.0f;
    return RgbaColorf{byteToComponent(pixel[0]), byteToComponent(pixel[1]), byteToComponent(pixel[2]), alpha};
}

RgbaColorf Image::getPixel(int x, int y) const
{
    return getPixel(Vector2i{x, y});
}

// Both flips work in place: the buffer (and a pointer a caller took from getPixelData) stays.
void Image::flipHorizontally()
{
    HALIX_ASSERT(kComponent, pixelData != nullptr);
    HALIX_ASSERT(kComponent, resolution.x > 0);
    HALIX_ASSERT(kComponent, resolution.y > 0);
    if (bytesPerPixel != 3 && bytesPerPixel != 4) {
        HALIX_ASSERT_FAIL(kComponent);
    }
    const size_t pixelSize = static_cast<size_t>(bytesPerPixel);
    const size_t rowBytes = static_cast<size_t>(resolution.x) * pixelSize;
    for (int y = 0; y < resolution.y; ++y) {
        uint8_t* left = pixelData.get() + static_cast<size_t>(y) * rowBytes;
        uint8_t* right = left + rowBytes - pixelSize;
        // The two pointers meet in the middle. With width 5, pixels 0 and 4, then 1 and 3, are
        // swapped, and pixel 2 stays.
        for (; left < right; left += pixelSize, right -= pixelSize) {
            std::swap_ranges(left, left + pixelSize, right);
        }
    }
}

void Image::flipVertically()
{
    HALIX_ASSERT(kComponent, pixelData != nullptr);
    HALIX_ASSERT(kComponent, resolution.x > 0);
    HALIX_ASSERT(kComponent, resolution.y > 0);
    // Unlike flipHorizontally, this does not check the pixel size, since whole rows are swapped.
    // With height 1, top equals bottom and nothing moves.
    const size_t rowBytes = static_cast<size_t>(resolution.x) * static_cast<size_t>(bytesPerPixel);
    uint8_t* top = pixelData.get();
    uint8_t* bottom = top + (static_cast<size_t>(resolution.y) - 1) * rowBytes;
    for (; top < bottom; top += rowBytes, bottom -= rowBytes) {
        std::swap_ranges(top, top + rowBytes, bottom);
    }
}

void Image::copy(const Image& image, const Vector2i& position, const Recti& rect, bool flag)
{
    HALIX_ASSERT(kComponent, pixelData != nullptr);
    HALIX_ASSERT(kComponent, resolution.x > 0);
    HALIX_ASSERT(kComponent, resolution.y > 0);
    HALIX_ASSERT(kComponent, image.pixelData != nullptr);
    HALIX_ASSERT(kComponent, image.resolution.x > 0);
    HALIX_ASSERT(kComponent, image.resolution.y > 0);

    // 64-bit arithmetic throughout: positions and rectangles may hold any int.
    const int64_t targetWidth = resolution.x;
    const int64_t targetHeight = resolution.y;
    const int64_t sourceWidth = image.resolution.x;
    const int64_t sourceHeight = image.resolution.y;
    const int64_t px = position.x;
    const int64_t py = position.y;
    int64_t rx = rect.x;
    int64_t ry = rect.y;
    int64_t rw = rect.width;
    int64_t rh = rect.height;
    // An all-zero rectangle means the whole source from its corner, limited to the room right of
    // and below position.
    if (rx == 0 && ry == 0 && rw == 0 && rh == 0) {
        rw = std::min(sourceWidth, targetWidth - px);
        rh = std::min(sourceHeight, targetHeight - py);
    }
    // Passing true only fails an assertion.
    if (flag) {
        HALIX_ASSERT_FAIL(kComponent);
    }
    HALIX_ASSERT(kComponent, image.bytesPerPixel == bytesPerPixel);

    // Offsets (j, i) of the area whose source and target pixels both lie inside their images.
    const int64_t j0 = std::max({int64_t{0}, -rx, -px});
    const int64_t j1 = std::min({rw, sourceWidth - rx, targetWidth - px});
    const int64_t i0 = std::max({int64_t{0}, -ry, -py});
    const int64_t i1 = std::min({rh, sourceHeight - ry, targetHeight - py});
    // An empty overlap copies nothing.
    if (j1 <= j0 || i1 <= i0) {
        return;
    }
    const size_t pixelSize = static_cast<size_t>(bytesPerPixel);
    const size_t rowBytes = static_cast<size_t>(j1 - j0) * pixelSize;
    const uint8_t* source = image.pixelData.get();
    uint8_t* target = pixelData.get();
    auto copyRow = [&](int64_t i) {
        const size_t from = static_cast<size_t>((ry + i) * sourceWidth + rx + j0) * pixelSize;
        const size_t to = static_cast<size_t>((py + i) * targetWidth + px + j0) * pixelSize;
        // memmove rather than memcpy, since a copy within one image may overlap inside a row.
        std::memmove(target + to, source + from, rowBytes);
    };
    // Copying within one image downwards walks the rows from the bottom, so that no source row is
    // overwritten before it is read.
    if (&image == this && py > ry) {
        for (int64_t i = i1 - 1; i >= i0; --i) {
            copyRow(i);
        }
    } else {
        for (int64_t i = i0; i < i1; ++i) {
            copyRow(i);
        }
    }
}

void Image::copy(const Image& image, int x, int y, const Recti& rect, bool flag)
{
    copy(image, Vector2i{x, y}, rect, flag);
}

// [SECTION] Output

bool Image::saveToFile(const UString& fileName, ImageSaveFormat format, bool dropAlpha) const
{
    // Unset, Size and any other value are refused before the buffer is looked at.
    if (format != ImageSaveFormat::Png && format != ImageSaveFormat::Bmp && format != ImageSaveFormat::Tga) {
        throw IllegalParametersException(kComponent, "Unknown ImageSaveFormat", __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
    }
    if (pixelData == nullptr) {
        throw IoErrorException(kComponent, "Failed to save file. Reason: no pixel data", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                               fileName.c_str());
    }

    const int width = resolution.x;
    const int height = resolution.y;
    const uint8_t* pixels = pixelData.get();
    int channels = bytesPerPixel;
    std::unique_ptr<uint8_t[]> rgb;
    // dropAlpha matters only for RGBA images; it packs a temporary RGB copy, so the image itself
    // keeps its alpha.
    if (bytesPerPixel == 4 && dropAlpha) {
        const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
        rgb.reset(new uint8_t[pixelCount * 3]);
        for (size_t i = 0; i < pixelCount; ++i) {
            std::memcpy(rgb.get() + i * 3, pixels + i * 4, 3);
        }
        pixels = rgb.get();
        channels = 3;
    }

    // The writer returns 0 on success or an errno-style code, which strerror turns into the
    // message.
    const int error = ImageFileWriter().write(fileName.c_str(), format, width, height, channels, pixels);
    if (error != 0) {
        throw IoErrorException(kComponent, std::string("Failed to save file. Reason: ") + std::strerror(error),
                               __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());
    }
    return true;
}

UString Image::toString() const
{
    // Without a buffer the text is "<uninitialized>". Otherwise it gives the resolution, the bytes
    // per pixel (labelled "bpp") and the file name, or "<generated>" when there is none.
    if (pixelData == nullptr) {
        return "<uninitialized>";
    }
    UString text("[");
    text.append(resolution.toString());
    text.append("] ");
    text.append2(bytesPerPixel);
    text.append(" bpp, sourceFileName=");
    text.append(sourceFileName.isEmpty() ? UString("<generated>") : sourceFileName);
    return text;
}

UString Image::toStringDebug() const
{
    // Wraps toString in "Image(...)".
    return "Image(" + toString() + ")";
}

} // namespace Halix
