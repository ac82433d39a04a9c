// The every-effect demo (data/every-effect.json) recorded headless by the program itself: it
// names every registered part type, and one probe per time slot shows that slot's effect drew.

#include "PartHarness.h"
#include "support/FramePixels.h"
#include "support/ImageDifference.h"
#include "support/ProductionSubjects.h"
#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <Halix/Image/Image.h>
#include <Halix/Render/RenderStats.h>
#include <Halix/System/File.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Halix {
namespace {

using TestAudio::RunResult;

// The demo plays at 30 frames per second; recorded at 2 the frame (start + 1) * 2 shows the middle of
// a two-second slot.
constexpr int recordFps = 2;
// The size the program is told to record at, which every probe's pixel positions, the interior
// count and the resolution check in the recording test all assume.
constexpr int width = 320;
constexpr int height = 180;
// The post-processing node draws a frame this wide around the picture.
constexpr int border = 3;
// isBackground accepts colours that `near` places within 4 of this one; the last slot of the demo
// is expected to show nothing else inside the border.
const Rgb background{13, 13, 26};

// The base path's data folder, which holds the demo file and, while `record` runs, its temporary
// copy.
std::filesystem::path dataFolder()
{
    return std::filesystem::path(File::getBasePath().c_str()) / "data";
}

// A file that fails to open gives an empty string rather than an error, so a missing demo file
// shows up as the parse failure in readDemoFile.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each wide character is cast to one char, so only ASCII text such as the demo's names and types
// comes through unchanged.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// `json` is the entry written back out as JSON, so the harness in Draw2dTestSlotDrawsOffScreen can
// load exactly the settings the demo file gives that part.
struct Entry {
    std::string name;
    std::string type;
    double start = 0.0;
    std::string json;
};

// The "demoparts" entries of the demo file, and its duration.
struct DemoFile {
    std::vector<Entry> entries;
    double duration = 0.0;
};

// A file that does not parse adds a non-fatal failure and returns no entries and a duration of 0,
// so the tests that call this go on with empty data rather than crash.
DemoFile readDemoFile()
{
    const std::string text = readText(dataFolder() / "every-effect.json");
    std::unique_ptr<JSONValue> root(JSON::Parse(text.c_str()));
    DemoFile demo;
    if (root == nullptr) {
        ADD_FAILURE() << "data/every-effect.json does not parse";
        return demo;
    }
    demo.duration = root->Child(L"general")->Child(L"duration")->AsNumber();
    for (const JSONValue* part : root->Child(L"demoparts")->AsArray()) {
        const JSONObject& object = part->AsObject();
        Entry entry;
        entry.name = narrow(object.at(L"name")->AsString());
        entry.type = narrow(object.at(L"type")->AsString());
        entry.start = object.at(L"start")->AsNumber();
        entry.json = narrow(JSON::Stringify(part));
        demo.entries.push_back(entry);
    }
    return demo;
}

// Pixels inside the post-processing frame: (320 - 6) * (180 - 6) = 314 * 174 = 54,636, the total
// that coverage and the whole-frame probes compare against.
constexpr int interiorPixels = (width - 2 * border) * (height - 2 * border);

// Where the pixels inside the post-processing frame that satisfy `test` lie.
struct Box {
    int count = 0;
    // The bounds start outside the picture so the first match sets all four; with no match left >
    // right and the centre works out to (320 - 1) / 2 = 159 and (180 - 1) / 2 = 89, near the
    // middle, which is why each probe also checks `count`.
    int left = width, top = height, right = -1, bottom = -1;
    int centreX() const { return (left + right) / 2; }
    int centreY() const { return (top + bottom) / 2; }
};

// Only the interior is scanned: rows and columns within `border` of an edge never count, so the
// magenta frame cannot satisfy a test.
Box boxWhere(const Image& image, const std::function<bool(const Rgb&)>& test)
{
    Box box;
    for (int y = border; y < height - border; ++y) {
        for (int x = border; x < width - border; ++x) {
            if (test(pixelAt(image, x, y))) {
                ++box.count;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

int countWhere(const Image& image, const std::function<bool(const Rgb&)>& test)
{
    return boxWhere(image, test).count;
}

bool isBackground(const Rgb& p) { return near(p, background, 4); }
bool isDrawn(const Rgb& p) { return !isBackground(p); }
bool isWhite(const Rgb& p) { return p.r > 180 && p.g > 180 && p.b > 180; }

// Share of the picture that is not the demo's background.
double coverage(const Image& image)
{
    // A value from 0 to 1: 0.5 means half the interior pixels differ from the background.
    return static_cast<double>(countWhere(image, isDrawn)) / interiorPixels;
}

// The two corners tested are (5, 5) and (314, 174), two pixels inside the frame, so an effect
// drawn in the middle but spilling to the corners fails.
bool centreDrawnCornersNot(const Image& image)
{
    return isDrawn(pixelAt(image, width / 2, height / 2)) && isBackground(pixelAt(image, border + 2, border + 2)) &&
           isBackground(pixelAt(image, width - border - 3, height - border - 3));
}

// A line of glyphs: bright pixels in a band about `lineY` at most `maxHeight` tall.
bool glyphLine(const Image& image, const std::function<bool(const Rgb&)>& test, int lineY, int maxHeight,
               int minPixels)
{
    // The band is the bounding box of all matching pixels, so a stray match far from the line
    // widens it past `maxHeight` and fails the probe; the centre may lie up to 12 rows from
    // `lineY`.
    const Box box = boxWhere(image, test);
    return box.count >= minPixels && box.bottom - box.top < maxHeight && std::abs(box.centreY() - lineY) <= 12;
}

struct Probe {
    const char* what;
    std::function<bool(const Image&)> check;
    // Draws that land outside the picture (checked through the part harness instead).
    bool drawsOffScreen = false;
};

// One probe per slot, by the part's name in the demo file.
const std::map<std::string, Probe>& probes()
{
    // Built once on first use and keyed by the entry's name, not its type; the recording test
    // fails any slot whose name is missing here, except the entry named background.
    static const std::map<std::string, Probe> table = {
        {"clearscreen",
         {"orange clear over the whole frame", [](const Image& i) { return countNear(i, {255, 128, 0}, 3) >= interiorPixels; }}},
        {"shadertoy",
         {"green rings on dark blue",
          [](const Image& i) {
              // Each colour must cover more than a fifth of the interior, about 10,900 pixels.
              return countNear(i, {0, 255, 0}, 3) > interiorPixels / 5 && countNear(i, {0, 0, 77}, 3) > interiorPixels / 5;
          }}},
        {"imguitest",
         {"the edited clear colour",
          [](const Image& i) {
              // Two pixels, the centre and one near the bottom right, must both show the clear
              // colour.
              return near(pixelAt(i, width / 2, height / 2), {51, 102, 51}, 2) &&
                     near(pixelAt(i, width - 10, height - 10), {51, 102, 51}, 2);
          }}},
        {"sprites3d",
         {"the test texture in the middle",
          [](const Image& i) { return centreDrawnCornersNot(i) && coverage(i) > 0.01 && coverage(i) < 0.2; }}},
        {"text",
         {"one centred line of white glyphs",
          [](const Image& i) {
              // Besides the line test, the glyphs must be centred within 12 columns and keep at
              // least one background column on each side inside the frame.
              const Box box = boxWhere(i, isWhite);
              return glyphLine(i, isWhite, height / 2, 30, 150) && std::abs(box.centreX() - width / 2) <= 12 &&
                     box.left > border && box.right < width - border - 1;
          }}},
        {"scroller",
         {"a line of white glyphs across the middle",
          [](const Image& i) { return glyphLine(i, isWhite, height / 2, 30, 150); }}},
        {"truetype",
         {"yellow glyphs in a box about the centre",
          [](const Image& i) {
              auto yellow = [](const Rgb& p) { return p.r > 200 && p.g > 150 && p.b < 80; };
              const Box box = boxWhere(i, yellow);
              return glyphLine(i, yellow, height / 2, 40, 300) && std::abs(box.centreX() - width / 2) <= 12;
          }}},
        {"beatsync", {"the shader fills the frame", [](const Image& i) { return countWhere(i, isBackground) == 0; }}},
        {"pyramid",
         {"the stone pyramid in the middle",
          [](const Image& i) { return centreDrawnCornersNot(i) && coverage(i) > 0.1 && coverage(i) < 0.5; }}},
        {"head",
         {"the head in the middle",
          [](const Image& i) { return centreDrawnCornersNot(i) && coverage(i) > 0.05 && coverage(i) < 0.5; }}},
        {"eye", {"the white of the eye", [](const Image& i) { return countWhere(i, isWhite) > 2000; }}},
        {"tunnel",
         {"pink between the tunnel's cubes",
          [](const Image& i) { return countNear(i, {255, 105, 181}, 3) > interiorPixels / 20; }}},
        {"quennetpyramid",
         {"sky, desert and the gold sandstone pyramid fill the frame",
          [](const Image& i) {
              return coverage(i) > 0.95 && ProductionSubjects::share(i, ProductionSubjects::isGoldSandstone) > 0.03;
          }}},
        {"obj",
         {"the boat on the grey clear",
          [](const Image& i) {
              // The grey clear must cover more than 80% of the interior and leave at least 300
              // pixels for the boat.
              const int grey = countNear(i, {57, 57, 57}, 3);
              return grey > interiorPixels * 8 / 10 && grey < interiorPixels - 300;
          }}},
        {"brigga",
         {"the sun in the top right quarter and the ferry with its cap",
          [](const Image& i) {
              // Sun-coloured pixels are counted in rows 3 to 89 and columns 240 to 316, the top
              // right quarter inside the frame.
              int sun = 0;
              for (int y = border; y < height / 2; ++y) {
                  for (int x = width * 3 / 4; x < width - border; ++x) {
                      const Rgb p = pixelAt(i, x, y);
                      sun += p.r > 220 && p.g > 150 && p.b < 170 ? 1 : 0;
                  }
              }
              return sun > 500 && isBackground(pixelAt(i, border + 2, border + 2)) &&
                     ProductionSubjects::share(i, ProductionSubjects::isFerryHull) > 0.003 &&
                     ProductionSubjects::share(i, ProductionSubjects::isCapRed) > 0.002;
          }}},
        {"somecubes", {"cubes over most of the frame", [](const Image& i) { return coverage(i) > 0.5; }}},
        {"gltftest",
         {"one cube in the middle",
          [](const Image& i) { return centreDrawnCornersNot(i) && coverage(i) > 0.2 && coverage(i) < 0.6; }}},
        {"somelines",
         {"orange outlines on the background",
          [](const Image& i) {
              return countNear(i, {255, 128, 51}, 4) > 200 && countWhere(i, isBackground) > interiorPixels / 2;
          }}},
        {"testuniforms",
         {"the channel image fills the frame", [](const Image& i) { return countWhere(i, isBackground) == 0; }}},
        {"draw2dtest",
         {"nothing on screen: its draws lie outside the picture",
          [](const Image& i) { return countWhere(i, isBackground) == interiorPixels; }, true}},
        {"imageviewer",
         {"the image in the middle",
          [](const Image& i) { return centreDrawnCornersNot(i) && coverage(i) > 0.05 && coverage(i) < 0.5; }}},
        {"randombackground",
         {"one of the test images over the view",
          [](const Image& i) { return isDrawn(pixelAt(i, width / 2, height / 2)) && coverage(i) > 0.3; }}},
        {"object3d",
         {"a blue sphere lit by the scene, through the scene's camera",
          [](const Image& i) {
              const Rgb centre = pixelAt(i, width / 2, height / 2);
              return centre.b > centre.r + 60 && centreDrawnCornersNot(i) && coverage(i) > 0.03 &&
                     coverage(i) < 0.3;
          }}},
        {"heightmap",
         {"its clear colour only",
          [](const Image& i) { return countNear(i, {51, 102, 153}, 2) >= interiorPixels; }}},
        {"particles",
         {"its clear colour only",
          [](const Image& i) { return countNear(i, {153, 77, 128}, 2) >= interiorPixels; }}},
        {"gpuparticles",
         {"bright particles rising in the lower middle",
          [](const Image& i) {
              // The box of bright warm pixels must hold more than 50, be centred within 20 columns
              // of the middle and lie mostly below row 90.
              const Box box = boxWhere(i, [](const Rgb& p) { return p.r > 200 && p.g > 150; });
              return box.count > 50 && std::abs(box.centreX() - width / 2) <= 20 && box.centreY() > height / 2;
          }}},
        {"egajs",
         {"the script's plasma in EGA blues",
          [](const Image& i) {
              return coverage(i) > 0.8 && countNear(i, {0, 0, 170}, 3) > 1000 && countNear(i, {85, 85, 255}, 3) > 1000;
          }}},
        {"snake",
         {"a green snake",
          [](const Image& i) { return countWhere(i, [](const Rgb& p) { return p.g > p.r + 30 && p.g > p.b; }) > 300; }}},
        {"zarimo",
         {"the lit sea below the background",
          [](const Image& i) {
              return isDrawn(pixelAt(i, width / 2, height - border - 5)) &&
                     isBackground(pixelAt(i, width / 2, border + 5)) &&
                     ProductionSubjects::seaBrightness(i, border) > ProductionSubjects::seaFloor;
          }}},
    };
    return table;
}

class EveryEffectDemo : public ::testing::Test {
protected:
    // Declared before recordDir, so it is constructed first; recordDir's initializer needs it.
    TestAudio::ScratchFolder scratch;
    std::string recordDir = scratch.file("rec") + "/";

    // Records a copy of the demo file at recordFps and 320 x 180.
    RunResult record()
    {
        // Only the first exact occurrence of the key is replaced; if the text is spelled
        // differently the copy keeps its own rate and the frame count check fails.
        std::string demo = readText(dataFolder() / "every-effect.json");
        const std::string key = "\"targetFps\": 30";
        const size_t at = demo.find(key);
        if (at != std::string::npos) {
            demo.replace(at, key.size(), "\"targetFps\": " + std::to_string(recordFps));
        }
        // The process id keeps copies from test runs in parallel from overwriting each other.
        const std::string name = "every-effect-record-" + std::to_string(getpid()) + ".json";
        // The copy goes into the data folder because the program is given its path relative to the
        // base path, as "data/" plus the name.
        std::ofstream(dataFolder() / name) << demo;
        RunResult result = TestAudio::runProgram({"-k", "-U", "-e", std::to_string(width), std::to_string(height), "-E",
                                                  "Png", "-O", recordDir, "-p", "Production", "-i", "data/" + name},
                                                 scratch);
        // The copy is removed whatever the run's result, so the data folder keeps only the real
        // demo file.
        std::filesystem::remove(dataFolder() / name);
        return result;
    }

    std::string frameFile(int frame) const
    {
        // Eight zero-padded digits: frame 10 is "frame-00000010.png", which fits the 32-character
        // buffer with room to spare.
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%08d.png", frame);
        return recordDir + name;
    }

    // A slot starting at 4 s gives (4 + 1) * 2 = frame 10; the cast truncates, so a start of 0.3 s
    // gives 2.6 and frame 2.
    static int frameOf(double seconds) { return static_cast<int>((seconds + 1.0) * recordFps); }
};

TEST_F(EveryEffectDemo, NamesEveryRegisteredPartType)
{
    std::set<std::string> used;
    for (const Entry& entry : readDemoFile().entries) {
        used.insert(entry.type);
    }
    // The factory's keys are part type names; `rfind(prefix, 0) != 0` is a starts-with test, so
    // only names beginning with "test." are skipped.
    for (const auto& creator : DemoPartFactory::instance().creators) {
        // The tests' own parts are not effects of the system.
        if (creator.first.rfind("test.", 0) != 0) {
            EXPECT_EQ(used.count(creator.first), 1u) << creator.first << " has no slot in data/every-effect.json";
        }
    }
}

TEST_F(EveryEffectDemo, RecordsOneFramePerSlotEachShowingItsEffect)
{
    const RunResult result = record();
    ASSERT_TRUE(result.exited) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const DemoFile demo = readDemoFile();
    // One file per recorded frame: a 60 s demo at 2 frames per second gives 120; a fractional
    // product is truncated.
    EXPECT_EQ(TestAudio::listFolder(recordDir).size(), static_cast<size_t>(demo.duration * recordFps));
    EXPECT_NE(result.out.find("BeatClock beats: bpm="), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("ERROR"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;

    // The last slot is empty: the background and the post-processing frame only.
    Image blank;
    // For a 60 s demo this is frameOf(58) = 118, the middle of the final two-second slot, used
    // below as the reference blank picture.
    ASSERT_TRUE(blank.createFromFile(frameFile(frameOf(demo.duration - 2.0)).c_str(), false, AspectRatio()));
    EXPECT_EQ(countWhere(blank, isBackground), interiorPixels);

    for (const Entry& entry : demo.entries) {
        if (entry.name == "background") {
            continue;
        }
        SCOPED_TRACE(entry.type + " \"" + entry.name + "\" at " + std::to_string(entry.start) + " s");
        // Looked up by the entry's name, so two slots of the same type can have different probes.
        const auto probe = probes().find(entry.name);
        ASSERT_NE(probe, probes().end()) << "no probe for this slot";
        Image image;
        const std::string file = frameFile(frameOf(entry.start));
        ASSERT_TRUE(image.createFromFile(file.c_str(), false, AspectRatio())) << file;
        ASSERT_EQ(image.getResolutioni().x, width);
        ASSERT_EQ(image.getResolutioni().y, height);
        EXPECT_TRUE(probe->second.check(image)) << probe->second.what << " (" << file << ")";
        // An off-screen slot looks like the blank frame by design, so the difference check would
        // always fail for it.
        if (!probe->second.drawsOffScreen) {
            EXPECT_GT(meanChannelDifference(image, blank), 0.002) << "looks like the blank frame";
        }
        // The post-processing node ran: its magenta frame, brighter on the beat.
        for (const Rgb& edge : {pixelAt(image, 1, height / 2), pixelAt(image, width / 2, 1)}) {
            EXPECT_TRUE(edge.r > 180 && edge.g < 10 && edge.b > 180) << edge.r << " " << edge.g << " " << edge.b;
        }
    }
}

// Draw2dTest's pictures lie left of the frame by design: its slot shows nothing, so its draws are
// counted on the demo file's own entry through the part harness.
TEST_F(EveryEffectDemo, Draw2dTestSlotDrawsOffScreen)
{
    const DemoFile demo = readDemoFile();
    const auto entry = std::find_if(demo.entries.begin(), demo.entries.end(),
                                    [](const Entry& e) { return e.type == "experiments.draw2dtest"; });
    ASSERT_NE(entry, demo.entries.end());
    // The harness renders the part alone at the recording size, so its draw count and pixels are
    // not mixed with the rest of the demo.
    PartHarness h(Vector2i(width, height));
    h.load(entry->json);
    h.create();
    // Reset just before the render so the count below covers that one render and not the part's
    // creation.
    RenderStats::reset();
    h.render(1.0);
    // Exactly one draw is counted while the centre stays transparent black, which shows the part
    // drew but not into the visible picture.
    EXPECT_EQ(RenderStats::getDraws(), 1u);
    EXPECT_TRUE(h.gl().expectPixel(width / 2, height / 2, Pixel{0, 0, 0, 0}, 0));
    EXPECT_TRUE(h.gl().expectNoGlError());
}

} // namespace
} // namespace Halix
