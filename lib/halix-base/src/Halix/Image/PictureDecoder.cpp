#include <Halix/Image/PictureDecoder.h>

#include "Halix/Image/PngRows.h"

#include <spng.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <zlib.h>

// PNG files are decoded by libspng and JPEG files by libjpeg-turbo; stb_image, compiled here
// without its PNG and JPEG readers, takes the other formats (BMP, GIF, TGA, PSD, PIC, PNM, HDR).
// libhalix-base is built with hidden visibility: nothing outside this file calls the decoders, so
// the checks below cannot be bypassed. stb's format tests tell which reader will take the bytes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBI_NO_PNG
#define STBI_NO_JPEG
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

std::atomic<PictureDecoder::AheadRelease> aheadRelease{nullptr};
thread_local bool decodingAhead = false;

// Asks the pictures decoded ahead of their use to make room, on a thread that does not decode
// ahead (which would wait for itself); true when they freed what they held.
bool releaseAhead()
{
    const PictureDecoder::AheadRelease release = aheadRelease.load();
    return !decodingAhead && release != nullptr && release();
}

// Reserves `pixels`, first making room when they do not fit beside pictures decoded ahead.
bool reserveMakingRoom(int64_t pixels)
{
    return reserve(pixels) || (releaseAhead() && reserve(pixels));
}

// The largest side either library is let read: stb_image's own limit, so that a larger picture is
// refused the same way in every format.
constexpr uint32_t largestSide = uint32_t(1) << 24;

// Ancillary PNG chunks (text, ICC profiles) libspng keeps while it reads the file: each and all
// together at most the metadata a file may carry beside its rows.
constexpr size_t pngChunkLimit = size_t(PictureDecoder::metadataBytes);

// The scans a progressive JPEG may have: writers use about ten; each scan passes over the whole
// picture's coefficients, so thousands of tiny scans would take minutes.
constexpr int jpegScanLimit = 500;

bool isPng(const uint8_t* bytes, size_t size)
{
    return size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1A\n", 8) == 0;
}

bool isJpeg(const uint8_t* bytes, size_t size)
{
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// [SECTION] PNG through libspng

struct SpngContext {
    SpngContext() : context(spng_ctx_new(0)) {}
    ~SpngContext() { spng_ctx_free(context); }
    SpngContext(const SpngContext&) = delete;
    SpngContext& operator=(const SpngContext&) = delete;
    spng_ctx* context;
};

std::string pngReason(int error)
{
    return std::string("the PNG cannot be decoded (") + spng_strerror(error) + ")";
}

uint32_t bigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// Whether the chunks are whole where the picture needs them, 0 or libspng's error: every whole
// chunk from the signature to IEND has its CRC (those after the image data too, which libspng does
// not read, and the last image data chunk, which it leaves once the last row is in), and no image
// data chunk is cut short by the file's end, its CRC included: a file may end anywhere after its
// image data's last chunk (IEND cut or missing), never before, whichever reader takes the rows
// (the program's own would take a file cut in a last chunk it does not need, libspng one cut in
// the last CRC). Another chunk cut short before the image data is left to libspng, which names
// that fault.
int checkPngChunks(const uint8_t* bytes, size_t size)
{
    size_t at = 8;
    while (size - at >= 8) {
        const size_t length = bigEndian32(bytes + at);
        const uint8_t* typed = bytes + at + 4;
        if (size - at < 12 || length > size - at - 12) {
            return std::memcmp(typed, "IDAT", 4) == 0 ? SPNG_IO_EOF : 0;
        }
        if (crc32_z(crc32_z(0, nullptr, 0), typed, length + 4) != bigEndian32(typed + 4 + length)) {
            return SPNG_ECHUNK_CRC;
        }
        if (std::memcmp(typed, "IEND", 4) == 0) {
            return 0;
        }
        at += 12 + length;
    }
    return 0;
}

// Prepares `png` to read `bytes` within the bounds above and reads its header; 0 or libspng's error.
int readPngHeader(SpngContext& png, const uint8_t* bytes, size_t size, spng_ihdr& header)
{
    if (png.context == nullptr) {
        return SPNG_EMEM;
    }
    int error = spng_set_image_limits(png.context, largestSide, largestSide);
    if (error == 0) {
        // The chunks it reads besides the image data are checked before, with the rest.
        error = spng_set_crc_action(png.context, SPNG_CRC_ERROR, SPNG_CRC_USE);
    }
    if (error == 0) {
        error = spng_set_chunk_limits(png.context, pngChunkLimit, pngChunkLimit);
    }
    if (error == 0) {
        error = spng_set_png_buffer(png.context, bytes, size);
    }
    if (error == 0) {
        error = spng_get_ihdr(png.context, &header);
    }
    return error;
}

// The channels today's callers see a PNG file have: palette pictures count their tRNS alphas,
// grey and RGB pictures do not count a tRNS colour.
int pngFileChannels(SpngContext& png, const spng_ihdr& header)
{
    switch (header.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
        return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return 4;
    case SPNG_COLOR_TYPE_INDEXED: {
        spng_trns transparency{};
        return spng_get_trns(png.context, &transparency) == 0 ? 4 : 3;
    }
    default:
        return 3;
    }
}

int pngSamplesPerPixel(int colourType)
{
    switch (colourType) {
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// Bits per pixel of a PNG's raw rows from its header chunk; 1, the fewest a PNG has, when the
// chunk cannot be read.
int pngBitsPerPixel(const uint8_t* bytes, size_t size)
{
    if (size < 8 + 8 + 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return 1;
    }
    const int depth = bytes[24];
    return depth >= 1 && depth <= 16 ? depth * pngSamplesPerPixel(bytes[25]) : 1;
}

// Decodes the whole picture into `out` (`channels` of 8 bits), row by row inside libspng: beside the
// picture it holds two rows of the file and its inflate state.
int decodePng(SpngContext& png, int channels, uint8_t* out, size_t outSize)
{
    const int format = channels == 4 ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    return spng_decode_image(png.context, out, outSize, format, channels == 4 ? SPNG_DECODE_TRNS : 0);
}

// [SECTION] JPEG through libjpeg-turbo

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
    // While the pixels are decoded: corrupt data refuses the picture (libjpeg only warns and fills
    // in grey or garbles blocks), except a file that ends without its end marker once the whole
    // picture is in, which is checked when the decoding ends.
    bool refuseCorruptData;
    bool endedEarly;
    // While the header is read: the file ended before the frame header's size was whole (the
    // decoder reads on into the end marker it puts in, taking its bytes for the size).
    bool cutBeforeSize;
    unsigned componentsInScans; // a bit per component of a scan begun
};

[[noreturn]] void jpegFailed(j_common_ptr jpeg)
{
    auto* errors = reinterpret_cast<JpegErrors*>(jpeg->err);
    // The reasons stb_image gave for the faults callers and tests know.
    if (errors->manager.msg_code == JERR_BAD_HUFF_TABLE) {
        std::snprintf(errors->message, sizeof errors->message, "bad DHT header");
    } else {
        errors->manager.format_message(jpeg, errors->message);
    }
    std::longjmp(errors->escape, 1);
}

// Nothing is printed: warnings become refusals in jpegEmit, trace messages are dropped.
void jpegMessage(j_common_ptr) {}

// Warnings about metadata the decoder does not use; the pixels are unaffected.
bool isMetadataWarning(int code)
{
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC;
}

void jpegEmit(j_common_ptr jpeg, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*>(jpeg->err);
    const int code = errors->manager.msg_code;
    if (level < 0 && code == JWRN_JPEG_EOF && !errors->refuseCorruptData && !errors->cutBeforeSize &&
        reinterpret_cast<j_decompress_ptr>(jpeg)->comp_info == nullptr) {
        // The frame header's components are kept once its size is read whole.
        errors->cutBeforeSize = true;
    }
    if (level >= 0 || !errors->refuseCorruptData || isMetadataWarning(code)) {
        return;
    }
    // The first warning is the reason given.
    if (!errors->endedEarly) {
        errors->manager.format_message(jpeg, errors->message);
    }
    if (code == JWRN_JPEG_EOF && !errors->endedEarly) {
        // libjpeg goes on as if the end marker had come; whether the picture was whole by then
        // is known at the end. A cut inside the image data warns again, there.
        errors->endedEarly = true;
        return;
    }
    std::longjmp(errors->escape, 1);
}

void jpegProgress(j_common_ptr jpeg)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(jpeg);
    auto* errors = reinterpret_cast<JpegErrors*>(jpeg->err);
    for (int i = 0; i < decompress->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
        if (decompress->cur_comp_info[i] != nullptr) {
            errors->componentsInScans |= 1u << (decompress->cur_comp_info[i]->component_index & 31);
        }
    }
    if (decompress->input_scan_number > jpegScanLimit) {
        std::snprintf(errors->message, sizeof errors->message, "the JPEG has more than %d scans", jpegScanLimit);
        std::longjmp(errors->escape, 1);
    }
}

// One libjpeg decompressor over `size` bytes. Every call that may fail runs inside `run` below.
struct JpegReader {
    jpeg_decompress_struct jpeg{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    const uint8_t* bytes;
    size_t size;
    uint8_t* cmykRow = nullptr; // malloc'd; freed by the caller
    // 8 to verify a file: every coefficient is read and checked as for the whole picture, and an
    // eighth of each side is made of them (no full inverse transform, upsampling or colours).
    unsigned scaleDenominator = 1;
};

// Whether a file that ended without its end marker brought the whole picture: every component
// in a scan, and a progressive file's coefficients refined to their last bit. A cut inside a
// scan's data is refused before, by its own warning.
bool isWhole(const jpeg_decompress_struct& jpeg, unsigned componentsInScans)
{
    for (int c = 0; c < jpeg.num_components; ++c) {
        if ((componentsInScans & (1u << (c & 31))) == 0) {
            return false;
        }
        for (int k = 0; jpeg.progressive_mode && k < DCTSIZE2; ++k) {
            if (jpeg.coef_bits[c][k] != 0) {
                return false;
            }
        }
    }
    return true;
}

// A CMYK sample over its black, rounded as stb_image did (Adobe's files store them inverted, which
// libjpeg passes on as they are: the product is the colour's intensity).
uint8_t overBlack(unsigned sample, unsigned black)
{
    const unsigned product = sample * black + 128;
    return uint8_t((product + (product >> 8)) >> 8);
}

// Reads the header, and with `out` the picture into `channels` of 8 bits at most `maxMemory` bytes
// beside it (a progressive file keeps every coefficient of the picture: 2 bytes a stored sample).
// Only plain data lives in this frame, as libjpeg leaves it by longjmp on an error; false with the
// reason in errors.message.
bool runJpeg(JpegReader& reader, int* width, int* height, int* fileChannels, int channels, uint8_t* out,
             long maxMemory)
{
    reader.jpeg.err = jpeg_std_error(&reader.errors.manager);
    reader.errors.manager.error_exit = jpegFailed;
    reader.errors.manager.output_message = jpegMessage;
    reader.errors.manager.emit_message = jpegEmit;
    reader.errors.refuseCorruptData = out != nullptr;
    if (setjmp(reader.errors.escape) != 0) {
        // A header cut off after the frame header still tells the size (the head of a long file).
        const bool badTable = reader.errors.manager.msg_code == JERR_BAD_HUFF_TABLE;
        const bool sized = out == nullptr && reader.jpeg.image_width != 0 && !reader.errors.cutBeforeSize && !badTable;
        if (reader.errors.cutBeforeSize && !badTable) {
            // Said as a cut in the image data is ("Premature end of JPEG file").
            reader.errors.manager.msg_code = JWRN_JPEG_EOF;
            reader.errors.manager.format_message(reinterpret_cast<j_common_ptr>(&reader.jpeg), reader.errors.message);
        }
        if (sized) {
            *width = int(reader.jpeg.image_width);
            *height = int(reader.jpeg.image_height);
            *fileChannels = reader.jpeg.num_components == 1 ? 1 : 3;
        }
        jpeg_destroy_decompress(&reader.jpeg);
        return sized;
    }
    jpeg_create_decompress(&reader.jpeg);
    reader.progress.progress_monitor = jpegProgress;
    reader.jpeg.progress = &reader.progress;
    jpeg_mem_src(&reader.jpeg, reader.bytes, static_cast<unsigned long>(reader.size));
    jpeg_read_header(&reader.jpeg, TRUE);
    if (reader.errors.cutBeforeSize) {
        ERREXIT(&reader.jpeg, JERR_INPUT_EOF);
    }
    *width = int(reader.jpeg.image_width);
    *height = int(reader.jpeg.image_height);
    // stb_image's count: grey, or colour of three channels (CMYK included).
    *fileChannels = reader.jpeg.num_components == 1 ? 1 : 3;
    if (out != nullptr) {
        const bool cmyk = reader.jpeg.jpeg_color_space == JCS_CMYK || reader.jpeg.jpeg_color_space == JCS_YCCK;
        reader.jpeg.mem->max_memory_to_use = maxMemory;
        reader.jpeg.out_color_space = cmyk ? JCS_CMYK : channels == 4 ? JCS_EXT_RGBA : JCS_RGB;
        // The accurate inverse DCT and the smooth chroma upsampling, nearest to stb_image's output.
        reader.jpeg.dct_method = JDCT_ISLOW;
        reader.jpeg.do_fancy_upsampling = TRUE;
        reader.jpeg.scale_num = 1;
        reader.jpeg.scale_denom = reader.scaleDenominator;
        jpeg_start_decompress(&reader.jpeg);
        const size_t stride = size_t(reader.jpeg.output_width) * size_t(channels);
        if (cmyk) {
            reader.cmykRow = static_cast<uint8_t*>(std::malloc(size_t(reader.jpeg.output_width) * 4));
            if (reader.cmykRow == nullptr) {
                ERREXIT1(&reader.jpeg, JERR_OUT_OF_MEMORY, 0);
            }
        }
        while (reader.jpeg.output_scanline < reader.jpeg.output_height) {
            uint8_t* target = out + size_t(reader.jpeg.output_scanline) * stride;
            JSAMPROW row = cmyk ? reader.cmykRow : target;
            jpeg_read_scanlines(&reader.jpeg, &row, 1);
            for (size_t x = 0; cmyk && x < reader.jpeg.output_width; ++x) {
                const uint8_t* source = reader.cmykRow + x * 4;
                uint8_t* pixel = target + x * size_t(channels);
                for (int c = 0; c < 3; ++c) {
                    pixel[c] = overBlack(source[c], source[3]);
                }
                if (channels == 4) {
                    pixel[3] = 255;
                }
            }
        }
        // Taken before the finish frees the coefficients' state: every scan is in once the last row
        // is out (a file of several scans is read whole before its first row); the file's end may
        // still be met while the finish looks for the end marker.
        const bool whole = isWhole(reader.jpeg, reader.errors.componentsInScans);
        jpeg_finish_decompress(&reader.jpeg);
        if (reader.errors.endedEarly && !whole) {
            WARNMS(&reader.jpeg, JWRN_JPEG_EOF);
        }
    }
    jpeg_destroy_decompress(&reader.jpeg);
    return true;
}

bool jpegInfo(const uint8_t* bytes, size_t size, int& width, int& height, int& fileChannels, std::string& reason)
{
    JpegReader reader;
    reader.bytes = bytes;
    reader.size = size;
    if (!runJpeg(reader, &width, &height, &fileChannels, 0, nullptr, 0)) {
        reason = reader.errors.message;
        return false;
    }
    return true;
}

// [SECTION] Bounds

// Whether the width, height and largest sample of a binary PNM header (P5, P6) each have at most
// nine digits (leading zeros aside), read as stb_image reads them: stb_image multiplies them up in
// an int, which a tenth digit can overflow, and no picture the decoder takes needs one.
bool pnmNumbersFit(const uint8_t* bytes, size_t size)
{
    if (size < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) {
        return true;
    }
    size_t at = 2;
    for (int number = 0; number < 3; ++number) {
        for (;;) {
            while (at < size && std::strchr(" \t\n\v\f\r", bytes[at]) != nullptr && bytes[at] != '\0') {
                ++at;
            }
            if (at >= size || bytes[at] != '#') {
                break;
            }
            while (at < size && bytes[at] != '\n' && bytes[at] != '\r') {
                ++at;
            }
        }
        while (at < size && bytes[at] == '0') {
            ++at;
        }
        int digits = 0;
        for (; at < size && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
            if (++digits > 9) {
                return false;
            }
        }
    }
    return true;
}

// The header of any format: its size and channels in the file; false with the reader's reason.
bool readInfo(const uint8_t* bytes, size_t size, int& width, int& height, int& fileChannels, std::string& reason)
{
    if (isPng(bytes, size)) {
        // iOS's build tools write it: raw deflate, BGR samples, premultiplied alpha.
        if (size >= 16 && std::memcmp(bytes + 12, "CgBI", 4) == 0) {
            reason = "the PNG is Apple's CgBI variant, which is not supported";
            return false;
        }
        SpngContext png;
        spng_ihdr header{};
        const int error = readPngHeader(png, bytes, size, header);
        if (error != 0) {
            reason = pngReason(error);
            return false;
        }
        width = int(header.width);
        height = int(header.height);
        fileChannels = pngFileChannels(png, header);
        return true;
    }
    if (isJpeg(bytes, size)) {
        return jpegInfo(bytes, size, width, height, fileChannels, reason);
    }
    if (!pnmNumbersFit(bytes, size)) {
        reason = "the PNM header holds a number larger than any picture's";
        return false;
    }
    stbi__g_failure_reason = nullptr;
    if (!stbi_info_from_memory(bytes, int(size), &width, &height, &fileChannels)) {
        reason = stbi__g_failure_reason != nullptr ? stbi__g_failure_reason : "unknown image type";
        return false;
    }
    return true;
}

// Whether `size` bytes in the format the decoder takes them for can hold a width x height picture
// of `fileChannels`. Each format's bound is its largest expansion: how many pixels one byte of the
// file can stand for at most.
bool canHold(const uint8_t* bytes, size_t size, int64_t width, int64_t height, int fileChannels)
{
    const int64_t pixels = width * height;
    const int64_t available = int64_t(size);
    if (isPng(bytes, size)) {
        // Deflate gives at most 1032 bytes per byte (a 258-byte match in two 1-bit codes); each
        // row starts with a filter byte.
        const int64_t rowBytes = 1 + (width * pngBitsPerPixel(bytes, size) + 7) / 8;
        return height <= available * 1032 / rowBytes;
    }
    if (isJpeg(bytes, size)) {
        return pixels <= available * 512; // every 8 x 8 block takes at least one bit
    }
    stbi__context context;
    stbi__start_mem(&context, bytes, int(size));
    // In the decoder's order of tests, so that the bound is that of the reader it will use.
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
    const int64_t pixels = width * height;
    if (isPng(bytes, size)) {
        // The filtered rows (a filter byte each; the seven passes of an interlaced picture add up
        // to two bytes per row and pass), stored at worst as deflate's fixed-code literals: 9 bits
        // a byte.
        const int64_t rows = height * (1 + (width * pngBitsPerPixel(bytes, size) + 7) / 8 + 14);
        return rows / 8 * 9 + 1024;
    }
    if (isJpeg(bytes, size)) {
        // Quality 100 without subsampling stays below a byte per sample on photographs.
        return pixels * fileChannels * 5 / 4;
    }
    stbi__context context;
    stbi__start_mem(&context, bytes, int(size));
    if (stbi__gif_test(&context) || stbi__psd_test(&context)) {
        // Further frames of an animation, the layers beside a composite picture.
        return pixels * 16;
    }
    // BMP and PNM store every sample (up to 8 bytes a pixel); the run-length formats TGA, PIC and
    // HDR at worst add a packet header to every pixel.
    return pixels * 8;
}

std::string sizeText(int64_t width, int64_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// Pictures of 16-bit samples whose samples at 4 channels would pass 2 GB are refused, as they were
// when the decoder held them whole at 16 bits.
bool decodedTooLarge(const uint8_t* bytes, size_t size, int64_t width, int64_t height)
{
    const bool sixteenBits = isPng(bytes, size) ? size >= 25 && bytes[24] == 16
                             : isJpeg(bytes, size) ? false
                                                   : stbi_is_16_bit_from_memory(bytes, int(size)) != 0;
    return width * height * 4 * (sixteenBits ? 2 : 1) > INT_MAX;
}

// The size a file's header declares, read without checking the rest (the head of a file is cut
// anywhere): a PNG's IHDR, a JPEG's frame header, stb_image's header of the other formats.
bool readDeclaredSize(const uint8_t* bytes, size_t size, int& width, int& height, int& fileChannels,
                      std::string& reason)
{
    if (isPng(bytes, size)) {
        if (size < 8 + 8 + 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
            reason = "the PNG file does not start with its IHDR chunk";
            return false;
        }
        const auto side = [&](size_t at) {
            return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
                   uint32_t(bytes[at + 3]);
        };
        width = int(std::min(side(16), uint32_t(INT_MAX)));
        height = int(std::min(side(20), uint32_t(INT_MAX)));
        const int samples = pngSamplesPerPixel(bytes[25]);
        fileChannels = bytes[25] == SPNG_COLOR_TYPE_INDEXED ? 4 : samples;
        return true;
    }
    return readInfo(bytes, size, width, height, fileChannels, reason);
}

// FileReader's HeadBound for pictures: the size the header at the file's start allows.
int64_t boundFromHeader(const uint8_t* head, size_t size, std::string& note)
{
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    std::string why;
    if (size > size_t(INT_MAX) || !readDeclaredSize(head, size, width, height, fileChannels, why)) {
        note = why == "bad DHT header" ? why
                                       : "with no picture header in its first " + std::to_string(size) + " bytes (" +
                                             why + ")";
        return -1;
    }
    note = " for its declared " + sizeText(width, height) + " picture";
    const int64_t cap = INT_MAX;
    // Sides at most 2^24 (the decoders' limit) multiply below 2^48, times 16 below 2^52.
    if (width < 1 || height < 1 || width > (1 << 24) || height > (1 << 24)) {
        return cap;
    }
    if (decodedTooLarge(head, size, width, height)) {
        note = "for its declared " + sizeText(width, height) + " picture of 16-bit samples, too large to decode";
        return -1;
    }
    return std::min(cap, neededBytes(head, size, width, height, fileChannels) + PictureDecoder::metadataBytes);
}

// Whether a decode failed for want of memory (under an address space limit, or beside pictures
// decoded ahead), rather than for what the file holds.
bool isOutOfMemory(const std::string& reason)
{
    return reason == "out of memory for the picture" || reason == pngReason(SPNG_EMEM) ||
           reason.rfind("Insufficient memory", 0) == 0;
}

// Decodes a file that passed the checks into `picture` (its size and channels set). The pixels
// come from malloc and are freed by PixelRelease. `verifying`: only whether it decodes matters.
uint8_t* decodePixels(const uint8_t* bytes, size_t size, PictureDecoder::Picture& picture, std::string& reason,
                      bool verifying)
{
    const size_t pictureBytes = size_t(picture.width) * size_t(picture.height) * size_t(picture.channels);
    if (isPng(bytes, size)) {
        if (const int fault = checkPngChunks(bytes, size)) {
            reason = pngReason(fault);
            return nullptr;
        }
        SpngContext png;
        spng_ihdr header{};
        int error = readPngHeader(png, bytes, size, header);
        size_t decodedSize = 0;
        if (error == 0) {
            error = spng_decoded_image_size(png.context, picture.channels == 4 ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8,
                                            &decodedSize);
        }
        if (error == 0 && decodedSize != pictureBytes) {
            reason = "the picture decodes to another size than its header declares";
            return nullptr;
        }
        auto* out = static_cast<uint8_t*>(error == 0 ? std::malloc(pictureBytes) : nullptr);
        if (error == 0 && out == nullptr) {
            reason = "out of memory for the picture";
            return nullptr;
        }
        // The chunks before the image data, read up to it.
        spng_trns transparency{};
        const int hasTransparency = error == 0 ? spng_get_trns(png.context, &transparency) : error;
        if (hasTransparency != 0 && hasTransparency != SPNG_ECHUNKAVAIL) {
            error = hasTransparency;
        }
        if (error == 0 &&
            PngRows::takes(header.bit_depth, header.color_type, header.interlace_method, hasTransparency == 0)) {
            error =
                PngRows::decode(bytes, size, header.width, header.height, picture.fileChannels, picture.channels, out);
        } else if (error == 0) {
            error = decodePng(png, picture.channels, out, pictureBytes);
        }
        if (error != 0) {
            std::free(out);
            reason = pngReason(error);
            return nullptr;
        }
        return out;
    }
    if (isJpeg(bytes, size)) {
        auto* out = static_cast<uint8_t*>(std::malloc(pictureBytes));
        if (out == nullptr) {
            reason = "out of memory for the picture";
            return nullptr;
        }
        JpegReader reader;
        reader.bytes = bytes;
        reader.size = size;
        reader.scaleDenominator = verifying ? 8 : 1;
        // Beside the picture: a progressive file's coefficients (2 bytes a stored sample, at most 3
        // samples a pixel) and the decoder's rows and tables.
        const int64_t coefficients = int64_t(picture.width + 15) * int64_t(picture.height + 15) * 3 * 2;
        const long maxMemory = long(std::min<int64_t>(coefficients + (int64_t(16) << 20), LONG_MAX));
        int width = 0;
        int height = 0;
        int fileChannels = 0;
        const bool decoded = runJpeg(reader, &width, &height, &fileChannels, picture.channels, out, maxMemory);
        std::free(reader.cmykRow);
        if (!decoded) {
            std::free(out);
            reason = reader.errors.message;
            return nullptr;
        }
        return out;
    }
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    stbi__g_failure_reason = nullptr;
    uint8_t* decoded = stbi_load_from_memory(bytes, int(size), &width, &height, &fileChannels, picture.channels);
    if (decoded == nullptr) {
        reason = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "the decoder gave no reason";
        return nullptr;
    }
    if (width != picture.width || height != picture.height) {
        stbi_image_free(decoded);
        reason = "the picture decodes to another size than its header declares";
        return nullptr;
    }
    return decoded;
}

} // namespace

void PictureDecoder::PixelRelease::operator()(uint8_t* decoded) const
{
    std::free(decoded); // stb_image's pixels come from malloc as well
    pixelsInUse -= pixels;
}

int64_t PictureDecoder::getPixelsInUse()
{
    return pixelsInUse.load();
}

void PictureDecoder::setAheadRelease(AheadRelease release)
{
    aheadRelease = release;
}

void PictureDecoder::setDecodingAheadOnThisThread(bool ahead)
{
    decodingAhead = ahead;
}

FileReader::Limit PictureDecoder::getFileLimit()
{
    return FileReader::Limit(INT_MAX, headBytes, &boundFromHeader);
}

PictureDecoder::Result PictureDecoder::decode(const uint8_t* bytes, size_t size, int channels, int maxSide,
                                              Picture& picture, std::string& reason)
{
    return run(bytes, size, channels, maxSide, picture, reason, false);
}

PictureDecoder::Result PictureDecoder::verify(const uint8_t* bytes, size_t size, int maxSide, int& width, int& height,
                                              std::string& reason)
{
    Picture picture;
    const Result result = run(bytes, size, 0, maxSide, picture, reason, true);
    width = picture.width;
    height = picture.height;
    return result;
}

PictureDecoder::Result PictureDecoder::run(const uint8_t* bytes, size_t size, int channels, int maxSide,
                                           Picture& picture, std::string& reason, bool verifying)
{
    picture = Picture();
    reason.clear();
    if (size == 0 || size > size_t(INT_MAX)) {
        reason = "no image data";
        return Result::Refused;
    }
    if (!readInfo(bytes, size, picture.width, picture.height, picture.fileChannels, reason)) {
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
    if (!reserveMakingRoom(pixels)) {
        reason = "the " + sizeText(width, height) + " picture does not fit the budget of " +
                 std::to_string(pixelBudget >> 20) + " megapixels for decoded pictures (" +
                 std::to_string(getPixelsInUse()) + " pixels in use)";
        return Result::Refused;
    }
    uint8_t* decoded = decodePixels(bytes, size, picture, reason, verifying);
    if (decoded == nullptr && isOutOfMemory(reason) && releaseAhead()) {
        decoded = decodePixels(bytes, size, picture, reason, verifying);
    }
    if (decoded == nullptr) {
        pixelsInUse -= pixels;
        picture.channels = 0;
        return Result::Refused;
    }
    picture.pixels = Pixels(decoded, PixelRelease(pixels));
    return Result::Decoded;
}

} // namespace Halix
