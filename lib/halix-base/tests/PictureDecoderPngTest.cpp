// PNG files decoded row by row: the same pixels stb_image gives for every colour type, bit depth
// and interlacing, and one clear reason for each kind of broken file.

#include <Halix/Image/PictureDecoder.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The reference decoder, compiled into this program only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

using namespace Halix;

namespace {

namespace PngFiles {

using Bytes = std::string;

Bytes bigEndian32(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

Bytes chunk(const char* type, const Bytes& data)
{
    const Bytes typed = type + data;
    const auto crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size())));
    return bigEndian32(uint32_t(data.size())) + typed + bigEndian32(crc);
}

Bytes deflated(const Bytes& raw, bool zlibWrapper)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, zlibWrapper ? 15 : -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&stream, uLong(raw.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// A picture of random samples in one of PNG's formats, and how it is written.
struct Picture {
    int width = 0;
    int height = 0;
    int colourType = 0;
    int depth = 8;
    bool interlaced = false;
    bool transparency = false; // a tRNS chunk: the first pixel's colour, or half the palette's alphas
    bool appleCgbi = false;    // a CgBI chunk first and raw deflate
    int badFilterRow = -1;     // this row gets filter type 5
    int extraRows = 0;         // rows of zeros inflated after the picture's last
    size_t idatSize = 11;      // bytes per IDAT chunk

    int samples() const { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }
};

struct Encoded {
    Bytes header; // signature, CgBI, IHDR, PLTE, tRNS
    Bytes rows;   // the filtered rows, uncompressed
};

// The samples of pixel (x, y), sample s: pseudo-random, the same for every call.
uint32_t sampleAt(const Picture& p, int x, int y, int s)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(s) * 83492791u ^ 0x9E3779B9u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // A few pixels share the first pixel's colour, so that the tRNS colour clears more than one.
    if ((h & 7) == 0 && (x != 0 || y != 0)) {
        return sampleAt(p, 0, 0, s);
    }
    const int paletteSize = 1 << std::min(p.depth, 5);
    return p.colourType == 3 ? h % uint32_t(paletteSize) : h & ((1u << p.depth) - 1);
}

Encoded encode(const Picture& p)
{
    Encoded e;
    e.header = Bytes("\x89PNG\r\n\x1A\n", 8);
    if (p.appleCgbi) {
        e.header += chunk("CgBI", Bytes("\x50\x00\x20\x06", 4));
    }
    e.header += chunk("IHDR", bigEndian32(uint32_t(p.width)) + bigEndian32(uint32_t(p.height)) + char(p.depth) +
                                  char(p.colourType) + Bytes(2, '\0') + char(p.interlaced ? 1 : 0));
    if (p.colourType == 3) {
        const int paletteSize = 1 << std::min(p.depth, 5);
        Bytes palette;
        for (int i = 0; i < paletteSize * 3; ++i) {
            palette += char(i * 37 + 11);
        }
        e.header += chunk("PLTE", palette);
        if (p.transparency) {
            Bytes alphas;
            for (int i = 0; i < paletteSize / 2 + 1; ++i) {
                alphas += char(i * 53);
            }
            e.header += chunk("tRNS", alphas);
        }
    } else if (p.transparency) {
        Bytes colour;
        for (int s = 0; s < p.samples(); ++s) {
            colour += char(sampleAt(p, 0, 0, s) >> 8) + Bytes(1, char(sampleAt(p, 0, 0, s)));
        }
        e.header += chunk("tRNS", colour);
    }

    const int bitsPerPixel = p.samples() * p.depth;
    const size_t stride = size_t(std::max(1, bitsPerPixel / 8));
    const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    int filteredRows = 0;
    for (int pass = 0; pass < (p.interlaced ? 7 : 1); ++pass) {
        const int x0 = p.interlaced ? passes[pass][0] : 0;
        const int y0 = p.interlaced ? passes[pass][1] : 0;
        const int dx = p.interlaced ? passes[pass][2] : 1;
        const int dy = p.interlaced ? passes[pass][3] : 1;
        const int columns = p.width > x0 ? (p.width - x0 + dx - 1) / dx : 0;
        if (columns == 0) {
            continue;
        }
        const size_t rowBytes = (size_t(columns) * size_t(bitsPerPixel) + 7) / 8;
        std::vector<uint8_t> prior(rowBytes, 0);
        for (int y = y0; y < p.height; y += dy) {
            std::vector<uint8_t> raw(rowBytes, 0);
            for (int i = 0; i < columns; ++i) {
                for (int s = 0; s < p.samples(); ++s) {
                    const uint32_t value = sampleAt(p, x0 + i * dx, y, s);
                    const size_t bit = (size_t(i) * size_t(p.samples()) + size_t(s)) * size_t(p.depth);
                    if (p.depth == 16) {
                        raw[bit / 8] = uint8_t(value >> 8);
                        raw[bit / 8 + 1] = uint8_t(value);
                    } else {
                        raw[bit / 8] = uint8_t(raw[bit / 8] | (value << (8 - p.depth - bit % 8)));
                    }
                }
            }
            // Every filter type in turn.
            const int filter = filteredRows == p.badFilterRow ? 5 : (filteredRows + pass) % 5;
            ++filteredRows;
            e.rows += char(filter);
            for (size_t i = 0; i < rowBytes; ++i) {
                const int left = i >= stride ? raw[i - stride] : 0;
                const int upLeft = i >= stride ? prior[i - stride] : 0;
                const int predictions[5] = {0, left, prior[i], (left + prior[i]) / 2, paeth(left, prior[i], upLeft)};
                e.rows += char(raw[i] - (filter < 5 ? predictions[filter] : 0));
            }
            prior = raw;
        }
    }
    e.rows += Bytes(size_t(p.extraRows) * (1 + (size_t(p.width) * size_t(bitsPerPixel) + 7) / 8), '\0');
    return e;
}

// The compressed stream cut into IDAT chunks of `idatSize` bytes.
Bytes imageData(const Bytes& stream, size_t idatSize)
{
    Bytes chunks;
    for (size_t at = 0; at < stream.size(); at += idatSize) {
        chunks += chunk("IDAT", stream.substr(at, idatSize));
    }
    return chunks;
}

Bytes file(const Picture& p)
{
    const Encoded e = encode(p);
    return e.header + imageData(deflated(e.rows, !p.appleCgbi), p.idatSize) + chunk("IEND", "");
}

PictureDecoder::Result decode(const Bytes& bytes, int channels, PictureDecoder::Picture& picture,
                              std::string& reason)
{
    return PictureDecoder::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), channels, 16384,
                                  picture, reason);
}

} // namespace PngFiles

} // namespace

// Every colour type at each of its bit depths, plain and interlaced (with pictures too small for
// some of the seven passes), with and without tRNS, into each channel count: pixel for pixel what
// stb_image gives.
TEST(PictureDecoderTest, PngDecodesAsStbImageDoes)
{
    const struct {
        int colourType;
        std::vector<int> depths;
    } formats[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {3, 2}, {13, 11}, {37, 9}};
    for (const auto& format : formats) {
        for (const int depth : format.depths) {
            for (const bool interlaced : {false, true}) {
                for (const bool transparency : {false, true}) {
                    if (transparency && (format.colourType == 4 || format.colourType == 6)) {
                        continue;
                    }
                    for (const auto& size : sizes) {
                        PngFiles::Picture p;
                        p.width = size.width;
                        p.height = size.height;
                        p.colourType = format.colourType;
                        p.depth = depth;
                        p.interlaced = interlaced;
                        p.transparency = transparency;
                        const PngFiles::Bytes bytes = PngFiles::file(p);
                        for (const int channels : {0, 3, 4}) {
                            SCOPED_TRACE("colour type " + std::to_string(p.colourType) + ", " +
                                         std::to_string(depth) + " bits" + (interlaced ? ", interlaced" : "") +
                                         (transparency ? ", tRNS" : "") + ", " + std::to_string(p.width) + "x" +
                                         std::to_string(p.height) + ", " + std::to_string(channels) + " channels");
                            PictureDecoder::Picture picture;
                            std::string reason;
                            ASSERT_EQ(PngFiles::decode(bytes, channels, picture, reason),
                                      PictureDecoder::Result::Decoded)
                                << reason;
                            int width = 0;
                            int height = 0;
                            int fileChannels = 0;
                            stbi_uc* expected =
                                stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                      int(bytes.size()), &width, &height, &fileChannels,
                                                      picture.channels);
                            ASSERT_NE(expected, nullptr) << stbi_failure_reason();
                            EXPECT_EQ(picture.width, width);
                            EXPECT_EQ(picture.height, height);
                            EXPECT_EQ(0, std::memcmp(picture.pixels.get(), expected,
                                                     size_t(width) * size_t(height) * size_t(picture.channels)));
                            stbi_image_free(expected);
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
}

// Files written another way than the table's: image data in chunks of one byte or in one chunk,
// and what a complete picture may have after it: rows of zeros inflated after the last row (which a
// PNG in the wild had, and which stb_image accepted), a stream without its checksum, no IEND chunk.
// The rows are never inflated past the picture's last, so what follows it costs nothing.
TEST(PictureDecoderTest, PngVariantsDecodeAsStbImageDoes)
{
    PngFiles::Picture byteChunks;
    byteChunks.width = 9;
    byteChunks.height = 5;
    byteChunks.colourType = 6;
    byteChunks.interlaced = true;
    byteChunks.idatSize = 1;
    PngFiles::Picture oneChunk = byteChunks;
    oneChunk.idatSize = 1 << 20;
    PngFiles::Picture trailingZeros = oneChunk;
    trailingZeros.extraRows = 2;
    PngFiles::Picture manyTrailingZeros = oneChunk;
    manyTrailingZeros.extraRows = 1000;
    const PngFiles::Encoded encoded = PngFiles::encode(oneChunk);
    const PngFiles::Bytes stream = PngFiles::deflated(encoded.rows, true);
    const PngFiles::Bytes complete = PngFiles::file(oneChunk);
    const struct {
        const char* name;
        PngFiles::Bytes bytes;
    } cases[] = {
        {"IDAT of 1 byte", PngFiles::file(byteChunks)},
        {"one IDAT", complete},
        {"rows of zeros after the last", PngFiles::file(trailingZeros)},
        {"rows of zeros after the last, 200 times the picture", PngFiles::file(manyTrailingZeros)},
        {"stream without its checksum",
         encoded.header + PngFiles::imageData(stream.substr(0, stream.size() - 4), 1 << 20) +
             PngFiles::chunk("IEND", "")},
        {"no IEND", complete.substr(0, complete.size() - 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder::Picture picture;
        std::string reason;
        ASSERT_EQ(PngFiles::decode(c.bytes, 4, picture, reason), PictureDecoder::Result::Decoded) << reason;
        const PngFiles::Bytes reference = PngFiles::file(oneChunk);
        int width = 0;
        int height = 0;
        int fileChannels = 0;
        stbi_uc* expected = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(reference.data()),
                                                  int(reference.size()), &width, &height, &fileChannels, 4);
        ASSERT_NE(expected, nullptr) << stbi_failure_reason();
        EXPECT_EQ(0, std::memcmp(picture.pixels.get(), expected, size_t(width) * size_t(height) * 4));
        stbi_image_free(expected);
    }
}

// Each fault gives one reason and no picture, and leaves the budget as it was.
TEST(PictureDecoderTest, BrokenPngsAreRefusedWithTheirFault)
{
    PngFiles::Picture base;
    base.width = 16;
    base.height = 16;
    base.colourType = 6;
    const PngFiles::Encoded encoded = PngFiles::encode(base);
    const PngFiles::Bytes stream = PngFiles::deflated(encoded.rows, true);
    const PngFiles::Bytes end = PngFiles::chunk("IEND", "");
    const PngFiles::Bytes good = PngFiles::file(base);
    const auto withData = [&](const PngFiles::Bytes& data) {
        return encoded.header + PngFiles::imageData(data, base.idatSize) + end;
    };

    PngFiles::Bytes badCrc = good;
    const size_t firstIdat = encoded.header.size();
    badCrc[firstIdat + 8 + base.idatSize] ^= 1;
    PngFiles::Bytes badAdler = stream;
    badAdler.back() ^= 1;
    PngFiles::Bytes badZlibHeader = stream;
    badZlibHeader[1] ^= 1;
    PngFiles::Picture badFilter = base;
    badFilter.badFilterRow = 3;
    // Its rows after the fourth cut off: the rows are inflated many at a time, and the first
    // fault in row order is the one named.
    const PngFiles::Encoded badFilterRows = PngFiles::encode(badFilter);
    const PngFiles::Bytes badFilterStream = PngFiles::deflated(badFilterRows.rows, true);
    PngFiles::Picture rgbOf4Bits = base;
    rgbOf4Bits.colourType = 2;
    rgbOf4Bits.depth = 4;
    // A header declaring more rows than the data holds.
    PngFiles::Picture taller = base;
    taller.height = 17;
    const PngFiles::Encoded tallerHeader = PngFiles::encode(taller);

    PngFiles::Picture cgbi = base;
    cgbi.appleCgbi = true;

    const struct {
        const char* name;
        PngFiles::Bytes bytes;
        const char* reason;
    } cases[] = {
        {"bad CRC", badCrc, "the PNG cannot be decoded (invalid chunk checksum)"},
        {"file cut inside an IDAT", good.substr(0, firstIdat + 20), "the PNG cannot be decoded (end of stream)"},
        {"file cut inside the second IDAT's length and type", good.substr(0, firstIdat + 12 + base.idatSize + 10),
         "the PNG cannot be decoded (end of stream)"},
        {"stream cut short", withData(stream.substr(0, stream.size() / 2)),
         "the PNG cannot be decoded (IDAT stream too short)"},
        {"fewer rows than declared", tallerHeader.header + PngFiles::imageData(stream, 1 << 20) + end,
         "the PNG cannot be decoded (IDAT stream too short)"},
        {"wrong checksum", withData(badAdler), "the PNG cannot be decoded (IDAT stream error)"},
        // Read after the last row, from the chunk after it.
        {"wrong checksum in an image data chunk of its own",
         encoded.header + PngFiles::chunk("IDAT", badAdler.substr(0, badAdler.size() - 4)) +
             PngFiles::chunk("IDAT", badAdler.substr(badAdler.size() - 4)) + end,
         "the PNG cannot be decoded (IDAT stream error)"},
        {"bad zlib header", withData(badZlibHeader), "the PNG cannot be decoded (IDAT stream error)"},
        {"filter type 5", PngFiles::file(badFilter), "the PNG cannot be decoded (invalid scanline filter)"},
        {"filter type 5, then the stream cut short",
         badFilterRows.header + PngFiles::imageData(badFilterStream.substr(0, badFilterStream.size() * 3 / 4), 64) +
             end,
         "the PNG cannot be decoded (invalid scanline filter)"},
        {"RGB of 4 bits", PngFiles::file(rgbOf4Bits), "the PNG cannot be decoded (invalid bit depth)"},
        {"unknown critical chunk",
         encoded.header + PngFiles::chunk("ABCD", "x") + PngFiles::imageData(stream, 64) + end,
         "the PNG cannot be decoded (unknown critical chunk)"},
        {"Apple's CgBI variant", PngFiles::file(cgbi), "the PNG is Apple's CgBI variant, which is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder::Picture picture;
        std::string reason;
        EXPECT_EQ(PngFiles::decode(c.bytes, 0, picture, reason), PictureDecoder::Result::Refused);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(picture.pixels, nullptr);
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
    }

    // A side beyond the largest is reported with the declared size before any data is read.
    PngFiles::Picture wide = base;
    wide.width = 16385;
    PictureDecoder::Picture picture;
    std::string reason;
    EXPECT_EQ(PngFiles::decode(PngFiles::encode(wide).header + PngFiles::imageData(stream, 1 << 20) + end, 0,
                               picture, reason),
              PictureDecoder::Result::SideOutOfRange);
    EXPECT_EQ(picture.width, 16385);
}

// A wrong CRC is refused in whichever chunk it is: the last image data chunk (which the decoder
// leaves once the last row is in) and a text chunk after the image data (which it never needs) as
// well as the first; the same files with their CRCs whole decode.
TEST(PictureDecoderTest, AWrongCrcInAnyChunkIsRefused)
{
    PngFiles::Picture base;
    base.width = 20;
    base.height = 15;
    base.colourType = 6;
    const PngFiles::Encoded encoded = PngFiles::encode(base);
    const PngFiles::Bytes stream = PngFiles::deflated(encoded.rows, true);
    const PngFiles::Bytes text = PngFiles::chunk("tEXt", PngFiles::Bytes("Comment\0made here", 17));
    const PngFiles::Bytes end = PngFiles::chunk("IEND", "");
    // The stream in exactly `count` image data chunks.
    const auto inChunks = [&](size_t count) {
        return PngFiles::imageData(stream, (stream.size() + count - 1) / count);
    };
    // The last chunk of `type` before `end` in `bytes`, with its CRC's last byte changed.
    const auto broken = [](PngFiles::Bytes bytes, const char* type) {
        const size_t at = bytes.rfind(type);
        EXPECT_NE(at, PngFiles::Bytes::npos) << type;
        const size_t length =
            size_t(uint8_t(bytes[at - 1])) | size_t(uint8_t(bytes[at - 2])) << 8 | size_t(uint8_t(bytes[at - 3])) << 16;
        bytes[at + 4 + length + 3] ^= 0x20;
        return bytes;
    };
    ASSERT_GE(stream.size(), 50u);
    const PngFiles::Bytes oneIdat = encoded.header + inChunks(1) + end;
    const PngFiles::Bytes fiftyIdats = encoded.header + inChunks(50) + end;
    const PngFiles::Bytes textBefore = encoded.header + text + inChunks(3) + end;
    const PngFiles::Bytes textAfter = encoded.header + inChunks(3) + text + end;
    const struct
    {
        const char* name;
        PngFiles::Bytes whole;
        const char* brokenChunk;
    } cases[] = {
        {"the only IDAT", oneIdat, "IDAT"},
        {"the last of 50 IDATs", fiftyIdats, "IDAT"},
        {"a tEXt before the image data", textBefore, "tEXt"},
        {"a tEXt after the image data", textAfter, "tEXt"},
        {"IEND", textAfter, "IEND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder::Picture picture;
        std::string reason;
        ASSERT_EQ(PngFiles::decode(c.whole, 4, picture, reason), PictureDecoder::Result::Decoded) << reason;
        EXPECT_EQ(PngFiles::decode(broken(c.whole, c.brokenChunk), 4, picture, reason),
                  PictureDecoder::Result::Refused);
        EXPECT_EQ(reason, "the PNG cannot be decoded (invalid chunk checksum)");
        EXPECT_EQ(picture.pixels, nullptr);
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
    }
}

// A file cut short is taken when it ends after its image data's last chunk, that chunk's CRC
// included, and refused when it ends before: the same wherever the stream's checksum lies and
// whichever reader takes the rows (the program's own for 8-bit RGBA, libspng's for 16-bit).
TEST(PictureDecoderTest, AFileCutShortIsTakenOnlyAfterItsImageData)
{
    const struct
    {
        const char* name;
        int fromCrc; // where the cut falls, from the start of the last image data chunk's CRC
        bool taken;
    } cuts[] = {
        {"inside the stream's checksum", -2, false},
        {"before the last image data chunk's CRC", 0, false},
        {"inside that CRC", 2, false},
        {"before IEND", 4, true},
        {"inside IEND's type", 10, true},
        {"inside IEND's CRC", 14, true},
    };
    for (const int depth : {8, 16}) {
        for (const bool checksumApart : {false, true}) {
            PngFiles::Picture p;
            p.width = 16;
            p.height = 16;
            p.colourType = 6;
            p.depth = depth;
            const PngFiles::Encoded encoded = PngFiles::encode(p);
            const PngFiles::Bytes stream = PngFiles::deflated(encoded.rows, true);
            // The stream in one chunk, or its last four bytes (the checksum) in a chunk of their own.
            const PngFiles::Bytes data = checksumApart ? PngFiles::chunk("IDAT", stream.substr(0, stream.size() - 4)) +
                                                             PngFiles::chunk("IDAT", stream.substr(stream.size() - 4))
                                                       : PngFiles::chunk("IDAT", stream);
            const PngFiles::Bytes whole = encoded.header + data + PngFiles::chunk("IEND", "");
            const size_t crc = encoded.header.size() + data.size() - 4;
            for (const auto& cut : cuts) {
                SCOPED_TRACE(std::to_string(depth) + " bits" + (checksumApart ? ", checksum apart, " : ", ") + "cut " +
                             cut.name);
                PictureDecoder::Picture picture;
                std::string reason;
                const PictureDecoder::Result result =
                    PngFiles::decode(whole.substr(0, size_t(int(crc) + cut.fromCrc)), 4, picture, reason);
                if (cut.taken) {
                    EXPECT_EQ(result, PictureDecoder::Result::Decoded) << reason;
                } else {
                    EXPECT_EQ(result, PictureDecoder::Result::Refused);
                    EXPECT_EQ(reason, "the PNG cannot be decoded (end of stream)");
                }
            }
        }
    }
    EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
}
