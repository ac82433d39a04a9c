#pragma once

// Internal to libhalix-base: PictureDecoder's reader of PNG files, which it calls once the header
// has passed its checks (sides, plausibility, budget).

#include <cstddef>
#include <cstdint>
#include <string>

namespace Halix {

// Decodes a PNG row by row: the image data is inflated one row at a time and each row, once
// unfiltered against the row before it, goes straight into the picture. Beside the picture it holds
// two rows of the file's samples (at most 8 bytes a pixel each) and zlib's inflate state with its
// 32 kB window: under 300 kB for a picture 16384 pixels wide. The file's bytes are read in place.
//
// The output is what stb_image gives for the same file: 8 bits a sample (16-bit samples keep their
// high byte; grey of 1, 2 or 4 bits is scaled to 0..255), palette entries looked up, a tRNS colour
// made transparent (compared at the file's depth), then grey replicated to RGB and alpha added (255)
// or dropped to give `channels`. Apple's CgBI files are read as stb_image reads them: raw deflate,
// the samples left in their order.
//
// Unlike stb_image it checks every chunk's CRC and the zlib stream's checksum, and refuses a file
// whose image data ends early, lacks its IEND chunk or holds a bit depth its colour type does not
// take. Inflated data after the last row is ignored up to the size of the rows themselves.
class PngDecoder {
public:
    // Decodes `size` bytes into a width x height picture of `channels` (3 or 4), allocated with
    // malloc (the caller frees it). Returns null with `reason` set when the file cannot be decoded.
    static uint8_t* decode(const uint8_t* bytes, size_t size, int channels, int& width, int& height,
                           std::string& reason);
    // Samples a pixel of PNG colour type `colourType` has in the file (a palette index is one); 0 for
    // a type PNG does not define.
    static int getSamplesPerPixel(int colourType);
};

} // namespace Halix
