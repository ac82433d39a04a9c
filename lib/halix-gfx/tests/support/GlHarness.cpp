/*
 * Provides the shared GL test fixture. GlHarness opens a window with a 3.3 context and draws into
 * an FBO of the suite's resolution. It resets GL state to known defaults, reads pixels back with a
 * top-left origin, checks GL errors and saves frames as PNG. GlTest keeps one harness for the
 * suite, opened lazily by harness(), reset before each test and checked after it, and a failed
 * test's frame is saved to the frames folder. Reads and resets go through the harness window's
 * context, so code that makes another context current must make that window active again.
 */
#include "GlHarness.h"

#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Window/InitWrapperSdl3.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

namespace Halix {

std::ostream& operator<<(std::ostream& stream, const Pixel& pixel)
{
    return stream << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

namespace {

const char* glErrorName(GLenum error)
{
    // Names the standard GL error codes for failure messages; any other code prints as unknown.
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "unknown GL error";
    }
}

} // namespace

GlHarness::GlHarness(const Vector2i& renderResolution)
    : resolution(renderResolution)
    , window(UString("glharness"))
{
    const DisplayMode mode(renderResolution, 0, 60.0f, 1.0f, PixelFormat(), DisplayMode::Native, {});
    // Asks for GL 3.3, MSAA off, 24 depth bits and 8 stencil bits, which
    // ContextIsCore33WithDepthAndStencil then checks.
    window.create(mode, Display(0, UString()), UString("GlHarness"), 8, RenderDownscaleRatio::Disabled(), AspectRatio(),
                  PixelAspectRatio(1.0f, UString("1:1")),
                  ContextSettings(3, 3, MultisampleAntialiasLevel::MsaaOff(), 24, 8, false), 0, renderResolution);
    // The picture is drawn into a frame buffer object of the render resolution, as the demo draws.
    const TextureParameters parameters(UString("glharness"), TexturePixelFormat::Rgba, MinFilter::Nearest,
                                       MagFilter::Nearest, WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
    // Color and depth textures use nearest filtering and edge clamping, so read-back pixels are
    // exact texels.
    target = window.getResourceManager().createFbo(&window, UString("glharness/target"));
    target->createColorTexture(parameters, 0, 0);
    target->createDepthTexture(parameters, 0);
    // resetGlState ends by binding the target, so the harness is ready to draw and read when
    // construction returns.
    resetGlState();
}

GlHarness::~GlHarness()
{
    window.close();
}

void GlHarness::bindTarget()
{
    window.makeActive();
    target->bind();
    // Reads come from the first color attachment of the FBO, where readPixel and readImage look.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    target->applyViewport();
}

// Restores the defaults a test may change, such as depth, blend, cull, scissor, stencil, masks,
// clear values and bindings. Pack and unpack alignment 1 lets tightly packed RGBA rows move
// without row padding.
void GlHarness::resetGlState()
{
    window.makeActive();
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bindTarget();
}

Pixel GlHarness::readPixel(int x, int y)
{
    uint8_t rgba[4] = {0, 0, 0, 0};
    // Set again because a test may have changed alignment since the last reset.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Flips y: with 64 rows, top-left y = 0 reads GL row 63 and y = 63 reads row 0.
    glReadPixels(x, resolution.y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

Image GlHarness::readImage()
{
    // 4 bytes per RGBA pixel, so a row 64 pixels wide takes 256 bytes.
    const size_t rowBytes = static_cast<size_t>(resolution.x) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(resolution.y));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, resolution.x, resolution.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    // GL returns rows bottom-up; image row r is a copy of GL row height - 1 - r.
    for (int row = 0; row < resolution.y; ++row) {
        std::memcpy(topDown.data() + static_cast<size_t>(row) * rowBytes,
                    bottomUp.data() + static_cast<size_t>(resolution.y - 1 - row) * rowBytes, rowBytes);
    }
    Image image;
    image.createFromMemory(resolution, true, topDown.data(), AspectRatio());
    return image;
}

::testing::AssertionResult GlHarness::expectPixel(int x, int y, const Pixel& expected, int tolerance)
{
    const Pixel actual = readPixel(x, y);
    // Each channel may differ by at most the tolerance: with 2, a read of 253 still matches 255.
    const bool near = std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
                      std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
    if (near) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual << ", expected "
                                         << expected << " within " << tolerance;
}

::testing::AssertionResult GlHarness::expectNoGlError()
{
    std::ostringstream errors;
    bool any = false;
    // glGetError clears one flag per call, and capping the loop at 16 means a context that keeps
    // returning errors cannot keep it running forever.
    for (int i = 0; i < 16; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        errors << (any ? ", " : "") << glErrorName(error);
        any = true;
    }
    if (!any) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "GL errors: " << errors.str();
}

std::string GlHarness::framePath(const std::string& path)
{
    const std::filesystem::path given(path);
    if (given.is_absolute()) {
        return path;
    }
    // Relative paths go under the HALIX_TEST_FRAMES_DIR folder; absolute paths are used as given.
    return (std::filesystem::path(HALIX_TEST_FRAMES_DIR) / given).string();
}

bool GlHarness::savePng(const std::string& path)
{
    const std::string target = framePath(path);
    std::error_code error;
    // A folder that cannot be created is not reported here; it shows up as a failed save.
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    try {
        // Exceptions from reading or saving are printed and turned into false, so a failed save
        // does not end the test run.
        return readImage().saveToFile(UString(target.c_str()), ImageSaveFormat::Png, false);
    } catch (const std::exception& exception) {
        std::cerr << "Cannot save " << target << ": " << exception.what() << '\n';
        return false;
    }
}

// One harness serves every test of a suite; it opens at 64 by 64 unless suiteResolution is changed
// before first use.
std::unique_ptr<GlHarness> GlTest::shared;
Vector2i GlTest::suiteResolution(64, 64);

void GlTest::SetUpTestSuite()
{
    // The harness opens in the first test's SetUp, so that a failure to open fails that test.
}

void GlTest::TearDownTestSuite()
{
    // Dropping the harness at suite end makes the next suite that uses GlTest open a fresh one.
    shared.reset();
}

GlHarness& GlTest::harness()
{
    if (!shared) {
        // The first call opens the harness, so a failure to open lands in the test that asked for
        // it.
        shared = std::make_unique<GlHarness>(suiteResolution);
    }
    return *shared;
}

void GlTest::SetUp()
{
    harness().resetGlState();
    // Errors left by earlier work are not this test's.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GlTest::TearDown()
{
    // shared stays empty when opening the harness in SetUp threw; then there is no context to
    // check.
    if (!shared) {
        return;
    }
    GlHarness& gl = *shared;
    // The test may have left another context current; the error check and the saved frame must
    // come from the harness's own context.
    gl.getWindow().makeActive();
    EXPECT_TRUE(gl.expectNoGlError());
    if (HasFailure()) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The file is named Suite.Test.png, and slashes, which parameterised test names contain,
        // become underscores so the name stays a single file.
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".png";
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        if (gl.savePng(name)) {
            std::cerr << "Frame of the failed test written to " << GlHarness::framePath(name) << '\n';
        }
    }
}

} // namespace Halix
