// Textures uploaded ahead a slice at a time: the texture a file then makes is the one uploaded,
// the same in every level as one made from the file at once, and only when it is complete and
// the file is unchanged.

#include <Halix/Gpu/PreparedTextures.h>

#include <Halix/Gpu/GlWorker.h>
#include <Halix/Gpu/PreparedPictures.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Image/Image.h>

#include "GlHarness.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace Halix;

namespace {

class PreparedTexturesTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        std::filesystem::create_directories(folder);
    }

    void TearDown() override
    {
        PreparedTextures::forget(file.c_str());
        PreparedPictures::forget(file.c_str());
        std::filesystem::remove_all(folder);
        GlTest::TearDown();
    }

    // A picture whose every texel differs from its neighbours, so that a row or level out of place
    // shows; `shade` tells two versions apart.
    void writePicture(int width, int height, bool alpha, int shade)
    {
        Image image;
        image.create(width, height, alpha, AspectRatio(), RgbaColorf(0, 0, 0, 1));
        const int channels = alpha ? 4 : 3;
        uint8_t* p = image.getPixelData();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* texel = p + (static_cast<size_t>(y) * width + x) * channels;
                texel[0] = static_cast<uint8_t>(x * 7 + shade);
                texel[1] = static_cast<uint8_t>(y * 5);
                texel[2] = static_cast<uint8_t>((x ^ y) * 3);
                if (alpha) {
                    texel[3] = static_cast<uint8_t>(255 - x % 64);
                }
            }
        }
        const std::string temporary = file + ".tmp.png";
        ASSERT_TRUE(image.saveToFile(temporary.c_str(), ImageSaveFormat::Png, false));
        std::filesystem::rename(temporary, file);
    }

    // Decoded (as a worker does) and started; returns the calls of continueUpload it took.
    int uploadInSlices()
    {
        EXPECT_TRUE(PreparedPictures::prepare(file.c_str(), 16384));
        EXPECT_TRUE(PreparedTextures::startUpload(file.c_str()));
        int calls = 1;
        while (!PreparedTextures::continueUpload(file.c_str(), 0.0)) {
            ++calls;
        }
        return calls;
    }

    Texture make(TexturePixelFormat format = TexturePixelFormat::Auto)
    {
        Texture texture;
        texture.createFromFile(harness().getWindow(), file.c_str(), mipmapped, format, true);
        return texture;
    }

    const TextureParameters mipmapped{"test",
                                      TexturePixelFormat::Auto,
                                      MinFilter::LinearMipmapLinear,
                                      MagFilter::Linear,
                                      WrapStyle::Repeat,
                                      WrapStyle::ClampToEdge,
                                      false};
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("prepared-textures-" + std::to_string(getpid()))).string();
    const std::string file = folder + "/picture.png";
};

void expectSameLevels(const Texture& uploaded, const Texture& direct, const char* name)
{
    const Vector2i size = direct.getResolution();
    ASSERT_EQ(size.x, uploaded.getResolution().x) << name;
    ASSERT_EQ(size.y, uploaded.getResolution().y) << name;
    ASSERT_EQ(direct.getPixelFormat(), uploaded.getPixelFormat()) << name;
    for (int level = 0; (size.x >> level) > 0 || (size.y >> level) > 0; ++level) {
        Image a;
        Image b;
        ASSERT_TRUE(uploaded.readImage(a, level)) << name << ", level " << level;
        ASSERT_TRUE(direct.readImage(b, level)) << name << ", level " << level;
        const size_t bytes = static_cast<size_t>(a.getResolutioni().x) * a.getResolutioni().y * a.getBytesPerPixel();
        ASSERT_EQ(0, std::memcmp(a.getPixelData(), b.getPixelData(), bytes)) << name << ", level " << level;
    }
}

} // namespace

// Several slices a level, odd sides (their last row or column left out of the level below), with
// and without alpha: every level, the sampling and the CPU copy are those of a texture made at once.
TEST_F(PreparedTexturesTest, ATextureUploadedInSlicesIsTheOneMadeFromTheFileAtOnce)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        bool alpha;
    };
    const Case cases[] = {
        {"odd sides without alpha", 1001, 403, false},
        {"with alpha, taller than wide", 300, 1100, true},
    };
    for (const Case& c : cases) {
        writePicture(c.width, c.height, c.alpha, 0);
        EXPECT_GT(uploadInSlices(), 2) << c.name << ": more than one slice";
        Texture uploaded = make();
        // Handed out once: the next texture of the file is made from it as usual.
        Texture direct = make();
        expectSameLevels(uploaded, direct, c.name);
        const size_t bytes = static_cast<size_t>(c.width) * c.height * (c.alpha ? 4 : 3);
        EXPECT_EQ(0, std::memcmp(uploaded.getPixelData(), direct.getPixelData(), bytes)) << c.name;
        GLint wrap = 0;
        GLint minFilter = 0;
        uploaded.bind();
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(GL_REPEAT, wrap) << c.name;
        EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, minFilter) << c.name;
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

// Allocated and uploaded whole on a worker's shared context: handed out only once the window's
// thread has seen its fence, and then the same in every level as a texture made at once.
TEST_F(PreparedTexturesTest, ATextureUploadedWholeOnAGlWorkerIsTheOneMadeFromTheFileAtOnce)
{
    const std::unique_ptr<GlWorker> worker = harness().getWindow().createGlWorker();
    ASSERT_NE(nullptr, worker);
    writePicture(1001, 403, false, 0);
    ASSERT_TRUE(PreparedPictures::prepare(file.c_str(), 16384));
    const std::string path = file;
    bool uploaded = false;
    worker->run([&path, &uploaded] { uploaded = PreparedTextures::uploadWhole(path.c_str()); }).get();
    ASSERT_TRUE(uploaded);
    // Complete once its fence has signalled here.
    while (!PreparedTextures::continueUpload(file.c_str(), 0.0)) {
    }
    Texture texture;
    PictureDecoder::Picture pixels;
    ASSERT_TRUE(PreparedTextures::take(file.c_str(), 0, 16384, texture, pixels));
    Texture direct = make();
    expectSameLevels(texture, direct, "uploaded on the worker");
    EXPECT_TRUE(harness().expectNoGlError());
}

// A texture is made from the file as it is: an upload still under way, one of a file written since
// or one of other channels is not handed out.
TEST_F(PreparedTexturesTest, OnlyACompleteUploadOfTheFileAsItIsServes)
{
    struct Case
    {
        const char* name;
        bool complete;
        bool writtenAgain;
        TexturePixelFormat format;
        bool served;
    };
    const Case cases[] = {
        {"complete", true, false, TexturePixelFormat::Auto, true},
        {"complete, the channels it has", true, false, TexturePixelFormat::Rgb, true},
        {"under way", false, false, TexturePixelFormat::Auto, false},
        {"written again", true, true, TexturePixelFormat::Auto, false},
        {"other channels", true, false, TexturePixelFormat::Rgba, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePicture(700, 600, false, 0);
        ASSERT_TRUE(PreparedPictures::prepare(file.c_str(), 16384));
        ASSERT_TRUE(PreparedTextures::startUpload(file.c_str()));
        ASSERT_EQ(c.complete, PreparedTextures::continueUpload(file.c_str(), c.complete ? 60.0 : 0.0));
        if (c.writtenAgain) {
            writePicture(700, 600, false, 1);
        }
        Texture texture = make(c.format);
        Image back;
        ASSERT_TRUE(texture.readImage(back, 0));
        const size_t bytes = static_cast<size_t>(700) * 600 * back.getBytesPerPixel();
        EXPECT_EQ(0, std::memcmp(back.getPixelData(), texture.getPixelData(), bytes)) << "every row is there";
        EXPECT_EQ(c.writtenAgain ? 1 : 0, back.getPixelData()[0]) << "the red of the first texel";
        // Handed out once; what was not handed out is still there when complete and of the file.
        Texture left;
        PictureDecoder::Picture pixels;
        EXPECT_EQ(c.complete && !c.writtenAgain && !c.served,
                  PreparedTextures::take(file.c_str(), 0, 16384, left, pixels));
        PreparedTextures::forget(file.c_str());
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

// Its storage was made once for every level: the CPU copy still uploads again into it, and the
// levels below follow.
TEST_F(PreparedTexturesTest, TheCpuCopyOfAnUploadedTextureUploadsAgain)
{
    writePicture(64, 32, true, 0);
    uploadInSlices();
    Texture texture = make();
    std::fill(texture.getPixelData(), texture.getPixelData() + 64 * 32 * 4, uint8_t(200));
    texture.updateFromInternal();
    for (int level : {0, 6}) {
        Image back;
        ASSERT_TRUE(texture.readImage(back, level)) << "level " << level;
        EXPECT_EQ(200, back.getPixelData()[0]) << "level " << level;
        EXPECT_EQ(200, back.getPixelData()[back.getResolutioni().x * 4 - 1]) << "level " << level;
    }
    EXPECT_TRUE(harness().expectNoGlError());
}
