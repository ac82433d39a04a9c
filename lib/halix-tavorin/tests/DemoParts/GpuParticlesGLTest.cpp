// "halix.gpuparticles" through the part harness: the bounded step and the emitter position it hands
// the simulation (read back from the fountain's update program), clearing only when asked, and
// the fountain rising above its emitter.

#include "PartHarness.h"
#include "support/PartFiles.h"

#include <Halix/Camera/CameraParam.h>
#include <Halix/Render/Render.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Scene/SceneParam.h>
#include <Halix/Tavorin/Scene/SceneRegistry.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Halix {
namespace {

// The fountain's update program: the one program in the context with a "uDt" uniform.
GLuint updateProgram()
{
    GLuint found = 0;
    for (GLuint name = 1; name < 512; ++name) {
        if (glIsProgram(name) && glGetUniformLocation(name, "uDt") >= 0) {
            EXPECT_EQ(found, 0u) << "one update program";
            found = name;
        }
    }
    return found;
}

std::vector<float> uniform(GLuint program, const char* name, int components)
{
    std::vector<float> values(4, 0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
    values.resize(static_cast<std::size_t>(components));
    return values;
}

TEST(GpuParticlesTest, StepIsBoundedBetweenFrames)
{
    PartHarness h(Vector2i(32, 32));
    h.load(R"({"type": "halix.gpuparticles", "params": {"maxParticles": 256}})");
    h.create();
    const GLuint program = updateProgram();
    ASSERT_NE(program, 0u);
    struct Case {
        double seconds;
        float step;
    };
    // A seek forwards is cut to 0.1 s, a jump back gives 0.
    for (const Case& c : {Case{0.0, 0.0f}, Case{0.016, 0.016f}, Case{0.5, 0.1f}, Case{0.4, 0.0f}}) {
        h.render(c.seconds);
        EXPECT_NEAR(uniform(program, "uDt", 1)[0], c.step, 1e-6f) << "at " << c.seconds << " s";
    }
    // reset restarts the measurement: a first frame at 2 s steps 0.1 s.
    h.part().reset(h.window());
    h.render(2.0);
    EXPECT_NEAR(uniform(program, "uDt", 1)[0], 0.1f, 1e-6f);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(GpuParticlesTest, EmitterFollowsItsTrackAtThePartTime)
{
    PartHarness h(Vector2i(32, 32));
    h.load(R"({"type": "halix.gpuparticles", "params": {"maxParticles": 64, "emitterPosition": {
        "interpolationType": "Linear", "keyframes": [{"time": 0, "value": [-1, 0, 0]}, {"time": 2, "value": [1, 0, 0]}]},
        "velocity": [0, 4, 0]}})");
    h.create();
    const GLuint program = updateProgram();
    h.render(1.0);
    const std::vector<float> emitter = uniform(program, "uEmitterPosition", 3);
    EXPECT_NEAR(emitter[0], 0.0f, 1e-5f);
    EXPECT_NEAR(emitter[1], 0.0f, 1e-5f);
    EXPECT_NEAR(uniform(program, "uVelocity", 3)[1], 4.0f, 1e-6f);
}

TEST(GpuParticlesTest, ClearsOnlyWithAClearKey)
{
    struct Case {
        const char* name;
        const char* entry;
        Pixel corner;
    };
    const Case cases[] = {
        {"no clear", R"({"type": "halix.gpuparticles", "params": {"maxParticles": 64}})", Pixel{0, 255, 0}},
        {"clear", R"({"type": "halix.gpuparticles", "params": {"maxParticles": 64, "clear": {"color": [0, 0, 1, 1]}}})",
         Pixel{0, 0, 255}},
    };
    PartHarness h(Vector2i(32, 32));
    for (const Case& c : cases) {
        h.load(c.entry);
        h.create();
        h.gl().bindTarget();
        Render::clearScreen(RgbaColorf(0, 1, 0, 1), true, true);
        h.render(0.0);
        EXPECT_TRUE(h.gl().expectPixel(0, 0, c.corner, 1)) << c.name;
    }
}

TEST(GpuParticlesTest, FountainRisesAboveItsEmitterWithinASecond)
{
    PartHarness h(Vector2i(160, 90));
    h.load(R"({"type": "halix.gpuparticles", "params": {"maxParticles": 4096}})");
    h.create();
    for (int frame = 0; frame <= 60; ++frame) {
        h.render(frame / 60.0);
    }
    keepFrame(h.gl(), "gpuparticles-fountain");
    // The emitter at the origin shows about 63 % down the picture (camera at (0, 2, 8) looking at
    // (0, 1, 0), 50 degrees): count lit pixels well above it, and below the top rows.
    Image frame = h.gl().readImage();
    const uint8_t* rgba = frame.getPixelData();
    int lit = 0;
    for (int y = 5; y < 45; ++y) {
        for (int x = 40; x < 120; ++x) {
            const uint8_t* p = rgba + (y * 160 + x) * 4;
            lit += p[0] + p[1] + p[2] > 90 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(GpuParticlesTest, RegisteredCameraOrItsOwn)
{
    PartHarness h(Vector2i(64, 36));
    SceneParam scene;
    scene.camera = "side";
    SceneRegistry::instance().populate(h.window(), {{"side", CameraParam()}}, {{"stage", scene}});
    auto frameAt = [&](const std::string& params) {
        h.load(R"({"type": "halix.gpuparticles", "params": {"maxParticles": 512, "clear": {"color": [0, 0, 0, 1]})" +
               params + "}}");
        h.create();
        for (int frame = 0; frame <= 30; ++frame) {
            h.render(frame / 30.0);
        }
        Image image = h.gl().readImage();
        return std::vector<uint8_t>(image.getPixelData(), image.getPixelData() + 64 * 36 * 4);
    };
    const std::vector<uint8_t> own = frameAt("");
    // The scene names the camera only when "camera" is empty.
    EXPECT_NE(frameAt(R"(, "scene": "stage")"), own);
    // A camera or scene that names nothing is refused; a check lists it and makes the part, which
    // draws with its own camera (as after a reload that removes the camera).
    for (const char* unknown : {R"(, "scene": "stage", "camera": "nosuch")", R"(, "scene": "nosuch")"}) {
        SCOPED_TRACE(unknown);
        h.load(std::string(R"({"type": "halix.gpuparticles", "params": {"maxParticles": 512)") + unknown + "}}");
        EXPECT_THROW(h.create(), IllegalFormatException);
        const DemoFileCheck check;
        EXPECT_EQ(frameAt(unknown), own);
        EXPECT_EQ(check.getErrorLines().size(), 1u);
    }
    h.destroy();
    SceneRegistry::instance().clear();
}

// Refused as the entry is read, with the member's path, as written (-5 is not wrapped).
TEST(GpuParticlesTest, CountOutsideItsRangeIsRefusedWithItsPath)
{
    const struct {
        const char* count;
        const char* message;
    } cases[] = {
        {"0", "Invalid value (0) in field \"demoparts[0].params.maxParticles\"! Must be from 1 to 1048576 particles."},
        {"-5", "Invalid value (-5) in field \"demoparts[0].params.maxParticles\"! Must be from 1 to 1048576 particles."},
        {"1048577",
         "Invalid value (1.04858e+06) in field \"demoparts[0].params.maxParticles\"! Must be from 1 to 1048576 particles."},
    };
    PartHarness h(Vector2i(16, 16));
    for (const auto& c : cases) {
        try {
            h.load(std::string(R"({"type": "halix.gpuparticles", "params": {"maxParticles": )") + c.count + "}}");
            ADD_FAILURE() << c.count;
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), c.message);
        }
    }
    h.load(R"({"type": "halix.gpuparticles", "params": {"maxParticles": 1048576}})");
}

} // namespace
} // namespace Halix
