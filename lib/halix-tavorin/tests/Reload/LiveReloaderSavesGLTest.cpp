// Live reload of files saved the ways slow or hasty writers save them: a picture saved again while
// its first decode runs, or written in place with pauses, is never decoded in the frame and never
// reported half-written; a model or material library cut short is refused with the last good one
// kept; a model's material library or picture saved has the model parsed off the frame; links
// retargeted as `ln -sfn` does are followed.

#include <Halix/Tavorin/Reload/LiveReloader.h>

#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/Model/PreparedModels.h>
#include <Halix/System/FileWatcher.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>

#include "CapturedLog.h"
#include "support/LiveReloadDemo.h"

#include <GlHarness.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

using namespace Halix;

namespace {

// A picture over the whole demo, a textured square over it from 20 s to 30 s, a shader part from
// 30 s; the overlay hidden.
const char* const savesDemoText = R"({
  "format": "Tavorin04",
  "paths": { "music": "../music", "textures": "textures", "shaders": "shaders", "shadersHalix": "../shaders/halix",
             "models": "models", "fonts": "fonts",
             "gui": "../gui", "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "name": "Saves test", "music": "tavorin.wav", "targetFps": 30, "duration": 40 },
  "debug": { "playMode": "Development", "debugMode": "Fullscreen" },
  "demoparts": [
    { "name": "picture", "type": "halix.imageviewer", "start": 0, "duration": 40, "priority": 1,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 0, 0, 1] }, "texture": { "source": "pic.png" },
                  "refScale": "ViewportSize", "relSize": [1, 1] } },
    { "name": "model", "type": "halix.object3d", "start": 20, "duration": 10, "priority": 4,
      "params": { "model": "quad.obj" } },
    { "name": "toy", "type": "halix.shadertoy", "start": 30, "duration": 10, "priority": 5,
      "params": { "shader": { "fragment": "link.330.frag" }, "channel": [] } }
  ]
})";

// A square in front of the part's own camera, wider than its view, textured with quad.png.
const char* const savesQuadObj = "mtllib quad.mtl\nv -20 -20 0\nv 20 -20 0\nv 20 20 0\nv -20 20 0\n"
                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\nusemtl quad\n"
                                 "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n";

// The bytes of a one-colour PNG of `side` x `side` pixels.
std::string pngOf(const std::filesystem::path& scratch, int side, float r, float g, float b)
{
    Image picture;
    picture.create(Vector2i(side, side), false, AspectRatio(), RgbaColorf(r, g, b, 1));
    EXPECT_TRUE(picture.saveToFile(scratch.c_str(), ImageSaveFormat::Png, false));
    std::ifstream in(scratch, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(scratch);
    return bytes;
}

class LiveReloaderSavesTest : public LiveReloadGlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        demo = std::make_unique<LiveReloadDemo>("live-reload-saves", savesDemoText);
        writeFiles();
        demo->create(window());
        demo->frame(window());
    }

    void writeFiles()
    {
        std::filesystem::create_directories(demo->path("textures"));
        demo->writeImage(demo->path("textures/pic.png"), 255, 0, 0);
        demo->write("models/quad.obj", savesQuadObj);
        demo->write("models/quad.mtl", "newmtl quad\nKd 1 1 1\nmap_Kd quad.png\n");
        demo->writeImage(demo->path("models/quad.png"), 255, 0, 0);
        demo->write("shaders/red.330.frag", solidShader(1.0f, 0.0f, 0.0f));
        demo->write("shaders/green.330.frag", solidShader(0.0f, 1.0f, 0.0f));
        std::filesystem::create_symlink("red.330.frag", demo->path("shaders/link.330.frag"));
    }

    bool centreIs(int r, int g, int b) { return near(demo->demoPixel(80, 45), r, g, b); }
};

// The picture's new content is read only once complete and decoded on a worker: the frame neither
// decodes it (it keeps drawing the old picture until the new one is ready) nor shows an error for
// a file caught half-written.
TEST_F(LiveReloaderSavesTest, APictureSavedAgainOrWrittenSlowlyIsNeverDecodedInTheFrameNorReportedHalfWritten)
{
    struct Case
    {
        const char* name;
        // Writes `first` then `last` under `file`, running frames (`run`) between the steps.
        void (*save)(const std::filesystem::path& file, const std::string& first, const std::string& last,
                     const std::function<void(double)>& run);
    };
    const Case cases[] = {
        {"saved again while its first save is decoded",
         [](const std::filesystem::path& file, const std::string& first, const std::string& last,
            const std::function<void(double)>& run) {
             saveFile(file, first, SaveStyle::TemporaryAndRename);
             // The first save is seen and its decode started.
             run(0.0);
             saveFile(file, last, SaveStyle::TemporaryAndRename);
         }},
        {"written in place in pieces, with pauses longer than frames",
         [](const std::filesystem::path& file, const std::string&, const std::string& last,
            const std::function<void(double)>& run) {
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             const size_t piece = last.size() / 3 + 1;
             for (size_t at = 0; at < last.size(); at += piece) {
                 out.write(last.data() + at, static_cast<std::streamsize>(std::min(piece, last.size() - at)));
                 out.flush();
                 run(0.12);
             }
         }},
        {"deleted, then created and written with a pause",
         [](const std::filesystem::path& file, const std::string&, const std::string& last,
            const std::function<void(double)>& run) {
             std::filesystem::remove(file);
             std::ofstream out(file, std::ios::binary);
             out.write(last.data(), static_cast<std::streamsize>(last.size() / 2));
             out.flush();
             run(0.12);
             out.write(last.data() + last.size() / 2, static_cast<std::streamsize>(last.size() - last.size() / 2));
         }},
    };
    LiveReloader& reloader = demo->reloader();
    demo->holdAt(window(), 5.0);
    demo->frame(window());
    ASSERT_TRUE(centreIs(255, 0, 0));
    bool errorShown = false;
    const std::function<void(double)> run = [&](double seconds) {
        demo->frame(window());
        errorShown = errorShown || reloader.hasErrors();
        if (seconds > 0.0) {
            demo->runUntil(window(), [&] {
                errorShown = errorShown || reloader.hasErrors();
                return false;
            }, seconds);
        }
    };
    bool green = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Large enough that its decode takes a few frames; the pieces end mid-way in its data.
        const std::string first = pngOf(demo->path("first.png"), 1024, 0, 0, 1);
        const std::string last = pngOf(demo->path("last.png"), 1024, green ? 0.0f : 1.0f, green ? 1.0f : 0.0f, 0);
        HalixTest::captureLog();
        const uint64_t decodesBefore = ImageDecoder::getFileDecodesOnThisThread();
        errorShown = false;
        c.save(demo->path("textures/pic.png"), first, last, run);
        const bool shown = demo->runUntil(window(), [&] {
            errorShown = errorShown || reloader.hasErrors();
            return green ? centreIs(0, 255, 0) : centreIs(255, 0, 0);
        });
        // Later saves reported late would show here.
        run(0.2);
        const std::string log = HalixTest::capturedLog();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(green ? centreIs(0, 255, 0) : centreIs(255, 0, 0));
        EXPECT_EQ(decodesBefore, ImageDecoder::getFileDecodesOnThisThread()) << "decoded in the frame";
        EXPECT_FALSE(errorShown) << reloader.getErrorText().c_str();
        EXPECT_EQ(0u, countOf(log, "WARNING")) << log;
        EXPECT_LE(1u, countOf(log, "Reloaded")) << log;
        green = !green;
    }
}

// A writer that stops half-way, for longer than the quiet period, is not read half-written: one
// that keeps the file open is waited for until it closes it; one that closed it and opens it again
// to write the rest cannot be told from a finished save, and its failure is held back while the
// file is not quiet. Either way no error shows, and the whole file is reloaded once.
TEST_F(LiveReloaderSavesTest, AFileLeftHalfWrittenForAWhileIsNotReportedBroken)
{
    enum class Writer { KeepsItOpen, ClosesAndAppends };
    struct Case
    {
        const char* name;
        const char* file;
        double time;
        std::string whole;
        Writer writer;
        // The frame shows the whole file (null: the reload's line is enough).
        std::function<bool()> shows;
    };
    std::string demoSaved = savesDemoText;
    demoSaved.replace(demoSaved.find("Saves test"), 10, "Saves test, saved");
    std::string demoSavedAgain = savesDemoText;
    demoSavedAgain.replace(demoSavedAgain.find("Saves test"), 10, "Saves test, saved again");
    const Case cases[] = {
        {"shader kept open", "shaders/link.330.frag", 31.0, solidShader(0.0f, 1.0f, 0.0f), Writer::KeepsItOpen,
         [this] { return centreIs(0, 255, 0); }},
        {"demo file kept open", "demo.json", 5.0, demoSaved, Writer::KeepsItOpen, nullptr},
        {"picture kept open", "textures/pic.png", 5.0, pngOf(demo->path("green.png"), 64, 0, 1, 0),
         Writer::KeepsItOpen, [this] { return centreIs(0, 255, 0); }},
        {"demo file closed and appended to", "demo.json", 5.0, demoSavedAgain, Writer::ClosesAndAppends, nullptr},
    };
    LiveReloader& reloader = demo->reloader();
    const FileWatcher& watcher = reloader.getWatcher();
    // Long enough to reach only where nothing else ends a wait: a hang.
    const double hang = 600.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UString name = FileWatcher::canonicalPath(demo->path(c.file).c_str());
        demo->player().gotoAbsolute(window(), c.time);
        demo->frame(window());
        // Short for a writer kept open (old behaviour: read once quiet, long before the rest
        // comes); never over for one that closed half-way, so that only its append ends the wait.
        reloader.setQuietPeriod(c.writer == Writer::KeepsItOpen ? 0.02 : hang);
        std::string log;
        HalixTest::captureLog();
        const auto logged = [&] {
            log += HalixTest::capturedLog();
            HalixTest::captureLog();
            return log;
        };
        const size_t half = c.whole.size() / 2;
        bool errorShown = false;
        {
            std::ofstream out(demo->path(c.file), std::ios::binary | std::ios::trunc);
            out.write(c.whole.data(), static_cast<std::streamsize>(half));
            out.flush();
            if (c.writer == Writer::ClosesAndAppends) {
                out.close();
                // Read (and found broken) once the close is handed out.
                demo->runUntil(window(), [&] { return !watcher.hasPendingChange(name); }, hang);
                errorShown = reloader.hasErrors();
                out.open(demo->path(c.file), std::ios::binary | std::ios::app);
            } else {
                demo->frame(window());
                const bool seen = watcher.hasPendingChange(name);
                EXPECT_TRUE(seen) << "the first half is not seen";
                // The pause: many quiet periods after the first half was seen, or an error.
                const auto pausedAt = std::chrono::steady_clock::now();
                demo->runUntil(window(), [&] {
                    errorShown = errorShown || reloader.hasErrors();
                    return errorShown || (std::chrono::steady_clock::now() - pausedAt > std::chrono::milliseconds(300) &&
                                          watcher.hasPendingChange(name));
                }, hang);
            }
            out.write(c.whole.data() + half, static_cast<std::streamsize>(c.whole.size() - half));
        }
        const std::string reloaded = std::string("Reloaded ") + name.c_str();
        const bool done = demo->runUntil(window(), [&] {
            errorShown = errorShown || reloader.hasErrors();
            return logged().find(reloaded) != std::string::npos && (!c.shows || c.shows());
        }, hang);
        demo->frame(window());
        log += HalixTest::capturedLog();
        EXPECT_TRUE(done) << log;
        EXPECT_FALSE(errorShown || reloader.hasErrors()) << reloader.getErrorText().c_str();
        EXPECT_EQ(0u, countOf(log, "WARNING")) << log;
        EXPECT_EQ(1u, countOf(log, reloaded)) << log;
    }
}

// A model or material library cut short while it was written is refused with the file, the line
// and why; the square goes on being drawn as it was, and the file saved whole again clears it.
TEST_F(LiveReloaderSavesTest, AModelOrMaterialLibraryCutShortKeepsTheLastGoodModel)
{
    struct Case
    {
        const char* name;
        const char* file;
        std::string broken;
        const char* reason;
    };
    const std::string whole = savesQuadObj;
    const Case cases[] = {
        {"OBJ cut in its last face", "models/quad.obj", whole.substr(0, whole.size() - 7), "line 13: a face needs three corners"},
        {"OBJ cut in a vertex", "models/quad.obj", "mtllib quad.mtl\nv -20 -20 0\nv ", "line 3: \"v\" needs 3 numbers"},
        {"material library cut after map_Kd", "models/quad.mtl", "newmtl quad\nKd 1 1 1\nmap_Kd",
         "line 3: \"map_Kd\" names no file"},
    };
    LiveReloader& reloader = demo->reloader();
    demo->holdAt(window(), 21.0);
    demo->frame(window());
    // The square is lit: its texture's red, darker.
    const auto squareIsRed = [this] {
        const Pixel p = demo->demoPixel(80, 45);
        return p.r > 100 && p.g < 30 && p.b < 30;
    };
    ASSERT_TRUE(squareIsRed()) << int(demo->demoPixel(80, 45).r);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string good = c.file == std::string("models/quad.obj") ? whole : "newmtl quad\nKd 1 1 1\nmap_Kd quad.png\n";
        HalixTest::captureLog();
        saveFile(demo->path(c.file), c.broken, SaveStyle::TemporaryAndRename);
        const bool failed = demo->runUntil(window(), [&] { return reloader.hasErrors(); });
        demo->runFor(window(), 0.1);
        const std::string log = HalixTest::capturedLog();
        ASSERT_TRUE(failed) << log;
        const std::string strip = reloader.getErrorText().c_str();
        EXPECT_NE(std::string::npos, strip.find(c.reason)) << strip;
        EXPECT_NE(std::string::npos, strip.find("quad.obj")) << strip;
        EXPECT_TRUE(squareIsRed()) << "the last good square is not drawn";
        EXPECT_EQ(0u, countOf(log, "Reloaded")) << log;

        saveFile(demo->path(c.file), good, SaveStyle::TemporaryAndRename);
        EXPECT_TRUE(demo->runUntil(window(), [&] { return !reloader.hasErrors(); })) << reloader.getErrorText().c_str();
        EXPECT_TRUE(squareIsRed());
    }
}

// A save of a model's picture or material library has the model parsed again on a worker, as a save
// of the model file does: the frame parses nothing, and the square shows what was saved.
TEST_F(LiveReloaderSavesTest, AModelsPictureOrMaterialLibrarySavedIsParsedOffTheFrame)
{
    struct Case
    {
        const char* name;
        const char* file;
        std::string content;
        // The square's lit colour: red 0, green 1, blue 2.
        int channel;
    };
    demo->writeImage(demo->path("models/blue.png"), 0, 0, 255);
    const Case cases[] = {
        {"picture", "models/quad.png", pngOf(demo->path("green.png"), 8, 0, 1, 0), 1},
        {"material library naming another picture", "models/quad.mtl", "newmtl quad\nKd 1 1 1\nmap_Kd blue.png\n", 2},
    };
    LiveReloader& reloader = demo->reloader();
    demo->holdAt(window(), 21.0);
    demo->frame(window());
    const auto squareIs = [this](int channel) {
        const Pixel p = demo->demoPixel(80, 45);
        const int values[] = {p.r, p.g, p.b};
        for (int c = 0; c < 3; ++c) {
            if ((c == channel) != (values[c] > 100) || (c != channel && values[c] >= 30)) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(squareIs(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t parses = PreparedModels::getFileParsesOnThisThread();
        saveFile(demo->path(c.file), c.content, SaveStyle::TemporaryAndRename);
        EXPECT_TRUE(demo->runUntil(window(), [&] { return squareIs(c.channel); }))
            << int(demo->demoPixel(80, 45).r) << " " << int(demo->demoPixel(80, 45).g) << " "
            << int(demo->demoPixel(80, 45).b);
        EXPECT_EQ(parses, PreparedModels::getFileParsesOnThisThread()) << "parsed in the frame";
        EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
    }
}

// A shader read through a link that is pointed elsewhere as "ln -sfn" does (a new link renamed
// over it): the new target shows, and from then on its saves show while the old target's do not.
TEST_F(LiveReloaderSavesTest, ALinkRetargetedAsLnSfnDoesIsFollowedToItsNewTarget)
{
    LiveReloader& reloader = demo->reloader();
    demo->holdAt(window(), 31.0);
    demo->frame(window());
    ASSERT_TRUE(centreIs(255, 0, 0));

    std::filesystem::create_symlink("green.330.frag", demo->path("shaders/link.330.frag.new"));
    std::filesystem::rename(demo->path("shaders/link.330.frag.new"), demo->path("shaders/link.330.frag"));
    ASSERT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 255, 0); }));

    saveFile(demo->path("shaders/green.330.frag"), solidShader(0.0f, 0.0f, 1.0f), SaveStyle::TemporaryAndRename);
    EXPECT_TRUE(demo->runUntil(window(), [&] { return centreIs(0, 0, 255); })) << "the new target's save is not seen";

    HalixTest::captureLog();
    saveFile(demo->path("shaders/red.330.frag"), solidShader(1.0f, 1.0f, 1.0f), SaveStyle::InPlace);
    demo->runFor(window(), 0.3);
    const std::string log = HalixTest::capturedLog();
    EXPECT_TRUE(centreIs(0, 0, 255));
    EXPECT_EQ(0u, countOf(log, "Reloaded")) << log;
    EXPECT_FALSE(reloader.hasErrors()) << reloader.getErrorText().c_str();
}

// The shaders folder is itself a link, pointed at other folders in turn as "ln -sfn" does: the
// shader of the folder it points to shows each time, and so does each later save there, while a
// save in the folder it left is not reloaded.
TEST_F(LiveReloaderSavesTest, AShadersFolderThatIsALinkIsFollowedToEachNewTarget)
{
    demo = std::make_unique<LiveReloadDemo>("live-reload-folder-link", savesDemoText);
    writeFiles();
    std::filesystem::rename(demo->path("shaders"), demo->path("shaders-one"));
    demo->write("shaders-two/link.330.frag", solidShader(0.0f, 1.0f, 0.0f));
    std::filesystem::create_symlink("shaders-one", demo->path("shaders"));
    demo->create(window());
    demo->holdAt(window(), 31.0);
    demo->frame(window());
    ASSERT_TRUE(centreIs(255, 0, 0));

    // The file each folder's shader comes from, and the colour it was last saved with.
    std::map<std::string, std::array<int, 3>> colours{{"shaders-one/red.330.frag", {255, 0, 0}},
                                                      {"shaders-two/link.330.frag", {0, 255, 0}}};
    const auto save = [&](const std::string& file, std::array<int, 3> colour, SaveStyle style) {
        saveFile(demo->path(file), solidShader(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f), style);
        colours[file] = colour;
    };
    const auto shows = [&](const std::string& file) {
        return demo->runUntil(window(), [&] { return centreIs(colours[file][0], colours[file][1], colours[file][2]); });
    };
    std::string left = "shaders-one/red.330.frag";
    for (const char* target : {"shaders-two/link.330.frag", "shaders-one/red.330.frag", "shaders-two/link.330.frag"}) {
        SCOPED_TRACE(target);
        const std::string folder = std::filesystem::path(target).parent_path().string();
        std::filesystem::create_symlink(folder, demo->path("shaders.new"));
        std::filesystem::rename(demo->path("shaders.new"), demo->path("shaders"));
        ASSERT_TRUE(shows(target)) << "the retarget is not seen";

        save(target, {255, 255, 0}, SaveStyle::TemporaryAndRename);
        EXPECT_TRUE(shows(target)) << "a save after the retarget is not seen";
        save(target, {255, 0, 255}, SaveStyle::InPlace);
        EXPECT_TRUE(shows(target)) << "a second save after the retarget is not seen";

        HalixTest::captureLog();
        save(left, {255, 255, 255}, SaveStyle::InPlace);
        demo->runFor(window(), 0.3);
        const std::string log = HalixTest::capturedLog();
        EXPECT_EQ(0u, countOf(log, "Reloaded")) << log;
        left = target;
    }
    EXPECT_FALSE(demo->reloader().hasErrors()) << demo->reloader().getErrorText().c_str();
}

} // namespace
