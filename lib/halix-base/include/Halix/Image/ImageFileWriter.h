#pragma once

#include <Halix/Image/Image.h>
#include <Halix/System/BaseExport.h>

#include <cstdint>

namespace Halix {

// Writes 8-bit pixels as a PNG, BMP or TGA file with the encoder and settings Image::saveToFile
// uses, so the same pixels always give the same bytes. Unlike a plain encoder call it checks every
// write, the flush and the close, and removes the file it started when one fails.
//
// Safe to call from several threads at once (for different files): it keeps no state and logs
// nothing.
class HALIX_BASE_API ImageFileWriter {
public:
    // `pixels`: width x height pixels of `channels` bytes (3 RGB, 4 RGBA), rows packed, the top row
    // first. The file is created with the bits 0666 minus the umask, or truncated. Returns 0 when
    // the whole file was written; otherwise the system's error number of the failure (EINVAL for
    // an unknown format or a size the encoder cannot take, ENOMEM when encoding fails).
    static int write(const char* fileName, ImageSaveFormat format, int width, int height, int channels,
                     const uint8_t* pixels);
};

} // namespace Halix
