#include <Halix/Image/PictureDecoder.h>

#include <Halix/Image/JpegHuffmanTables.h>

#include "Halix/Image/PngDecoder.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

// The one compiled copy of stb_image in the system. libhalix-base is built with hidden visibility:
// nothing outside this file calls the decoder, so the checks below cannot be bypassed. The format
// tests of the decoder itself are used to tell which reader will take the bytes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace Halix {

namespace {

std::atomic<int64_t> pixelsInUse{0};

// Reserves `pixels` of the budget; false when they do not fit beside the pictures alive.
bool reserve(int64_t pixels)
{
    int64_t used = pixelsInUse.load();
    do {
        if (pixels > PictureDecoder::pixelBudget - used) {
            return false;
        }
    } while (!pixelsInUse.compare_exchange_weak(used, used + pixels));
    return true;
}

uint32_t bigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Bits per pixel of a PNG's raw rows, from its header chunk (after Apple's "CgBI" chunk, which the
// decoder accepts first); 1, the fewest a PNG has, when the chunk cannot be found.
int pngBitsPerPixel(const uint8_t* bytes, size_t size)
{
    size_t at = 8;
    if (at + 8 <= size && std::memcmp(bytes + at + 4, "CgBI", 4) == 0) {
        at += 12 + size_t(bigEndian32(bytes + at));
    }
    if (at + 18 > size || at < 8 || std::memcmp(bytes + at + 4, "IHDR", 4) != 0) {
        return 1;
    }
    const int depth = bytes[at + 16];
    const int samples = std::max(1, PngDecoder::getSamplesPerPixel(bytes[at + 17]));
    return depth >= 1 && depth <= 16 ? depth * samples : 1;
}

// Whether `size` bytes in the format the decoder takes them for can hold a width x height picture
// of `fileChannels`. Each format's bound is its largest expansion: how many pixels one byte of the
// file can stand for at most.
bool canHold(const uint8_t* bytes, size_t size, int64_t width, int64_t height, int fileChannels)
{
    stbi__context context;
    stbi__start_mem(&context, bytes, int(size));
    const int64_t pixels = width * height;
    const int64_t available = int64_t(size);
    // In the decoder's order of tests, so that the bound is that of the reader it will use.
    if (stbi__png_test(&context)) {
        // Deflate gives at most 1032 bytes per byte (a 258-byte match in two 1-bit codes); each
        // row starts with a filter byte.
        const int64_t rowBytes = 1 + (width * pngBitsPerPixel(bytes, size) + 7) / 8;
        return height <= available * 1032 / rowBytes;
    }
    if (stbi__bmp_test(&context)) {
        return pixels <= available * 8; // no run lengths in the decoder; 1 bit per pixel at least
    }
    if (stbi__gif_test(&context)) {
        // An LZW code of c bits (c <= 12 once the table holds more than a few entries) stands for
        // at most 2^c pixels: 4096 pixels per 12 bits.
        return pixels <= available * 2731;
    }
    if (stbi__psd_test(&context)) {
        return pixels <= available * 64; // a 2-byte run packet stands for at most 128 pixels
    }
    if (stbi__pic_test(&context)) {
        return pixels <= available * 16384; // a 4-byte mixed run packet stands for 65535 pixels
    }
    if (stbi__jpeg_test(&context)) {
        return pixels <= available * 512; // every 8 x 8 block takes at least one bit
    }
    if (stbi__pnm_test(&context)) {
        return pixels * fileChannels <= available; // every sample is stored
    }
    if (stbi__hdr_test(&context)) {
        return pixels <= available * 16; // run packets of 127 per component of 4
    }
    // TGA, tested last: a 2-byte run packet stands for at most 128 pixels.
    return pixels <= available * 64;
}

// The most bytes a file in the format the decoder takes it for can need for a width x height
// picture of `fileChannels`, its metadata aside: its samples at the costliest coding writers use.
int64_t neededBytes(const uint8_t* bytes, size_t size, int64_t width, int64_t height, int fileChannels)
{
    stbi__context context;
    stbi__start_mem(&context, bytes, int(size));
    const int64_t pixels = width * height;
    if (stbi__png_test(&context)) {
        // The filtered rows (a filter byte each; the seven passes of an interlaced picture add up
        // to two bytes per row and pass), stored at worst as deflate's fixed-code literals: 9 bits
        // a byte.
        const int64_t rows = height * (1 + (width * pngBitsPerPixel(bytes, size) + 7) / 8 + 14);
        return rows / 8 * 9 + 1024;
    }
    if (stbi__gif_test(&context) || stbi__psd_test(&context)) {
        // Further frames of an animation, the layers beside a composite picture.
        return pixels * 16;
    }
    if (stbi__jpeg_test(&context)) {
        // Quality 100 without subsampling stays below a byte per sample on photographs.
        return pixels * fileChannels * 5 / 4;
    }
    // BMP and PNM store every sample (up to 8 bytes a pixel); the run-length formats TGA, PIC and
    // HDR at worst add a packet header to every pixel.
    return pixels * 8;
}

std::string sizeText(int64_t width, int64_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// The decoder sizes its buffers in int: 16-bit samples take two bytes while decoding.
bool decodedTooLarge(const uint8_t* bytes, size_t size, int64_t width, int64_t height)
{
    const int64_t sampleBytes = stbi_is_16_bit_from_memory(bytes, int(size)) ? 2 : 1;
    return width * height * 4 * sampleBytes > INT_MAX;
}

// FileReader's HeadBound for pictures: the size the header at the file's start allows.
int64_t boundFromHeader(const uint8_t* head, size_t size, std::string& note)
{
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    if (size > size_t(INT_MAX) || !JpegHuffmanTables::fitDecoder(head, size)) {
        note = JpegHuffmanTables::refusal;
        return -1;
    }
    stbi__g_failure_reason = nullptr;
    if (!stbi_info_from_memory(head, int(size), &width, &height, &fileChannels)) {
        const char* why = stbi__g_failure_reason != nullptr ? stbi__g_failure_reason : "unknown image type";
        note = "with no picture header in its first " + std::to_string(size) + " bytes (" + why + ")";
        return -1;
    }
    note = " for its declared " + sizeText(width, height) + " picture";
    const int64_t cap = INT_MAX;
    // Sides at most 2^24 (the decoder's limit) multiply below 2^48, times 16 below 2^52.
    if (width < 1 || height < 1 || width > (1 << 24) || height > (1 << 24)) {
        return cap;
    }
    if (decodedTooLarge(head, size, width, height)) {
        note = "for its declared " + sizeText(width, height) + " picture of 16-bit samples, too large to decode";
        return -1;
    }
    return std::min(cap, neededBytes(head, size, width, height, fileChannels) + PictureDecoder::metadataBytes);
}

} // namespace

void PictureDecoder::PixelRelease::operator()(uint8_t* decoded) const
{
    stbi_image_free(decoded);
    pixelsInUse -= pixels;
}

int64_t PictureDecoder::getPixelsInUse()
{
    return pixelsInUse.load();
}

FileReader::Limit PictureDecoder::getFileLimit()
{
    return FileReader::Limit(INT_MAX, headBytes, &boundFromHeader);
}

PictureDecoder::Result PictureDecoder::decode(const uint8_t* bytes, size_t size, int channels, int maxSide,
                                              Picture& picture, std::string& reason)
{
    picture = Picture();
    reason.clear();
    if (size == 0 || size > size_t(INT_MAX)) {
        reason = "no image data";
        return Result::Refused;
    }
    // stbi_info already reads the tables it would overrun.
    if (!JpegHuffmanTables::fitDecoder(bytes, size)) {
        reason = JpegHuffmanTables::refusal;
        return Result::Refused;
    }
    // A reason left from an earlier call must not stand for a failure that records none.
    stbi__g_failure_reason = nullptr;
    const int length = int(size);
    if (!stbi_info_from_memory(bytes, length, &picture.width, &picture.height, &picture.fileChannels)) {
        reason = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "unknown image type";
        return Result::Refused;
    }
    const int64_t width = picture.width;
    const int64_t height = picture.height;
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        return Result::SideOutOfRange;
    }
    if (!canHold(bytes, size, width, height, picture.fileChannels)) {
        reason = "the file is too small for its declared " + sizeText(width, height) + " picture";
        return Result::Refused;
    }
    picture.channels = channels != 0 ? channels : (picture.fileChannels == 2 || picture.fileChannels == 4 ? 4 : 3);
    if (decodedTooLarge(bytes, size, width, height)) {
        reason = "the " + sizeText(width, height) + " picture is too large to decode";
        return Result::Refused;
    }
    const int64_t pixels = width * height;
    if (!reserve(pixels)) {
        reason = "the " + sizeText(width, height) + " picture does not fit the budget of " +
                 std::to_string(pixelBudget >> 20) + " megapixels for decoded pictures (" +
                 std::to_string(getPixelsInUse()) + " pixels in use)";
        return Result::Refused;
    }
    int decodedWidth = 0;
    int decodedHeight = 0;
    int fileChannels = 0;
    stbi__g_failure_reason = nullptr;
    stbi__context context;
    stbi__start_mem(&context, bytes, length);
    // PNG rows are decoded one at a time into the picture; stb_image would hold them all beside it.
    // Either way the pixels come from malloc, which PixelRelease frees through stbi_image_free.
    const bool png = stbi__png_test(&context) != 0;
    stbi_uc* decoded = png ? PngDecoder::decode(bytes, size, picture.channels, decodedWidth, decodedHeight, reason)
                           : stbi_load_from_memory(bytes, length, &decodedWidth, &decodedHeight, &fileChannels,
                                                   picture.channels);
    if (decoded == nullptr) {
        pixelsInUse -= pixels;
        if (!png) {
            reason = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "the decoder gave no reason";
        }
        picture.channels = 0;
        return Result::Refused;
    }
    // Freed and returned to the budget together from here on.
    Pixels owned(decoded, PixelRelease(pixels));
    if (decodedWidth != picture.width || decodedHeight != picture.height) {
        reason = "the picture decodes to another size than its header declares";
        picture.channels = 0;
        return Result::Refused;
    }
    picture.pixels = std::move(owned);
    return Result::Decoded;
}

} // namespace Halix
