// Live reload of saved fonts and models: their atlases are built and their files parsed on a
// worker, never in a frame, from the first save after the demo starts on, and the part made again
// links no program and makes no atlas texture in the frame; a broken one keeps the part that has the last good version, with
// one line in the strip, again without a read in the frame. The same holds for the beats file.

#include <Halix/Tavorin/Reload/LiveReloader.h>

#include <Halix/Font/PreparedFonts.h>
#include <Halix/Model/PreparedModels.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/FileWatcher.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>

#include "CapturedLog.h"
#include "support/LiveReloadDemo.h"

#include <GlHarness.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Halix;

namespace {

// A demo of 40 seconds with the "demoparts" entries `parts`; the overlay hidden.
std::string demoOf(const char* parts)
{
    return std::string(R"({
  "format": "Tavorin04",
  "paths": { "music": "../music", "textures": "textures", "shaders": "shaders", "shadersHalix": "../shaders/halix",
             "models": "models", "fonts": "fonts",
             "gui": "../gui", "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "name": "Prepared test", "music": "tavorin.wav", "targetFps": 30, "duration": 40 },
  "debug": { "playMode": "Development", "debugMode": "Fullscreen" },
  "demoparts": [
)") + parts + "\n  ]\n}";
}

// A text part, an OBJ model and a glTF model, all over the whole demo.
const char* const preparedParts = R"(
    { "name": "obj", "type": "halix.object3d", "start": 0, "duration": 40, "priority": 1,
      "params": { "model": "quad.obj" } },
    { "name": "gltf", "type": "halix.object3d", "start": 0, "duration": 40, "priority": 2,
      "params": { "model": "tri.gltf" } },
    { "name": "text", "type": "halix.truetype", "start": 0, "duration": 40, "priority": 3,
      "params": { "clear": { "flag": "None" }, "text": "Text", "relativePosition": [0.5, 0.5],
                  "font": { "source": "text.ttf", "pixelHeight": 32 } } })";

// A square in front of the part's own camera, of the colour `kd`.
std::string preparedQuadObj(const char* kd)
{
    return std::string("mtllib quad.mtl\nv -2 -2 0\nv 2 -2 0\nv 2 2 0\nv -2 2 0\nvn 0 0 1\nusemtl quad\n"
                       "f 1//1 2//1 3//1\nf 1//1 3//1 4//1\n") +
           "# " + kd + "\n";
}

// The positions and indices of a triangle over the whole view, as a glTF buffer.
std::string preparedTriangleBuffer()
{
    const float positions[] = {-20, -20, 0, 20, -20, 0, 0, 20, 0};
    const uint16_t indices[] = {0, 1, 2, 0};
    std::string bytes(reinterpret_cast<const char*>(positions), sizeof(positions));
    bytes.append(reinterpret_cast<const char*>(indices), sizeof(indices));
    return bytes;
}

// One triangle, its positions and indices in a buffer held in the file or, by `bufferUri`, beside it.
std::string preparedTriangleGltf(const char* baseColor,
                                 const char* bufferUri = "data:application/octet-stream;base64,"
                                                         "AACgwQAAoMEAAAAAAACgQQAAoMEAAAAAAAAAAAAAoEEAAAAAAAABAAIAAAA=")
{
    return std::string(R"({ "asset": { "version": "2.0" }, "scene": 0, "scenes": [ { "nodes": [0] } ],
  "nodes": [ { "mesh": 0 } ],
  "meshes": [ { "primitives": [ { "attributes": { "POSITION": 0 }, "indices": 1, "material": 0 } ] } ],
  "materials": [ { "pbrMetallicRoughness": { "baseColorFactor": )") +
           baseColor + R"( } } ],
  "buffers": [ { "byteLength": 44, "uri": ")" + bufferUri + R"(" } ],
  "bufferViews": [ { "buffer": 0, "byteOffset": 0, "byteLength": 36 }, { "buffer": 0, "byteOffset": 36, "byteLength": 6 } ],
  "accessors": [ { "bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [-20, -20, 0], "max": [20, 20, 0] },
                 { "bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR" } ] }
)";
}

std::string preparedFontBytes()
{
    std::ifstream in(std::filesystem::path(File::getBasePath().c_str()) / "data/fonts/RobotoCondensed-Regular.ttf",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The font's bytes with `padding` zero bytes after its tables: the same glyphs from other bytes,
// so that no atlas of a live font can stand in for the new one.
std::string paddedFont(size_t padding)
{
    std::string font = preparedFontBytes();
    font.append(padding, '\0');
    return font;
}

class LiveReloaderPreparedTest : public LiveReloadGlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        demo = std::make_unique<LiveReloadDemo>("live-reload-prepared", demoOf(preparedParts));
        demo->write("models/quad.obj", preparedQuadObj("first"));
        demo->write("models/quad.mtl", "newmtl quad\nKd 1 0 0\n");
        demo->write("models/tri.gltf", preparedTriangleGltf("[0, 1, 0, 1]"));
        demo->write("models/tri.bin", preparedTriangleBuffer());
        demo->write("fonts/text.ttf", preparedFontBytes());
        demo->create(window());
        demo->frame(window());
    }


    // What the frame's thread built or parsed itself so far.
    static uint64_t readsInTheFrame()
    {
        return PreparedFonts::getAtlasBuildsOnThisThread() + PreparedModels::getFileParsesOnThisThread();
    }

    struct Save
    {
        const char* name;
        const char* file;
        size_t part;
        std::string content;
        // What the strip says of it, when it is broken.
        const char* reason;
    };
};

// A saved beats file is read once, parsed on a worker: the frame parses nothing, and the beats are
// loaded once, whatever way it was saved. One that does not parse fails from the worker, again
// without a parse in the frame, and the beats in use stay.
TEST_F(LiveReloaderPreparedTest, ASavedBeatsFileIsReadOnceOnAWorker)
{
    struct Case
    {
        const char* name;
        SaveStyle style;
        // The beats per bar saved, 0 for a file that does not parse.
        int beatsPerBar;
    };
    const Case cases[] = {
        {"renamed over it", SaveStyle::TemporaryAndRename, 3},
        {"broken", SaveStyle::TemporaryAndRename, 0},
        {"written in place", SaveStyle::InPlace, 5},
    };
    const auto beats = [](int beatsPerBar) {
        return R"({ "bpm": 120, "beatOffset": 0, "frameRate": 10, "beatsPerBar": )" + std::to_string(beatsPerBar) +
               R"(, "kick": [0, 1], "mid": [0], "high": [0] })";
    };
    demo = std::make_unique<LiveReloadDemo>("live-reload-beats", "");
    std::string text = demoOf(R"(
    { "name": "clear", "type": "halix.clearscreen", "start": 0, "duration": 40,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 0, 1, 1] } } })");
    // Named from the music folder, as every beats file is.
    const std::string beatsName = "../" + demo->folder.filename().string() + "/beats.json";
    const std::string music = "\"music\": \"tavorin.wav\",";
    text.replace(text.find(music), music.size(), music + " \"beats\": \"" + beatsName + "\",");
    demo->write("demo.json", text);
    demo->write("beats.json", beats(4));
    demo->create(window());
    demo->frame(window());
    ASSERT_EQ(4, BeatClock::instance().state().beatsPerBar);
    LiveReloader& reloader = demo->reloader();
    const std::string file = FileWatcher::canonicalPath(demo->path("beats.json").c_str()).c_str();
    int inUse = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        HalixTest::captureLog();
        const uint64_t parses = JsonHelper::getFileParsesOnThisThread();
        saveFile(demo->path("beats.json"), c.beatsPerBar > 0 ? beats(c.beatsPerBar) : "{ \"bpm\": 1", c.style);
        const bool done = demo->runUntil(window(), [&] {
            log += HalixTest::capturedLog();
            HalixTest::captureLog();
            return c.beatsPerBar > 0 ? log.find("Reloaded " + file) != std::string::npos : reloader.hasErrors();
        }, 600.0);
        demo->frame(window());
        log += HalixTest::capturedLog();
        EXPECT_TRUE(done) << log;
        EXPECT_EQ(parses, JsonHelper::getFileParsesOnThisThread()) << "parsed in the frame";
        if (c.beatsPerBar > 0) {
            inUse = c.beatsPerBar;
            EXPECT_EQ(1u, countOf(log, "Reloaded " + file + " (beats) in")) << log;
            EXPECT_EQ(1u, countOf(log, "BeatClock loading beats")) << log;
            EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
        } else {
            EXPECT_NE(std::string::npos, std::string(reloader.getErrorText().c_str()).find("beats.json"))
                << reloader.getErrorText().c_str();
            EXPECT_EQ(0u, countOf(log, "BeatClock loading beats")) << log;
        }
        EXPECT_EQ(inUse, BeatClock::instance().state().beatsPerBar);
    }
}

// The font is saved first (the first save after the start) and again after the models.
TEST_F(LiveReloaderPreparedTest, ASavedFontOrModelIsMadeAgainWithoutABuildOrParseInTheFrame)
{
    const Save saves[] = {
        {"font", "fonts/text.ttf", 2, paddedFont(64), ""},
        {"OBJ model", "models/quad.obj", 0, preparedQuadObj("second"), ""},
        {"glTF model, its buffer in a file", "models/tri.gltf", 1, preparedTriangleGltf("[0, 0, 1, 1]", "tri.bin"), ""},
        {"glTF buffer", "models/tri.bin", 1, preparedTriangleBuffer(), ""},
        {"font again", "fonts/text.ttf", 2, paddedFont(128), ""},
    };
    DemoPlayer& player = demo->player();
    LiveReloader& reloader = demo->reloader();
    // Held within the parts' time, however many frames the reloads wait for a core: past the
    // demo's end no part draws, and the frame read would be the last one drawn before it.
    player.playState = PlayState::Paused;
    for (const Save& save : saves) {
        SCOPED_TRACE(save.name);
        const DemoPart* before = player.demoParts[save.part];
        const uint64_t reads = readsInTheFrame();
        const uint64_t links = ShaderProgram::getLinksOnThisThread();
        const uint64_t textures = PreparedFonts::getAtlasTexturesMadeOnThisThread();
        HalixTest::captureLog();
        saveFile(demo->path(save.file), save.content, SaveStyle::TemporaryAndRename);
        EXPECT_TRUE(demo->runUntil(window(), [&] { return player.demoParts[save.part] != before; }));
        demo->runFor(window(), 0.1);
        const std::string log = HalixTest::capturedLog();
        EXPECT_EQ(reads, readsInTheFrame()) << "built or parsed in the frame";
        EXPECT_EQ(links, ShaderProgram::getLinksOnThisThread()) << "a program linked in the frame";
        EXPECT_EQ(textures, PreparedFonts::getAtlasTexturesMadeOnThisThread()) << "an atlas texture made in the frame";
        EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
        EXPECT_EQ(1u, countOf(log, "Reloaded")) << log;
    }
    // The glTF triangle over the whole view, saved blue, is drawn from the arrays made for it.
    const Pixel side = demo->demoPixel(20, 70);
    EXPECT_GT(side.b, 2 * side.g + 40) << int(side.r) << " " << int(side.g) << " " << int(side.b);
}

TEST_F(LiveReloaderPreparedTest, ABrokenFontOrModelKeepsTheLastGoodWithOneLineAndNoReadInTheFrame)
{
    const Save broken[] = {
        {"font that is no font", "fonts/text.ttf", 2, "not a font", "Cannot use font file"},
        {"OBJ with a face past its vertices", "models/quad.obj", 0, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n",
         "Cannot load model"},
        {"glTF cut short", "models/tri.gltf", 1, preparedTriangleGltf("[0, 0, 1, 1]").substr(0, 120),
         "Cannot load model"},
    };
    DemoPlayer& player = demo->player();
    LiveReloader& reloader = demo->reloader();
    for (const Save& save : broken) {
        SCOPED_TRACE(save.name);
        const DemoPart* before = player.demoParts[save.part];
        std::ifstream in(demo->path(save.file), std::ios::binary);
        const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const uint64_t reads = readsInTheFrame();
        HalixTest::captureLog();
        saveFile(demo->path(save.file), save.content, SaveStyle::TemporaryAndRename);
        ASSERT_TRUE(demo->runUntil(window(), [&] { return reloader.hasErrors(); }));
        demo->runFor(window(), 0.1);
        const std::string log = HalixTest::capturedLog();
        EXPECT_EQ(reads, readsInTheFrame()) << "read again in the frame";
        EXPECT_EQ(before, player.demoParts[save.part]) << "the last good part is not kept";
        const std::string strip = reloader.getErrorText().c_str();
        EXPECT_EQ(std::string::npos, strip.find('\n')) << strip;
        EXPECT_NE(std::string::npos, strip.find(save.reason)) << strip;
        EXPECT_NE(std::string::npos, strip.find(std::filesystem::path(save.file).filename().string())) << strip;
        EXPECT_EQ(1u, countOf(log, "WARNING")) << log;
        EXPECT_EQ(0u, countOf(log, "Reloaded")) << log;

        saveFile(demo->path(save.file), good, SaveStyle::TemporaryAndRename);
        EXPECT_TRUE(demo->runUntil(window(), [&] { return !reloader.hasErrors(); }))
            << reloader.getErrorText().c_str();
        EXPECT_NE(before, player.demoParts[save.part]);
    }
}

// Two text parts of one font, the lower one's fill from a section file: the parts share no program
// when their shaders differ, and a save of the section draws the lower text in the saved colour
// while the upper one stays as it was.
TEST_F(LiveReloaderPreparedTest, ASavedFillSectionGivesItsTextPartAProgramOfItsOwn)
{
    demo.reset();
    demo = std::make_unique<LiveReloadDemo>("live-reload-fill", demoOf(R"(
    { "name": "plain", "type": "halix.truetype", "start": 0, "duration": 40, "priority": 1,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 0, 0, 1] }, "text": "HHHH",
                  "relativePosition": [0.5, 0.25], "font": { "source": "text.ttf", "pixelHeight": 32 } } },
    { "name": "filled", "type": "halix.truetype", "start": 0, "duration": 40, "priority": 2,
      "params": { "clear": { "flag": "None" }, "text": "HHHH", "relativePosition": [0.5, 0.75],
                  "fillShader": "fill.glsl", "font": { "source": "text.ttf", "pixelHeight": 32 } } })"));
    const auto fill = [](const char* rgb) {
        return std::string("    fillColor = vec4(") + rgb + ", d > 0.5 ? 1.0 : 0.0);\n";
    };
    demo->write("fonts/text.ttf", preparedFontBytes());
    demo->write("shaders/fill.glsl", fill("1.0, 0.0, 0.0"));
    demo->create(window());
    demo->frame(window());
    // Lit pixels of the upper or lower half by colour: white, red, blue.
    struct Lit
    {
        int white = 0, red = 0, blue = 0;
    };
    const auto lit = [&](int top) {
        Lit count;
        for (int y = top; y < top + 45; ++y) {
            for (int x = 0; x < 160; ++x) {
                const Pixel p = demo->demoPixel(x, y);
                count.white += p.r > 160 && p.g > 160 && p.b > 160 ? 1 : 0;
                count.red += p.r > 160 && p.g < 60 && p.b < 60 ? 1 : 0;
                count.blue += p.b > 160 && p.r < 60 && p.g < 60 ? 1 : 0;
            }
        }
        return count;
    };
    const Lit upper = lit(0);
    const Lit lower = lit(45);
    EXPECT_GT(upper.white, 20);
    EXPECT_EQ(0, upper.red + upper.blue);
    EXPECT_GT(lower.red, 20);
    EXPECT_EQ(0, lower.white + lower.blue);

    DemoPlayer& player = demo->player();
    const DemoPart* plain = player.demoParts[0];
    const DemoPart* filled = player.demoParts[1];
    saveFile(demo->path("shaders/fill.glsl"), fill("0.0, 0.0, 1.0"), SaveStyle::TemporaryAndRename);
    ASSERT_TRUE(demo->runUntil(window(), [&] { return player.demoParts[1] != filled; }));
    demo->frame(window());
    EXPECT_EQ(plain, player.demoParts[0]);
    EXPECT_FALSE(demo->reloader().hasErrors()) << demo->reloader().getErrorText().c_str();
    const Lit upperAfter = lit(0);
    const Lit lowerAfter = lit(45);
    EXPECT_EQ(upper.white, upperAfter.white);
    EXPECT_EQ(0, upperAfter.red + upperAfter.blue);
    EXPECT_GT(lowerAfter.blue, 20);
    EXPECT_EQ(0, lowerAfter.white + lowerAfter.red);
}

} // namespace
