#pragma once

// Test support: a hidden window with an OpenGL 3.3 core context, made current, and read-back of the
// picture the test drew. The render target is a frame buffer object of the render resolution
// (colour and depth attachments) owned by the window's resource manager; callers bind it through
// bindTarget and read it through readPixel / readImage.
//
// GlTest is the fixture of `gl` test suites: one harness per suite, GL state reset and the target
// bound before each test, a GL error check after each test, and a PNG of the frame written to the
// build's test-frames folder ("<suite>.<test>.png") when a test failed.

#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Window/WindowOpengl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Halix {

class Fbo;

// One 8-bit RGBA pixel.
struct Pixel
{
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
};

std::ostream& operator<<(std::ostream& stream, const Pixel& pixel);

class GlHarness
{
public:
    // Opens the hidden window with `renderResolution` as its size and fixed render resolution.
    explicit GlHarness(const Vector2i& renderResolution = Vector2i(64, 64));
    ~GlHarness();

    GlHarness(const GlHarness&) = delete;
    GlHarness& operator=(const GlHarness&) = delete;

    WindowOpengl& getWindow() { return window; }
    // The frame buffer the tests draw into.
    Fbo& getTarget() { return *target; }
    Vector2i getResolution() const { return resolution; }

    // Makes the context current, binds the render target and sets the viewport to all of it.
    void bindTarget();
    // Depth test, blending, culling, scissor and stencil off, polygon mode fill, colour and depth
    // writes on, clear colour black, program, vertex array and texture bindings 0, unit 0, and the
    // target bound with a full viewport.
    void resetGlState();

    // (0, 0) = top-left of the picture.
    Pixel readPixel(int x, int y);
    // The whole picture, top row first, RGBA.
    Image readImage();
    // Every channel within `tolerance` of `expected`.
    ::testing::AssertionResult expectPixel(int x, int y, const Pixel& expected, int tolerance);
    // Drains glGetError; failure names every error seen.
    ::testing::AssertionResult expectNoGlError();
    // PNG of the picture; false (and a message on stderr) when it cannot be written. A relative
    // path is taken in the build's test-frames folder (framePath), so that a test run from the
    // source tree leaves no file there.
    bool savePng(const std::string& path);
    // `path` as savePng writes it: a relative one under the build's test-frames folder.
    static std::string framePath(const std::string& path);

private:
    Vector2i resolution;
    WindowOpengl window;
    Fbo* target = nullptr;
};

class GlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The suite's harness; its resolution can be chosen by a suite before the first test runs.
    static GlHarness& harness();
    static Vector2i suiteResolution;

private:
    static std::unique_ptr<GlHarness> shared;
};

} // namespace Halix
