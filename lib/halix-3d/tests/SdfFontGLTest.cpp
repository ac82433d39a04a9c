// SDF text from the copied font through the engine's sdffont shaders: a plausible box, colour and
// style change pixels, an injected FILL section takes effect, a font that is not created is inert;
// the atlas texture holds the distances whether the font made it or took one a GL worker made.

#include <Halix/Font/PreparedFonts.h>
#include <Halix/Font/SdfFont.h>
#include <Halix/Gpu/GlWorker.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Render/Render.h>
#include <Halix/Render/ShaderProgram.h>

#include "Halix/Font/SdfAtlas.h"
#include "support/RenderFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

using namespace Halix;

namespace {

// A path that cannot be opened inserts nothing into the stream, so the result is an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the lines between "//BEGIN_<name>" and "//END_<name>".
std::string inject(std::string source, const std::string& name, const std::string& snippet)
{
    // The begin marker includes its newline, so start lands on the first line after it; both
    // marker lines stay in place.
    const std::string begin = "//BEGIN_" + name + "\n";
    const size_t start = source.find(begin) + begin.size();
    const size_t end = source.find("//END_" + name);
    // Only the text between the markers is swapped for the snippet plus a newline: "//BEGIN_FILL\n
    // old;\n//END_FILL" with snippet "new;" becomes "//BEGIN_FILL\nnew;\n//END_FILL".
    return source.replace(start, end - start, snippet + "\n");
}

// Fixture shared by the SDF tests: each test holds one SdfFont in `font`, renders it with drawText
// and measures the frame with channelSum or the fixture's litBox.
class SdfFontTest : public RenderFixture {
protected:
    // A 160×90 frame puts its centre at (80, 45), the point the tests expect the text to be
    // centred on.
    static void SetUpTestSuite() { suiteResolution = Vector2i(160, 90); }

    // Builds a program from the engine's sdffont vertex shader and the given fragment text, so a
    // test can pass the stock fragment shader or one with an injected section, then draws `font`
    // with blending.
    void drawText(const std::string& fragment, const RgbaColorf& fill, int style)
    {
        fresh();
        ShaderProgram program;
        const std::string folder = Render::getEngineShaderFolder().c_str();
        program.createFromStrings(readFile(folder + "render/font/sdffont.330.vert"), fragment, true);
        program.linkProgram();
        program.useProgram();
        // Position (0.5, 0.5) is the frame centre the tests check against. Only model, view and
        // projection are set with true; the rest use false, which ShaderProgramGLTest shows keeps
        // a missing uniform out of the log.
        program.setUniform("model", font.buildModelMatrix(harness().getWindow(), planeCamera(), Vector3f(0.5f, 0.5f, 0),
                                                          Vector2f(0.05f, 0.05f),
                                                          RefScale::ViewportSize_KeepAspectRatio_FromX, 0.0f),
                           true);
        program.setUniform("view", planeCamera().getViewMatrix(), true);
        program.setUniform("projection", planeCamera().getProjectionMatrix(), true);
        program.setUniformf("alpha", 1.0f, false);
        program.setUniformf("uWeight", 0.5f, false);
        program.setUniformf("uOutlineWidth", 0.1f, false);
        program.setUniformi("uStyle", style, false);
        program.setUniformRgba("uFillColor", fill, false);
        program.setUniformRgba("uOutlineColor", RgbaColorf(0, 0, 1, 1), false);
        // Blending lets the shader's alpha shape the glyph edges; it is switched off again after
        // the draw so the state does not carry into later GL work.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        font.draw(harness().getWindow(), program, "uSdf", 1);
        glDisable(GL_BLEND);
    }

    // Sum of one channel over the frame.
    long channelSum(int channel)
    {
        // Adds 255 times the channel for each pixel, truncated. A 160×90 frame gives at most 14400
        // × 255 = 3672000, well within a long; the tests' threshold of 1000 is about four fully
        // lit pixels.
        const Image frame = harness().readImage();
        long sum = 0;
        for (int y = 0; y < frame.getResolutioni().y; ++y) {
            for (int x = 0; x < frame.getResolutioni().x; ++x) {
                const RgbaColorf p = frame.getPixel(x, y);
                sum += long(255 * (channel == 0 ? p.r : channel == 1 ? p.g : p.b));
            }
        }
        return sum;
    }

    // The font every test draws through drawText; a test that recreates it destroys it first.
    SdfFont font;
};

} // namespace

TEST_F(SdfFontTest, TextCoversAPlausibleBoxAndStylesChangePixels)
{
    // ASSERT rather than EXPECT, since every draw below needs the atlas this creates.
    ASSERT_TRUE(font.createFromFile(harness().getWindow(), HALIX_DATA_DIR "fonts/RobotoCondensed-Regular.ttf", 64.0f,
                                    32, 96, 8, 128, 0.0f, 0, 4));
    font.updateText("Halix", 1.0f, 0.0f);
    const std::string frag = readFile(std::string(Render::getEngineShaderFolder().c_str()) + "render/font/sdffont.330.frag");

    // White fill with style 0 gives the reference box for size and centring.
    drawText(frag, RgbaColorf(1, 1, 1, 1), 0);
    saveFrame("white");
    // With the text placed at (0.5, 0.5) of the 160×90 frame, the box centre should fall at (80,
    // 45); the vertical tolerance is wider.
    const Rect<int> box = litBox();
    EXPECT_GT(box.width, box.height) << "a word is wider than tall";
    EXPECT_GT(box.height, 5);
    EXPECT_NEAR(box.x + box.width / 2, 80, 4) << "centred on the position";
    EXPECT_NEAR(box.y + box.height / 2, 45, 6);

    // With a red fill, a green sum of exactly zero shows that nothing but the fill colour reaches
    // the frame.
    drawText(frag, RgbaColorf(1, 0, 0, 1), 0);
    EXPECT_GT(channelSum(0), 1000);
    EXPECT_EQ(channelSum(1), 0) << "red fill only";

    // Style 1 switches to the outline: the blue outline colour set in drawText appears and the red
    // fill mostly goes.
    drawText(frag, RgbaColorf(1, 0, 0, 1), 1);
    EXPECT_GT(channelSum(2), 1000) << "outline style draws the blue outline";
    EXPECT_LT(channelSum(0), 1000);

    // The snippet sets the fill green wherever d is over 0.5 and ignores the red uFillColor, so a
    // zero red sum proves the section was replaced.
    drawText(inject(frag, "FILL", "    fillColor = vec4(0.0, 1.0, 0.0, d > 0.5 ? 1.0 : 0.0);"), RgbaColorf(1, 0, 0, 1), 0);
    saveFrame("injected");
    EXPECT_GT(channelSum(1), 1000) << "the injected FILL section draws green";
    EXPECT_EQ(channelSum(0), 0);
    // Forcing visibility to zero must leave no lit pixel at all.
    drawText(inject(frag, "VISIBILITY", "    visibility = 0.0;"), RgbaColorf(1, 1, 1, 1), 0);
    EXPECT_EQ(litBox(1).width, 0) << "an injected VISIBILITY section hides the text";
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(SdfFontTest, FilesThatAreNotFontsLeaveAnInertFont)
{
    // Both creations fail, one on a JSON file and one on a missing path, so `bad` is never
    // created.
    SdfFont bad;
    EXPECT_FALSE(bad.createFromFile(harness().getWindow(), HALIX_DATA_DIR "gui/styles/blue-and-white.json", 64.0f, 32,
                                    96, 8, 128, 0.0f, 0, 4));
    EXPECT_FALSE(bad.createFromFile(harness().getWindow(), "/nonexistent/font.ttf", 64.0f, 32, 96, 8, 128, 0.0f, 0, 4));
    EXPECT_FALSE(bad.isCreated());
    // Every call on the uncreated font must do nothing and raise no GL error, even draw with a
    // program that was never built.
    bad.updateText("text", 1.0f, 0.0f);
    ShaderProgram unused;
    bad.draw(harness().getWindow(), unused, "uSdf", 0);
    const Matrix4x4f m = bad.buildModelMatrix(harness().getWindow(), planeCamera(), Vector3f(0.5f, 0.5f, 0),
                                              Vector2f(0.1f, 0.1f), RefScale::ViewportSize, 0.0f);
    // A matrix with 1 on the diagonal and no x translation, unlike one built for a laid-out text.
    EXPECT_FLOAT_EQ(m(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(m(0, 3), 0.0f);
    EXPECT_EQ(bad.getAtlasTexture(), nullptr);
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(SdfFontTest, TextChangesRewriteTheGlyphsInPlace)
{
    ASSERT_TRUE(font.createFromFile(harness().getWindow(), HALIX_DATA_DIR "fonts/RobotoCondensed-Regular.ttf", 64.0f,
                                    32, 96, 8, 128, 0.0f, 0, 4));
    const std::string frag = readFile(std::string(Render::getEngineShaderFolder().c_str()) + "render/font/sdffont.330.frag");
    // Longer, shorter, empty and longer again: each frame shows exactly the current text.
    font.updateText("Halix Halix", 1.0f, 0.0f);
    drawText(frag, RgbaColorf(1, 1, 1, 1), 0);
    const int longWidth = litBox().width;
    font.updateText("H", 1.0f, 0.0f);
    drawText(frag, RgbaColorf(1, 1, 1, 1), 0);
    const Rect<int> single = litBox();
    EXPECT_GT(single.width, 2);
    // One "H" must be under a fifth of the width of "Halix Halix"; a glyph left over from the
    // longer text would widen the box past that.
    EXPECT_LT(single.width * 5, longWidth) << "no glyph of the longer text is left";
    EXPECT_NEAR(single.x + single.width / 2, 80, 3);
    font.updateText("", 1.0f, 0.0f);
    drawText(frag, RgbaColorf(1, 1, 1, 1), 0);
    // An empty text draws nothing and still raises no GL error.
    EXPECT_EQ(litBox().width, 0);
    font.updateText("Halix Halix Halix Halix Halix Halix Halix Halix Halix Halix Halix Halix", 1.0f, 0.0f);
    drawText(frag, RgbaColorf(1, 1, 1, 1), 0);
    // 71 characters exceed every earlier text, so the glyph buffers have to grow.
    EXPECT_GT(litBox().width, longWidth) << "the buffers grow for a text longer than any before";
    EXPECT_TRUE(harness().expectNoGlError());
}

// The texture of a prepared atlas is made on a GL worker and taken by the font, which then makes
// none itself; it is the one the font makes: the distance of every atlas pixel in each colour
// channel, linear filters without mipmaps, clamped edges, a CPU copy.
TEST_F(SdfFontTest, TheAtlasTextureHoldsTheDistancesWhereverItIsMade)
{
    // The process id keeps concurrent runs apart; every PreparedFonts call below is given this
    // copied path.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sdffont-atlas-texture-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "font.ttf").string();
    std::filesystem::copy_file(HALIX_DATA_DIR "fonts/RobotoCondensed-Regular.ttf", file,
                               std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(file, std::ios::binary);
    // The whole font file is read as bytes to build the reference atlas on the CPU.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sdf::Atlas expected;
    std::string error;
    // The reference atlas uses size 48 and the same other settings as createFromFile below; its
    // width, height and pixels are what the texture must hold.
    ASSERT_TRUE(sdf::buildAtlas(bytes, 48.0f, 32, 96, 8, 128, 0.0f, 0, expected, error)) << error;
    const std::string frag = readFile(std::string(Render::getEngineShaderFolder().c_str()) + "render/font/sdffont.330.frag");
    IWindowOpengl& window = harness().getWindow();
    // ASSERT, since the worker case cannot run without a worker.
    const std::unique_ptr<GlWorker> worker = window.createGlWorker();
    ASSERT_NE(nullptr, worker);

    struct Case
    {
        const char* name;
        bool onWorker;
    };
    // Made here first: the font's settings are then known to the preparation.
    for (const Case& c : {Case{"here", false}, Case{"worker", true}}) {
        SCOPED_TRACE(c.name);
        if (c.onWorker) {
            // Preparation comes first, then the upload runs on the worker's GL context.
            ASSERT_TRUE(PreparedFonts::prepare(file.c_str()));
            bool uploaded = false;
            // get() waits for the task, so `uploaded` is read only after the worker has written
            // it.
            worker->run([&] { uploaded = PreparedFonts::uploadTextures(file.c_str(), window); }).get();
            ASSERT_TRUE(uploaded);
            // Only a hang ends the wait for the fence.
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            // Polls every millisecond until the upload reports complete, for at most two minutes.
            while (!PreparedFonts::isUploadComplete(file.c_str()) && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(PreparedFonts::isUploadComplete(file.c_str()));
        }
        // Counted before createFromFile: the "here" case must add one texture made on this thread,
        // the worker case none, since the font takes the uploaded texture.
        const uint64_t made = PreparedFonts::getAtlasTexturesMadeOnThisThread();
        // Destroys the previous round's font so createFromFile starts from an empty font.
        font.destroy();
        ASSERT_TRUE(font.createFromFile(window, file.c_str(), 48.0f, 32, 96, 8, 128, 0.0f, 0, 4));
        EXPECT_EQ(made + (c.onWorker ? 0 : 1), PreparedFonts::getAtlasTexturesMadeOnThisThread());

        // Dereferenced directly; a created font is expected to have an atlas texture.
        const Texture& texture = *font.getAtlasTexture();
        EXPECT_EQ(expected.width, texture.getResolution().x);
        EXPECT_EQ(expected.height, texture.getResolution().y);
        EXPECT_EQ(TexturePixelFormat::Rgb, texture.getPixelFormat());
        EXPECT_TRUE(texture.getParameters().isSameSampling(
            TextureParameters("", TexturePixelFormat::Rgb, MinFilter::Linear, MagFilter::Linear,
                              WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false)))
            << texture.getParameters().toString().c_str();
        EXPECT_NE(nullptr, font.getAtlasTexture()->getPixelData()) << "no CPU copy";
        Image image;
        // Reads level 0 back from GL, which checks the GPU copy, not only the CPU one.
        ASSERT_TRUE(texture.readImage(image, 0));
        ASSERT_EQ(3, image.getBytesPerPixel());
        const uint8_t* texels = image.getPixelData();
        size_t wrong = 0;
        // Each atlas distance byte is compared with all three channels of its texel, and a pixel
        // with any mismatch counts once.
        for (size_t i = 0; i < expected.pixels.size(); ++i) {
            const uint8_t d = expected.pixels[i];
            wrong += texels[i * 3] != d || texels[i * 3 + 1] != d || texels[i * 3 + 2] != d ? 1 : 0;
        }
        EXPECT_EQ(0u, wrong) << "texels other than the atlas distances";

        font.updateText("Halix", 1.0f, 0.0f);
        // Draws with the texture under test, so a wrong atlas would also show as a bad word box.
        drawText(frag, RgbaColorf(1, 1, 1, 1), 0);
        saveFrame(c.onWorker ? "atlas-from-worker" : "atlas-made-here");
        const Rect<int> box = litBox();
        EXPECT_GT(box.width, box.height) << "a word is wider than tall";
        EXPECT_GT(box.height, 5);
    }
    // Destroys the font and forgets the prepared entry before removing the folder that holds its
    // file.
    font.destroy();
    PreparedFonts::forget(file.c_str());
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(harness().expectNoGlError());
}
