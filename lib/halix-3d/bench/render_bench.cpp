// Rendering core speed on the machine's GL driver (headless: SDL_VIDEO_DRIVER=offscreen):
//   BM_Draw2d1000Quads        one frame of 1,000 draw2d quads at 1280 x 720 (glFinish included)
//   BM_ReadBackFlip1280x720   Texture::readImage of a 1280 x 720 frame-buffer attachment (read + flip)
//   BM_SaveToFilePng1280x720  Texture::saveToFile PNG of that attachment (read back, flip, encode, write)
//   BM_StbWritePng1280x720    stb_image_write called directly on the same pixels
// The last two run in the same process on the same picture, so their ratio is the saving overhead.

#include <Halix/Camera/CameraTarget.h>
#include <Halix/Display/Display.h>
#include <Halix/Display/DisplayMode.h>
#include <Halix/Display/RenderDownscaleRatio.h>
#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Image/Image.h>
#include <Halix/Render/Render.h>
#include <Halix/Window/ContextSettings.h>
#include <Halix/Window/WindowOpengl.h>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Halix;

namespace {

// The one frame size shared by the window, the frame buffer, the generated picture and the direct
// PNG writer.
const Vector2i frameSize(1280, 720);

// All the GL state the benchmarks share: a window and its context, a frame-buffer colour texture
// holding a test picture, a small quad texture, an orthographic camera, and the picture's bytes
// for the direct writer.
struct Scene {
    WindowOpengl window{UString("bench")};
    Fbo* fbo = nullptr;
    Texture quadTexture;
    CameraTarget camera;
    std::vector<uint8_t> pixels;

    Scene()
    {
        // The last argument 0 keeps any value already set in the environment, so another driver
        // can still be chosen at run time.
        setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
        const DisplayMode mode(frameSize, 0, 60.0f, 1.0f, PixelFormat(), DisplayMode::Native, {});
        window.create(mode, Display(0, UString()), UString("bench"), 8, RenderDownscaleRatio::Disabled(), AspectRatio(),
                      PixelAspectRatio(1.0f, UString("1:1")),
                      ContextSettings(3, 3, MultisampleAntialiasLevel::MsaaOff(), 24, 8, false), 0, frameSize);
        Render::create(window, "shaders/", HALIX_ENGINE_SHADER_DIR);
        const TextureParameters linear("bench", TexturePixelFormat::Rgba, MinFilter::Linear, MagFilter::Linear,
                                       WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
        fbo = window.getResourceManager().createFbo(&window, "bench/frame");
        fbo->createColorTexture(linear, 0, 0);

        // A frame with smooth gradients and some grain, as rendered frames have.
        Image picture;
        picture.create(frameSize, true, AspectRatio(), RgbaColorf(0, 0, 0, 1));
        uint8_t* p = picture.getPixelData();
        uint32_t seed = 12345;
        for (int y = 0; y < frameSize.y; ++y) {
            for (int x = 0; x < frameSize.x; ++x) {
                // Linear congruential step. Its top four bits, 0 to 15, are the grain added to
                // blue.
                seed = seed * 1664525u + 1013904223u;
                uint8_t* px = p + (static_cast<size_t>(y) * frameSize.x + x) * 4;
                // Red rises across and green rises down: at x = 640, red is 640 * 255 / 1280 =
                // 127.
                px[0] = static_cast<uint8_t>(x * 255 / frameSize.x);
                px[1] = static_cast<uint8_t>(y * 255 / frameSize.y);
                // A 40-pixel checkerboard in blue, 0 or 160, plus grain, so blue stays at most
                // 175.
                px[2] = static_cast<uint8_t>(((x / 40 + y / 40) % 2) * 160 + (seed >> 28));
                px[3] = 255;
            }
        }
        glBindTexture(GL_TEXTURE_2D, fbo->getColorReadTexture(0, 0)->getHandle());
        // Rows are taken with no padding, matching the picture's 1280 * 4 bytes per row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frameSize.x, frameSize.y, GL_RGBA, GL_UNSIGNED_BYTE, p);

        Image small;
        small.create(16, 16, true, AspectRatio(), RgbaColorf(1, 0.5f, 0.25f, 1));
        quadTexture.createFromImage(window, small, linear);
        camera.create(&window, "bench/camera", false);
        camera.reset(Vector3f(0, 0, 3), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        // The camera at z = 3 looks at the origin, which lies inside the orthographic depth range
        // of 1 to 5.
        camera.setProjectionOrthographic(Range<float>(1.0f, 5.0f));

        // The same pixels for the direct writer, top row first.
        Image back;
        fbo->getColorReadTexture(0, 0)->readImage(back, 0);
        // Copies 1280 * 720 * 4 = 3,686,400 bytes, the whole RGBA frame.
        pixels.assign(back.getPixelData(), back.getPixelData() + static_cast<size_t>(frameSize.x) * frameSize.y * 4);
    }
};

Scene& scene()
{
    // Built on the first call from any benchmark, so the window and picture setup is never timed
    // and all four benchmarks share it.
    static Scene* instance = new Scene();
    return *instance;
}

std::string outputFile(const char* name) { return std::string("/tmp/halix-render-bench-") + name + ".png"; }

void BM_Draw2d1000Quads(benchmark::State& state)
{
    Scene& s = scene();
    s.window.makeActive();
    // Draws to the window's own frame buffer, not the test picture's, over the full 1280 x 720
    // viewport.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frameSize.x, frameSize.y);
    const Align centre{AlignHorizontal::Center, AlignVertical::Center};
    for (auto _ : state) {
        Render::clearScreen(RgbaColorf(0, 0, 0, 1), true, true);
        for (int i = 0; i < 1000; ++i) {
            // A 40 by 25 grid placed at cell centres between 0 and 1: i = 41 gives column 1 and
            // row 1, so x = 0.0375 and y = 0.06.
            const float x = static_cast<float>(i % 40) / 40.0f + 0.0125f;
            const float y = static_cast<float>(i / 40) / 25.0f + 0.02f;
            Render::draw2d(s.window, s.camera, s.quadTexture, Vector3f(x, y, 0), centre, Vector2f(1, 1),
                           RefScale::NoScale, 1.0f, static_cast<float>(i), Vector2f(0, 0), false);
        }
        glFinish();
    }
    // Reports quads per second, at 1,000 quads per iteration.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Draw2d1000Quads)->Unit(benchmark::kMillisecond);

void BM_ReadBackFlip1280x720(benchmark::State& state)
{
    Scene& s = scene();
    // Declared outside the loop, so each read fills the same Image.
    Image image;
    for (auto _ : state) {
        s.fbo->getColorReadTexture(0, 0)->readImage(image, 0);
        benchmark::DoNotOptimize(image.getPixelData());
    }
}
BENCHMARK(BM_ReadBackFlip1280x720)->Unit(benchmark::kMillisecond);

void BM_SaveToFilePng1280x720(benchmark::State& state)
{
    Scene& s = scene();
    const std::string file = outputFile("texture");
    for (auto _ : state) {
        if (!s.fbo->getColorReadTexture(0, 0)->saveToFile(file.c_str(), ImageSaveFormat::Png, 0)) {
            // Marks the run as failed and leaves the loop at the first failed write; the file is
            // still removed below.
            state.SkipWithError("saveToFile failed");
            break;
        }
    }
    std::remove(file.c_str());
}
BENCHMARK(BM_SaveToFilePng1280x720)->Unit(benchmark::kMillisecond);

void BM_StbWritePng1280x720(benchmark::State& state)
{
    Scene& s = scene();
    const std::string file = outputFile("stb");
    for (auto _ : state) {
        // Row stride of 1280 * 4 = 5120 bytes. A return of 0 means the write failed.
        if (stbi_write_png(file.c_str(), frameSize.x, frameSize.y, 4, s.pixels.data(), frameSize.x * 4) == 0) {
            state.SkipWithError("stbi_write_png failed");
            break;
        }
    }
    std::remove(file.c_str());
}
BENCHMARK(BM_StbWritePng1280x720)->Unit(benchmark::kMillisecond);

} // namespace
