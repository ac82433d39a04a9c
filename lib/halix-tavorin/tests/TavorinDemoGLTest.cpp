// The application object with its editor overlay, in a hidden window: a one-part demo beside the
// build's data, rendered to the window and read back from the default frame buffer, and the record
// path of its frames.

#include <Halix/Tavorin/TavorinDemo.h>

#include "support/AllocationCounter.h"

#include <Halix/Image/Image.h>
#include <Halix/Input/InputManager.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/JSON.h>
#include <Halix/Tavorin/Editor/TavorinUi.h>
#include <Halix/Tavorin/Record/FrameRecorder.h>
#include <Halix/Tavorin/Record/InterruptSignals.h>
#include <Halix/Tavorin/Record/RecordFolder.h>
#include <Halix/Tavorin/Record/RecordFrameSaver.h>
#include <Halix/Time/Clock.h>
#include <Halix/Time/ITimeSource.h>

#include <GlHarness.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace Halix;

namespace {

const char* const demoText = R"({
  "format": "Tavorin04",
  "paths": { "music": "../music", "textures": "../textures", "shadersHalix": "../shaders/halix",
             "gui": "../gui", "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "name": "Overlay test", "music": "tavorin.wav", "contentAspectRatio": "16:9", "targetFps": 30,
               "duration": 10, "borderColor": [0, 1, 0] },
  "debug": { "playMode": "Development", "debugMode": "Editor" },
  "demoparts": [
    { "name": "red", "type": "halix.clearscreen", "start": 0, "duration": 10,
      "params": { "clear": { "flag": "ColorDepth", "color": [1, 0, 0, 1] } } }
  ]
})";

class TavorinDemoTest : public GlTest {
protected:
    static void SetUpTestSuite()
    {
        suiteResolution = Vector2i(320, 180);
        GlTest::SetUpTestSuite();
    }

    std::filesystem::path folder;

    void SetUp() override
    {
        GlTest::SetUp();
        InputManager::instance().create();
        folder = std::filesystem::path(File::getBasePath().c_str()) / "data" /
                 ("overlay-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "demo.json") << demoText;
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        GlTest::TearDown();
    }

    std::string demoName() const { return "data/" + folder.filename().string() + "/demo.json"; }

    // Created without sound in the harness's window.
    void create(TavorinDemo& app)
    {
        AudioDevice noSound;
        noSound.id = -1;
        noSound.name = "No sound";
        app.preCreate(noSound, true);
        app.create(harness().getWindow());
    }

    // One frame to the window, read back from the default frame buffer ((0, 0) = top left).
    Pixel frame(TavorinDemo& app, int x, int y)
    {
        WindowOpengl& window = harness().getWindow();
        FrameTimestamp time;
        time.dt = Timestamp::seconds(1.0 / 30.0);
        app.handleInput(window, time);
        app.render(window, time);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        unsigned char rgba[4] = {};
        glReadPixels(x, window.getDrawableSize().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};

bool isRed(const Pixel& p)
{
    return p.r > 230 && p.g < 30 && p.b < 30;
}

bool isGreen(const Pixel& p)
{
    return p.r < 30 && p.g > 230 && p.b < 30;
}

TEST_F(TavorinDemoTest, TheOverlayShowsTheDemoAndHidingItShowsTheDemoAlone)
{
    TavorinDemo app(demoName().c_str());
    create(app);
    WindowOpengl& window = harness().getWindow();
    TavorinUi* ui = app.getUi();
    ASSERT_NE(nullptr, ui);
    ASSERT_TRUE(ui->getEnableUi());

    frame(app, 0, 0);
    // Editor view: the main view (0..214 wide) shows the red demo, the right panel does not.
    const int menu = ui->menuBarHeight;
    const int mainMiddle = (menu + (180 - 60 - 48)) / 2;
    EXPECT_TRUE(isRed(frame(app, 107, mainMiddle)));
    EXPECT_FALSE(isRed(frame(app, 300, 100)));
    EXPECT_FALSE(isRed(frame(app, 107, 170)));

    // Hidden overlay: the demo fills the window.
    ui->actionToggleEditor(window);
    EXPECT_FALSE(ui->getEnableUi());
    EXPECT_TRUE(isRed(frame(app, 160, 90)));
    EXPECT_TRUE(isRed(frame(app, 300, 170)));

    // Fullscreen view: the demo letterboxed in the border colour under the menu bar.
    ui->actionToggleFullscreen(window);
    frame(app, 0, 0);
    const int viewMiddle = menu + (180 - menu - 48) / 2;
    EXPECT_TRUE(isRed(frame(app, 160, viewMiddle)));
    EXPECT_TRUE(isGreen(frame(app, 2, viewMiddle)));

    // The record mode switch reaches the overlay.
    app.setUiHotkeysEnabled(false);
    EXPECT_FALSE(ui->hotkeysEnabled);
    app.destroy();
    EXPECT_EQ(nullptr, app.getUi());
}

// The program hands the setup dialog's load of the demo file to the application object, which
// builds the demo on it: the same demo as from the file, with the file not read again.
TEST_F(TavorinDemoTest, AHandedOverLoadBuildsTheDemoWithoutReadingTheFileAgain)
{
    // A part that reads the demo's folders in create: its paths must follow the load's moves.
    std::string text = demoText;
    const std::string lastPart = R"("color": [1, 0, 0, 1] } } })";
    text.replace(text.find(lastPart), lastPart.size(),
                 lastPart + R"(,
    { "name": "title", "type": "halix.text", "start": 0, "duration": 10, "priority": 1,
      "params": { "clear": { "flag": "None" }, "text": "HI" } })");
    std::ofstream(folder / "demo.json") << text;

    DemoPlayerSettings fromFile;
    fromFile.createFromFile(demoName().c_str());
    const std::unique_ptr<JSONValue> expected(fromFile.exportJson());
    DemoPlayerSettings dialogLoad;
    dialogLoad.createFromFile(demoName().c_str());
    DemoPlayerSettings kept(std::move(dialogLoad));
    std::filesystem::remove(folder / "demo.json");

    TavorinDemo app(demoName().c_str());
    AudioDevice noSound;
    noSound.id = -1;
    app.preCreate(noSound, true);
    app.setLoadedDemo(std::move(kept));
    EXPECT_FALSE(kept.isCreated());
    app.create(harness().getWindow());
    ASSERT_TRUE(app.isCreated());
    const std::unique_ptr<JSONValue> built(app.getDemoPlayerSettings()->exportJson());
    EXPECT_TRUE(JSON::Stringify(built.get()) == JSON::Stringify(expected.get()));
    ASSERT_EQ(app.getDemoPlayerSettings()->demoParts.size(), 2u);
    app.getUi()->actionToggleEditor(harness().getWindow());
    EXPECT_TRUE(isRed(frame(app, 300, 170)));
    app.destroy();
}

TEST_F(TavorinDemoTest, OnlyALoadOfTheDemosOwnFileIsTakenOver)
{
    std::ofstream(folder / "other.json") << demoText;
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"not loaded", ""},
        {"another file", "data/" + folder.filename().string() + "/other.json"},
    };
    for (const Case& c : cases) {
        DemoPlayerSettings loaded;
        if (!c.file.empty()) {
            loaded.createFromFile(c.file.c_str());
        }
        TavorinDemo app(demoName().c_str());
        EXPECT_THROW(app.setLoadedDemo(std::move(loaded)), AssertException) << c.name;
    }
}

TEST_F(TavorinDemoTest, HotkeysBeforeCreateFailTheOverlayAssertion)
{
    TavorinDemo app(demoName().c_str());
    try {
        app.setUiHotkeysEnabled(false);
        ADD_FAILURE() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_EQ(e.getComponent(), "halix-tavorin");
        EXPECT_EQ(e.getExpression(), "tavorinUi != nullptr");
        EXPECT_EQ(e.getMessage(), "create() must be called before this method.");
    }
}


// A recording reads each frame from the frame buffer and leaves the window alone: the window keeps
// what it showed, the frame read back is the demo's, in an image reused as it is.
TEST_F(TavorinDemoTest, WithoutTheScreenCopyTheFrameIsReadBackAndTheWindowLeftAlone)
{
    TavorinDemo app(demoName().c_str());
    create(app);
    WindowOpengl& window = harness().getWindow();
    app.getUi()->actionToggleEditor(window);
    app.setScreenCopyEnabled(false);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(isGreen(frame(app, 160, 90)));

    Image image;
    ASSERT_TRUE(app.readRenderFrame(image));
    ASSERT_EQ(image.getResolutioni().x, 320);
    ASSERT_EQ(image.getResolutioni().y, 180);
    const uint8_t* pixels = image.getPixelData();
    EXPECT_TRUE(isRed(Pixel{pixels[0], pixels[1], pixels[2], 255}));
    frame(app, 0, 0);
    ASSERT_TRUE(app.readRenderFrame(image));
    EXPECT_EQ(image.getPixelData(), pixels);

    app.setScreenCopyEnabled(true);
    EXPECT_TRUE(isRed(frame(app, 160, 90)));
    app.destroy();
}

// A clock that moves on by a second and a half with every reading, so that each recorded frame
// writes a progress line; installed for the scope of the object.
class FastClock : public ITimeSource {
public:
    FastClock() : previous(Clock::instance().getSource()) { Clock::instance().changeSource(this); }
    ~FastClock() override { Clock::instance().changeSource(previous); }
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;

    UString getName() const override { return UString("Fast"); }
    int64_t getCurrentMicrosecs() override { return now += 1500000; }

private:
    ITimeSource* previous;
    int64_t now = 0;
};

// The record path of one frame, as the main loop runs it after render: the read-back into a
// buffer of the frame saver, the hand-over to its workers and the progress line. Once every
// buffer of the pool carried a frame (workers + 2 frames), it allocates nothing on the render
// thread; the workers' PNG encoding does not count.
TEST_F(TavorinDemoTest, RecordingAFrameAllocatesNothingOnTheRenderThreadOnceEveryBufferIsSized)
{
    TavorinDemo app(demoName().c_str());
    create(app);
    WindowOpengl& window = harness().getWindow();
    app.setUiHotkeysEnabled(false);
    app.setScreenCopyEnabled(false);
    const std::string recordFolder = (folder / "record").string() + "/";
    ASSERT_TRUE(RecordFolder::prepare(UString(recordFolder.c_str()), RecordFrameSaver::getExtension(ImageSaveFormat::Png),
                                      false));

    const uint64_t frames = 24;
    // Every sink buffer has carried a frame once the frames in flight have reached them too.
    const uint64_t warmUp = RecordFrameSaver::defaultWorkerCount() + 2 + FrameRecorder::readAhead;
    ASSERT_LT(warmUp, frames);
    FastClock clock;
    const InterruptSignals signals;
    FrameRecorder recorder(UString(recordFolder.c_str()), ImageSaveFormat::Png, signals,
                           RecordFrameSaver::defaultWorkerCount());
    ASSERT_TRUE(recorder.start(*app.getDemoPlayerSettings(), frames));
    size_t allocations = 0;
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        FrameTimestamp time;
        time.dt = Timestamp::seconds(1.0 / 30.0);
        app.handleInput(window, time);
        app.render(window, time);
        const HalixTest::AllocationCounter counter;
        const bool more = recorder.addFrame(app.getRenderFrameTexture(), frame);
        if (frame > warmUp) {
            allocations += counter.countOnThisThread();
        }
        EXPECT_EQ(more, frame < frames) << frame;
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(recorder.finish(), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(recordFolder), std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(frames));
    app.destroy();
}

// A post-processing pass on "demo" reads what the parts drew this frame. Where no part draws (a
// gap between parts, the demo's end) the parts' buffer is cleared, as when it was made; a part that
// does not clear draws over the parts' last picture, not over the last result. Fed the result
// instead, the pass runs away frame by frame (0.1, 0.15, 0.175, ... towards 0.2).
TEST_F(TavorinDemoTest, APostProcessingPassOnTheDemoNeverReadsItsOwnOutput)
{
    const char* const brighten = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D iChannel0;

void main()
{
    fragColor = vec4(texture(iChannel0, vUv).rgb * 0.5 + 0.1, 1.0);
}
)";
    // Draws nothing: what is seen is the buffer as the part found it.
    const char* const nothing = R"(#version 330 core
out vec4 fragColor;

void main()
{
    discard;
}
)";
    std::filesystem::create_directories(folder / "shaders");
    std::ofstream(folder / "shaders" / "brighten.frag") << brighten;
    std::ofstream(folder / "shaders" / "nothing.frag") << nothing;
    // Black from 0 to 0.5 s, no part to 1 s, black to 1.25 s, then a part that does not clear to
    // 1.5 s, and no part to the end at 2 s.
    std::ofstream(folder / "demo.json") << R"({
  "format": "Tavorin04",
  "paths": { "music": "../music", "shadersHalix": "../shaders/halix",
             "gui": "../gui", "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "name": "Post-processing test", "music": "tavorin.wav", "targetFps": 30, "duration": 2 },
  "debug": { "playMode": "Production", "debugMode": "Fullscreen" },
  "postfx": { "output": "brighten", "nodes": { "brighten": { "frag": "brighten.frag", "in": ["demo"] } } },
  "demoparts": [
    { "name": "black", "type": "halix.clearscreen", "start": 0, "duration": 0.5,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 0, 0, 1] } } },
    { "name": "black again", "type": "halix.clearscreen", "start": 1, "duration": 0.25,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 0, 0, 1] } } },
    { "name": "over", "type": "halix.shadertoy", "start": 1.25, "duration": 0.25,
      "params": { "clear": { "flag": "None" }, "shader": { "fragment": "nothing.frag" }, "channel": [] } }
  ]
})";
    TavorinDemo app(demoName().c_str());
    create(app);
    WindowOpengl& window = harness().getWindow();
    app.setScreenCopyEnabled(false);
    const std::string recordFolder = (folder / "record").string() + "/";
    ASSERT_TRUE(RecordFolder::prepare(UString(recordFolder.c_str()), RecordFrameSaver::getExtension(ImageSaveFormat::Png),
                                      false));
    // Frame k shows demo time k / 30: up to 1.9 s.
    const uint64_t frames = 57;
    const InterruptSignals signals;
    FrameRecorder recorder(UString(recordFolder.c_str()), ImageSaveFormat::Png, signals, 1);
    ASSERT_TRUE(recorder.start(*app.getDemoPlayerSettings(), frames));
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        FrameTimestamp time;
        time.dt = Timestamp::seconds(1.0 / 30.0);
        app.handleInput(window, time);
        app.render(window, time);
        recorder.addFrame(app.getRenderFrameTexture(), frame);
    }
    ASSERT_EQ(recorder.finish(), 0);
    app.destroy();

    // Black through the pass: 0.1 of full, 26 of 255, in every frame.
    const int expected = 26;
    std::ostringstream wrong;
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%08d.png", static_cast<int>(frame));
        Image image;
        ASSERT_TRUE(image.createFromFile((recordFolder + name).c_str(), false, AspectRatio())) << name;
        const Vector2i size = image.getResolutioni();
        const uint8_t* centre =
            image.getPixelData() + (static_cast<size_t>(size.y / 2) * size.x + size.x / 2) * image.getBytesPerPixel();
        if (std::abs(centre[0] - expected) > 1 || std::abs(centre[1] - expected) > 1 ||
            std::abs(centre[2] - expected) > 1) {
            wrong << " " << frame << " (" << frame / 30.0 << " s): " << int(centre[0]);
        }
    }
    EXPECT_TRUE(wrong.str().empty()) << "frames whose centre is not " << expected << ":" << wrong.str();
}

} // namespace
