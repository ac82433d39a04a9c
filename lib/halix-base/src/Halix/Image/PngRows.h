#pragma once

// Internal to libhalix-base: PictureDecoder's reader of the image data of plain PNG files.

#include <cstddef>
#include <cstdint>

namespace Halix {

// The rows of a PNG of 8-bit RGB or RGBA samples without interlacing (what writers, the program's
// own among them, make of a picture), inflated with zlib and unfiltered a pixel at a time with its
// samples side by side: libspng unfilters them byte by byte, which took a fifth of a decode. The file's
// chunks before its image data are libspng's to check, and every chunk's CRC is checked before.
// Faults give libspng's error codes for the same faults, so that a picture is refused the same way
// whichever reads it.
class PngRows
{
public:
    // Whether a picture with this header is read here: `transparency` says the file has a tRNS
    // chunk (whose colour libspng makes transparent).
    static bool takes(int bitDepth, int colourType, int interlace, bool transparency);

    // Inflates and unfilters the rows of the `width` x `height` picture of `fileChannels` (3 or 4)
    // into `out`, `channels` (3 or 4) a pixel: an alpha of 255 is added, or alpha dropped. Reads no
    // further than the last row and the stream's checksum right after it. 0 or libspng's error.
    static int decode(const uint8_t* bytes, size_t size, uint32_t width, uint32_t height, int fileChannels,
                      int channels, uint8_t* out);
};

} // namespace Halix
