#include "Halix/Image/PngRows.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <emmintrin.h>

namespace Halix {

namespace {

uint32_t bigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// The image data chunks in file order, handed out as inflate asks for more.
class ImageData
{
public:
    ImageData(const uint8_t* bytes, size_t size)
        : bytes(bytes)
        , size(size)
    {
        // The first IDAT: every chunk before it is whole, as libspng read them.
        at = 8;
        while (size - at >= 12 && std::memcmp(bytes + at + 4, "IDAT", 4) != 0) {
            const size_t length = bigEndian32(bytes + at);
            at = length > size - at - 12 ? size : at + 12 + length;
        }
    }

    // The next chunk's data into `stream`; libspng's error when there is none: the file ends
    // (inside a chunk or before one) or another chunk follows the image data.
    int next(z_stream& stream)
    {
        if (size - at < 8) {
            return SPNG_IO_EOF;
        }
        const size_t length = bigEndian32(bytes + at);
        if (std::memcmp(bytes + at + 4, "IDAT", 4) != 0) {
            return SPNG_EIDAT_TOO_SHORT;
        }
        if (size - at < 12 || length > size - at - 12) {
            return SPNG_IO_EOF;
        }
        stream.next_in = const_cast<Bytef*>(bytes + at + 8);
        stream.avail_in = uInt(length);
        at += 12 + length;
        return 0;
    }

private:
    const uint8_t* bytes;
    size_t size;
    size_t at;
};

struct Inflater
{
    z_stream stream{};
    bool started = false;
    ~Inflater()
    {
        if (started) {
            inflateEnd(&stream);
        }
    }
};

// Fills `target` with the next `length` bytes of the stream; 0 or libspng's error.
int fill(Inflater& inflater, ImageData& data, uint8_t* target, size_t length)
{
    z_stream& stream = inflater.stream;
    stream.next_out = target;
    stream.avail_out = uInt(length);
    while (stream.avail_out > 0) {
        if (stream.avail_in == 0) {
            if (const int error = data.next(stream)) {
                return error;
            }
            continue;
        }
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END && stream.avail_out > 0) {
            return SPNG_EIDAT_TOO_SHORT;
        }
        if (result == Z_MEM_ERROR) {
            return SPNG_EMEM;
        }
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return SPNG_EIDAT_STREAM;
        }
    }
    return 0;
}

// After the last row: the stream's checksum where the stream ends right there. Data inflated after
// the last row stands for nothing and is not read on; a stream or a file that ends without its
// checksum passes.
int checkEnd(Inflater& inflater, ImageData& data)
{
    z_stream& stream = inflater.stream;
    uint8_t spare = 0;
    for (;;) {
        if (stream.avail_in == 0 && data.next(stream) != 0) {
            return 0;
        }
        stream.next_out = &spare;
        stream.avail_out = 1;
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END || stream.avail_out == 0) {
            return 0;
        }
        if (result == Z_MEM_ERROR) {
            return SPNG_EMEM;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            return SPNG_EIDAT_STREAM;
        }
    }
}

// A pixel's samples in the low 16-bit lanes, and back. Only `stride` bytes are read and written.
template <int stride>
__m128i loadPixel(const uint8_t* at)
{
    uint32_t bytes = 0;
    std::memcpy(&bytes, at, stride);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes)), _mm_setzero_si128());
}

template <int stride>
void storePixel(uint8_t* at, __m128i samples)
{
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(samples, samples)));
    std::memcpy(at, &bytes, stride);
}

__m128i absolute(__m128i value)
{
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

__m128i select(__m128i mask, __m128i whenSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

// The left and upper-left neighbours make each byte depend on the one a pixel before: the
// filters that use them run a pixel at a time, its samples side by side in 16-bit lanes
// (wrapped to 8 bits), which the compiler cannot do on its own.
template <int stride>
void unfilterSub(uint8_t* r, size_t count)
{
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i < count; i += stride) {
        left = _mm_and_si128(_mm_add_epi16(loadPixel<stride>(r + i), left), low);
        storePixel<stride>(r + i, left);
    }
}

template <int stride>
void unfilterAverage(uint8_t* r, const uint8_t* prior, size_t count)
{
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i < count; i += stride) {
        const __m128i average = _mm_srli_epi16(_mm_add_epi16(left, loadPixel<stride>(prior + i)), 1);
        left = _mm_and_si128(_mm_add_epi16(loadPixel<stride>(r + i), average), low);
        storePixel<stride>(r + i, left);
    }
}

template <int stride>
void unfilterPaeth(uint8_t* r, const uint8_t* prior, size_t count)
{
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128(); // left
    __m128i c = _mm_setzero_si128(); // upper left
    for (size_t i = 0; i < count; i += stride) {
        const __m128i b = loadPixel<stride>(prior + i);
        // p = a + b - c; |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |a + b - 2c|.
        const __m128i towardsA = _mm_sub_epi16(b, c);
        const __m128i towardsB = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(towardsA);
        const __m128i pb = absolute(towardsB);
        const __m128i pc = absolute(_mm_add_epi16(towardsA, towardsB));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        // Ties go to a, then b, then c.
        const __m128i nearest = select(_mm_cmpeq_epi16(smallest, pa), a, select(_mm_cmpeq_epi16(smallest, pb), b, c));
        a = _mm_and_si128(_mm_add_epi16(loadPixel<stride>(r + i), nearest), low);
        storePixel<stride>(r + i, a);
        c = b;
    }
}

// Unfilters `row` (its filter type first) against `prior`, `stride` bytes a pixel; false for a
// filter type PNG does not define.
template <int stride>
bool unfilter(uint8_t* row, const uint8_t* prior, size_t count)
{
    uint8_t* r = row + 1;
    switch (row[0]) {
    case 0:
        return true;
    case 1:
        unfilterSub<stride>(r, count);
        return true;
    case 2:
        for (size_t i = 0; i < count; ++i) {
            r[i] = uint8_t(r[i] + prior[i]);
        }
        return true;
    case 3:
        unfilterAverage<stride>(r, prior, count);
        return true;
    case 4:
        unfilterPaeth<stride>(r, prior, count);
        return true;
    default:
        return false;
    }
}

// Rows are inflated this many bytes at a time (at least a row): each call of inflate costs its
// setup, its slow path near the end of the output and a copy of the output into its window (of
// the last 32 KB at most), which a narrow row paid again and again.
constexpr size_t inflatedBlock = size_t(128) << 10;

// Copies an unfiltered row into the picture's row, `channels` a pixel.
template <int fileChannels>
void copyRow(const uint8_t* samples, uint32_t width, int channels, uint8_t* target)
{
    if (channels == fileChannels) {
        std::memcpy(target, samples, size_t(width) * fileChannels);
        return;
    }
    for (uint32_t x = 0; x < width; ++x) {
        std::memcpy(target + size_t(x) * size_t(channels), samples + size_t(x) * fileChannels, 3);
        if (channels == 4) {
            target[size_t(x) * 4 + 3] = 255;
        }
    }
}

template <int fileChannels>
int decodeRows(Inflater& inflater, ImageData& data, uint32_t width, uint32_t height, int channels, uint8_t* out)
{
    const size_t count = size_t(width) * fileChannels;
    const size_t rowBytes = count + 1; // the filter type, then the samples
    const size_t blockRows = std::min<size_t>(std::max<size_t>(inflatedBlock / rowBytes, 1), height);
    // The row before the block (zeros before the first row), then the block's rows.
    std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[(blockRows + 1) * rowBytes]);
    if (!rows) {
        return SPNG_EMEM;
    }
    uint8_t* before = rows.get();
    uint8_t* block = before + rowBytes;
    std::memset(before, 0, rowBytes);
    const size_t outStride = size_t(width) * size_t(channels);
    for (uint32_t y = 0; y < height;) {
        const size_t blockCount = std::min<size_t>(blockRows, height - y);
        const int error = fill(inflater, data, block, blockCount * rowBytes);
        // Rows whole before a stream that fails are unfiltered first: a filter type PNG does not
        // define is named before the fault of a later row, as when a row was inflated at a time.
        const size_t whole = error != 0 ? size_t(inflater.stream.next_out - block) / rowBytes : blockCount;
        const uint8_t* prior = before + 1;
        for (size_t k = 0; k < whole; ++k, ++y) {
            uint8_t* row = block + k * rowBytes;
            if (!unfilter<fileChannels>(row, prior, count)) {
                return SPNG_EFILTER;
            }
            copyRow<fileChannels>(row + 1, width, channels, out + size_t(y) * outStride);
            prior = row + 1;
        }
        if (error != 0) {
            return error;
        }
        std::memcpy(before + 1, prior, count);
    }
    return checkEnd(inflater, data);
}

} // namespace

bool PngRows::takes(int bitDepth, int colourType, int interlace, bool transparency)
{
    return bitDepth == 8 && interlace == 0 &&
           (colourType == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
            (colourType == SPNG_COLOR_TYPE_TRUECOLOR && !transparency));
}

int PngRows::decode(const uint8_t* bytes, size_t size, uint32_t width, uint32_t height, int fileChannels, int channels,
                    uint8_t* out)
{
    Inflater inflater;
    if (inflateInit(&inflater.stream) != Z_OK) {
        return SPNG_EZLIB_INIT;
    }
    inflater.started = true;
    ImageData data(bytes, size);
    return fileChannels == 4 ? decodeRows<4>(inflater, data, width, height, channels, out)
                             : decodeRows<3>(inflater, data, width, height, channels, out);
}

} // namespace Halix
