#include <Halix/Image/ImageFileWriter.h>

#include "stb_image_write.h"

#include <cerrno>
#include <cstdio>

namespace Halix {

namespace {

// The encoder writes through this in pieces; the first failure is kept and the rest skipped.
struct Output {
    std::FILE* file;
    int error;
};

void writePiece(void* context, void* data, int size)
{
    Output& output = *static_cast<Output*>(context);
    if (output.error != 0 || size <= 0) {
        return;
    }
    errno = 0;
    if (std::fwrite(data, 1, static_cast<size_t>(size), output.file) != static_cast<size_t>(size)) {
        output.error = errno != 0 ? errno : EIO;
    }
}

} // namespace

int ImageFileWriter::write(const char* fileName, ImageSaveFormat format, int width, int height, int channels,
                           const uint8_t* pixels)
{
    const bool knownFormat =
        format == ImageSaveFormat::Png || format == ImageSaveFormat::Bmp || format == ImageSaveFormat::Tga;
    if (!knownFormat || pixels == nullptr || width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
        static_cast<int64_t>(width) * channels > 0x7fffffff) {
        return EINVAL;
    }

    errno = 0;
    Output output{std::fopen(fileName, "wb"), 0};
    if (output.file == nullptr) {
        return errno != 0 ? errno : EIO;
    }
    int encoded = 0;
    switch (format) {
    case ImageSaveFormat::Png:
        encoded = stbi_write_png_to_func(&writePiece, &output, width, height, channels, pixels, channels * width);
        break;
    case ImageSaveFormat::Bmp:
        encoded = stbi_write_bmp_to_func(&writePiece, &output, width, height, channels, pixels);
        break;
    default:
        encoded = stbi_write_tga_to_func(&writePiece, &output, width, height, channels, pixels);
        break;
    }
    if (encoded == 0 && output.error == 0) {
        output.error = ENOMEM;
    }
    errno = 0;
    if (std::fflush(output.file) != 0 && output.error == 0) {
        output.error = errno != 0 ? errno : EIO;
    }
    errno = 0;
    if (std::fclose(output.file) != 0 && output.error == 0) {
        output.error = errno != 0 ? errno : EIO;
    }
    if (output.error != 0) {
        std::remove(fileName);
    }
    return output.error;
}

} // namespace Halix
