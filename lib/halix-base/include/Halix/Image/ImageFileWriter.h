#pragma once

#include <Halix/Image/Image.h>
#include <Halix/System/BaseExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Halix {

// Writes 8-bit pixels as a PNG, BMP or TGA file, byte for byte as Image::saveToFile always wrote
// them (PNG: each row's filter chosen by the smallest sum of its bytes as signed values, deflated
// by zlib at level 3, in one IDAT chunk). Unlike a plain encoder call it checks every write, the
// flush and the close, and removes the file it started when one fails.
//
// A writer keeps its PNG working buffers from one write to the next, so one that writes frame
// after frame of one size allocates nothing after the first. One writer per thread; several
// writers may write at once (different files). Logs nothing.
class HALIX_BASE_API ImageFileWriter {
public:
    ImageFileWriter();
    ~ImageFileWriter();
    ImageFileWriter(const ImageFileWriter&) = delete;
    ImageFileWriter& operator=(const ImageFileWriter&) = delete;

    // `pixels`: width x height pixels of `channels` bytes (3 RGB, 4 RGBA), rows packed, the top row
    // first. The file is created with the bits 0666 minus the umask, or truncated. Returns 0 when
    // the whole file was written; otherwise the system's error number of the failure (EINVAL for
    // an unknown format or a size the encoder cannot take, ENOMEM when encoding fails).
    int write(const char* fileName, ImageSaveFormat format, int width, int height, int channels,
              const uint8_t* pixels);

private:
    struct Deflater;

    // The PNG file into `encoded`; false when deflating fails.
    bool encodePng(int width, int height, int channels, const uint8_t* pixels);

    std::unique_ptr<Deflater> deflater;
    // A filtered row and a row of zeros.
    std::vector<uint8_t> rows;
    // The whole PNG file, room for the largest deflated size.
    std::unique_ptr<uint8_t[]> encoded;
    size_t encodedCapacity = 0;
};

} // namespace Halix
