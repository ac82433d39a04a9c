#pragma once

#include <Halix/Image/AspectRatio.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Rect.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <memory>

namespace Halix {

// File format of saved images and recorded frames. The numbers are part of the interface: the
// same values are handed on to the graphics layer's texture saving.
enum class ImageSaveFormat : uint8_t {
    Unset = 0,
    Png = 1,
    Bmp = 2,
    Tga = 3,
    Size = 4, // number of values, not a format
};

// "Unset", "Png", "Bmp", "Tga", "Size"; "Unknown value" for any other number.
HALIX_BASE_API UString imageSaveFormatToString(ImageSaveFormat format);

// An 8-bit RGB or RGBA picture in memory.
//
// Pixels are tightly packed, row after row with no gap bytes, the first row being the top of the
// picture; each pixel is red, green, blue and (with 4 bytes per pixel) alpha. Callers may read and
// write the buffer directly through getPixelData().
//
// Lifecycle: a creator (create, createFromFile, createFromMemory) on a not-created image builds
// the buffer; destroy() releases it but keeps the resolution, pixel size, file name and target
// ratio. An image without a buffer ignores setPixel, throws from getPixel (bounds 0 x 0) and from
// saveToFile, and copies to a not-created image.
//
// Colour conversion: a component becomes the low 8 bits of trunc(component * 255) (no clamping,
// so 1.0 gives 255 and 0.5 gives 127); a byte becomes byte / 255; RGB pixels read with alpha 1.
class HALIX_BASE_API Image {
public:
    Image();
    ~Image();
    Image(const Image& other);
    Image& operator=(const Image& other); // the target must not be created yet
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // Creators. Each fails the assertion "Already created!" on a created image, and throws
    // IllegalParametersException "Image size out of range" (resources "(w, h)") when a side is
    // negative or width x height x bytes per pixel reaches 2^31, before anything is allocated.
    // A target ratio of value 0 is replaced by the ratio of the image's own resolution.
    void create(const Vector2i& resolution, bool alpha, const AspectRatio& aspectRatioTarget, const RgbaColorf& color);
    void create(int width, int height, bool alpha, const AspectRatio& aspectRatioTarget, const RgbaColorf& color);
    // Decodes any picture PictureDecoder reads into 3 (RGB) or 4 (RGBA) channels; returns true or
    // throws FileNotFoundException "Cannot load image" (nothing readable at the path; with ": " and
    // FileReader's reason for a folder, FIFO or device) or IllegalFormatException "Failed to load
    // file. Reason: ...". A picture wider or taller than 16384 pixels, or one the file is too small
    // to hold, is refused from its header, before decoding (PictureDecoder's checks).
    bool createFromFile(const UString& fileName, bool alpha, const AspectRatio& aspectRatioTarget);
    // Copies width x height x (4 with alpha, else 3) bytes laid out as described above.
    void createFromMemory(const Vector2i& resolution, bool alpha, const uint8_t* data, const AspectRatio& aspectRatioTarget);
    void createFromMemory(int width, int height, bool alpha, const uint8_t* data, const AspectRatio& aspectRatioTarget);

    bool isCreated() const;
    void destroy();

    uint8_t* getPixelData();
    Vector2i getResolutioni() const;
    Vector2f getResolutionf() const;
    int getBytesPerPixel() const;
    int getBitsPerPixel() const;
    UString getSourceFileName() const;
    AspectRatio getAspectRatioTarget() const;
    // The ratio of the current resolution; value 0 with an empty name when the height is 0.
    AspectRatio getAspectRatioActual() const;

    void clear(const RgbaColorf& color);
    // Not implemented: both fail the assertion "Not implemented / executed invalid code block".
    void clear(const RgbaColorf& color, const Recti& rect);
    void applyAlphaMaskFromColor(const RgbaColorf& color, uint8_t alpha);

    // A position outside the image is ignored.
    void setPixel(const Vector2i& position, const RgbaColorf& color);
    void setPixel(int x, int y, const RgbaColorf& color);
    // A position outside the image throws IllegalParametersException "Given position out of bounds. ...".
    RgbaColorf getPixel(const Vector2i& position) const;
    RgbaColorf getPixel(int x, int y) const;

    void flipHorizontally();
    void flipVertically();

    // Copies the area `rect` of `image` to `position` of this image. An all-zero rect means the whole
    // source. Only pixels whose source position lies inside the source and whose target position
    // lies inside this image are copied. Both images need the same bytes per pixel; `flag` must be
    // false (true is not implemented). `image` may be this image.
    void copy(const Image& image, const Vector2i& position, const Recti& rect, bool flag);
    void copy(const Image& image, int x, int y, const Recti& rect, bool flag);

    // Writes PNG, BMP or TGA through ImageFileWriter; with dropAlpha an RGBA image is written as RGB.
    // Returns true or throws IllegalParametersException "Unknown ImageSaveFormat" (nothing written)
    // or IoErrorException "Failed to save file. Reason: ..." (the system's reason, the partial file
    // removed; "no pixel data" when the image holds no buffer).
    bool saveToFile(const UString& fileName, ImageSaveFormat format, bool dropAlpha) const;

    // "<uninitialized>" without a buffer, else e.g. "[(320, 200)] 3 bpp, sourceFileName=<generated>"
    // (the number is bytes per pixel).
    UString toString() const;
    UString toStringDebug() const;

private:
    // Checks the size and allocates an uninitialised buffer; sets everything but `created`.
    void allocate(const Vector2i& resolution, bool alpha, const AspectRatio& aspectRatioTarget);
    void resetToDefault();

    bool created = false;
    Vector2i resolution{0, 0};
    std::unique_ptr<uint8_t[]> pixelData;
    int bytesPerPixel = 0;
    UString sourceFileName;
    AspectRatio aspectRatioTarget;
};

} // namespace Halix
