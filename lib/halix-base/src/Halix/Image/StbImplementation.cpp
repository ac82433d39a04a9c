// The one compiled copy of stb_image_write inside libhalix-base (the decoder, stb_image, is compiled
// in PictureDecoder.cpp). The library is built with hidden visibility, so these functions stay
// private to it.
//
// Compiled here rather than linked from the distribution's libstb, so that libhalix-base needs
// nothing beyond the standard runtime libraries at run time and sanitizer builds instrument the
// decoder too.

#include <zlib.h>

#include <climits>
#include <cstdlib>

namespace {

// stb_image_write's own deflate is simple and slow: recording 1280x720 frames spent two thirds of
// its time in it. PNG files are written through zlib instead (same PNG layout, same filters, a
// smaller file in a fraction of the time). stb frees the result with free(); null reports failure.
// The system writes its PNG files through ImageFileWriter, which gives the bytes stb's writer
// gives with this hook without stb's per-file buffers; the hook keeps stb's writer the same.
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int /*stbQuality*/)
{
    if (length < 0) {
        return nullptr;
    }
    uLongf capacity = compressBound(static_cast<uLong>(length));
    if (capacity > static_cast<uLongf>(INT_MAX)) {
        return nullptr;
    }
    auto* out = static_cast<unsigned char*>(std::malloc(capacity));
    if (out == nullptr) {
        return nullptr;
    }
    // Level 3: on recorded demo frames the files come out a fifth smaller than stb's own and the
    // whole recording takes about half the CPU time; level 6 saves another quarter at twice the cost.
    if (compress2(out, &capacity, data, static_cast<uLong>(length), 3) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(capacity);
    return out;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS zlibCompress
#include "stb_image_write.h"

#pragma GCC diagnostic pop
