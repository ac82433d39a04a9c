// JPEG files whose image data is cut or garbled: libjpeg decodes past such faults with a warning,
// filling in grey or shifting blocks; the decoder refuses the picture with that warning as its
// reason. Only a file that lacks nothing but its end marker, with every pixel in, is taken.

#include <Halix/Image/PictureDecoder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

using namespace Halix;

namespace {

namespace JpegFiles {

using Bytes = std::vector<uint8_t>;

enum class Coding
{
    Baseline,
    Progressive,
    ScanPerComponent
};

// A 64x48 picture of gradients and noise, 4:2:0 at quality 90, with a restart marker after every
// row of blocks.
Bytes encode(Coding coding)
{
    constexpr int width = 64;
    constexpr int height = 48;
    std::vector<uint8_t> pixels(size_t(width) * height * 3);
    uint32_t noise = 7;
    for (size_t i = 0; i < pixels.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const size_t pixel = i / 3;
        pixels[i] = uint8_t((pixel % width) * 3 + (pixel / width) * (i % 3 + 1) + (noise >> 28));
    }
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &out, &size);
    compress.image_width = width;
    compress.image_height = height;
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 90, TRUE);
    compress.restart_in_rows = 1;
    // Sequential, each component in a scan of its own.
    static const jpeg_scan_info perComponent[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    if (coding == Coding::Progressive) {
        jpeg_simple_progression(&compress);
    } else if (coding == Coding::ScanPerComponent) {
        compress.scan_info = perComponent;
        compress.num_scans = 3;
    }
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW row = pixels.data() + size_t(compress.next_scanline) * width * 3;
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Where the last marker 0xFF `code` starts; the file's size when there is none.
size_t lastMarker(const Bytes& bytes, uint8_t code)
{
    for (size_t at = bytes.size() - 1; at-- > 0;) {
        if (bytes[at] == 0xFF && bytes[at + 1] == code) {
            return at;
        }
    }
    return bytes.size();
}

Bytes cut(const Bytes& bytes, size_t size)
{
    return Bytes(bytes.begin(), bytes.begin() + long(size));
}

// `bytes` without the restart marker RSTn of the first scan that has one.
Bytes withoutRestart(const Bytes& bytes, int n)
{
    for (size_t at = 0; at + 1 < bytes.size(); ++at) {
        if (bytes[at] == 0xFF && bytes[at + 1] == 0xD0 + n) {
            Bytes shorter = bytes;
            shorter.erase(shorter.begin() + long(at), shorter.begin() + long(at) + 2);
            return shorter;
        }
    }
    ADD_FAILURE() << "no RST" << n;
    return bytes;
}

PictureDecoder::Result decode(const Bytes& bytes, PictureDecoder::Picture& picture, std::string& reason)
{
    return PictureDecoder::decode(bytes.data(), bytes.size(), 3, 16384, picture, reason);
}

} // namespace JpegFiles

} // namespace

TEST(PictureDecoderTest, JpegsWithCorruptImageDataAreRefusedWithTheirReason)
{
    using JpegFiles::Coding;
    const JpegFiles::Bytes baseline = JpegFiles::encode(Coding::Baseline);
    const JpegFiles::Bytes progressive = JpegFiles::encode(Coding::Progressive);
    const JpegFiles::Bytes perComponent = JpegFiles::encode(Coding::ScanPerComponent);
    const std::string premature = "Premature end of JPEG file";
    const struct
    {
        const char* name;
        JpegFiles::Bytes bytes;
        std::string reason; // its start
    } cases[] = {
        {"baseline cut at half its length", JpegFiles::cut(baseline, baseline.size() / 2), premature},
        {"progressive cut at half its length", JpegFiles::cut(progressive, progressive.size() / 2), premature},
        {"baseline cut inside its last row of blocks", JpegFiles::cut(baseline, baseline.size() - 40), premature},
        {"progressive cut before its last scan", JpegFiles::cut(progressive, JpegFiles::lastMarker(progressive, 0xDA)),
         premature},
        {"a scan per component, cut before the last",
         JpegFiles::cut(perComponent, JpegFiles::lastMarker(perComponent, 0xDA)), premature},
        // The decoder reads on into the end marker it puts in where the file ends: its bytes are
        // no size.
        {"baseline cut just after its frame header's marker",
         JpegFiles::cut(baseline, JpegFiles::lastMarker(baseline, 0xC0) + 2), premature},
        {"baseline cut inside its frame header's height",
         JpegFiles::cut(baseline, JpegFiles::lastMarker(baseline, 0xC0) + 6), premature},
        {"progressive cut inside its frame header's width",
         JpegFiles::cut(progressive, JpegFiles::lastMarker(progressive, 0xC2) + 8), premature},
        {"baseline cut inside its quantisation tables",
         JpegFiles::cut(baseline, JpegFiles::lastMarker(baseline, 0xDB) + 20), premature},
        {"baseline without one restart marker", JpegFiles::withoutRestart(baseline, 1), "Corrupt JPEG data: "},
        {"progressive without one restart marker", JpegFiles::withoutRestart(progressive, 1), "Corrupt JPEG data: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder::Picture picture;
        std::string reason;
        EXPECT_EQ(JpegFiles::decode(c.bytes, picture, reason), PictureDecoder::Result::Refused);
        EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << reason;
        EXPECT_EQ(picture.pixels, nullptr);
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
        // A verification reads every coefficient: it refuses the file for the same reason.
        int width = 0;
        int height = 0;
        std::string verified;
        EXPECT_EQ(PictureDecoder::verify(c.bytes.data(), c.bytes.size(), 16384, width, height, verified),
                  PictureDecoder::Result::Refused);
        EXPECT_EQ(verified, reason);
        EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
    }
}

// A file that ends where its end marker should start holds every pixel: it decodes as the whole
// file does.
TEST(PictureDecoderTest, AJpegMissingOnlyItsEndMarkerDecodesWhole)
{
    using JpegFiles::Coding;
    const struct
    {
        const char* name;
        Coding coding;
    } cases[] = {
        {"baseline", Coding::Baseline},
        {"progressive", Coding::Progressive},
        {"a scan per component", Coding::ScanPerComponent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JpegFiles::Bytes whole = JpegFiles::encode(c.coding);
        ASSERT_EQ(JpegFiles::lastMarker(whole, 0xD9), whole.size() - 2);
        PictureDecoder::Picture expected;
        PictureDecoder::Picture picture;
        std::string reason;
        ASSERT_EQ(JpegFiles::decode(whole, expected, reason), PictureDecoder::Result::Decoded) << reason;
        ASSERT_EQ(JpegFiles::decode(JpegFiles::cut(whole, whole.size() - 2), picture, reason),
                  PictureDecoder::Result::Decoded)
            << reason;
        ASSERT_EQ(picture.width * picture.height, 64 * 48);
        EXPECT_EQ(std::memcmp(picture.pixels.get(), expected.pixels.get(), size_t(64 * 48 * 3)), 0);
        for (const JpegFiles::Bytes& file : {whole, JpegFiles::cut(whole, whole.size() - 2)}) {
            int width = 0;
            int height = 0;
            EXPECT_EQ(PictureDecoder::verify(file.data(), file.size(), 16384, width, height, reason),
                      PictureDecoder::Result::Decoded)
                << reason;
            EXPECT_EQ(width * height, 64 * 48);
        }
    }
}
