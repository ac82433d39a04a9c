// Live reload: how long from a saved file to the first frame drawn with it, the longest frame
// while it reloads, and what watching costs a frame.
//
// Every ...SaveToFrame benchmark saves a file 20 times and after each save runs frames (each one
// read back, as the frame that is presented) until the frame shows the change. Reported: the
// median, 90th percentile and longest milliseconds from the save to that frame ("median_ms",
// "p90_ms", "max_ms"), the longest single frame while a reload was awaited ("longest_frame_ms":
// the freeze a viewer sees), the frames that took longer than twice the demo's frame budget
// ("slow_frames", over all 20), the median and 90th percentile wall time of those frames
// ("frame_median_ms", "frame_p90_ms": on a loaded machine the 1280x720 software-rendered frame
// alone may pass the budget; the frames that showed the change alone, "showing_median_ms",
// "showing_longest_ms") and the atlases built or model files parsed by the frames' thread
// while a reload was awaited ("frame_reads"). The picture, font and model cases run as many frames
// again (at least 30) after each reload without a save, the control their frames are measured
// against at the same load ("control_median_ms", "control_p90_ms", "control_longest_ms").
//
//   shaderSaveToFrame: the bundled demo at 1280x720 in development play mode, its plasma part's
//     fragment shader replaced by a copy saved alternately red and green.
//   demoFileEditToFrame: data/every-effect.json, its orange "clearscreen" part turned green and
//     red in turn by editing its params in the demo file.
//   Both run with the editor overlay hidden (/0) and shown (/1); the frame checked is the demo's
//   own, the one the overlay shows.
//   pictureSaveToFrame: a 4096x4096 picture shown over the whole frame, saved red and green (8
//     times: a reload of it takes seconds with a software renderer).
//   pictureSavedTwiceToFrame: the same picture saved with the other colour and 150 ms later with
//     the colour waited for (8 times), measured from the second save.
//   fontSaveToFrame: a text part's font file saved again, in turn with and without 64 zero bytes
//     after its tables (so that no atlas of the old font stands in); the frame counts once the
//     part is made again with it.
//   modelSaveToFrame: a model of 5000 triangles saved with other heights, as OBJ (/0) or glTF
//     (/1), and one of 80000 triangles as OBJ (/2); the frame counts once its part is made again.
//   beatsSaveToFrame: data/every-effect.json, a copy of its beats file (117 KB) saved with 3 and 4
//     beats a bar in turn; the frame counts once the beat clock has the new bar.
//   f5EveryEffect: F5 on data/every-effect.json, until every part is made again (5 times).
//   limitFileSaveToFrame: files near their input limits, generated in a temporary folder (see
//     there).
// Every file is written to a temporary file and renamed over the old one, as editors do.
//
// frameWatching/on and /off: a frame of the bundled demo (1280x720, read back) with live reload's
// watching on and off.

#include <Halix/Font/PreparedFonts.h>
#include <Halix/Image/Image.h>
#include <Halix/Input/InputManager.h>
#include <Halix/Model/PreparedModels.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Reload/LiveReloader.h>
#include <Halix/Tavorin/TavorinDemo.h>

#include <GlHarness.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int width = 1280;
constexpr int height = 720;
constexpr int saves = 20;

std::string dataFolder()
{
    return std::string(Halix::File::getBasePath().c_str()) + "data/";
}

std::string readText(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
}

void writeByRename(const std::string& file, const std::string& text)
{
    const std::string temporary = file + ".tmp~";
    std::ofstream(temporary) << text;
    std::filesystem::rename(temporary, file);
}

std::string solidShader(bool red)
{
    return std::string("#version 330 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(") +
           (red ? "1.0, 0.0" : "0.0, 1.0") + ", 0.0, 1.0); }\n";
}

// The demo file's overlay shown (the editor) or hidden.
void showOverlay(std::string& demo, bool shown)
{
    if (shown) {
        replaceOnce(demo, "\"debugMode\": \"Fullscreen\"", "\"debugMode\": \"Editor\"");
    }
}

// The bundled demo in development play mode, its plasma drawn by `shader` (in data/shaders/).
std::string writeTavorinCopy(const std::string& shader, bool overlay = false)
{
    std::string demo = readText(dataFolder() + "tavorin.json");
    replaceOnce(demo, "\"playMode\": \"Production\"", "\"playMode\": \"Development\"");
    showOverlay(demo, overlay);
    replaceOnce(demo, "\"loop\": false", "\"loop\": true");
    replaceOnce(demo, "sample-plasma.330.frag", shader);
    std::ofstream(dataFolder() + "live-reload-bench.json") << demo;
    return "data/live-reload-bench.json";
}

class Demo {
public:
    Demo(Halix::GlHarness& harness, const std::string& name, bool watching)
        : harness(harness)
    {
        Halix::InputManager::instance().create();
        app = std::make_unique<Halix::TavorinDemo>(name.c_str());
        app->setLiveReloadEnabled(watching);
        Halix::AudioDevice noSound;
        noSound.id = -1;
        noSound.name = "No sound";
        app->preCreate(noSound, true);
        app->create(harness.getWindow());
    }

    Halix::DemoPlayer& player()
    {
        return const_cast<Halix::DemoPlayer&>(static_cast<const Halix::DemoPlayer&>(*app->getDemoPlayerSettings()));
    }

    // One frame of the demo's frame budget, read back; returns its wall time in seconds. A
    // pressed F5 is handled in it, as the key's event is.
    double frame()
    {
        const Clock::time_point start = Clock::now();
        if (pressF5) {
            pressF5 = false;
            app->handleEvent(harness.getWindow(), Halix::FrameTimestamp(),
                             Halix::Event::key(0, 0x4000003E, 62, 0, true, false));
        }
        Halix::FrameTimestamp time;
        time.dt = Halix::Timestamp::seconds(budget());
        app->handleInput(harness.getWindow(), time);
        app->render(harness.getWindow(), time);
        app->readRenderFrame(image);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    double budget() { return 1.0 / player().general.targetFps; }

    // The middle of the last frame is mostly red (1), mostly green (0), or neither (-1).
    int middleIsRed()
    {
        const Halix::Vector2i size = image.getResolutioni();
        const uint8_t* p = image.getPixelData() + (static_cast<size_t>(size.y / 2) * size.x + size.x / 2) * 3;
        if (p[0] > 2 * p[1] + 20) {
            return 1;
        }
        return p[1] > 2 * p[0] + 20 ? 0 : -1;
    }

    Halix::GlHarness& harness;
    std::unique_ptr<Halix::TavorinDemo> app;
    bool pressF5 = false;
    Halix::Image image;
};

struct Latencies {
    std::vector<double> ms;
    int slowFrames = 0;
    // Every frame's wall time while waiting, for the frame budget's context.
    std::vector<double> frameMs;
    // With a control: as many frames as each wait took, run right after it without a save.
    std::vector<double> controlMs;
    // Atlases built and model files parsed by the frames' thread while waiting.
    uint64_t frameReads = 0;
    // The frames that showed the change (the rebuild's own frame, or the one after), apart.
    std::vector<double> showingMs;
};

// What the calling thread built or parsed itself so far.
uint64_t readsOnThisThread()
{
    return Halix::PreparedFonts::getAtlasBuildsOnThisThread() + Halix::PreparedModels::getFileParsesOnThisThread();
}

// After each of `count` calls of `save(red)`, runs frames until `shows(red)` holds; with
// `control`, then as many frames again (at least 30) without a save, so that both kinds of frame
// meet the same load.
template <typename Save, typename Shows, typename Seek>
Latencies measure(Demo& demo, Save save, Shows shows, Seek seek, int count = saves, int frameCap = 600,
                  bool control = false)
{
    Latencies result;
    bool red = false;
    for (int i = 0; i < count; ++i) {
        seek();
        demo.frame();
        const uint64_t reads = readsOnThisThread();
        save(red);
        const Clock::time_point saved = Clock::now();
        int waited = 0;
        for (int frames = 0; frames < frameCap; ++frames) {
            const double seconds = demo.frame();
            ++waited;
            result.frameMs.push_back(seconds * 1000.0);
            if (seconds > 2.0 * demo.budget()) {
                ++result.slowFrames;
            }
            if (shows(red)) {
                result.showingMs.push_back(seconds * 1000.0);
                break;
            }
        }
        result.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - saved).count());
        result.frameReads += readsOnThisThread() - reads;
        for (int frames = 0; control && frames < std::max(waited, 30); ++frames) {
            result.controlMs.push_back(demo.frame() * 1000.0);
        }
        red = !red;
    }
    return result;
}

// The picture's middle turned to the saved colour.
template <typename Save, typename Seek>
Latencies measureColour(Demo& demo, Save save, Seek seek, int count = saves, int frameCap = 600, bool control = false)
{
    return measure(
        demo, save, [&](bool red) { return demo.middleIsRed() == (red ? 1 : 0); }, seek, count, frameCap, control);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n > 0 ? (values[(n - 1) / 2] + values[n / 2]) / 2.0 : 0.0;
}

// The value below which 90 % of the sorted `values` lie (nearest rank).
double percentile90(const std::vector<double>& sorted)
{
    if (sorted.empty()) {
        return 0.0;
    }
    const size_t rank = (sorted.size() * 9 + 9) / 10;
    return sorted[std::min(rank, sorted.size()) - 1];
}

void report(benchmark::State& state, Latencies latencies)
{
    std::sort(latencies.ms.begin(), latencies.ms.end());
    std::sort(latencies.frameMs.begin(), latencies.frameMs.end());
    std::sort(latencies.controlMs.begin(), latencies.controlMs.end());
    std::sort(latencies.showingMs.begin(), latencies.showingMs.end());
    const size_t n = latencies.ms.size();
    state.counters["showing_median_ms"] = median(latencies.showingMs);
    state.counters["showing_longest_ms"] = latencies.showingMs.empty() ? 0.0 : latencies.showingMs.back();
    state.counters["frame_median_ms"] = median(latencies.frameMs);
    state.counters["frame_p90_ms"] = percentile90(latencies.frameMs);
    state.counters["longest_frame_ms"] = latencies.frameMs.empty() ? 0.0 : latencies.frameMs.back();
    if (!latencies.controlMs.empty()) {
        state.counters["control_median_ms"] = median(latencies.controlMs);
        state.counters["control_p90_ms"] = percentile90(latencies.controlMs);
        state.counters["control_longest_ms"] = latencies.controlMs.back();
    }
    state.counters["median_ms"] = median(latencies.ms);
    state.counters["p90_ms"] = percentile90(latencies.ms);
    state.counters["max_ms"] = n > 0 ? latencies.ms.back() : 0.0;
    state.counters["slow_frames"] = latencies.slowFrames;
    state.counters["frame_reads"] = static_cast<double>(latencies.frameReads);
}

void shaderSaveToFrame(benchmark::State& state)
{
    const std::string shader = dataFolder() + "shaders/live-reload-bench.330.frag";
    std::ofstream(shader) << solidShader(true);
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, writeTavorinCopy("live-reload-bench.330.frag", state.range(0) != 0), true);
    Latencies latencies;
    for (auto _ : state) {
        latencies = measureColour(
            demo, [&](bool red) { writeByRename(shader, solidShader(red)); },
            [&] { demo.player().gotoAbsolute(harness.getWindow(), 3.0); });
    }
    report(state, latencies);
    demo.app.reset();
    std::filesystem::remove(shader);
    std::filesystem::remove(dataFolder() + "live-reload-bench.json");
}

// data/every-effect.json in development play mode, as `file` in the data folder.
std::string writeEveryEffectCopy(const std::string& file, bool overlay = false)
{
    std::string text = readText(dataFolder() + "every-effect.json");
    replaceOnce(text, "\"playMode\": \"Production\"", "\"playMode\": \"Development\"");
    showOverlay(text, overlay);
    std::ofstream(dataFolder() + file) << text;
    return text;
}

void demoFileEditToFrame(benchmark::State& state)
{
    const std::string text = writeEveryEffectCopy("live-reload-bench-every-effect.json", state.range(0) != 0);
    const std::string orange = "\"color\": [1, 0.5, 0, 1] } } },";
    const std::string file = dataFolder() + "live-reload-bench-every-effect.json";
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, "data/live-reload-bench-every-effect.json", true);
    Latencies latencies;
    for (auto _ : state) {
        latencies = measureColour(
            demo,
            [&](bool red) {
                std::string edited = text;
                replaceOnce(edited, orange,
                            red ? "\"color\": [1, 0, 0, 1] } } }," : "\"color\": [0, 1, 0, 1] } } },");
                writeByRename(file, edited);
            },
            [&] { demo.player().gotoAbsolute(harness.getWindow(), 0.5); });
    }
    report(state, latencies);
    demo.app.reset();
    std::filesystem::remove(file);
}

// A picture over the whole frame and a text part over its top left corner, from files of their
// own in the data folder.
const char* const partsDemo = R"({
  "format": "Tavorin04",
  "general": { "name": "Live reload bench", "targetFps": 60, "duration": 60, "loop": true },
  "debug": { "playMode": "Development", "debugMode": "Fullscreen" },
  "demoparts": [
    { "name": "picture", "type": "halix.imageviewer", "start": 0, "duration": 60,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 0, 0, 1] },
                  "texture": { "source": "live-reload-bench.png" }, "refScale": "ViewportSize", "relSize": [1, 1] } },
    { "name": "text", "type": "halix.truetype", "start": 0, "duration": 60, "priority": 2,
      "params": { "clear": { "flag": "None" }, "text": "Reload", "relativePosition": [0.15, 0.1],
                  "font": { "source": "live-reload-bench.ttf" } } }
  ]
})";

struct PartsFiles
{
    PartsFiles()
    {
        std::ofstream(dataFolder() + "live-reload-bench-parts.json") << partsDemo;
        for (int red = 0; red < 2; ++red) {
            Halix::Image image;
            image.create(Halix::Vector2i(4096, 4096), false, Halix::AspectRatio(), Halix::RgbaColorf());
            uint8_t* p = image.getPixelData();
            for (size_t i = 0; i < size_t(4096) * 4096; ++i) {
                // A little noise, so that the file is not mostly one repeated run.
                p[3 * i] = static_cast<uint8_t>(red ? 230 + i % 17 : i % 13);
                p[3 * i + 1] = static_cast<uint8_t>(red ? i % 13 : 230 + i % 17);
                p[3 * i + 2] = static_cast<uint8_t>(i % 7);
            }
            image.saveToFile(picture(red != 0).c_str(), Halix::ImageSaveFormat::Png, false);
        }
        std::filesystem::copy_file(picture(true), pictureFile(), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(dataFolder() + "fonts/RobotoCondensed-Regular.ttf", fontFile(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ~PartsFiles()
    {
        for (const std::string& file : {pictureFile(), picture(true), picture(false), fontFile(),
                                        dataFolder() + "live-reload-bench-parts.json"}) {
            std::filesystem::remove(file);
        }
    }
    static std::string picture(bool red)
    {
        return dataFolder() + (red ? "textures/live-reload-bench-red.png" : "textures/live-reload-bench-green.png");
    }
    static std::string pictureFile() { return dataFolder() + "textures/live-reload-bench.png"; }
    static std::string fontFile() { return dataFolder() + "fonts/live-reload-bench.ttf"; }
    // A copy of `from` renamed over `to`.
    static void saveCopy(const std::string& from, const std::string& to)
    {
        const std::string temporary = to + ".tmp~";
        std::filesystem::copy_file(from, temporary, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(temporary, to);
    }
};

// The picture saved with the other colour; with `twice`, first saved with its own colour and 150 ms
// later (frames running) with the one waited for: the second save comes while the first one's decode
// runs.
void measurePictureSaves(benchmark::State& state, bool twice)
{
    const PartsFiles files;
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, "data/live-reload-bench-parts.json", true);
    Latencies latencies;
    for (auto _ : state) {
        latencies = measureColour(
            demo,
            [&](bool red) {
                if (twice) {
                    PartsFiles::saveCopy(PartsFiles::picture(!red), PartsFiles::pictureFile());
                    const Clock::time_point first = Clock::now();
                    while (Clock::now() - first < std::chrono::milliseconds(150)) {
                        demo.frame();
                    }
                }
                PartsFiles::saveCopy(PartsFiles::picture(red), PartsFiles::pictureFile());
            },
            [] {}, 8, 600, true);
    }
    report(state, latencies);
    demo.app.reset();
}

void pictureSaveToFrame(benchmark::State& state)
{
    measurePictureSaves(state, false);
}

void pictureSavedTwiceToFrame(benchmark::State& state)
{
    measurePictureSaves(state, true);
}

// The bundled font with `padding` zero bytes after its tables: the same glyphs from other bytes,
// so that no atlas of a live font stands in for the saved one's.
std::string paddedFont(size_t padding)
{
    std::string font;
    {
        std::ifstream in(dataFolder() + "fonts/RobotoCondensed-Regular.ttf", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        font = bytes.str();
    }
    font.append(padding, '\0');
    return font;
}

// The demo's second part remade for each save of `file`, the saves alternating between the two
// `versions`.
void measurePartSaves(benchmark::State& state, const char* demoFile, const std::string& file,
                      const std::string (&versions)[2])
{
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, demoFile, true);
    const Halix::DemoPart* part = nullptr;
    Latencies latencies;
    for (auto _ : state) {
        latencies = measure(
            demo,
            [&](bool red) {
                part = demo.player().demoParts[1];
                writeByRename(file, versions[red ? 1 : 0]);
            },
            [&](bool) { return demo.player().demoParts[1] != part; }, [] {}, saves, 600, true);
    }
    report(state, latencies);
    demo.app.reset();
}

void fontSaveToFrame(benchmark::State& state)
{
    const PartsFiles files;
    const std::string versions[] = {paddedFont(0), paddedFont(64)};
    measurePartSaves(state, "data/live-reload-bench-parts.json", PartsFiles::fontFile(), versions);
}

void writeLargeModel(const std::string& file, size_t bytes, float shift);

// A grid of `side` x `side` quads (two triangles each) in the xy plane, its heights moved by
// `shift`, as a glTF file with its buffer in a file beside it.
void writeGridGltf(const std::string& file, const std::string& bufferName, int side, float shift)
{
    std::vector<float> positions;
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            positions.insert(positions.end(), {static_cast<float>(x / double(side) - 0.5),
                                               static_cast<float>(y / double(side) - 0.5),
                                               static_cast<float>(shift * std::sin(x * 0.3))});
        }
    }
    std::vector<uint32_t> indices;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint32_t a = static_cast<uint32_t>(y * (side + 1) + x);
            const uint32_t b = a + static_cast<uint32_t>(side) + 1;
            indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    }
    const size_t positionBytes = positions.size() * sizeof(float);
    const size_t indexBytes = indices.size() * sizeof(uint32_t);
    {
        const std::string folder = file.substr(0, file.rfind('/') + 1);
        std::ofstream out(folder + bufferName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(positions.data()), static_cast<std::streamsize>(positionBytes));
        out.write(reinterpret_cast<const char*>(indices.data()), static_cast<std::streamsize>(indexBytes));
    }
    const int vertices = (side + 1) * (side + 1);
    std::ofstream(file) << R"({ "asset": { "version": "2.0" }, "scene": 0, "scenes": [ { "nodes": [0] } ],
  "nodes": [ { "mesh": 0 } ],
  "meshes": [ { "primitives": [ { "attributes": { "POSITION": 0 }, "indices": 1 } ] } ],
  "buffers": [ { "byteLength": )" << positionBytes + indexBytes << R"(, "uri": ")" << bufferName << R"(" } ],
  "bufferViews": [ { "buffer": 0, "byteOffset": 0, "byteLength": )" << positionBytes << R"( },
                   { "buffer": 0, "byteOffset": )" << positionBytes << R"(, "byteLength": )" << indexBytes << R"( } ],
  "accessors": [ { "bufferView": 0, "componentType": 5126, "count": )" << vertices << R"(, "type": "VEC3",
                   "min": [-0.5, -0.5, -1], "max": [0.5, 0.5, 1] },
                 { "bufferView": 1, "componentType": 5125, "count": )" << indices.size() << R"(, "type": "SCALAR" } ] }
)";
}

// A model of 5000 triangles (a grid of 50 x 50 quads) or 80000 (200 x 200) saved with other
// heights, counted once its part is made again; the control frames after each reload give the frame
// it is measured against. By the argument: 0 an OBJ file, 1 a glTF file (its buffer beside it,
// written first), 2 the larger OBJ file.
void modelSaveToFrame(benchmark::State& state)
{
    const bool gltf = state.range(0) == 1;
    const int side = state.range(0) == 2 ? 200 : 50;
    state.SetLabel(std::string(gltf ? "glTF, " : "OBJ, ") + std::to_string(2 * side * side) + " triangles");
    const std::string models = dataFolder() + "models/";
    const std::string name = gltf ? "live-reload-bench.gltf" : "live-reload-bench.obj";
    std::string versions[2];
    for (int i = 0; i < 2; ++i) {
        const std::string scratch = models + "live-reload-bench-version" + (gltf ? ".gltf" : ".obj");
        if (gltf) {
            writeGridGltf(scratch, "live-reload-bench-" + std::to_string(i) + ".bin", side, 0.1f * (i + 1));
        } else {
            // A grid of side x side quads.
            writeLargeModel(scratch, size_t(side * side * 65), 0.1f * (i + 1));
        }
        versions[i] = readText(scratch);
        std::filesystem::remove(scratch);
    }
    std::ofstream(models + name) << versions[1];
    std::string demoText = partsDemo;
    replaceOnce(demoText, R"("type": "halix.truetype")", R"("type": "halix.object3d")");
    replaceOnce(demoText, R"("text": "Reload", "relativePosition": [0.15, 0.1],)", "");
    replaceOnce(demoText, R"("font": { "source": "live-reload-bench.ttf" })", R"("model": ")" + name + R"(")");
    const PartsFiles files;
    std::ofstream(dataFolder() + "live-reload-bench-model.json") << demoText;
    measurePartSaves(state, "data/live-reload-bench-model.json", models + name, versions);
    for (const std::string& file : {models + name, models + "live-reload-bench-0.bin", models + "live-reload-bench-1.bin",
                                    dataFolder() + "live-reload-bench-model.json"}) {
        std::filesystem::remove(file);
    }
}

// data/every-effect.json with a copy of its beats file saved with 3 and 4 beats a bar in turn; the
// frame counts once the beat clock has the new bar.
void beatsSaveToFrame(benchmark::State& state)
{
    std::string text = writeEveryEffectCopy("live-reload-bench-beats.json");
    replaceOnce(text, "\"beats\": \"every-effect.beats.json\"", "\"beats\": \"live-reload-bench.beats.json\"");
    std::ofstream(dataFolder() + "live-reload-bench-beats.json") << text;
    const std::string beats = dataFolder() + "music/live-reload-bench.beats.json";
    const std::string four = readText(dataFolder() + "music/every-effect.beats.json");
    std::string three = four;
    replaceOnce(three, "\"beatsPerBar\": 4", "\"beatsPerBar\": 3");
    std::ofstream(beats) << four;
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, "data/live-reload-bench-beats.json", true);
    Latencies latencies;
    for (auto _ : state) {
        latencies = measure(
            demo, [&](bool red) { writeByRename(beats, red ? three : four); },
            [&](bool red) { return Halix::BeatClock::instance().state().beatsPerBar == (red ? 3 : 4); },
            [&] { demo.player().gotoAbsolute(harness.getWindow(), 0.5); }, saves, 600, true);
    }
    report(state, latencies);
    demo.app.reset();
    std::filesystem::remove(beats);
    std::filesystem::remove(dataFolder() + "live-reload-bench-beats.json");
}

void f5EveryEffect(benchmark::State& state)
{
    writeEveryEffectCopy("live-reload-bench-f5.json");
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, "data/live-reload-bench-f5.json", true);
    std::vector<const Halix::DemoPart*> before;
    Latencies latencies;
    for (auto _ : state) {
        latencies = measure(
            demo,
            [&](bool) {
                before.assign(demo.player().demoParts.begin(), demo.player().demoParts.end());
                demo.pressF5 = true;
            },
            [&](bool) {
                const std::vector<Halix::DemoPart*>& now = demo.player().demoParts;
                for (size_t i = 0; i < now.size(); ++i) {
                    if (std::find(before.begin(), before.end(), now[i]) != before.end()) {
                        return false;
                    }
                }
                return true;
            },
            [&] { demo.player().gotoAbsolute(harness.getWindow(), 0.5); }, 5);
    }
    report(state, latencies);
    demo.app.reset();
    std::filesystem::remove(dataFolder() + "live-reload-bench-f5.json");
}

// [SECTION] files near the input limits

// A demo of one part in a temporary folder of its own (the demo file and its data folders).
class LimitFolder
{
public:
    LimitFolder()
        : folder(std::filesystem::temp_directory_path() / "halix-live-reload-limits")
    {
        std::filesystem::remove_all(folder);
        for (const char* sub : {"js", "shaders", "fonts", "models", "textures"}) {
            std::filesystem::create_directories(folder / sub);
        }
    }
    ~LimitFolder() { std::filesystem::remove_all(folder); }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    // The demo file, in development play mode with the overlay hidden, its parts `entries`.
    std::string writeDemo(const std::string& entries) const
    {
        std::ofstream(path("limits.json")) << R"({ "format": "Tavorin04",
  "paths": { "music": ")" << dataFolder() << R"(music" },
  "general": { "name": "Live reload limits", "music": "tavorin.wav", "targetFps": 60, "duration": 600, "loop": true },
  "debug": { "playMode": "Development", "debugMode": "Fullscreen" },
  "demoparts": [ )" << entries << "] }\n";
        return path("limits.json");
    }

private:
    std::filesystem::path folder;
};

// A part of the whole demo's time, its type and params.
std::string wholeTimePart(const std::string& name, const std::string& type, const std::string& params)
{
    return R"({ "name": ")" + name + R"(", "type": ")" + type + R"(", "start": 0, "duration": 600, "params": )" +
           params + " }";
}

// A script of about 4 MB: a table built in its first frame (numbers in statements of a thousand)
// and then the framebuffer filled with palette index `index` every frame.
std::string largeScript(int index)
{
    std::string text = "function (t, fb, first) {\n  if (first) {\n    table = [];\n";
    const std::string row = [] {
        std::string numbers = "    table.push([";
        for (int i = 0; i < 1000; ++i) {
            numbers += std::to_string(i % 10) + ",";
        }
        return numbers + "0]);\n";
    }();
    while (text.size() + row.size() < 4000000) {
        text += row;
    }
    return text + "  }\n  for (var i = 0; i < fb.length; i++) fb[i] = table[i & 15][i % 1000] >= 0 ? " +
           std::to_string(index) + " : 0;\n}\n";
}

// A fragment shader of about 1 MB: a solid colour, and 20000 small functions it does not call.
std::string largeShader(bool red)
{
    std::string text = solidShader(red);
    text.insert(text.find("void main"), [] {
        std::string functions;
        for (int i = 0; functions.size() < 1000000; ++i) {
            functions += "float f" + std::to_string(i) + "(float x) { return x * " + std::to_string(i % 97) +
                         ".0 + sin(x * 0.5) - " + std::to_string(i % 13) + ".0; }\n";
        }
        return functions;
    }());
    return text;
}

// An OBJ model of about `bytes` bytes: a grid of quads, the vertex positions moved by `shift`.
void writeLargeModel(const std::string& file, size_t bytes, float shift)
{
    std::ofstream out(file);
    const int side = static_cast<int>(std::sqrt(static_cast<double>(bytes) / 65.0));
    char line[96];
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            std::snprintf(line, sizeof(line), "v %.5f %.5f %.5f\n", x / double(side) - 0.5, y / double(side) - 0.5,
                          shift * std::sin(x * 0.1));
            out << line;
        }
    }
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int a = y * (side + 1) + x + 1;
            std::snprintf(line, sizeof(line), "f %d %d %d %d\n", a, a + 1, a + side + 2, a + side + 1);
            out << line;
        }
    }
}

void writeSolidPicture(const std::string& file, int side, bool red)
{
    Halix::Image image;
    image.create(Halix::Vector2i(side, side), false, Halix::AspectRatio(), Halix::RgbaColorf());
    uint8_t* p = image.getPixelData();
    for (size_t i = 0; i < size_t(side) * side; ++i) {
        p[3 * i] = static_cast<uint8_t>(red ? 230 + i % 17 : i % 13);
        p[3 * i + 1] = static_cast<uint8_t>(red ? i % 13 : 230 + i % 17);
        p[3 * i + 2] = static_cast<uint8_t>(i % 7);
    }
    image.saveToFile(file.c_str(), Halix::ImageSaveFormat::Png, false);
}

// A demo file of 10000 parts (about 1.6 MB): the first, drawn at the demo time 0.5, coloured
// `colour`, the others clearing the screen a moment each later on.
std::string largeDemoParts(const std::string& colour)
{
    std::string entries = wholeTimePart("edited", "halix.clearscreen",
                                        R"({ "clear": { "flag": "ColorDepth", "color": )" + colour + " } }");
    for (int i = 1; i < 10000; ++i) {
        entries += ",\n    { \"name\": \"moment" + std::to_string(i) + R"(", "type": "halix.clearscreen", "start": )" +
                   std::to_string(10 + i * 0.05) +
                   R"(, "duration": 0.05, "priority": 1, "params": { "clear": { "color": [0.2, 0.4, 0.6, 1] } } })";
    }
    return entries;
}

// A file near its input limit saved 4 times (renamed over the old one), as a user could: the
// longest frame while each reload was awaited, and the save-to-frame latency. By the argument:
//   0: an EgaJs script of 4 MB (its limit), filling the view red or green;
//   1: a fragment shader of 1 MB (its limit) drawn over the view, red or green;
//   2: a font of 60 MB (the bundled font padded out; the limit is 64 MB), counted once its part
//      is made again;
//   3: an OBJ model of about 200 MB (the limit is 256 MB), counted once its part is made again;
//   4: an 8192x8192 picture over the view, red or green;
//   5: a demo file of 10000 parts (1.6 MB), its first part turned red or green.
void limitFileSaveToFrame(benchmark::State& state)
{
    const LimitFolder folder;
    const int kind = static_cast<int>(state.range(0));
    std::string demoFile;
    std::vector<std::string> versions;
    std::string saved;
    bool byColour = true;
    if (kind == 0) {
        state.SetLabel("EgaJs script, 4 MB");
        versions = {largeScript(2), largeScript(4)};
        saved = folder.path("js/limit.js");
        demoFile = folder.writeDemo(
            wholeTimePart("script", "frostane311.egajs",
                          R"({ "source": "limit.js", "resolution": [64, 36], "refScale": "ViewportSize" })"));
    } else if (kind == 1) {
        state.SetLabel("fragment shader, 1 MB");
        versions = {largeShader(false), largeShader(true)};
        saved = folder.path("shaders/limit.frag");
        demoFile = folder.writeDemo(
            wholeTimePart("shader", "halix.shadertoy", R"({ "shader": { "fragment": "limit.frag" }, "channel": [] })"));
    } else if (kind == 2) {
        state.SetLabel("font, 60 MB");
        std::string font = readText(dataFolder() + "fonts/RobotoCondensed-Regular.ttf");
        font.resize(60u << 20, '\0');
        versions = {font, font};
        saved = folder.path("fonts/limit.ttf");
        byColour = false;
        demoFile = folder.writeDemo(
            wholeTimePart("text", "halix.truetype", R"({ "text": "Reload", "font": { "source": "limit.ttf" } })"));
    } else if (kind == 3) {
        state.SetLabel("OBJ model, about 200 MB");
        writeLargeModel(folder.path("models/a.obj"), size_t(200) << 20, 0.1f);
        writeLargeModel(folder.path("models/b.obj"), size_t(200) << 20, 0.2f);
        versions = {readText(folder.path("models/a.obj")), readText(folder.path("models/b.obj"))};
        std::filesystem::remove(folder.path("models/a.obj"));
        std::filesystem::remove(folder.path("models/b.obj"));
        saved = folder.path("models/limit.obj");
        byColour = false;
        demoFile = folder.writeDemo(wholeTimePart("model", "halix.object3d", R"({ "model": "limit.obj" })"));
    } else if (kind == 4) {
        state.SetLabel("picture, 8192x8192");
        writeSolidPicture(folder.path("textures/green.png"), 8192, false);
        writeSolidPicture(folder.path("textures/red.png"), 8192, true);
        versions = {readText(folder.path("textures/green.png")), readText(folder.path("textures/red.png"))};
        saved = folder.path("textures/limit.png");
        demoFile = folder.writeDemo(wholeTimePart(
            "picture", "halix.imageviewer",
            R"({ "texture": { "source": "limit.png" }, "refScale": "ViewportSize", "relSize": [1, 1] })"));
    } else {
        state.SetLabel("demo file, 10000 parts");
        for (const char* colour : {"[0, 1, 0, 1]", "[1, 0, 0, 1]"}) {
            versions.push_back(readText(folder.writeDemo(largeDemoParts(colour))));
        }
        saved = folder.path("limits.json");
        demoFile = saved;
    }
    if (kind != 5) {
        std::ofstream(saved) << versions[1];
    }
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, demoFile, true);
    const Halix::DemoPart* part = nullptr;
    Latencies latencies;
    for (auto _ : state) {
        int saveCount = 0;
        const auto save = [&](bool red) {
            part = demo.player().demoParts[0];
            // A shader saved is new to the driver's cache of compiled shaders, also in a later run.
            const std::string stamp = std::to_string(Clock::now().time_since_epoch().count());
            writeByRename(saved, versions[red ? 1 : 0] +
                                     (kind == 1 ? "// save " + std::to_string(++saveCount) + " " + stamp + "\n" : ""));
        };
        const auto seek = [&] { demo.player().gotoAbsolute(harness.getWindow(), 0.5); };
        if (byColour) {
            latencies = measureColour(demo, save, seek, 4, 6000);
        } else {
            latencies = measure(
                demo, save, [&](bool) { return demo.player().demoParts[0] != part; }, seek, 4, 6000);
        }
    }
    report(state, latencies);
    demo.app.reset();
}

void frameWatching(benchmark::State& state)
{
    const std::string shader = dataFolder() + "shaders/live-reload-bench-frame.330.frag";
    std::filesystem::copy_file(dataFolder() + "shaders/sample-plasma.330.frag", shader,
                               std::filesystem::copy_options::overwrite_existing);
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, writeTavorinCopy("live-reload-bench-frame.330.frag"), state.range(0) != 0);
    demo.player().gotoAbsolute(harness.getWindow(), 3.0);
    for (int i = 0; i < 10; ++i) {
        demo.frame();
    }
    for (auto _ : state) {
        demo.frame();
    }
    state.SetLabel(state.range(0) != 0 ? "watching on" : "watching off");
    demo.app.reset();
    std::filesystem::remove(shader);
    std::filesystem::remove(dataFolder() + "live-reload-bench.json");
}

} // namespace

BENCHMARK(shaderSaveToFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(demoFileEditToFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(pictureSaveToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(pictureSavedTwiceToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(fontSaveToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(modelSaveToFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(beatsSaveToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(f5EveryEffect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(limitFileSaveToFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(frameWatching)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
