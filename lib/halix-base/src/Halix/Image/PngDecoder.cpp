/*
 * Decodes a PNG held in memory into a malloc'd picture of 8-bit RGB or RGBA, or gives a reason for
 * refusing it. decode builds a Reader whose read walks the chunks in file order, checking each
 * one's length and CRC, and passes IHDR, PLTE and tRNS to the methods that fill its header,
 * palette and transparency state. The first IDAT calls startImage, which allocates the picture and
 * row buffers and starts zlib; every IDAT then feeds inflateData, which inflates straight into the
 * current row. Each full row goes to finishRow, which unfilters it against the previous row,
 * converts it with writeRow into its place in the picture and steps through the passes with
 * startPass. Any failure is thrown as a Refusal and becomes decode's reason, while the unique_ptr
 * and the Inflater release what was allocated.
 */
#include "Halix/Image/PngDecoder.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Halix {

namespace {

// Thrown inside this file only, for decode() to return as its reason.
struct Refusal {
    std::string reason;
};

// Every failure in the reader goes through here, so decode needs only one catch for them all.
[[noreturn]] void refuse(std::string reason)
{
    throw Refusal{std::move(reason)};
}

uint32_t bigEndian32(const uint8_t* bytes)
{
    // PNG stores lengths, CRCs and sizes most significant byte first. For example, the bytes 00 00
    // 00 0D give 13.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// A chunk type as it reads, or in hex where it is not four letters.
std::string typeText(const uint8_t* type)
{
    bool letters = true;
    for (int i = 0; i < 4; ++i) {
        // ORing in 0x20 folds an ASCII upper-case letter onto its lower case, so one range test
        // accepts both cases. A non-letter byte still falls outside a..z.
        const char c = char(type[i] | 0x20);
        letters = letters && c >= 'a' && c <= 'z';
    }
    if (letters) {
        return std::string(reinterpret_cast<const char*>(type), 4);
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int i = 0; i < 4; ++i) {
        // The high nibble and then the low nibble, each looked up as one upper-case hex digit.
        text += digits[type[i] >> 4];
        text += digits[type[i] & 15];
    }
    return text;
}

bool isType(const uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

// Where the pixels of each Adam7 pass lie: the first column and row, and the steps between them.
struct Pass {
    uint32_t x0, y0, dx, dy;
};
// The seven Adam7 passes in order. Pass 0 takes every 8th pixel of every 8th row, and the last
// pass takes all of the odd rows.
constexpr Pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
// A non-interlaced picture is read as one pass that covers every pixel.
constexpr Pass wholePicture = {0, 0, 1, 1};

struct Rgba {
    uint8_t r, g, b, a;
};

// The Paeth predictor picks whichever of left (a), above (b) or upper-left (c) is closest to a + b
// - c. Since p - a = b - c, p - b = a - c and p - c = a + b - 2c, no p needs to be formed. Ties go
// to a, then b.
int paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// zlib's stream with its cleanup. started is set only after inflateInit2 succeeds, so inflateEnd
// runs only on a stream that was initialised, including when a Refusal unwinds the Reader.
struct Inflater {
    z_stream stream{};
    bool started = false;
    ~Inflater()
    {
        if (started) {
            inflateEnd(&stream);
        }
    }
};

// The picture is allocated with malloc because the caller frees it, so the unique_ptr has to free
// it the same way.
struct FreePixels {
    void operator()(uint8_t* pixels) const { std::free(pixels); }
};

class Reader {
public:
    // channels is the output's count a pixel. finishRow writes 4 when it is 4 and writes 3 for any
    // other value.
    Reader(const uint8_t* bytes, size_t size, int channels) : bytes(bytes), size(size), channels(channels) {}

    uint8_t* read(int& width, int& height);

private:
    void readHeader(const uint8_t* data, uint32_t length);
    void readPalette(const uint8_t* data, uint32_t length);
    void readTransparency(const uint8_t* data, uint32_t length);
    void startImage();
    void inflateData(const uint8_t* data, uint32_t length);
    void startPass(int pass);
    void finishRow();
    template <int Out>
    void writeRow(const uint8_t* row, uint32_t count, uint8_t* out, size_t step) const;
    template <int Out, typename PixelAt>
    static void writePixels(uint32_t count, uint8_t* out, size_t step, PixelAt pixelAt);

    const uint8_t* bytes;
    size_t size;
    int channels;

    // The header.
    bool seenHeader = false;
    bool rawDeflate = false; // Apple's CgBI files: deflate without zlib's header and checksum
    // Both sides lie between 1 and 2^24 once readHeader returns.
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    int depth = 0;
    int colourType = 0;
    bool interlaced = false;
    // The sample count times the depth. For example, RGBA at 16 bits gives 64, and a 2-bit palette
    // index gives 2.
    int bitsPerPixel = 0;

    // PLTE and tRNS.
    std::array<Rgba, 256> palette;
    int paletteSize = 0;
    // Set only for grey or RGB files that carry a tRNS colour. Palette alpha goes into palette
    // itself.
    bool transparentColour = false;
    uint16_t transparent16[3] = {0, 0, 0};
    uint8_t transparent8[3] = {0, 0, 0};

    // The image data.
    bool imageStarted = false;
    bool streamEnded = false;
    Inflater inflater;
    std::unique_ptr<uint8_t, FreePixels> pixels;
    std::vector<uint8_t> rowBuffer; // two rows of the file, each after its filter byte
    // current and previous each point at one half of rowBuffer and swap after every row, so the
    // row just finished becomes the prior row without a copy.
    uint8_t* current = nullptr;
    uint8_t* previous = nullptr;
    // The byte length of the widest row any pass can have, filter byte included. Both halves of
    // rowBuffer are this long.
    size_t rowCapacity = 0;
    int pass = 0;
    Pass passGrid = wholePicture;
    uint32_t passWidth = 0;
    uint32_t passRows = 0;
    // The index of the row within the current pass that is being filled.
    uint32_t passRow = 0;
    size_t rowLength = 0; // of the current pass, with its filter byte
    // How many bytes of the current row, counting from its filter byte, inflate has produced so
    // far.
    size_t rowFilled = 0;
    // Turns false once startPass runs past the last pass. After that, inflated output is only
    // counted, not stored.
    bool rowsLeft = true;
    uint64_t rawSize = 0;   // every row of every pass with its filter byte
    uint64_t extraSize = 0; // inflated after the last row
};

uint8_t* Reader::read(int& width, int& height)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Fewer than 8 bytes, or any other first 8 bytes, and nothing else is read.
    if (size < 8 || std::memcmp(bytes, signature, 8) != 0) {
        refuse("the file does not start with the PNG signature");
    }
    size_t at = 8;
    for (;;) {
        if (size - at < 12) {
            refuse("the PNG file is cut short: it ends without its IEND chunk");
        }
        const uint32_t length = bigEndian32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        const uint8_t* data = bytes + at + 8;
        // PNG caps a chunk length at 2^31 - 1. The cap also keeps 12 + length from overflowing a
        // 32-bit size_t.
        if (length > 0x7FFFFFFFu) {
            refuse("the PNG's " + typeText(type) + " chunk declares a length of " + std::to_string(length) +
                   " bytes, beyond PNG's largest");
        }
        // The data and its 4-byte CRC must both fit in what remains.
        if (size - at - 12 < length) {
            refuse("the PNG file is cut short inside its " + typeText(type) + " chunk");
        }
        // The CRC covers the type and the data, not the length. Reading data + length is within
        // bounds because of the check above.
        const uint32_t crc = uint32_t(crc32(crc32(0, type, 4), data, length));
        if (crc != bigEndian32(data + length)) {
            refuse("the PNG's " + typeText(type) + " chunk fails its CRC check");
        }
        at += 12 + size_t(length);

        // A CgBI chunk counts only before IHDR. After IHDR it falls through to the critical-chunk
        // check below and is refused, because its first letter is upper case.
        if (isType(type, "CgBI") && !seenHeader) {
            rawDeflate = true;
            continue;
        }
        if (!seenHeader && !isType(type, "IHDR")) {
            refuse("the PNG does not start with its IHDR chunk");
        }
        if (isType(type, "IHDR")) {
            readHeader(data, length);
        } else if (isType(type, "PLTE")) {
            readPalette(data, length);
        } else if (isType(type, "tRNS")) {
            readTransparency(data, length);
        } else if (isType(type, "IDAT")) {
            if (!imageStarted) {
                startImage();
            }
            // IDAT chunks feed one zlib stream, and a row may be split across any number of them.
            inflateData(data, length);
        } else if (isType(type, "IEND")) {
            if (!imageStarted) {
                refuse("the PNG has no image data (IDAT chunk)");
            }
            // Every row of every pass must be in, and zlib must have reached the end of the
            // stream, which includes checking its checksum.
            if (rowsLeft || !streamEnded) {
                refuse("the PNG's image data is cut short");
            }
            width = int(pictureWidth);
            height = int(pictureHeight);
            // Ownership of the malloc'd picture passes to the caller.
            return pixels.release();
        } else if ((type[0] & 0x20) == 0) {
            // A critical chunk: the picture cannot be read right without it.
            refuse("the PNG holds a critical " + typeText(type) + " chunk this decoder does not know");
        }
    }
}

void Reader::readHeader(const uint8_t* data, uint32_t length)
{
    if (seenHeader) {
        refuse("the PNG has a second IHDR chunk");
    }
    seenHeader = true;
    if (length != 13) {
        refuse("the PNG's IHDR chunk is " + std::to_string(length) + " bytes long, not 13");
    }
    pictureWidth = bigEndian32(data);
    pictureHeight = bigEndian32(data + 4);
    depth = data[8];
    colourType = data[9];
    // The range is capped at 2^24 per side (16777216).
    if (pictureWidth == 0 || pictureHeight == 0 || pictureWidth > (1u << 24) || pictureHeight > (1u << 24)) {
        refuse("the PNG's " + std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight) +
               " picture is out of range");
    }
    const int samples = PngDecoder::getSamplesPerPixel(colourType);
    if (samples == 0) {
        refuse("the PNG's colour type " + std::to_string(colourType) + " is not one PNG defines");
    }
    // Grey and palette indices also come in 1, 2 and 4 bits; a palette index in no more than 8.
    const bool depthFits = colourType == 0 ? depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16
                           : colourType == 3 ? depth == 1 || depth == 2 || depth == 4 || depth == 8
                                             : depth == 8 || depth == 16;
    if (!depthFits) {
        refuse("the PNG's colour type " + std::to_string(colourType) + " does not take " + std::to_string(depth) +
               "-bit samples");
    }
    if (data[10] != 0) {
        refuse("the PNG's compression method " + std::to_string(data[10]) + " is unknown");
    }
    if (data[11] != 0) {
        refuse("the PNG's filter method " + std::to_string(data[11]) + " is unknown");
    }
    // 0 means no interlacing and 1 means Adam7.
    if (data[12] > 1) {
        refuse("the PNG's interlace method " + std::to_string(data[12]) + " is unknown");
    }
    interlaced = data[12] == 1;
    bitsPerPixel = samples * depth;
    // Every entry starts as opaque black. An index beyond the PLTE's colours reads black rather
    // than reading outside the 256-entry table.
    palette.fill(Rgba{0, 0, 0, 255});
}

void Reader::readPalette(const uint8_t* data, uint32_t length)
{
    if (imageStarted) {
        refuse("the PNG's PLTE chunk comes after its image data");
    }
    // Up to 768 bytes, a whole number of RGB triples. A palette picture still needs a non-empty
    // PLTE, which startImage checks.
    if (length % 3 != 0 || length > 256 * 3) {
        refuse("the PNG's PLTE chunk of " + std::to_string(length) + " bytes is not 1 to 256 colours");
    }
    paletteSize = int(length / 3);
    for (int i = 0; i < paletteSize; ++i) {
        palette[size_t(i)] = Rgba{data[3 * i], data[3 * i + 1], data[3 * i + 2], 255};
    }
}

void Reader::readTransparency(const uint8_t* data, uint32_t length)
{
    if (imageStarted) {
        refuse("the PNG's tRNS chunk comes after its image data");
    }
    if (colourType == 3) {
        if (paletteSize == 0) {
            refuse("the PNG's tRNS chunk comes before its PLTE chunk");
        }
        // There may be fewer alpha values than colours. The colours without one keep the 255 that
        // readHeader set.
        if (length > uint32_t(paletteSize)) {
            refuse("the PNG's tRNS chunk holds " + std::to_string(length) + " alpha values for " +
                   std::to_string(paletteSize) + " colours");
        }
        for (uint32_t i = 0; i < length; ++i) {
            palette[i].a = data[i];
        }
        return;
    }
    if (colourType == 4 || colourType == 6) {
        refuse("the PNG has a tRNS chunk beside its alpha channel");
    }
    // A grey key is one 16-bit value and an RGB key is three.
    const uint32_t samples = colourType == 2 ? 3 : 1;
    if (length != samples * 2) {
        refuse("the PNG's tRNS chunk is " + std::to_string(length) + " bytes long, not " +
               std::to_string(samples * 2));
    }
    // Grey of fewer than 8 bits is compared after it is scaled to 0..255, as the decoder always did.
    static const uint8_t scale[9] = {0, 0xFF, 0x55, 0, 0x11, 0, 0, 0, 1};
    for (uint32_t i = 0; i < samples; ++i) {
        transparent16[i] = uint16_t((data[2 * i] << 8) | data[2 * i + 1]);
        // Only the low byte of the stored value is scaled, the same way writeRow scales samples.
        // For example, at depth 2 a key of 2 becomes 2 × 0x55 = 170, which is exactly what a
        // sample of 2 becomes after writeRow multiplies it by 255 / 3.
        transparent8[i] = uint8_t((transparent16[i] & 0xFF) * (depth == 16 ? 1 : scale[depth]));
    }
    transparentColour = true;
}

void Reader::startImage()
{
    // Set before the check, so that a refusal here still leaves the state consistent while the
    // Reader unwinds.
    imageStarted = true;
    if (colourType == 3 && paletteSize == 0) {
        refuse("the PNG's image data comes before its PLTE chunk");
    }
    const size_t outBytes = size_t(pictureWidth) * pictureHeight * size_t(channels);
    pixels.reset(static_cast<uint8_t*>(std::malloc(outBytes)));
    if (pixels == nullptr) {
        refuse("out of memory for the " + std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight) +
               " picture");
    }
    // A row of the full width in packed bits, rounded up to whole bytes, plus the filter byte. For
    // example, width 10 at 2 bits gives (20 + 7) / 8 = 3, plus 1 = 4.
    rowCapacity = 1 + (size_t(pictureWidth) * size_t(bitsPerPixel) + 7) / 8;
    rowBuffer.assign(2 * rowCapacity, 0);
    current = rowBuffer.data();
    previous = rowBuffer.data() + rowCapacity;
    // A negative window size tells zlib to read raw deflate with no zlib header or checksum. 15
    // means a zlib-wrapped stream with a 32 kB window.
    if (inflateInit2(&inflater.stream, rawDeflate ? -15 : 15) != Z_OK) {
        refuse("out of memory for inflating the PNG's image data");
    }
    inflater.started = true;

    for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
        const Pass grid = interlaced ? adam7[p] : wholePicture;
        // The pixels in this pass's columns, rounded up. For example, width 10 gives (10 + 7) / 8
        // = 2 for pass 0 and (10 - 4 + 7) / 8 = 1 for pass 1.
        const uint64_t columns = pictureWidth > grid.x0 ? (pictureWidth - grid.x0 + grid.dx - 1) / grid.dx : 0;
        const uint64_t rows = pictureHeight > grid.y0 ? (pictureHeight - grid.y0 + grid.dy - 1) / grid.dy : 0;
        if (columns > 0) {
            // Only a pass with columns has rows in the file. rawSize serves only as the limit on
            // how much can be inflated past the last row.
            rawSize += rows * (1 + (columns * uint64_t(bitsPerPixel) + 7) / 8);
        }
    }
    startPass(0);
}

// Moves to the first pass from `first` on that holds pixels (an interlaced picture narrower or lower
// than 5 pixels leaves some empty); rowsLeft turns false past the last.
void Reader::startPass(int first)
{
    for (pass = first; pass < (interlaced ? 7 : 1); ++pass) {
        passGrid = interlaced ? adam7[pass] : wholePicture;
        passWidth = pictureWidth > passGrid.x0 ? (pictureWidth - passGrid.x0 + passGrid.dx - 1) / passGrid.dx : 0;
        passRows = pictureHeight > passGrid.y0 ? (pictureHeight - passGrid.y0 + passGrid.dy - 1) / passGrid.dy : 0;
        if (passWidth > 0 && passRows > 0) {
            passRow = 0;
            // The same rounding as rowCapacity, but for this pass's width, so rowLength is never
            // more than rowCapacity.
            rowLength = 1 + (size_t(passWidth) * size_t(bitsPerPixel) + 7) / 8;
            rowFilled = 0;
            // The first row of a pass is filtered against a row of zeros.
            std::memset(previous, 0, rowCapacity);
            return;
        }
    }
    rowsLeft = false;
}

void Reader::inflateData(const uint8_t* data, uint32_t length)
{
    // Once the stream has ended, later IDAT data is ignored. Its CRC was still checked in read.
    if (streamEnded) {
        return; // bytes after the end of the stream stand for nothing
    }
    z_stream& stream = inflater.stream;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = length;
    for (;;) {
        // Once every row is in, what the stream still holds is inflated into the row buffer and dropped.
        uint8_t* target = rowsLeft ? current + rowFilled : current;
        const size_t room = rowsLeft ? rowLength - rowFilled : rowCapacity;
        stream.next_out = target;
        stream.avail_out = uInt(room);
        // Z_NO_FLUSH lets zlib fill as much of the row as this chunk's input allows.
        const int result = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = room - stream.avail_out;
        if (rowsLeft) {
            rowFilled += produced;
            // A row is processed only once its filter byte and all of its samples are in.
            // finishRow then starts the next row, or ends the rows.
            if (rowFilled == rowLength) {
                finishRow();
            }
        } else {
            extraSize += produced;
            // This bounds how much trailing output a stream can make the decoder inflate and throw
            // away.
            if (extraSize > rawSize) {
                refuse("the PNG holds more image data than its " + std::to_string(pictureWidth) + "x" +
                       std::to_string(pictureHeight) + " picture needs");
            }
        }
        if (result == Z_STREAM_END) {
            // The stream ended, checksum included, with rows still owed.
            if (rowsLeft) {
                refuse("the PNG's image data ends before the picture's last row");
            }
            streamEnded = true;
            return;
        }
        // zlib could make no progress, which here means the chunk's input is used up.
        if (result == Z_BUF_ERROR) {
            return; // it waits for the next chunk's bytes
        }
        if (result != Z_OK) {
            if (result == Z_NEED_DICT) {
                refuse("the PNG's image data asks for a preset dictionary");
            }
            if (result == Z_MEM_ERROR) {
                refuse("out of memory for inflating the PNG's image data");
            }
            refuse(std::string("the PNG's image data cannot be inflated (") +
                   (stream.msg != nullptr ? stream.msg : "zlib error " + std::to_string(result)) + ")");
        }
        // The input is spent while output room is left, so the next IDAT must continue. If
        // avail_out is 0 instead, a row was just completed and the loop inflates into the next
        // one.
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            return;
        }
    }
}

void Reader::finishRow()
{
    uint8_t* row = current + 1;
    const uint8_t* prior = previous + 1;
    const size_t count = rowLength - 1;
    // Bytes from a pixel to the same byte of the pixel on its left, at least 1. For example, RGB
    // at 8 bits gives 3 and RGBA at 16 bits gives 8. Sub-byte depths use 1.
    const size_t stride = size_t(bitsPerPixel >= 8 ? bitsPerPixel / 8 : 1);
    switch (current[0]) {
    case 0:
        break;
    case 1:
        // Bytes before the first whole pixel have a left neighbour of 0 and stay as they are.
        for (size_t i = stride; i < count; ++i) {
            row[i] = uint8_t(row[i] + row[i - stride]);
        }
        break;
    case 2:
        for (size_t i = 0; i < count; ++i) {
            row[i] = uint8_t(row[i] + prior[i]);
        }
        break;
    case 3:
        // With no left neighbour, the average reduces to half the byte above.
        for (size_t i = 0; i < stride && i < count; ++i) {
            row[i] = uint8_t(row[i] + (prior[i] >> 1));
        }
        for (size_t i = stride; i < count; ++i) {
            row[i] = uint8_t(row[i] + ((row[i - stride] + prior[i]) >> 1));
        }
        break;
    case 4:
        // With a and c both 0, Paeth picks b, the byte above.
        for (size_t i = 0; i < stride && i < count; ++i) {
            row[i] = uint8_t(row[i] + prior[i]);
        }
        for (size_t i = stride; i < count; ++i) {
            row[i] = uint8_t(row[i] + paeth(row[i - stride], prior[i], prior[i - stride]));
        }
        break;
    default:
        refuse("the PNG's image data has a row of filter type " + std::to_string(current[0]) +
               ", which PNG does not define");
    }

    // The picture row this pass row lands on. For example, pass 3 (x0 2, y0 0, dx 4, dy 4) at its
    // row 1 writes picture row 4, starting at column 2 and then every 4th pixel.
    const uint32_t y = passGrid.y0 + passRow * passGrid.dy;
    uint8_t* out = pixels.get() + (size_t(y) * pictureWidth + passGrid.x0) * size_t(channels);
    const size_t step = size_t(passGrid.dx) * size_t(channels);
    if (channels == 4) {
        writeRow<4>(row, passWidth, out, step);
    } else {
        writeRow<3>(row, passWidth, out, step);
    }

    // The unfiltered row becomes the prior row for the next row of the pass. The old prior row's
    // buffer receives the next row.
    std::swap(current, previous);
    rowFilled = 0;
    if (++passRow == passRows) {
        // When a pass ends, startPass moves on and zeroes the prior row again.
        startPass(pass + 1);
    }
}

template <int Out, typename PixelAt>
void Reader::writePixels(uint32_t count, uint8_t* out, size_t step, PixelAt pixelAt)
{
    // out moves by step, so an interlaced pass writes every dx-th pixel of its row.
    for (uint32_t i = 0; i < count; ++i, out += step) {
        const Rgba pixel = pixelAt(i);
        out[0] = pixel.r;
        out[1] = pixel.g;
        out[2] = pixel.b;
        if constexpr (Out == 4) {
            out[3] = pixel.a;
        }
    }
}

template <int Out>
void Reader::writeRow(const uint8_t* row, uint32_t count, uint8_t* out, size_t step) const
{
    const bool keyed = transparentColour;
    if (depth < 8) {
        // At depth 1, 2 or 4 the samples are packed most significant bits first.
        const uint32_t mask = (1u << depth) - 1;
        const auto sample = [&](uint32_t i) {
            const uint32_t bit = i * uint32_t(depth);
            // For example, at depth 2, pixel 5 starts at bit 10. That is byte 1, shifted right by
            // 8 - 2 - 2 = 4, giving that byte's third sample.
            return (uint32_t(row[bit >> 3]) >> (8 - depth - (bit & 7))) & mask;
        };
        if (colourType == 3) {
            writePixels<Out>(count, out, step, [&](uint32_t i) { return palette[sample(i)]; });
        } else {
            // 255 / mask is 255, 85 or 17 for depth 1, 2 or 4, so the highest sample maps to 255.
            const uint8_t scale = uint8_t(255 / mask);
            writePixels<Out>(count, out, step, [&](uint32_t i) {
                const uint8_t grey = uint8_t(sample(i) * scale);
                return Rgba{grey, grey, grey, uint8_t(keyed && grey == transparent8[0] ? 0 : 255)};
            });
        }
        return;
    }
    if (depth == 8) {
        switch (colourType) {
        case 0:
            writePixels<Out>(count, out, step, [&](uint32_t i) {
                const uint8_t grey = row[i];
                return Rgba{grey, grey, grey, uint8_t(keyed && grey == transparent8[0] ? 0 : 255)};
            });
            break;
        case 2:
            // A step of 3 with three output channels means a whole, non-interlaced row with the
            // same layout as the file, so it is copied. Alpha from a tRNS key is dropped anyway.
            if (Out == 3 && step == 3) {
                std::memcpy(out, row, size_t(count) * 3);
                break;
            }
            writePixels<Out>(count, out, step, [&](uint32_t i) {
                const uint8_t* p = row + 3 * size_t(i);
                const bool clear = keyed && p[0] == transparent8[0] && p[1] == transparent8[1] &&
                                   p[2] == transparent8[2];
                return Rgba{p[0], p[1], p[2], uint8_t(clear ? 0 : 255)};
            });
            break;
        case 3:
            writePixels<Out>(count, out, step, [&](uint32_t i) { return palette[row[i]]; });
            break;
        case 4:
            writePixels<Out>(count, out, step, [&](uint32_t i) {
                const uint8_t* p = row + 2 * size_t(i);
                return Rgba{p[0], p[0], p[0], p[1]};
            });
            break;
        default:
            // Here, with the colour type reaching default only as 6, the file's RGBA already
            // matches four-channel contiguous output.
            if (Out == 4 && step == 4) {
                std::memcpy(out, row, size_t(count) * 4);
                break;
            }
            writePixels<Out>(count, out, step, [&](uint32_t i) {
                const uint8_t* p = row + 4 * size_t(i);
                return Rgba{p[0], p[1], p[2], p[3]};
            });
            break;
        }
        return;
    }
    // 16 bits a sample, big-endian: the high byte is kept; the tRNS colour is compared whole.
    const auto at = [row](size_t offset) { return uint16_t((row[offset] << 8) | row[offset + 1]); };
    switch (colourType) {
    case 0:
        writePixels<Out>(count, out, step, [&](uint32_t i) {
            const uint8_t grey = row[2 * size_t(i)];
            // The grey is the high byte of the sample, but transparency is tested against all 16
            // bits.
            return Rgba{grey, grey, grey, uint8_t(keyed && at(2 * size_t(i)) == transparent16[0] ? 0 : 255)};
        });
        break;
    case 2:
        writePixels<Out>(count, out, step, [&](uint32_t i) {
            const size_t p = 6 * size_t(i);
            const bool clear = keyed && at(p) == transparent16[0] && at(p + 2) == transparent16[1] &&
                               at(p + 4) == transparent16[2];
            return Rgba{row[p], row[p + 2], row[p + 4], uint8_t(clear ? 0 : 255)};
        });
        break;
    case 4:
        writePixels<Out>(count, out, step, [&](uint32_t i) {
            const size_t p = 4 * size_t(i);
            return Rgba{row[p], row[p], row[p], row[p + 2]};
        });
        break;
    default:
        writePixels<Out>(count, out, step, [&](uint32_t i) {
            const size_t p = 8 * size_t(i);
            return Rgba{row[p], row[p + 2], row[p + 4], row[p + 6]};
        });
        break;
    }
}

} // namespace

int PngDecoder::getSamplesPerPixel(int colourType)
{
    // Colour type 3 is one palette index a pixel, type 4 is grey and alpha, and type 6 is RGBA.
    // Any other value gives 0, which readHeader refuses.
    switch (colourType) {
    case 0:
    case 3:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 0;
    }
}

uint8_t* PngDecoder::decode(const uint8_t* bytes, size_t size, int channels, int& width, int& height,
                            std::string& reason)
{
    // The Reader lives only inside the try, so on any throw its destructor frees the picture and
    // ends zlib before the catch runs.
    try {
        Reader reader(bytes, size, channels);
        return reader.read(width, height);
    } catch (const Refusal& refusal) {
        reason = refusal.reason;
    } catch (const std::bad_alloc&) {
        reason = "out of memory for the PNG's rows";
    }
    // On failure, width and height are left as the caller passed them.
    return nullptr;
}

} // namespace Halix
