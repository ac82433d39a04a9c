// Pictures decoded ahead on another thread: handed out once, to a decode of the same unchanged
// file that can use them, and only then.

#include <Halix/Gpu/PreparedPictures.h>

#include <Halix/Gpu/ImageDecoder.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace Halix;

namespace {

// Each test works on its own copy of one small picture, in a folder named after the process id so
// that test processes running at once do not share files.
class PreparedPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(HALIX_TEST_DATA_DIR) + "/grey-alpha-3x2.png", file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        // Dropping whatever is still prepared for the file keeps a picture that was never taken
        // from being served to the next test.
        PreparedPictures::forget(file.c_str());
        std::filesystem::remove_all(folder);
    }

    // Prepared on another thread, as live reload does.
    static bool prepareElsewhere(const std::string& path)
    {
        bool prepared = false;
        // The thread is joined before `prepared` is read, so the flag written on the other thread
        // is seen here.
        std::thread([&] { prepared = PreparedPictures::prepare(path.c_str(), 16384); }).join();
        return prepared;
    }

    const std::string folder =
        (std::filesystem::temp_directory_path() / ("prepared-pictures-" + std::to_string(getpid()))).string();
    const std::string file = folder + "/picture.png";
};

TEST_F(PreparedPicturesTest, APictureServesOneDecodeThatCanUseIt)
{
    ASSERT_TRUE(prepareElsewhere(file));
    const ImageDecoder::Decoded decoded =
        ImageDecoder::decode(std::string(HALIX_TEST_DATA_DIR "/grey-alpha-3x2.png").c_str(), 0, 16384);
    struct Case
    {
        const char* name;
        std::string path;
        int channels;
        int maxSide;
        bool served;
    };
    // The cases run in order against one prepared picture: the first two are refused and leave it
    // in place, the third takes it through a path with "..", and the fourth then finds nothing.
    const Case cases[] = {
        {"other channels", file, 3, 16384, false},
        {"a side beyond the limit", file, 0, 2, false},
        {"another spelling, the channels it has",
         folder + "/../" + std::filesystem::path(folder).filename().string() + "/picture.png", 4, 16384, true},
        {"taken already", file, 0, 16384, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder::Picture picture;
        // A refused take must not consume the picture, or the later "another spelling" case would
        // fail.
        ASSERT_EQ(c.served, PreparedPictures::take(c.path.c_str(), c.channels, c.maxSide, picture));
        if (c.served) {
            ASSERT_EQ(decoded.width, picture.width);
            ASSERT_EQ(decoded.height, picture.height);
            ASSERT_EQ(decoded.channels, picture.channels);
            EXPECT_EQ(0, std::memcmp(decoded.pixels.get(), picture.pixels.get(),
                                     static_cast<size_t>(picture.width) * picture.height * picture.channels));
        }
    }
}

TEST_F(PreparedPicturesTest, TheFileDecoderTakesItUnlessTheFileChangedOrItWasForgotten)
{
    PictureDecoder::Picture picture;
    ASSERT_TRUE(prepareElsewhere(file));
    // A plain decode of the same file consumes the prepared picture, so the take after it finds
    // none.
    ImageDecoder::decode(file.c_str(), 0, 16384);
    EXPECT_FALSE(PreparedPictures::take(file.c_str(), 0, 16384, picture)) << "the decode of the file did not take it";

    ASSERT_TRUE(prepareElsewhere(file));
    // Appending to the file after it was prepared makes the prepared picture stale, and take
    // refuses it.
    std::ofstream(file, std::ios::app) << "saved again";
    EXPECT_FALSE(PreparedPictures::take(file.c_str(), 0, 16384, picture)) << "handed out for a changed file";

    ASSERT_TRUE(prepareElsewhere(file));
    PreparedPictures::forget(file.c_str());
    EXPECT_FALSE(PreparedPictures::take(file.c_str(), 0, 16384, picture));

    // Bytes that are no picture cannot be prepared, and prepare reports this by returning false.
    std::ofstream(file, std::ios::trunc) << "not a picture";
    EXPECT_FALSE(prepareElsewhere(file));
}

} // namespace
