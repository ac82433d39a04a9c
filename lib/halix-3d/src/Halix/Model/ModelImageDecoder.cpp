/*
 * Decodes a model's still encoded image bytes into an RGBA Image with a private build of
 * stb_image. The header is read first, so empty input, unreadable bytes or a side outside
 * 1..maxSide are refused with a reason before any pixels are allocated. Only then does the full
 * decode run.
 */
#include "Halix/Model/ModelImageDecoder.h"

// A private copy of the decoder: the one inside libhalix-base is hidden from other libraries.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <climits>
#include <memory>

namespace Halix::ModelImageDecoder {

bool decode(const std::vector<uint8_t>& encoded, int maxSide, Image& image, std::string& reason)
{
    // stb_image takes the length as int, so input over INT_MAX bytes is refused the same way as
    // empty input.
    if (encoded.empty() || encoded.size() > size_t(INT_MAX)) {
        reason = "no image data";
        return false;
    }
    const int length = int(encoded.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(encoded.data(), length, &width, &height, &channels) == 0) {
        reason = stbi_failure_reason();
        return false;
    }
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        reason = "image size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
        return false;
    }
    // The unique_ptr frees the pixels with stbi_image_free on every return. The last argument
    // forces four channels, so a three-channel JPEG still arrives as RGBA.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(encoded.data(), length, &width, &height, &channels, 4), &stbi_image_free);
    if (!pixels) {
        reason = stbi_failure_reason();
        return false;
    }
    image.createFromMemory(width, height, true, pixels.get(), AspectRatio());
    return true;
}

} // namespace Halix::ModelImageDecoder
