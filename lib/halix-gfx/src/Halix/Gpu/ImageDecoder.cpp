#include "Halix/Gpu/ImageDecoder.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>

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

#include <cstdlib>

namespace Halix {
namespace ImageDecoder {

Decoded decode(const UString& path, int channels, int maxSide)
{
    if (!File::exists(path)) {
        throw FileNotFoundException("halix-3d", "Cannot load texture file", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                    path.c_str());
    }
    Decoded result;
    if (stbi_info(path.c_str(), &result.width, &result.height, &result.fileChannels) == 0) {
        throw IllegalFormatException("halix-3d",
                                     (UString("Cannot decode texture file. Reason: ") + stbi_failure_reason()).c_str(),
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, path.c_str());
    }
    if (result.width < 1 || result.height < 1 || result.width > maxSide || result.height > maxSide) {
        UString message("Texture file size out of range: ");
        message.append2(result.width);
        message.append("x");
        message.append2(result.height);
        message.append(" (largest side ");
        message.append2(maxSide);
        message.append(")");
        throw IllegalFormatException("halix-3d", message.c_str(), __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                     path.c_str());
    }
    result.channels = channels != 0 ? channels : (result.fileChannels == 2 || result.fileChannels == 4 ? 4 : 3);
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &fileChannels, result.channels);
    if (pixels == nullptr) {
        throw IllegalFormatException("halix-3d",
                                     (UString("Cannot decode texture file. Reason: ") + stbi_failure_reason()).c_str(),
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, path.c_str());
    }
    result.pixels = std::unique_ptr<uint8_t, void (*)(void*)>(pixels, &stbi_image_free);
    return result;
}

} // namespace ImageDecoder
} // namespace Halix
