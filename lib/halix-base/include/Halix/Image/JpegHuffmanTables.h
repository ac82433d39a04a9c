#pragma once

// The Huffman table check every image decoder of the system runs on JPEG bytes before stb_image
// reads them. stb_image 2.27 (Debian 12's libstb) builds a table from the 16 code counts of a
// "define Huffman table" segment without checking that they add up to at most 256, the size of the
// table's arrays: a larger sum writes past them (upstream checks it since 2.28). A few bytes of a
// hostile file are enough, and stbi_info runs into it as well as stbi_load.

#include <Halix/System/BaseExport.h>

#include <cstddef>
#include <cstdint>

namespace Halix::JpegHuffmanTables {

// The reason stb_image 2.28 gives for such a table.
HALIX_BASE_API extern const char* const refusal;

// False when `bytes` is a JPEG stream (it starts with the start-of-image marker, which like every
// marker may follow any number of 0xFF fill bytes, as the decoder reads it) holding a Huffman
// table definition of more than 256 codes anywhere stb_image could read one: before the frame
// header or between scans. Segments are followed as stb_image follows them; where it would stop
// with an error of its own, the walk goes on, so a table after such a fault is refused too. True
// for everything else, including bytes that are not JPEG.
HALIX_BASE_API bool fitDecoder(const uint8_t* bytes, size_t size);

} // namespace Halix::JpegHuffmanTables
