// Small files of every PNG colour type and bit depth (tRNS, interlacing) and of baseline and
// progressive JPEG (4:4:4, 4:2:0, grey, CMYK, YCCK; with an EXIF orientation, which is not applied)
// decode to the pixels recorded from the decoders the system used before (stb_image and a PNG reader
// of its own): data/pictures/<name>.expected holds the picture decoded into 3 channels followed by
// the picture decoded into 4.

#include <Halix/Image/PictureDecoder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Halix;

namespace {

std::vector<uint8_t> readPictureFixture(const std::string& name)
{
    std::ifstream in(std::string(HALIX_TEST_DATA_DIR "/pictures/") + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The most a JPEG sample may differ from the recorded one: libjpeg-turbo's accurate integer IDCT and
// smooth upsampling give up to 2 levels off stb_image's in colour (1 in grey) on these fixtures.
constexpr int jpegTolerance = 2;

} // namespace

TEST(PictureDecoderTest, FixturesDecodeToTheRecordedPixels)
{
    const struct {
        const char* file;
        int width;
        int height;
        int fileChannels;
        int defaultChannels; // what 0 channels asked gives
    } fixtures[] = {
        {"baseline-420-exif6.jpg", 19, 13, 3, 3},
        {"baseline-420.jpg", 19, 13, 3, 3},
        {"baseline-444.jpg", 19, 13, 3, 3},
        {"baseline-grey.jpg", 19, 13, 1, 3},
        {"baseline-cmyk.jpg", 19, 13, 3, 3},
        {"progressive-ycck.jpg", 19, 13, 3, 3},
        {"grey-alpha16.png", 13, 11, 2, 4},
        {"grey-alpha8-interlaced.png", 13, 11, 2, 4},
        {"grey-alpha8.png", 13, 11, 2, 4},
        {"grey1.png", 13, 11, 1, 3},
        {"grey16-interlaced.png", 13, 11, 1, 3},
        {"grey16-trns.png", 13, 11, 1, 3},
        {"grey16.png", 13, 11, 1, 3},
        {"grey2-interlaced.png", 13, 11, 1, 3},
        {"grey2.png", 13, 11, 1, 3},
        {"grey4.png", 13, 11, 1, 3},
        {"grey8-trns.png", 13, 11, 1, 3},
        {"grey8.png", 13, 11, 1, 3},
        {"palette1-trns.png", 13, 11, 4, 4},
        {"palette1.png", 13, 11, 3, 3},
        {"palette2-trns.png", 13, 11, 4, 4},
        {"palette2.png", 13, 11, 3, 3},
        {"palette4-trns-interlaced.png", 13, 11, 4, 4},
        {"palette4-trns.png", 13, 11, 4, 4},
        {"palette4.png", 13, 11, 3, 3},
        {"palette8-trns.png", 13, 11, 4, 4},
        {"palette8.png", 13, 11, 3, 3},
        {"progressive-420.jpg", 19, 13, 3, 3},
        {"progressive-444-exif8.jpg", 19, 13, 3, 3},
        {"progressive-444.jpg", 19, 13, 3, 3},
        {"progressive-grey-exif3.jpg", 19, 13, 1, 3},
        {"rgb16-trns.png", 13, 11, 3, 3},
        {"rgb16.png", 13, 11, 3, 3},
        {"rgb8-interlaced.png", 13, 11, 3, 3},
        {"rgb8-trns.png", 13, 11, 3, 3},
        {"rgb8.png", 13, 11, 3, 3},
        {"rgba16-interlaced.png", 13, 11, 4, 4},
        {"rgba16.png", 13, 11, 4, 4},
        {"rgba8.png", 13, 11, 4, 4},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.file);
        const std::string name(f.file);
        const std::vector<uint8_t> bytes = readPictureFixture(name);
        const std::vector<uint8_t> expected = readPictureFixture(name.substr(0, name.rfind('.')) + ".expected");
        const size_t pixels = size_t(f.width) * size_t(f.height);
        ASSERT_EQ(expected.size(), pixels * 7);
        // JPEG's inverse DCT and chroma upsampling are not exact: decoders differ in the last levels.
        const int tolerance = name.find(".jpg") != std::string::npos ? jpegTolerance : 0;
        for (const int channels : {0, 3, 4}) {
            SCOPED_TRACE(std::to_string(channels) + " channels asked");
            PictureDecoder::Picture picture;
            std::string reason;
            ASSERT_EQ(PictureDecoder::decode(bytes.data(), bytes.size(), channels, 16384, picture, reason),
                      PictureDecoder::Result::Decoded)
                << reason;
            EXPECT_EQ(picture.width, f.width);
            EXPECT_EQ(picture.height, f.height);
            EXPECT_EQ(picture.fileChannels, f.fileChannels);
            EXPECT_EQ(picture.channels, channels != 0 ? channels : f.defaultChannels);
            const uint8_t* want = expected.data() + (picture.channels == 4 ? pixels * 3 : 0);
            int largest = 0;
            size_t at = 0;
            for (size_t i = 0; i < pixels * size_t(picture.channels); ++i) {
                const int difference = std::abs(int(picture.pixels.get()[i]) - int(want[i]));
                if (difference > largest) {
                    largest = difference;
                    at = i;
                }
            }
            EXPECT_LE(largest, tolerance) << "at pixel " << at / size_t(picture.channels) << ", sample "
                                          << at % size_t(picture.channels);
        }
    }
    EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
}

// Every scan of a progressive JPEG passes over all of the picture's coefficients: a file of
// thousands of tiny scans would take minutes. Writers use about ten; this 8x8 file has 570 (every
// coefficient of every component on its own at three bit levels), which the decoder used before
// took.
TEST(PictureDecoderTest, ProgressiveJpegOfMoreThan500ScansIsRefused)
{
    const std::vector<uint8_t> bytes = readPictureFixture("progressive-570-scans.jpg");
    PictureDecoder::Picture picture;
    std::string reason;
    EXPECT_EQ(PictureDecoder::decode(bytes.data(), bytes.size(), 3, 16384, picture, reason),
              PictureDecoder::Result::Refused);
    EXPECT_EQ(reason, "the JPEG has more than 500 scans");
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(PictureDecoder::getPixelsInUse(), 0);
}
