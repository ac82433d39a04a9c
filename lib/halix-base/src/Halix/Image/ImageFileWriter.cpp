#include <Halix/Image/ImageFileWriter.h>

#include "stb_image_write.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The level the PNG files of the system have always been deflated at (StbImplementation.cpp gives
// stb's own PNG writer the same).
constexpr int deflateLevel = 3;

// PNG rows. Each row gets the filter whose output bytes, read as signed values, have the smallest sum of
// magnitudes; on a tie the lower filter type wins. Pixels left of the row and the row above the
// first count as 0, which makes Up equal None and Paeth equal Sub on the first row: those never
// win there, as with the encoder the files were first written with.

// A filtered byte's magnitude as a signed byte: min(d, 256 - d), in 8 bits.
inline uint8_t magnitude(uint8_t filtered)
{
    const uint8_t negated = static_cast<uint8_t>(-filtered);
    return filtered < negated ? filtered : negated;
}

// In 16 bits, which is what the predictor needs and lets its loops vectorise 8 lanes wide.
inline int16_t paeth(int16_t a, int16_t b, int16_t c)
{
    const int16_t p = static_cast<int16_t>(a + b - c);
    const int16_t pa = static_cast<int16_t>(std::abs(p - a));
    const int16_t pb = static_cast<int16_t>(std::abs(p - b));
    const int16_t pc = static_cast<int16_t>(std::abs(p - c));
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Adds the five filters' magnitude sums over `count` bytes: `x` the bytes, `a` those one pixel to
// the left, `b` those above, `c` those above and to the left. Paeth has a loop of its own so that
// the other four run in 8-bit lanes.
void addSums(const uint8_t* x, const uint8_t* a, const uint8_t* b, const uint8_t* c, int count, int sums[5])
{
    unsigned none = 0, sub = 0, up = 0, average = 0, predicted = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t left = a[i];
        const uint8_t above = b[i];
        // (left + above) / 2 without leaving 8 bits.
        const uint8_t mean = static_cast<uint8_t>((left & above) + ((left ^ above) >> 1));
        none += magnitude(x[i]);
        sub += magnitude(static_cast<uint8_t>(x[i] - left));
        up += magnitude(static_cast<uint8_t>(x[i] - above));
        average += magnitude(static_cast<uint8_t>(x[i] - mean));
    }
    for (int i = 0; i < count; ++i) {
        predicted += magnitude(static_cast<uint8_t>(x[i] - paeth(a[i], b[i], c[i])));
    }
    sums[0] += static_cast<int>(none);
    sums[1] += static_cast<int>(sub);
    sums[2] += static_cast<int>(up);
    sums[3] += static_cast<int>(average);
    sums[4] += static_cast<int>(predicted);
}

// One loop per type, so that each vectorises.
void applyFilter(int type, const uint8_t* x, const uint8_t* a, const uint8_t* b, const uint8_t* c, int count,
                 uint8_t* out)
{
    switch (type) {
    case 1:
        for (int i = 0; i < count; ++i) {
            out[i] = static_cast<uint8_t>(x[i] - a[i]);
        }
        break;
    case 2:
        for (int i = 0; i < count; ++i) {
            out[i] = static_cast<uint8_t>(x[i] - b[i]);
        }
        break;
    case 3:
        for (int i = 0; i < count; ++i) {
            out[i] = static_cast<uint8_t>(x[i] - ((a[i] + b[i]) >> 1));
        }
        break;
    case 4:
        for (int i = 0; i < count; ++i) {
            out[i] = static_cast<uint8_t>(x[i] - paeth(a[i], b[i], c[i]));
        }
        break;
    default:
        std::memcpy(out, x, static_cast<size_t>(count));
        break;
    }
}

// `above` is the row above and `zeros` a row of zeros (also above the first row); writes the type
// byte and the filtered row to `out`.
void filterRow(const uint8_t* row, const uint8_t* above, const uint8_t* zeros, int bytes, int channels, uint8_t* out)
{
    // The first pixel has zeros to its left and upper left; the rest has the pixel one back.
    const int first = channels < bytes ? channels : bytes;
    const int rest = bytes - first;
    int sums[5] = {0, 0, 0, 0, 0};
    addSums(row, zeros, above, zeros, first, sums);
    addSums(row + first, row, above + first, above, rest, sums);
    int best = 0;
    for (int type = 1; type < 5; ++type) {
        if (sums[type] < sums[best]) {
            best = type;
        }
    }
    out[0] = static_cast<uint8_t>(best);
    applyFilter(best, row, zeros, above, zeros, first, out + 1);
    applyFilter(best, row + first, row, above + first, above, rest, out + 1 + first);
}

void putBigEndian(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// The CRC of a chunk's type and data, which follow its length at `chunk`.
void putChunkCrc(uint8_t* chunk, uint32_t dataLength)
{
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk + 4, static_cast<uInt>(dataLength + 4));
    putBigEndian(chunk + 8 + dataLength, static_cast<uint32_t>(crc));
}

// Signature, IHDR and the IDAT chunk's length and type come before the deflated rows.
constexpr size_t headerBytes = 8 + 25 + 8;
// The IDAT chunk's CRC and the IEND chunk follow them.
constexpr size_t trailerBytes = 4 + 12;

} // namespace

// A zlib stream kept from one PNG to the next: reset, it deflates as a fresh compress2 does.
struct ImageFileWriter::Deflater {
    z_stream stream{};
    bool ready = false;

    ~Deflater()
    {
        if (ready) {
            deflateEnd(&stream);
        }
    }
};

ImageFileWriter::ImageFileWriter() : deflater(std::make_unique<Deflater>()) {}

ImageFileWriter::~ImageFileWriter() = default;

bool ImageFileWriter::encodePng(int width, int height, int channels, const uint8_t* pixels)
{
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    const size_t filteredSize = (rowBytes + 1) * static_cast<size_t>(height);
    // One filtered row at a time and a row of zeros (above the first row and left of the first
    // pixel): the rows are deflated as they are filtered, which gives the bytes deflating them all
    // at once gives.
    if (rows.size() < 2 * rowBytes + 1) {
        rows.resize(2 * rowBytes + 1);
    }
    uint8_t* filtered = rows.data();
    uint8_t* zeros = rows.data() + rowBytes + 1;
    std::memset(zeros, 0, rowBytes);
    const uLong bound = compressBound(static_cast<uLong>(filteredSize));
    if (encodedCapacity < headerBytes + bound + trailerBytes) {
        // Left uninitialised: the pages past the deflated size are never touched, so they never
        // become resident.
        encodedCapacity = headerBytes + bound + trailerBytes;
        encoded.reset(new uint8_t[encodedCapacity]);
    }

    z_stream& stream = deflater->stream;
    if (!deflater->ready) {
        if (deflateInit(&stream, deflateLevel) != Z_OK) {
            return false;
        }
        deflater->ready = true;
    } else if (deflateReset(&stream) != Z_OK) {
        return false;
    }
    stream.next_out = encoded.get() + headerBytes;
    stream.avail_out = static_cast<uInt>(bound);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
        filterRow(row, y == 0 ? zeros : row - rowBytes, zeros, static_cast<int>(rowBytes), channels, filtered);
        stream.next_in = filtered;
        stream.avail_in = static_cast<uInt>(rowBytes + 1);
        if (deflate(&stream, y + 1 < height ? Z_NO_FLUSH : Z_FINISH) != (y + 1 < height ? Z_OK : Z_STREAM_END) ||
            stream.avail_in != 0) {
            return false;
        }
    }
    const uint32_t deflated = static_cast<uint32_t>(stream.total_out);

    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    uint8_t* out = encoded.get();
    std::memcpy(out, signature, 8);
    uint8_t* header = out + 8;
    putBigEndian(header, 13);
    std::memcpy(header + 4, "IHDR", 4);
    putBigEndian(header + 8, static_cast<uint32_t>(width));
    putBigEndian(header + 12, static_cast<uint32_t>(height));
    // Bit depth 8, colour type RGB (2) or RGBA (6), deflate, standard filters, no interlace.
    const uint8_t layout[5] = {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0};
    std::memcpy(header + 16, layout, 5);
    putChunkCrc(header, 13);
    uint8_t* data = out + 8 + 25;
    putBigEndian(data, deflated);
    std::memcpy(data + 4, "IDAT", 4);
    putChunkCrc(data, deflated);
    uint8_t* end = data + 8 + deflated + 4;
    putBigEndian(end, 0);
    std::memcpy(end + 4, "IEND", 4);
    putChunkCrc(end, 0);
    return true;
}

int ImageFileWriter::write(const char* fileName, ImageSaveFormat format, int width, int height, int channels,
                           const uint8_t* pixels)
{
    const bool knownFormat =
        format == ImageSaveFormat::Png || format == ImageSaveFormat::Bmp || format == ImageSaveFormat::Tga;
    if (!knownFormat || pixels == nullptr || width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
        (static_cast<int64_t>(width) * channels + 1) * height > 0x7fffffff) {
        return EINVAL;
    }
    size_t pngBytes = 0;
    if (format == ImageSaveFormat::Png) {
        if (!encodePng(width, height, channels, pixels)) {
            return ENOMEM;
        }
        pngBytes = headerBytes + deflater->stream.total_out + trailerBytes;
    }

    errno = 0;
    Output output{std::fopen(fileName, "wb"), 0};
    if (output.file == nullptr) {
        return errno != 0 ? errno : EIO;
    }
    int encodedFine = 1;
    switch (format) {
    case ImageSaveFormat::Png:
        writePiece(&output, encoded.get(), static_cast<int>(pngBytes));
        break;
    case ImageSaveFormat::Bmp:
        encodedFine = stbi_write_bmp_to_func(&writePiece, &output, width, height, channels, pixels);
        break;
    default:
        encodedFine = stbi_write_tga_to_func(&writePiece, &output, width, height, channels, pixels);
        break;
    }
    if (encodedFine == 0 && output.error == 0) {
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
