// Live reload of a playing demo: shader, texture and demo-file changes saved the ways editors
// save, failures that keep the last good version with the error strip, and what stays put.

#include <Halix/Tavorin/Reload/LiveReloader.h>

#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/System/JSON.h>
#include <Halix/Tavorin/Editor/DemoEditor.h>
#include <Halix/Tavorin/Editor/EditorCommands.h>
#include <Halix/Tavorin/Editor/TavorinUi.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>

#include "CapturedLog.h"
#include "support/DemoFiles.h"
#include "support/LiveReloadDemo.h"

#include <GlHarness.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace Halix;

namespace {

// A shadertoy part over the whole demo, the overlay hidden; a blue clear screen that starts late
// on a higher layer, and an image viewer that only runs at 30 s.
std::string demoText(double lateStart = 15.0, const std::string& extra = "")
{
    return R"({
  "format": "Tavorin04",
  "paths": { "music": "../music", "textures": "textures", "shaders": "shaders", "shadersHalix": "../shaders/halix",
             "models": "models", "fonts": "fonts",
             "gui": "../gui", "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "name": "Reload test", "music": "tavorin.wav", "targetFps": 30, "duration": 40 },
  "debug": { "playMode": "Development", "debugMode": "Fullscreen" },
  "demoparts": [
    { "name": "toy", "type": "halix.shadertoy", "start": 0, "duration": 40,
      "params": { "shader": { "fragment": "toy.330.frag" }, "channel": [] } },
    { "name": "late", "type": "halix.clearscreen", "start": )" +
           std::to_string(lateStart) + R"(, "duration": 5, "priority": 2,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 0, 1, 1] } } },
    { "name": "model", "type": "halix.object3d", "start": 20, "duration": 10, "priority": 4,
      "params": { "model": "quad.obj" } },
    { "name": "text", "type": "halix.truetype", "start": 20, "duration": 10, "priority": 5,
      "params": { "clear": { "flag": "None" }, "text": "Text", "relativePosition": [0.1, 0.1],
                  "font": { "source": "text.ttf", "pixelHeight": 32 } } },
    { "name": "picture", "type": "halix.imageviewer", "start": 30, "duration": 5, "priority": 3,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 0, 0, 1] }, "texture": { "source": "pic.png" },
                  "refScale": "ViewportSize", "relSize": [1, 1] } })" +
           extra + R"(
  ]
})";
}

// A square in front of the part's own camera, wider than its view, textured with quad.png.
std::string quadObj(int lastCorner = 4)
{
    return "mtllib quad.mtl\nv -20 -20 0\nv 20 -20 0\nv 20 20 0\nv -20 20 0\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nusemtl quad\n"
           "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 " +
           std::to_string(lastCorner) + "/4/1\n";
}

std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `font` (TrueType bytes) with its line three times as tall (the horizontal header's ascender): an
// atlas of the same pixel height then holds glyphs a third as tall.
std::string withTallerLine(std::string font)
{
    const auto read16 = [&font](size_t at) { return (uint8_t(font[at]) << 8) | uint8_t(font[at + 1]); };
    const int tables = read16(4);
    for (int i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * static_cast<size_t>(i);
        if (font.compare(record, 4, "hhea") == 0) {
            const size_t at = (static_cast<size_t>(read16(record + 8)) << 16 | read16(record + 10)) + 4;
            const int ascender = static_cast<int16_t>(read16(at));
            const int16_t taller = static_cast<int16_t>(3 * ascender);
            font[at] = static_cast<char>((taller >> 8) & 0xFF);
            font[at + 1] = static_cast<char>(taller & 0xFF);
        }
    }
    return font;
}

// The test demo with the overlay shown, reading files of its own (makeDemo's `ownGui`).
std::string ownOverlayDemoText()
{
    std::string text = demoText();
    const auto replace = [&text](const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    };
    replace(R"("gui": "../gui", "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles")",
            R"("gui": "gui", "guiFonts": "gui/fonts", "guiIcons": "gui/icons", "guiStyles": "gui/styles")");
    replace(R"("debugMode": "Fullscreen")", R"("debugMode": "Editor")");
    return text;
}

class LiveReloaderTest : public LiveReloadGlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        makeDemo("live-reload-test", demoText());
    }

    // The demo of `text` with its files (with `ownGui` a copy of the overlay's too), created, one
    // frame run.
    void makeDemo(const std::string& prefix, const std::string& text, bool ownGui = false)
    {
        demo.reset();
        demo = std::make_unique<LiveReloadDemo>(prefix, text);
        demo->write("shaders/toy.330.frag", solidShader(1.0f, 0.0f, 0.0f));
        std::filesystem::create_directories(demo->path("textures"));
        demo->writeImage(demo->path("textures/pic.png"), 255, 0, 0);
        const std::filesystem::path data = std::filesystem::path(File::getBasePath().c_str()) / "data";
        std::filesystem::copy_file(data / "textures/fallback.png", demo->path("textures/fallback.png"));
        demo->write("models/quad.obj", quadObj());
        demo->write("models/quad.mtl", "newmtl quad\nKd 1 1 1\nmap_Kd quad.png\n");
        demo->writeImage(demo->path("models/quad.png"), 255, 0, 0);
        std::filesystem::create_directories(demo->path("fonts"));
        std::filesystem::copy_file(data / "fonts/RobotoCondensed-Regular.ttf", demo->path("fonts/text.ttf"));
        if (ownGui) {
            std::filesystem::copy(data / "gui", demo->path("gui"), std::filesystem::copy_options::recursive);
        }
        demo->create(window());
        demo->frame(window());
    }

    Pixel centre() { return demo->demoPixel(80, 45); }
    bool centreIs(int r, int g, int b) { return near(centre(), r, g, b); }
};

TEST_F(LiveReloaderTest, ASavedShaderShowsInTheNextFramesWithoutATimeJump)
{
    const SaveStyle styles[] = {SaveStyle::InPlace, SaveStyle::TemporaryAndRename, SaveStyle::DeleteAndCreate};
    const float greens[] = {1.0f, 0.5f, 0.25f};
    ASSERT_TRUE(centreIs(255, 0, 0));
    DemoPart* toy = demo->player().demoParts[0];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(saveStyleName(styles[i]));
        const double before = demo->player().currentSeconds;
        saveFile(demo->path("shaders/toy.330.frag"), solidShader(0.0f, greens[i], 0.0f), styles[i]);
        const int green = static_cast<int>(greens[i] * 255.0f + 0.5f);
        int frames = 0;
        EXPECT_TRUE(demo->runUntil(window(), [&] {
            ++frames;
            return centreIs(0, green, 0);
        }));
        // The demo time went on by the frames run (in whole microseconds): no seek back, no jump.
        EXPECT_NEAR(before + frames / 30.0, demo->player().currentSeconds, 1e-4);
        // The part was not made again: only its program was.
        EXPECT_EQ(toy, demo->player().demoParts[0]);
        EXPECT_FALSE(demo->reloader().hasErrors());
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(LiveReloaderTest, ABrokenShaderKeepsTheOldPicturesAndShowsTheStripUntilFixed)
{
    LiveReloader& reloader = demo->reloader();
    {
        const HalixTest::StreamCapture out(std::cout);
        const HalixTest::StreamCapture err(std::cerr);
        saveFile(demo->path("shaders/toy.330.frag"), "#version 330 core\nout vec4 fragColor;\nvoid main() { oops }\n",
                 SaveStyle::TemporaryAndRename);
        ASSERT_TRUE(demo->runUntil(window(), [&] { return reloader.hasErrors(); }));
        // Logged once, where warnings go.
        EXPECT_EQ(out.text().find("WARNING"), std::string::npos) << out.text();
        EXPECT_EQ(err.text().rfind("WARNING [halix-tavorin] Reload failed: ", 0), 0u) << err.text();
        EXPECT_EQ(err.text().find("WARNING", 1), std::string::npos) << err.text();
    }
    demo->frame(window());
    EXPECT_TRUE(centreIs(255, 0, 0));
    const std::string text = reloader.getErrorText().c_str();
    EXPECT_NE(std::string::npos, text.find("toy.330.frag")) << text;
    EXPECT_NE(std::string::npos, text.find("Shader compilation failed")) << text;
    // The strip lies over the top of the window; the demo shows below it.
    EXPECT_TRUE(near(LiveReloadDemo::screenPixel(window(), 150, 2), 140, 0, 0, 30));
    EXPECT_TRUE(near(LiveReloadDemo::screenPixel(window(), 80, 85), 255, 0, 0));

    saveFile(demo->path("shaders/toy.330.frag"), solidShader(0.0f, 0.0f, 1.0f), SaveStyle::InPlace);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 0, 255); }));
    EXPECT_FALSE(reloader.hasErrors());
    EXPECT_TRUE(reloader.getErrorText().isEmpty());
    EXPECT_TRUE(near(LiveReloadDemo::screenPixel(window(), 150, 2), 0, 0, 255));
}

// A shader that does not compile when the demo is made does not end the program: its part is not
// drawn and the strip says why, the rest of the demo plays; the shader saved mended makes the part
// and clears the strip.
TEST_F(LiveReloaderTest, AShaderBrokenWhenTheDemoIsMadeIsMendedWhileItPlays)
{
    demo.reset();
    demo = std::make_unique<LiveReloadDemo>("live-reload-broken-at-create", R"({
  "format": "Tavorin04",
  "paths": { "music": "../music", "shaders": "shaders", "shadersHalix": "../shaders/halix",
             "gui": "../gui", "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "name": "Broken at create", "music": "tavorin.wav", "targetFps": 30, "duration": 40 },
  "debug": { "playMode": "Development", "debugMode": "Fullscreen" },
  "demoparts": [
    { "name": "ground", "type": "halix.clearscreen", "start": 0, "duration": 40,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 1, 0, 1] } } },
    { "name": "toy", "type": "halix.shadertoy", "start": 0, "duration": 40, "priority": 1,
      "params": { "shader": { "fragment": "toy.330.frag" }, "channel": [] } }
  ]
})");
    demo->write("shaders/toy.330.frag", "#version 330 core\nout vec4 fragColor;\nvoid main() { oops }\n");
    {
        const HalixTest::StreamCapture err(std::cerr);
        demo->create(window());
        EXPECT_EQ(err.text().rfind("WARNING [halix-tavorin] Part \"toy\" is not drawn: Shader compilation failed", 0),
                  0u)
            << err.text();
    }
    LiveReloader& reloader = demo->reloader();
    demo->frame(window());
    EXPECT_TRUE(centreIs(0, 255, 0));
    const std::string text = reloader.getErrorText().c_str();
    EXPECT_NE(std::string::npos, text.find("toy.330.frag")) << text;
    // The strip lies over the top of the window.
    EXPECT_TRUE(near(LiveReloadDemo::screenPixel(window(), 150, 2), 140, 0, 0, 30));

    saveFile(demo->path("shaders/toy.330.frag"), solidShader(1.0f, 0.0f, 0.0f), SaveStyle::TemporaryAndRename);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return centreIs(255, 0, 0); }));
    EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
    EXPECT_TRUE(near(LiveReloadDemo::screenPixel(window(), 150, 2), 255, 0, 0));
}

TEST_F(LiveReloaderTest, ANewStartInTheDemoFileTakesEffectAtTheCurrentTime)
{
    demo->runFor(window(), 0.2);
    DemoPlayer& player = demo->player();
    DemoPart* toy = player.demoParts[0];
    DemoPart* late = player.demoParts[1];
    const uint64_t lateId = late->getInstanceId();
    demo->app->getUi()->selectedDemoPart = late;
    ASSERT_TRUE(centreIs(255, 0, 0));

    const double before = player.currentSeconds;
    saveFile(demo->path("demo.json"), demoText(0.0), SaveStyle::TemporaryAndRename);
    // A demo file that parses in a moment shows in the first frame after the save.
    demo->frame(window());
    ASSERT_TRUE(centreIs(0, 0, 255));
    EXPECT_GT(player.currentSeconds, before);
    EXPECT_LT(player.currentSeconds, before + 5.0);
    // The unchanged part kept its object; the changed one is new, under the old instance id and
    // still selected.
    EXPECT_EQ(toy, player.demoParts[0]);
    EXPECT_EQ(lateId, player.demoParts[1]->getInstanceId());
    EXPECT_EQ(player.demoParts[1], demo->app->getUi()->selectedDemoPart);
    EXPECT_DOUBLE_EQ(0.0, player.demoParts[1]->getStartSeconds());
    EXPECT_FALSE(demo->reloader().hasErrors());
}

TEST_F(LiveReloaderTest, AJsonSyntaxErrorInTheDemoFileKeepsTheDemoPlaying)
{
    DemoPlayer& player = demo->player();
    DemoPart* toy = player.demoParts[0];
    saveFile(demo->path("demo.json"), demoText().substr(0, 200), SaveStyle::InPlace);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return demo->reloader().hasErrors(); }));
    const double at = player.currentSeconds;
    demo->runFor(window(), 0.1);
    EXPECT_GT(player.currentSeconds, at);
    EXPECT_EQ(toy, player.demoParts[0]);
    EXPECT_EQ(5u, player.demoParts.size());
    EXPECT_TRUE(centreIs(255, 0, 0));
    const std::string text = demo->reloader().getErrorText().c_str();
    EXPECT_NE(std::string::npos, text.find("demo.json")) << text;
    EXPECT_NE(std::string::npos, text.find("line")) << text;

    saveFile(demo->path("demo.json"), demoText(0.0), SaveStyle::InPlace);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 0, 255); }));
    EXPECT_FALSE(demo->reloader().hasErrors());
}

// A demo file whose post-processing cannot be built changes nothing: the parts it changes too
// stay as they were until the file is saved mended.
TEST_F(LiveReloaderTest, ADemoFileWhosePostProcessingFailsKeepsTheWholeDemoAsItWas)
{
    DemoPlayer& player = demo->player();
    DemoPart* late = player.demoParts[1];
    std::string text = demoText(0.0);
    text.insert(text.find("\"demoparts\""),
                R"("postfx": { "output": "frame", "nodes": { "frame": { "frag": "missing.330.frag", "in": ["demo"] } } },
  )");
    HalixTest::captureLog();
    saveFile(demo->path("demo.json"), text, SaveStyle::TemporaryAndRename);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return demo->reloader().hasErrors(); }));
    demo->frame(window());
    const std::string log = HalixTest::capturedLog();
    EXPECT_EQ(1u, countOf(log, "WARNING")) << log;
    EXPECT_EQ(0u, countOf(log, "Reloaded")) << log;
    EXPECT_NE(std::string::npos, std::string(demo->reloader().getErrorText().c_str()).find("missing.330.frag"));
    EXPECT_EQ(late, player.demoParts[1]);
    EXPECT_TRUE(centreIs(255, 0, 0));

    saveFile(demo->path("demo.json"), demoText(0.0), SaveStyle::InPlace);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 0, 255); }));
    EXPECT_FALSE(demo->reloader().hasErrors()) << demo->reloader().getErrorText().c_str();
}

TEST_F(LiveReloaderTest, ATextureReplacedByRenameRemakesItsPart)
{
    DemoPlayer& player = demo->player();
    demo->holdAt(window(), 31.0);
    demo->frame(window());
    ASSERT_TRUE(centreIs(255, 0, 0));
    DemoPart* picture = player.demoParts[4];
    const uint64_t id = picture->getInstanceId();

    const std::filesystem::path temporary = demo->path("textures/pic.new.png");
    demo->writeImage(temporary, 0, 255, 0);
    std::filesystem::rename(temporary, demo->path("textures/pic.png"));
    ASSERT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 255, 0); }));
    EXPECT_NE(picture, player.demoParts[4]);
    EXPECT_EQ(id, player.demoParts[4]->getInstanceId());
    // The reload moved no time, and the demo plays on from there.
    EXPECT_EQ(player.currentSeconds, 31.0);
    player.playState = PlayState::Playing;
    demo->frame(window());
    EXPECT_NEAR(player.currentSeconds, 31.0 + 1.0 / 30.0, 1e-6);
    EXPECT_TRUE(centreIs(0, 255, 0));
    EXPECT_TRUE(harness().expectNoGlError());
}

// A saved picture large enough for many slices, its texture uploaded one slice a frame or on the
// GL worker's context: until the texture is complete the part draws the old picture whole, then
// the new one whole; no frame shows a part of each, or rows or levels not uploaded yet.
TEST_F(LiveReloaderTest, ASavedPictureIsUploadedAsideAndShownWholeWhenComplete)
{
    struct Case
    {
        const char* name;
        bool onWorker;
        // Frames that show the old picture at least: with a slice a frame, one for each of the
        // picture's 3 slices and each further level.
        int oldFrames;
    };
    const Case cases[] = {{"a slice a frame", false, 10}, {"on the GL worker", true, 1}};
    DemoPlayer& player = demo->player();
    LiveReloader& reloader = demo->reloader();
    reloader.setUploadSecondsPerFrame(0.0);
    // Held within the picture's part however many frames the upload waits for a core.
    player.playState = PlayState::Paused;
    bool red = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reloader.setUploadsOnWorker(c.onWorker);
        player.gotoAbsolute(window(), 31.0);
        demo->frame(window());
        ASSERT_TRUE(red ? centreIs(255, 0, 0) : centreIs(0, 255, 0));
        const int was[3] = {red ? 255 : 0, red ? 0 : 255, 0};
        const int now[3] = {red ? 0 : 255, red ? 255 : 0, 0};

        Image picture;
        picture.create(Vector2i(900, 900), false, AspectRatio(),
                       red ? RgbaColorf(0, 1, 0, 1) : RgbaColorf(1, 0, 0, 1));
        const std::filesystem::path temporary = demo->path("textures/pic.new.png");
        ASSERT_TRUE(picture.saveToFile(temporary.c_str(), ImageSaveFormat::Png, false));
        std::filesystem::rename(temporary, demo->path("textures/pic.png"));
        int oldFrames = 0;
        ASSERT_TRUE(demo->runUntil(
            window(),
            [&] {
                // The top and bottom rows, the left and right columns and the middle agree.
                const Pixel samples[] = {demo->demoPixel(80, 1), demo->demoPixel(80, 88), demo->demoPixel(1, 45),
                                         demo->demoPixel(158, 45), centre()};
                const bool old = near(samples[4], was[0], was[1], was[2]);
                const bool isNew = near(samples[4], now[0], now[1], now[2]);
                EXPECT_TRUE(old || isNew) << "middle " << int(samples[4].r) << " " << int(samples[4].g);
                for (const Pixel& sample : samples) {
                    EXPECT_TRUE(old ? near(sample, was[0], was[1], was[2]) : near(sample, now[0], now[1], now[2]))
                        << int(sample.r) << " " << int(sample.g) << " " << int(sample.b);
                }
                oldFrames += old ? 1 : 0;
                return isNew;
            }));
        EXPECT_GE(oldFrames, c.oldFrames);
        EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
        red = !red;
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(LiveReloaderTest, F5RemakesEveryPartAndKeepsTheTime)
{
    DemoPlayer& player = demo->player();
    demo->runFor(window(), 0.1);
    DemoPart* toy = player.demoParts[0];
    const uint64_t id = toy->getInstanceId();
    const double before = player.currentSeconds;
    demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
    // The old parts play on while the new ones are made, then all take over in one frame.
    int frames = 0;
    ASSERT_TRUE(demo->runUntil(window(), [&] {
        ++frames;
        EXPECT_TRUE(centreIs(255, 0, 0));
        return !demo->reloader().isReloadingAll();
    }));
    EXPECT_NE(toy, player.demoParts[0]);
    EXPECT_EQ(id, player.demoParts[0]->getInstanceId());
    EXPECT_NEAR(before + frames / 30.0, player.currentSeconds, 1e-3) << "played on, no jump";
    demo->frame(window());
    EXPECT_TRUE(centreIs(255, 0, 0));
    EXPECT_FALSE(demo->reloader().hasErrors());
}

// F5 reads every file again: a shader or font edited on disk shows once it has taken over, also
// when nothing but the bytes changed (a save in place, the watcher's reloads waiting meanwhile).
TEST_F(LiveReloaderTest, F5ShowsAShaderOrFontEditedOnDisk)
{
    // Pixels of the text's colour (white) over the model's red, in the frame's top left quarter.
    const auto textPixels = [&] {
        int lit = 0;
        for (int y = 0; y < 45; ++y) {
            for (int x = 0; x < 80; ++x) {
                lit += demo->demoPixel(x, y).g > 128 ? 1 : 0;
            }
        }
        return lit;
    };
    const std::string font = readBytes(demo->path("fonts/text.ttf"));
    struct Case
    {
        const char* name;
        double time;
        std::function<void()> edit;
        std::function<bool()> shows;
    };
    int textBefore = 0;
    const Case cases[] = {
        {"shader", 1.0,
         [&] { saveFile(demo->path("shaders/toy.330.frag"), solidShader(0.0f, 1.0f, 0.0f), SaveStyle::InPlace); },
         [&] { return centreIs(0, 255, 0); }},
        {"font", 21.0,
         [&] {
             textBefore = textPixels();
             saveFile(demo->path("fonts/text.ttf"), withTallerLine(font), SaveStyle::InPlace);
         },
         [&] { return textPixels() < textBefore * 2 / 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        demo->holdAt(window(), c.time);
        demo->frame(window());
        c.edit();
        demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
        ASSERT_TRUE(demo->runUntil(window(), [&] { return !demo->reloader().isReloadingAll(); }));
        EXPECT_TRUE(c.shows());
        EXPECT_FALSE(demo->reloader().hasErrors()) << demo->reloader().getErrorText().c_str();
    }
}

// F5 builds the programs in use again at once and makes the new parts a slice of each frame (here
// one part a frame) while the old demo plays on; the editor's change of a part in between goes to
// the part that takes its place.
TEST_F(LiveReloaderTest, F5MakesTheNewPartsOverFramesWhileTheOldDemoPlays)
{
    DemoPlayer& player = demo->player();
    LiveReloader& reloader = demo->reloader();
    reloader.setReloadAllSecondsPerFrame(0.0);
    demo->runFor(window(), 0.1);
    DemoPart* const toy = player.demoParts[0];
    saveFile(demo->path("shaders/toy.330.frag"), solidShader(0.0f, 1.0f, 0.0f), SaveStyle::TemporaryAndRename);
    demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
    for (int frame = 0; frame < 2; ++frame) {
        demo->frame(window());
        EXPECT_TRUE(reloader.isReloadingAll());
        EXPECT_EQ(toy, player.demoParts[0]);
        EXPECT_TRUE(centreIs(0, 255, 0)) << "the old part draws, its program built again at once";
    }

    // The late part (blue, from 15 s) made yellow by the editor.
    DemoPart* const late = player.demoParts[1];
    std::unique_ptr<JSONValue> entry(JSON::Parse(
        R"({"name": "late", "type": "halix.clearscreen", "start": 15, "duration": 5, "priority": 2,
            "params": { "clear": { "flag": "ColorDepth", "color": [1, 1, 0, 1] } } })"));
    DemoPart* const made = reloader.recreatePart(window(), late, *entry);
    EXPECT_FALSE(reloader.isReloadingAll()) << "completed first";
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, player.demoParts[1]);
    EXPECT_NE(toy, player.demoParts[0]);
    demo->frame(window());
    EXPECT_TRUE(centreIs(0, 255, 0)) << "the new part, with the shader as saved";
    player.gotoAbsolute(window(), 16.0);
    demo->frame(window());
    EXPECT_TRUE(centreIs(255, 255, 0));
    EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
}

// F5 has the pictures the demo read (the picture part's, the model's texture) decoded by workers
// while the old demo plays: no frame decodes one, and the new parts show them.
TEST_F(LiveReloaderTest, F5DecodesNoPictureInTheFrame)
{
    DemoPlayer& player = demo->player();
    LiveReloader& reloader = demo->reloader();
    demo->writeImage(demo->path("textures/pic.png"), 0, 255, 0);
    demo->writeImage(demo->path("models/quad.png"), 0, 0, 255);
    reloader.noteOwnWrite(demo->path("textures/pic.png").string().c_str());
    reloader.noteOwnWrite(demo->path("models/quad.png").string().c_str());
    const uint64_t decodes = ImageDecoder::getFileDecodesOnThisThread();
    demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
    ASSERT_TRUE(demo->runUntil(window(), [&] { return !reloader.isReloadingAll(); }));
    EXPECT_EQ(decodes, ImageDecoder::getFileDecodesOnThisThread());
    player.gotoAbsolute(window(), 31.0);
    demo->frame(window());
    EXPECT_TRUE(centreIs(0, 255, 0));
    player.gotoAbsolute(window(), 21.0);
    demo->frame(window());
    // The square is lit: its texture's blue, darker.
    const Pixel square = centre();
    EXPECT_TRUE(square.b > 100 && square.r < 30 && square.g < 30) << int(square.r) << " " << int(square.b);
    EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
}

// A save while F5's new demo is being made starts it over: the demo that takes over already has
// the save, and it is not reloaded again after.
TEST_F(LiveReloaderTest, ASaveWhileF5IsUnderWayStartsItOver)
{
    DemoPlayer& player = demo->player();
    LiveReloader& reloader = demo->reloader();
    reloader.setReloadAllSecondsPerFrame(0.0);
    demo->runFor(window(), 0.1);
    DemoPart* const toy = player.demoParts[0];
    HalixTest::captureLog();
    demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
    demo->frame(window());
    ASSERT_TRUE(reloader.isReloadingAll());
    saveFile(demo->path("shaders/toy.330.frag"), solidShader(0.0f, 1.0f, 0.0f), SaveStyle::TemporaryAndRename);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return !reloader.isReloadingAll(); }));
    EXPECT_NE(toy, player.demoParts[0]);
    EXPECT_TRUE(centreIs(0, 255, 0)) << "the new demo took over without the save";
    demo->runFor(window(), 0.2);
    const std::string log = HalixTest::capturedLog();
    EXPECT_EQ(1u, countOf(log, "Reloaded")) << log;
    EXPECT_EQ(1u, countOf(log, "(everything)")) << log;
    EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
}

// F5 whose new overlay cannot be built (its theme broken on disk, the watcher told it was the
// program's own write) changes nothing: the old parts play on, with one line in the strip. The
// mended theme's F5 then takes over.
TEST_F(LiveReloaderTest, F5WhoseOverlayFailsKeepsTheOldDemoWithTheStrip)
{
    makeDemo("live-reload-f5-overlay", ownOverlayDemoText(), true);
    DemoPlayer& player = demo->player();
    LiveReloader& reloader = demo->reloader();
    DemoPart* const toy = player.demoParts[0];
    const std::filesystem::path theme = demo->path("gui/styles/blue-and-white.json");
    const std::string goodTheme = readBytes(theme);
    saveFile(theme, "not a theme", SaveStyle::InPlace);
    reloader.noteOwnWrite(theme.string().c_str());
    HalixTest::captureLog();
    demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
    ASSERT_TRUE(demo->runUntil(window(), [&] { return !reloader.isReloadingAll(); }));
    demo->frame(window());
    const std::string log = HalixTest::capturedLog();
    EXPECT_EQ(toy, player.demoParts[0]) << "the new parts took over";
    EXPECT_TRUE(centreIs(255, 0, 0));
    EXPECT_EQ(1u, countOf(log, "WARNING")) << log;
    EXPECT_EQ(0u, countOf(log, "Reloaded")) << log;
    const std::string strip = reloader.getErrorText().c_str();
    EXPECT_NE(std::string::npos, strip.find("blue-and-white.json")) << strip;
    EXPECT_EQ(std::string::npos, strip.find('\n')) << strip;

    saveFile(theme, goodTheme, SaveStyle::InPlace);
    reloader.noteOwnWrite(theme.string().c_str());
    demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
    ASSERT_TRUE(demo->runUntil(window(), [&] { return !reloader.isReloadingAll(); }));
    EXPECT_NE(toy, player.demoParts[0]);
    EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
}

// While F5's new demo is made over frames, the overlay takes no edit: what it would change is about
// to be replaced. Its undo key does nothing then, and the demo takes over as saved.
TEST_F(LiveReloaderTest, TheOverlayTakesNoEditWhileAWholeReloadIsUnderWay)
{
    DemoPlayer& player = demo->player();
    LiveReloader& reloader = demo->reloader();
    TavorinUi& ui = *demo->app->getUi();
    ui.enableUi = true;
    EditorCommands& commands = *ui.getCommands();
    DemoEditor& editor = commands.getEditor();
    reloader.setReloadAllSecondsPerFrame(0.0);
    player.general.name = "Saved";
    editor.demoSettingsChanged();
    demo->frame(window());
    ASSERT_TRUE(editor.save());
    ASSERT_TRUE(editor.getHistory().canUndo());
    demo->runFor(window(), 0.2);

    ImGui::SetCurrentContext(ui.getImGuiContext());
    ImGuiIO& io = ImGui::GetIO();
    const auto pressUndo = [&] {
        io.AddKeyEvent(ImGuiMod_Ctrl, true);
        io.AddKeyEvent(ImGuiKey_Z, true);
        demo->frame(window());
        io.AddKeyEvent(ImGuiKey_Z, false);
        io.AddKeyEvent(ImGuiMod_Ctrl, false);
        demo->frame(window());
    };
    demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
    demo->frame(window());
    ASSERT_TRUE(reloader.isReloadingAll());
    EXPECT_FALSE(commands.acceptsEdits());
    pressUndo();
    ASSERT_TRUE(reloader.isReloadingAll()) << "one part a frame";
    EXPECT_EQ(UString("Saved"), player.general.name);
    EXPECT_TRUE(editor.getHistory().canUndo());

    ASSERT_TRUE(demo->runUntil(window(), [&] { return !reloader.isReloadingAll(); }));
    demo->frame(window());
    EXPECT_TRUE(commands.acceptsEdits());
    EXPECT_EQ(UString("Saved"), player.general.name);
}

TEST_F(LiveReloaderTest, TheEditorRemakesAPartWithNewParams)
{
    DemoPlayer& player = demo->player();
    DemoPart* late = player.demoParts[1];
    std::unique_ptr<JSONValue> entry(late->getSettings().exportJson());
    const std::string changed = R"({"name": "late", "type": "halix.clearscreen", "start": 0, "duration": 5,
        "priority": 2, "params": { "clear": { "flag": "ColorDepth", "color": [0, 1, 0, 1] } } })";
    std::unique_ptr<JSONValue> parsed(JSON::Parse(changed.c_str()));
    DemoPart* made = demo->reloader().recreatePart(window(), late, *parsed);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, player.demoParts[1]);
    demo->frame(window());
    EXPECT_TRUE(centreIs(0, 255, 0));

    // An entry that cannot be read keeps the part and shows why.
    std::unique_ptr<JSONValue> broken(JSON::Parse(R"({"name": "late", "type": "halix.nosuchpart"})"));
    EXPECT_EQ(nullptr, demo->reloader().recreatePart(window(), made, *broken));
    EXPECT_EQ(made, player.demoParts[1]);
    EXPECT_TRUE(demo->reloader().hasErrors());
}

TEST_F(LiveReloaderTest, TheEditorsOwnSaveIsNotReloadedButALaterSaveFromOutsideIs)
{
    DemoPlayer& player = demo->player();
    // A reload of the demo file puts a newly read tree in the player.
    const JSONValue* loaded = player.json.value;
    DemoEditor& editor = demo->app->getUi()->getCommands()->getEditor();
    ASSERT_TRUE(editor.save());
    demo->runFor(window(), 0.3);
    EXPECT_EQ(loaded, player.json.value);

    saveFile(demo->path("demo.json"), demoText(0.0), SaveStyle::TemporaryAndRename);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 0, 255); }));
    EXPECT_NE(loaded, player.json.value);
    EXPECT_FALSE(demo->reloader().hasErrors());
}

TEST_F(LiveReloaderTest, APartThatCannotLoadWhatItNeedsStaysAsItWasWithTheStripUntilFixed)
{
    struct Case
    {
        const char* name;
        int part;
        const char* file;
        std::string broken;
    };
    const Case cases[] = {
        {"model with a face index out of range", 2, "models/quad.obj", quadObj(9)},
        {"model texture that does not decode", 2, "models/quad.png", "not a picture"},
        {"font that is no font", 3, "fonts/text.ttf", "not a font"},
    };
    DemoPlayer& player = demo->player();
    LiveReloader& reloader = demo->reloader();
    // Held within the parts' time however many frames the worker waits for a core.
    player.playState = PlayState::Paused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.gotoAbsolute(window(), 21.0);
        demo->frame(window());
        demo->app->readRenderFrame(demo->image);
        Image before = demo->image;
        DemoPart* part = player.demoParts[static_cast<size_t>(c.part)];
        const std::string good = readBytes(demo->path(c.file));

        HalixTest::captureLog();
        saveFile(demo->path(c.file), c.broken, SaveStyle::TemporaryAndRename);
        const bool failed = demo->runUntil(window(), [&] { return reloader.hasErrors(); });
        demo->frame(window());
        const std::string log = HalixTest::capturedLog();
        ASSERT_TRUE(failed) << log;
        EXPECT_EQ(part, player.demoParts[static_cast<size_t>(c.part)]);
        demo->app->readRenderFrame(demo->image);
        const Vector2i size = before.getResolutioni();
        ASSERT_EQ(size.x, demo->image.getResolutioni().x);
        ASSERT_EQ(size.y, demo->image.getResolutioni().y);
        const size_t bytes = static_cast<size_t>(size.x) * size.y * 3;
        EXPECT_EQ(0, std::memcmp(before.getPixelData(), demo->image.getPixelData(), bytes))
            << "the part's picture changed";
        const std::string text = reloader.getErrorText().c_str();
        EXPECT_NE(std::string::npos, text.find(std::filesystem::path(c.file).filename().string())) << text;
        EXPECT_EQ(1u, countOf(log, "WARNING")) << log;
        EXPECT_EQ(0u, countOf(log, "ERROR")) << log;
        EXPECT_EQ(0u, countOf(log, "Reloaded")) << log;

        saveFile(demo->path(c.file), good, SaveStyle::InPlace);
        EXPECT_TRUE(demo->runUntil(window(), [&] { return !reloader.hasErrors(); })) << reloader.getErrorText().c_str();
        EXPECT_NE(part, player.demoParts[static_cast<size_t>(c.part)]);
    }
    // The fixed parts draw as they did at first: the model's texture is red.
    player.gotoAbsolute(window(), 21.0);
    demo->frame(window());
    const Pixel middle = centre();
    EXPECT_GT(middle.r, 2 * middle.g + 40);
}

TEST_F(LiveReloaderTest, AnErrorLeavesTheStripWhenTheFileItNamesLoadsAgainAfterF5)
{
    LiveReloader& reloader = demo->reloader();
    saveFile(demo->path("shaders/toy.330.frag"), "#version 330 core\nvoid main() { oops }\n", SaveStyle::InPlace);
    demo->app->handleEvent(window(), FrameTimestamp(), Event::key(0, 0x4000003E, 62, 0, true, false));
    ASSERT_TRUE(reloader.hasErrors());
    EXPECT_NE(std::string::npos, std::string(reloader.getErrorText().c_str()).find("toy.330.frag"));
    demo->runFor(window(), 0.1);

    saveFile(demo->path("shaders/toy.330.frag"), solidShader(0.0f, 0.0f, 1.0f), SaveStyle::TemporaryAndRename);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 0, 255); }));
    EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
}

TEST_F(LiveReloaderTest, TheOverlaysIconAtlasesStayWatchedAfterTheOverlayIsRebuilt)
{
    LiveReloader& reloader = demo->reloader();
    const std::filesystem::path data = std::filesystem::path(File::getBasePath().c_str()) / "data";
    const std::vector<UString> theme{(data / "gui/styles/blue-and-white.json").c_str()};
    const std::vector<UString> icons{(data / "gui/icons/icon-av-white.png").c_str()};
    // The theme's reload rebuilds the overlay; the icon atlases' pictures are still its files after.
    HalixTest::captureLog();
    reloader.reloadFiles(window(), theme);
    reloader.reloadFiles(window(), icons);
    const std::string log = HalixTest::capturedLog();
    EXPECT_EQ(2u, countOf(log, "(overlay)")) << log;
    EXPECT_EQ(0u, countOf(log, "(nothing)")) << log;
}

TEST_F(LiveReloaderTest, AFileReadThroughALinkReloadsWhenTheLinkOrItsTargetChanges)
{
    demo->holdAt(window(), 31.0);
    demo->frame(window());
    ASSERT_TRUE(centreIs(255, 0, 0));
    std::filesystem::create_directories(demo->path("elsewhere"));
    demo->writeImage(demo->path("elsewhere/picture.png"), 0, 255, 0);

    // The picture's name becomes a link to a file in another folder.
    std::filesystem::create_symlink(demo->path("elsewhere/picture.png"), demo->path("textures/pic.link~"));
    std::filesystem::rename(demo->path("textures/pic.link~"), demo->path("textures/pic.png"));
    ASSERT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 255, 0); }));

    // The target is saved as editors do, in its own folder.
    const std::filesystem::path temporary = demo->path("elsewhere/picture.new.png");
    demo->writeImage(temporary, 0, 0, 255);
    std::filesystem::rename(temporary, demo->path("elsewhere/picture.png"));
    EXPECT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 0, 255); }));
    EXPECT_FALSE(demo->reloader().hasErrors()) << demo->reloader().getErrorText().c_str();
}

// The window's pixels after the last frame, bottom row first.
std::vector<uint8_t> screenPixels(IWindowOpengl& window)
{
    const Vector2i size = window.getDrawableSize();
    std::vector<uint8_t> pixels(static_cast<size_t>(size.x) * size.y * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels of the fallback texture's magenta, drawn for a picture that cannot be loaded.
size_t fallbackPixels(const std::vector<uint8_t>& rgba)
{
    size_t count = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        count += rgba[i] > 200 && rgba[i + 1] < 60 && rgba[i + 2] > 200 ? 1 : 0;
    }
    return count;
}

// An overlay file that cannot be used keeps the overlay as it was (no fallback icons, no default
// font) with the strip, one WARNING and no "Reloaded" line; the file saved mended clears it.
TEST_F(LiveReloaderTest, ABrokenOverlayFileKeepsTheOverlayAsItWasWithTheStripUntilFixed)
{
    makeDemo("live-reload-overlay", ownOverlayDemoText(), true);
    LiveReloader& reloader = demo->reloader();
    demo->runFor(window(), 0.2);
    // The start of the menu bar up to its "F", drawn in the overlay's font and theme. The frame time
    // is right-aligned in the bar: at 20 characters ("100.00 ms (10.0 FPS)", a slow frame on a busy
    // machine) it reaches from the right edge of this small window to column 20.
    const Vector2i size = window().getDrawableSize();
    const auto menuBar = [&size](const std::vector<uint8_t>& rgba) {
        std::string rows;
        for (int y = size.y - 12; y < size.y; ++y) {
            rows.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y) * size.x * 4, 19 * 4);
        }
        return rows;
    };
    const std::vector<uint8_t> good = screenPixels(window());
    ASSERT_EQ(0u, fallbackPixels(good));

    struct Case
    {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"icon atlas picture", "gui/icons/icon-av-white.png"},
        {"font", "gui/fonts/RobotoCondensed-Regular.ttf"},
        {"theme", "gui/styles/blue-and-white.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string goodBytes = readBytes(demo->path(c.file));
        const std::vector<uint8_t> before = screenPixels(window());
        HalixTest::captureLog();
        saveFile(demo->path(c.file), "not what it should be", SaveStyle::TemporaryAndRename);
        ASSERT_TRUE(demo->runUntil(window(), [&] { return reloader.hasErrors(); }));
        demo->frame(window());
        const std::string log = HalixTest::capturedLog();
        EXPECT_EQ(1u, countOf(log, "WARNING")) << log;
        EXPECT_EQ(0u, countOf(log, "ERROR")) << log;
        EXPECT_EQ(0u, countOf(log, "Reloaded")) << log;
        const std::string strip = reloader.getErrorText().c_str();
        EXPECT_NE(std::string::npos, strip.find(std::filesystem::path(c.file).filename().string())) << strip;
        // One line, as for any other file: no exception's origin or type lines.
        EXPECT_EQ(std::string::npos, strip.find('\n')) << strip;
        EXPECT_EQ(0u, countOf(log, "Origin:")) << log;
        const std::vector<uint8_t> broken = screenPixels(window());
        EXPECT_EQ(0u, fallbackPixels(broken));
        EXPECT_EQ(menuBar(before), menuBar(broken)) << "the menu bar's text changed";
        // The strip shows under the menu bar.
        EXPECT_TRUE(near(LiveReloadDemo::screenPixel(window(), 150, 40), 140, 0, 0, 30));

        saveFile(demo->path(c.file), goodBytes, SaveStyle::InPlace);
        EXPECT_TRUE(demo->runUntil(window(), [&] { return !reloader.hasErrors(); })) << reloader.getErrorText().c_str();
        // A new overlay's windows settle in their first frames.
        demo->runFor(window(), 0.2);
    }
    const std::vector<uint8_t> mended = screenPixels(window());
    EXPECT_EQ(0u, fallbackPixels(mended));
    EXPECT_EQ(menuBar(good), menuBar(mended));
}

// Unsaved edits are never reloaded away: an outside change of the demo file is held back, the demo
// plays on with the edits and the overlay asks what to do.
TEST_F(LiveReloaderTest, AnOutsideChangeOverUnsavedEditsIsHeldBackAndAsked)
{
    DemoPlayer& player = demo->player();
    TavorinUi& ui = *demo->app->getUi();
    ui.enableUi = true;
    DemoEditor& editor = ui.getCommands()->getEditor();
    player.general.name = "Mine";
    editor.demoSettingsChanged();
    demo->frame(window());
    ASSERT_TRUE(editor.isModified());
    const JSONValue* loaded = player.json.value;

    saveFile(demo->path("demo.json"), demoText(0.0), SaveStyle::TemporaryAndRename);
    demo->runFor(window(), 0.5);
    EXPECT_EQ(loaded, player.json.value);
    EXPECT_EQ(UString("Mine"), player.general.name);
    EXPECT_TRUE(editor.isModified());
    ImGui::SetCurrentContext(ui.getImGuiContext());
    ASSERT_EQ(1, ImGui::GetCurrentContext()->OpenPopupStack.Size);
    EXPECT_STREQ("Changed on disk", ImGui::GetCurrentContext()->OpenPopupStack.back().Window->Name);
}

// Live GL objects of the current context: the names up to one past the newest of each kind that
// name an object.
size_t liveGlObjects()
{
    struct Kind {
        // Makes and deletes one object, returning its name: the newest name given out.
        GLuint (*newest)();
        GLboolean (*isName)(GLuint);
    };
    const Kind kinds[] = {
        {[] { GLuint n = 0; glGenTextures(1, &n); glDeleteTextures(1, &n); return n; },
         [](GLuint n) { return glIsTexture(n); }},
        {[] { GLuint n = 0; glGenBuffers(1, &n); glDeleteBuffers(1, &n); return n; },
         [](GLuint n) { return glIsBuffer(n); }},
        {[] { GLuint n = 0; glGenVertexArrays(1, &n); glDeleteVertexArrays(1, &n); return n; },
         [](GLuint n) { return glIsVertexArray(n); }},
        {[] { GLuint n = 0; glGenFramebuffers(1, &n); glDeleteFramebuffers(1, &n); return n; },
         [](GLuint n) { return glIsFramebuffer(n); }},
        {[] { const GLuint n = glCreateProgram(); glDeleteProgram(n); return n; },
         [](GLuint n) { return static_cast<GLboolean>(glIsProgram(n) || glIsShader(n)); }},
    };
    size_t count = 0;
    for (const Kind& kind : kinds) {
        const GLuint end = kind.newest() + 64;
        for (GLuint name = 1; name < end; ++name) {
            count += kind.isName(name) ? 1 : 0;
        }
    }
    return count;
}

size_t residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

TEST_F(LiveReloaderTest, RepeatedReloadsLeaveMemoryAndGlObjectsFlat)
{
#if defined(__SANITIZE_ADDRESS__)
    // Leak detection at exit finds what the counts cannot; fewer rounds keep the build fast.
    const int shaderReloads = 100;
    const int partReloads = 20;
#else
    const int shaderReloads = 1000;
    const int partReloads = 200;
#endif
    DemoPlayer& player = demo->player();
    player.gotoAbsolute(window(), 31.0);
    LiveReloader& reloader = demo->reloader();
    const std::vector<UString> shader{demo->path("shaders/toy.330.frag").c_str()};
    const std::vector<UString> texture{demo->path("textures/pic.png").c_str()};
    // Warm-up: the driver's and the allocator's first-use growth.
    for (int i = 0; i < 20; ++i) {
        reloader.reloadFiles(window(), shader);
        reloader.reloadFiles(window(), texture);
        demo->frame(window());
    }
    const size_t objectsBefore = liveGlObjects();
    const size_t memoryBefore = residentKilobytes();
    for (int i = 0; i < shaderReloads; ++i) {
        reloader.reloadFiles(window(), shader);
        if (i % partReloads == 0) {
            demo->frame(window());
        }
    }
    for (int i = 0; i < partReloads; ++i) {
        reloader.reloadFiles(window(), texture);
        demo->frame(window());
    }
    EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
    EXPECT_EQ(objectsBefore, liveGlObjects());
#if !defined(__SANITIZE_ADDRESS__)
    // A leak of a program's or a part's smallest allocation per reload would show several MB.
    // (The sanitizer keeps freed memory in quarantine: there its leak check at exit stands in.)
    EXPECT_LT(residentKilobytes(), memoryBefore + 4096) << "before " << memoryBefore << " KB";
#else
    (void)memoryBefore;
#endif
    EXPECT_TRUE(centreIs(255, 0, 0));
}

} // namespace

