/*
 * Tests Texture against a live GL context: uploads from files, images and empty storage, pixel
 * formats, readback and saving, error reporting, moves, destruction after its context is gone,
 * mipmap contents, driver allocation refusals and peak memory for a large picture. Helpers make
 * per-process file names that TearDown removes and a 2 x 2 picture with known corner colors.
 * expectColor compares readback within 8-bit rounding tolerance.
 */
#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/GlContext.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Image/Image.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>

#include "CapturedLog.h"
#include "GlHarness.h"
#include "RefusedGlAllocation.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Halix;

namespace {

class TextureTest : public GlTest {
protected:
    // Clamped, non-mipmapped sampling by default; callers may pass a mipmap filter or an invalid
    // one.
    static TextureParameters linear(MinFilter min = MinFilter::Linear)
    {
        return TextureParameters("test", TexturePixelFormat::Auto, min, MagFilter::Linear, WrapStyle::ClampToEdge,
                                 WrapStyle::ClampToEdge, false);
    }

    // A file in the test's working folder, removed at the end of the test.
    std::string file(const char* name)
    {
        // The process id keeps parallel test processes from sharing files; each path is recorded
        // so TearDown removes it even when an assertion stops the test early.
        std::string path = std::string("texture-test-") + std::to_string(getpid()) + "-" + name;
        files.push_back(path);
        return path;
    }

    void TearDown() override
    {
        for (const std::string& path : files) {
            std::remove(path.c_str());
        }
        GlTest::TearDown();
    }

    // Red, green / blue, white: the corners of a 2 x 2 picture, top row first.
    static Image corners()
    {
        Image image;
        // RGBA and filled opaque black before each corner is set.
        image.create(2, 2, true, AspectRatio(), RgbaColorf(0, 0, 0, 1));
        image.setPixel(0, 0, RgbaColorf(1, 0, 0, 1));
        image.setPixel(1, 0, RgbaColorf(0, 1, 0, 1));
        image.setPixel(0, 1, RgbaColorf(0, 0, 1, 1));
        image.setPixel(1, 1, RgbaColorf(1, 1, 1, 1));
        return image;
    }

    std::vector<std::string> files;
};

// The 0.02 tolerance covers 8-bit rounding; alpha is not compared.
void expectColor(const Image& image, int x, int y, const RgbaColorf& expected, const char* what)
{
    const RgbaColorf c = image.getPixel(x, y);
    EXPECT_NEAR(c.r, expected.r, 0.02f) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.g, expected.g, 0.02f) << what << " at " << x << "," << y;
    EXPECT_NEAR(c.b, expected.b, 0.02f) << what << " at " << x << "," << y;
}

} // namespace

TEST_F(TextureTest, FilesAreUploadedTopRowFirstAndSavedTopFirst)
{
    const std::string png = file("corners.png");
    ASSERT_TRUE(corners().saveToFile(png.c_str(), ImageSaveFormat::Png, false));

    Texture texture;
    // The trailing true appears wherever the test later reads getPixelData, as here.
    texture.createFromFile(harness().getWindow(), png.c_str(), linear(), TexturePixelFormat::Auto, true);
    EXPECT_EQ(texture.getOrigin(), TextureOrigin::TopLeft);
    EXPECT_EQ(texture.getPixelFormat(), TexturePixelFormat::Rgba);
    EXPECT_EQ(texture.getResolution().x, 2);
    EXPECT_EQ(texture.getAspectRatioTarget().value, 1.0f);
    ASSERT_NE(texture.getPixelData(), nullptr);
    // The first byte is the red channel of the top-left texel, so top row first holds for the CPU
    // copy too.
    EXPECT_EQ(texture.getPixelData()[0], 255); // red, top-left

    Image back;
    // Level 0 is the full-size picture.
    ASSERT_TRUE(texture.readImage(back, 0));
    expectColor(back, 0, 0, RgbaColorf(1, 0, 0, 1), "read back");
    expectColor(back, 1, 1, RgbaColorf(1, 1, 1, 1), "read back");

    // Every format writes the top of the picture first.
    for (ImageSaveFormat format : {ImageSaveFormat::Png, ImageSaveFormat::Bmp, ImageSaveFormat::Tga}) {
        // Each format gets its own file, named by its enumerant's number.
        const std::string saved = file(("saved." + std::to_string(static_cast<int>(format))).c_str());
        ASSERT_TRUE(texture.saveToFile(saved.c_str(), format, 0));
        Image reloaded;
        reloaded.createFromFile(saved.c_str(), true, AspectRatio());
        expectColor(reloaded, 0, 0, RgbaColorf(1, 0, 0, 1), imageSaveFormatToString(format).c_str());
        expectColor(reloaded, 1, 0, RgbaColorf(0, 1, 0, 1), imageSaveFormatToString(format).c_str());
        expectColor(reloaded, 0, 1, RgbaColorf(0, 0, 1, 1), imageSaveFormatToString(format).c_str());
    }

    // The CPU copy goes up again after a change.
    texture.getPixelData()[1] = 255;
    texture.updateFromInternal();
    ASSERT_TRUE(texture.readImage(back, 0));
    expectColor(back, 0, 0, RgbaColorf(1, 1, 0, 1), "after updateFromInternal");

    // A failure is reported, never thrown.
    HalixTest::captureLog();
    EXPECT_FALSE(texture.saveToFile("no-such-folder/frame.png", ImageSaveFormat::Png, 0));
    // A 2 x 2 texture without mipmaps has no level 3, so saving it fails.
    EXPECT_FALSE(texture.saveToFile(file("level.png").c_str(), ImageSaveFormat::Png, 3));
    const std::string log = HalixTest::capturedLog();
    EXPECT_NE(log.find("ERROR"), std::string::npos);
    EXPECT_NE(log.find("no-such-folder/frame.png"), std::string::npos);
}

TEST_F(TextureTest, FileFormatsFollowTheFileUnlessAsked)
{
    // Under Auto a grey-with-alpha file becomes RGBA and an RGB file stays RGB; an asked format
    // overrides either.
    const std::string greyAlpha = std::string(HALIX_TEST_DATA_DIR) + "/grey-alpha-3x2.png";
    const std::string rgb = file("rgb.png");
    Image image;
    image.create(3, 1, false, AspectRatio(), RgbaColorf(0.5f, 0.5f, 0.5f, 1));
    ASSERT_TRUE(image.saveToFile(rgb.c_str(), ImageSaveFormat::Png, false));
    const struct {
        std::string path;
        TexturePixelFormat asked;
        TexturePixelFormat made;
    } cases[] = {
        {greyAlpha, TexturePixelFormat::Auto, TexturePixelFormat::Rgba},
        {rgb, TexturePixelFormat::Auto, TexturePixelFormat::Rgb},
        {rgb, TexturePixelFormat::Rgba, TexturePixelFormat::Rgba},
        {greyAlpha, TexturePixelFormat::Rgb, TexturePixelFormat::Rgb},
    };
    for (const auto& c : cases) {
        Texture texture;
        texture.createFromFile(harness().getWindow(), c.path.c_str(), linear(), c.asked);
        EXPECT_EQ(texture.getPixelFormat(), c.made) << c.path;
    }
}

TEST_F(TextureTest, BadInputFailsClearly)
{
    const std::string truncated = file("truncated.png");
    {
        const std::string whole = file("whole.png");
        Image big;
        big.create(64, 64, true, AspectRatio(), RgbaColorf(0.2f, 0.4f, 0.6f, 1));
        ASSERT_TRUE(big.saveToFile(whole.c_str(), ImageSaveFormat::Png, false));
        size_t size = 0;
        char* bytes = File::loadBytes(whole.c_str(), size);
        // Keeping only the first half of the bytes gives a PNG that starts well and ends early.
        ASSERT_TRUE(File::saveBytes(truncated.c_str(), bytes, size / 2));
        delete[] bytes;
    }
    const std::string text = std::string(HALIX_TEST_DATA_DIR) + "/not-an-image.txt";

    const auto load = [&](const std::string& path) {
        Texture texture;
        texture.createFromFile(harness().getWindow(), path.c_str(), linear());
    };
    try {
        load("missing-texture.png");
        ADD_FAILURE() << "missing file loaded";
    } catch (const FileNotFoundException& e) {
        // A missing file is FileNotFoundException naming the path.
        EXPECT_EQ(e.getMessage(), "Cannot load texture file");
        EXPECT_EQ(e.getResources(), "missing-texture.png");
    }
    // A cut-off PNG and a text file are both IllegalFormatException naming the path, with a reason
    // in the message.
    for (const std::string& path : {truncated, text}) {
        try {
            load(path);
            ADD_FAILURE() << path << " loaded";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getResources(), path);
            EXPECT_NE(e.getMessage().find("Reason"), std::string::npos) << e.getMessage();
        }
    }

    const struct {
        const char* name;
        Vector2i size;
        TextureParameters parameters;
    } sizes[] = {
        {"0x0", Vector2i(0, 0), linear()},
        {"70000x70000", Vector2i(70000, 70000), linear()},
        {"negative", Vector2i(-4, 4), linear()},
        {"bad filter", Vector2i(4, 4), linear(MinFilter(0x1234))},
    };
    for (const auto& c : sizes) {
        Texture texture;
        EXPECT_THROW(texture.createEmpty(harness().getWindow(), c.size, c.parameters, TexturePixelFormat::Rgba, false,
                                         AspectRatio()),
                     IllegalParametersException)
            << c.name;
        // A refused creation leaves no texture behind.
        EXPECT_FALSE(texture.isCreated()) << c.name;
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(TextureTest, EmptyTexturesAreZeroed)
{
    Texture texture;
    texture.createEmpty(harness().getWindow(), Vector2i(3, 2), linear(), TexturePixelFormat::Rgb, true,
                        AspectRatio(2.0f, "2:1"));
    EXPECT_EQ(texture.getAspectRatioTarget().value, 2.0f);
    ASSERT_NE(texture.getPixelData(), nullptr);
    // 3 x 2 pixels of 3 RGB bytes each is 18 bytes, all zero.
    for (int i = 0; i < 3 * 2 * 3; ++i) {
        EXPECT_EQ(texture.getPixelData()[i], 0);
    }
    Image back;
    ASSERT_TRUE(texture.readImage(back, 0));
    EXPECT_EQ(back.getBytesPerPixel(), 3);
    expectColor(back, 2, 1, RgbaColorf(0, 0, 0, 1), "zeroed");
}

TEST_F(TextureTest, MovesTransferTheName)
{
    Texture a;
    a.createEmpty(harness().getWindow(), Vector2i(4, 4), linear(), TexturePixelFormat::Rgba, false, AspectRatio());
    const uint32_t name = a.getHandle();
    // Moving hands the GL name over and leaves the source not created.
    Texture b(std::move(a));
    EXPECT_FALSE(a.isCreated());
    EXPECT_EQ(b.getHandle(), name);
    Texture c;
    c = std::move(b);
    EXPECT_EQ(c.getHandle(), name);
    EXPECT_TRUE(glIsTexture(name));
    c.destroy();
    // A second destroy is harmless.
    c.destroy();
    // The name is deleted only once, by its last owner.
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureTest, TextureOfAClosedContextIsForgottenWithoutAGlCall)
{
    // A texture of this context; a texture of another window's context may have the same name.
    Texture mine;
    mine.createEmpty(harness().getWindow(), Vector2i(4, 4), linear(), TexturePixelFormat::Rgba, false, AspectRatio());

    Texture orphan;
    {
        WindowOpengl other(UString("other"));
        const DisplayMode mode(Vector2i(32, 32), 0, 60.0f, 1.0f, PixelFormat(), DisplayMode::Native, {});
        // A second window with its own context; its texture gets its name there.
        other.create(mode, Display(0, UString()), UString("other"), 8, RenderDownscaleRatio::Disabled(),
                     AspectRatio(), PixelAspectRatio(1.0f, UString("1:1")),
                     ContextSettings(3, 3, MultisampleAntialiasLevel::MsaaOff(), 24, 8, false), 0, Vector2i(32, 32));
        orphan.createEmpty(other, Vector2i(4, 4), linear(), TexturePixelFormat::Rgba, false, AspectRatio());
        // Closing the window ends the context the orphan belongs to.
        other.close();
    }
    // The harness context is current again, so a stray delete of the orphan's name would land on
    // it.
    harness().bindTarget();
    orphan.destroy();
    EXPECT_FALSE(orphan.isCreated());
    EXPECT_TRUE(glIsTexture(mine.getHandle())) << "the orphan's delete reached this context";
    EXPECT_TRUE(harness().expectNoGlError());
}

// A picture created with a mipmap filter carries every level down to 1 x 1, each texel the rounded
// mean of the 2 x 2 texels above it; an odd side's last row or column takes no part.
TEST_F(TextureTest, MipmapLevelsAreTheRoundedMeansOfTheLevelAbove)
{
    struct Case {
        const char* name;
        int width;
        int height;
        bool alpha;
        std::vector<int> red;                 // level 0, top row first
        std::vector<std::vector<int>> levels; // red of levels 1, 2 ...
    };
    // 4 x 2 has level 1 reds (10+20+50+60)/4 = 35 and (30+41+70+80)/4 = 55.25 rounded to 55, and
    // level 2 is (35+55)/2 = 45. For 3 x 3 only the top-left block counts: (0+4+8+13)/4 = 6.25
    // rounded to 6, so the 200s in the last row and column must not show.
    const Case cases[] = {
        {"4 x 2 with alpha", 4, 2, true, {10, 20, 30, 41, 50, 60, 70, 80}, {{35, 55}, {45}}},
        {"3 x 3 without alpha", 3, 3, false, {0, 4, 200, 8, 13, 200, 200, 200, 200}, {{6}}},
        {"1 x 1 has no other level", 1, 1, true, {77}, {}},
    };
    for (const Case& c : cases) {
        Image picture;
        picture.create(c.width, c.height, c.alpha, AspectRatio(), RgbaColorf(0, 0, 0, 1));
        const int channels = c.alpha ? 4 : 3;
        for (size_t i = 0; i < c.red.size(); ++i) {
            // Only the red channel is set, at each pixel's stride of 3 or 4 bytes.
            picture.getPixelData()[i * channels] = static_cast<uint8_t>(c.red[i]);
        }
        Texture texture;
        texture.createFromImage(harness().getWindow(), picture, linear(MinFilter::LinearMipmapLinear), false);
        for (size_t level = 0; level < c.levels.size(); ++level) {
            Image back;
            ASSERT_TRUE(texture.readImage(back, static_cast<int>(level) + 1)) << c.name << ", level " << level + 1;
            ASSERT_EQ(static_cast<size_t>(back.getResolutioni().x * back.getResolutioni().y), c.levels[level].size())
                << c.name << ", level " << level + 1;
            for (size_t i = 0; i < c.levels[level].size(); ++i) {
                EXPECT_EQ(back.getPixelData()[i * back.getBytesPerPixel()], c.levels[level][i])
                    << c.name << ", level " << level + 1 << ", texel " << i;
            }
        }
        // Every level down to 1 x 1 is there: the texture is complete.
        GLint complete = 0;
        glBindTexture(GL_TEXTURE_2D, texture.getHandle());
        // The index equals the count of checked levels, which is the last level; it must be one
        // texel wide.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, static_cast<GLint>(c.levels.size()), GL_TEXTURE_WIDTH, &complete);
        EXPECT_EQ(complete, 1) << c.name << ": the last level is 1 texel wide";
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

namespace {

// A kB figure of /proc/self/status ("VmHWM", "VmRSS").
long textureTestStatusKb(const char* key)
{
    // Lines look like "VmRSS:   123 kB"; the number after the key and colon is read, leading
    // spaces skipped by atol.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(std::string(key) + ":", 0) == 0) {
            return std::atol(line.c_str() + std::strlen(key) + 1);
        }
    }
    // -1 when the key is missing.
    return -1;
}

// Storage the driver refuses (GL_OUT_OF_MEMORY, as Mesa gives for a picture it cannot hold) is the
// memory error naming the texture's picture or id, for every way a texture is made, never a texture
// that draws black.
TEST_F(TextureTest, StorageTheDriverRefusesIsTheMemoryErrorNamingThePicture)
{
    const std::string small = file("small.png");
    ASSERT_TRUE(corners().saveToFile(small.c_str(), ImageSaveFormat::Png, false));
    // Wider than the pictures whose levels are built on the CPU: the levels are allocated at once.
    const std::string wide = file("wide.png");
    {
        Image picture;
        // 4100 is just over the 4096 side of the existing comment's picture; two rows keep the
        // file small.
        picture.create(4100, 2, true, AspectRatio(), RgbaColorf(1, 0, 0, 1));
        ASSERT_TRUE(picture.saveToFile(wide.c_str(), ImageSaveFormat::Png, false));
    }
    const Image image = corners();
    WindowOpengl& window = harness().getWindow();
    struct Case
    {
        const char* name;
        std::function<void()> make;
        std::string message;
        std::string resources;
    };
    const std::vector<Case> cases = {
        {"picture file", [&] { Texture().createFromFile(window, small.c_str(), linear()); },
         "Not enough memory to make a 2x2 texture (the graphics driver refused it)", small},
        {"picture file with its levels allocated at once",
         [&] { Texture().createFromFile(window, wide.c_str(), linear(MinFilter::LinearMipmapLinear)); },
         "Not enough memory to make a 4100x2 texture (the graphics driver refused it)", wide},
        {"image", [&] { Texture().createFromImage(window, image, linear()); },
         "Not enough memory to make a 2x2 texture (the graphics driver refused it)", image.getSourceFileName().c_str()},
        {"empty",
         [&] {
             Texture().createEmpty(window, Vector2i(8, 4), linear(), TexturePixelFormat::Rgba, false, AspectRatio());
         },
         "Not enough memory to make a 8x4 texture (the graphics driver refused it)", "test"},
        {"frame buffer attachment", [&] { Fbo(&window, "test/fbo").createColorTexture(linear(), 0, 0); },
         "Not enough memory to make a 64x64 texture (the graphics driver refused it)", "test"},
    };
    for (const Case& c : cases) {
        try {
            // The refusal lives only for one case's make call and ends before the catch.
            const HalixTest::RefusedGlAllocation refused;
            c.make();
            ADD_FAILURE() << c.name << ": made";
        } catch (const MemoryAllocationFailedException& e) {
            EXPECT_EQ(e.getMessage(), c.message) << c.name;
            EXPECT_EQ(e.getResources(), c.resources) << c.name;
        }
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

} // namespace

// A picture over 4096 pixels on a side has its levels made by the driver. Made on a texture of one
// level, Mesa allocated the whole chain anew beside it and copied the picture over: an 8192 x 8192
// RGBA picture (256 MB decoded, 341 MB as a texture with its levels) peaked at 870 MB. Now the
// texture's levels are allocated first: the decoded picture and the texture, no more.
TEST_F(TextureTest, ALargePictureTakesItsDecodedSizeAndTheTextureOnly)
{
    const int side = 8192;
    const std::string png = file("large.png");
    {
        Image picture;
        picture.create(side, side, true, AspectRatio(), RgbaColorf(1, 0, 0, 1));
        ASSERT_TRUE(picture.saveToFile(png.c_str(), ImageSaveFormat::Png, false));
    }
    // The peak starts again from what the process holds now (Linux: "5" resets VmHWM).
    std::ofstream("/proc/self/clear_refs") << "5";
    // The baseline is taken after the reset, so growth is measured from what is held now.
    const long start = textureTestStatusKb("VmRSS");
    Texture texture;
    texture.createFromFile(harness().getWindow(), png.c_str(), linear(MinFilter::LinearMipmapLinear));
    const long growthMb = (textureTestStatusKb("VmHWM") - start) / 1024;
    // 8192 * 8192 * 4 bytes is 256 MB.
    const long decodedMb = long(side) * side * 4 >> 20;
    // Levels add a third: 256 * 4 / 3 = 341 MB.
    const long textureMb = decodedMb * 4 / 3;
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer's quarantine keeps what was freed: its figure tells nothing.)
    EXPECT_LT(growthMb, decodedMb + textureMb + 64) << "decoded " << decodedMb << " MB, texture " << textureMb << " MB";
#endif
    // The driver made every level from the picture.
    Image smallest;
    // 8192 is 2 to the 13th, so level 13 is 1 x 1.
    ASSERT_TRUE(texture.readImage(smallest, 13));
    ASSERT_EQ(smallest.getResolutioni().x, 1);
    // The smallest level is pure red like the picture: red 255, green 0.
    EXPECT_EQ(smallest.getPixelData()[0], 255);
    EXPECT_EQ(smallest.getPixelData()[1], 0);
    EXPECT_TRUE(harness().expectNoGlError());
}
