#include <Halix/Gpu/ImageDecoder.h>

#include <Halix/Image/JpegHuffmanTables.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/FileReader.h>

// The graphics layer's one copy of the decoder (the one inside libhalix-base is hidden from other
// libraries); libhalix-3d decodes the images of model files through ImageDecoder as well.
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
#include <string>
#include <vector>

namespace Halix {

namespace {

[[noreturn]] void cannotDecode(const char* reason, const UString& name)
{
    throw IllegalFormatException("halix-3d", (UString("Cannot decode texture file. Reason: ") + reason).c_str(),
                                 __PRETTY_FUNCTION__, __FILE__, __LINE__, name.c_str());
}

ImageDecoder::Decoded decodeBytes(const stbi_uc* bytes, int length, const UString& name, int channels, int maxSide)
{
    ImageDecoder::Decoded result;
    if (!stbi_info_from_memory(bytes, length, &result.width, &result.height, &result.fileChannels)) {
        cannotDecode(stbi_failure_reason(), name);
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
                                     name.c_str());
    }
    result.channels = channels != 0 ? channels : (result.fileChannels == 2 || result.fileChannels == 4 ? 4 : 3);
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &fileChannels, result.channels);
    if (pixels == nullptr) {
        cannotDecode(stbi_failure_reason(), name);
    }
    result.pixels = std::unique_ptr<uint8_t, void (*)(void*)>(pixels, &stbi_image_free);
    return result;
}

} // namespace

ImageDecoder::Decoded ImageDecoder::decode(const UString& path, int channels, int maxSide)
{
    if (!File::exists(path)) {
        throw FileNotFoundException("halix-3d", "Cannot load texture file", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                    path.c_str());
    }
    std::vector<uint8_t> encoded;
    std::string reason;
    if (!FileReader::read(path, encoded, reason)) {
        cannotDecode(reason.c_str(), path);
    }
    return decode(encoded, path, channels, maxSide);
}

ImageDecoder::Decoded ImageDecoder::decode(const std::vector<uint8_t>& encoded, const UString& name, int channels,
                                           int maxSide)
{
    if (encoded.empty() || encoded.size() > static_cast<size_t>(INT_MAX)) {
        cannotDecode("no image data", name);
    }
    // stbi_info already reads the tables it would overrun.
    if (!JpegHuffmanTables::fitDecoder(encoded.data(), encoded.size())) {
        cannotDecode(JpegHuffmanTables::refusal, name);
    }
    return decodeBytes(encoded.data(), static_cast<int>(encoded.size()), name, channels, maxSide);
}

} // namespace Halix
