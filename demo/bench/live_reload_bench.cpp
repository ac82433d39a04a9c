// Live reload: how long from closing a saved file to the first frame drawn with it, and what
// watching costs a frame.
//
// shaderSaveToFrame: the bundled demo at 1280x720 in development play mode, its plasma part's
// fragment shader replaced by a copy the benchmark saves 20 times, alternating a red and a green
// picture. After each save it runs frames (each one read back, as the frame that is presented)
// until the middle of the picture shows the new colour. Reported: the median, shortest and
// longest milliseconds from the close of the file to that frame ("median_ms", ...), the frames
// that took longer than twice the demo's frame budget while a reload ran ("slow_frames", over all
// 20), and the median wall time of those frames ("frame_median_ms": on a loaded machine the
// 1280x720 software-rendered frame alone may pass the budget).
//
// demoFileEditToFrame: the same for data/every-effect.json, its orange "clearscreen" part turned
// green and red in turn by editing its params in the demo file (written to a temporary file and renamed
// over it, as editors do).
//
// frameWatching/on and /off: a frame of the bundled demo (1280x720, read back) with live reload's
// watching on and off.


#include <Halix/Image/Image.h>
#include <Halix/Input/InputManager.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/DemoPlayer.h>
#include <Halix/Tavorin/LiveReloader.h>
#include <Halix/Tavorin/TavorinDemo.h>

#include <GlHarness.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The bundled demo in development play mode, its plasma drawn by `shader` (in data/shaders/).
std::string writeTavorinCopy(const std::string& shader)
{
    std::string demo = readText(dataFolder() + "tavorin.json");
    replaceOnce(demo, "\"playMode\": \"Production\"", "\"playMode\": \"Development\"");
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

    // One frame of the demo's frame budget, read back; returns its wall time in seconds.
    double frame()
    {
        const Clock::time_point start = Clock::now();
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
    Halix::Image image;
};

struct Latencies {
    std::vector<double> ms;
    int slowFrames = 0;
    // Every frame's wall time while waiting, for the frame budget's context.
    std::vector<double> frameMs;
};

// Saves with `save(red)` and runs frames until the picture shows it, `saves` times.
template <typename Save, typename Seek>
Latencies measure(Demo& demo, Save save, Seek seek)
{
    Latencies result;
    bool red = false;
    for (int i = 0; i < saves; ++i) {
        seek();
        demo.frame();
        save(red);
        const Clock::time_point saved = Clock::now();
        for (int frames = 0; frames < 600; ++frames) {
            const double seconds = demo.frame();
            result.frameMs.push_back(seconds * 1000.0);
            if (seconds > 2.0 * demo.budget()) {
                ++result.slowFrames;
            }
            if (demo.middleIsRed() == (red ? 1 : 0)) {
                break;
            }
        }
        result.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - saved).count());
        red = !red;
    }
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n > 0 ? (values[(n - 1) / 2] + values[n / 2]) / 2.0 : 0.0;
}

void report(benchmark::State& state, Latencies latencies)
{
    std::sort(latencies.ms.begin(), latencies.ms.end());
    const size_t n = latencies.ms.size();
    state.counters["frame_median_ms"] = median(latencies.frameMs);
    state.counters["median_ms"] = median(latencies.ms);
    state.counters["min_ms"] = n > 0 ? latencies.ms.front() : 0.0;
    state.counters["max_ms"] = n > 0 ? latencies.ms.back() : 0.0;
    state.counters["slow_frames"] = latencies.slowFrames;
}

void shaderSaveToFrame(benchmark::State& state)
{
    const std::string shader = dataFolder() + "shaders/live-reload-bench.330.frag";
    std::ofstream(shader) << solidShader(true);
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, writeTavorinCopy("live-reload-bench.330.frag"), true);
    Latencies latencies;
    for (auto _ : state) {
        latencies = measure(
            demo, [&](bool red) { writeByRename(shader, solidShader(red)); },
            [&] { demo.player().gotoAbsolute(harness.getWindow(), 3.0); });
    }
    report(state, latencies);
    demo.app.reset();
    std::filesystem::remove(shader);
    std::filesystem::remove(dataFolder() + "live-reload-bench.json");
}

void demoFileEditToFrame(benchmark::State& state)
{
    std::string text = readText(dataFolder() + "every-effect.json");
    replaceOnce(text, "\"playMode\": \"Production\"", "\"playMode\": \"Development\"");
    const std::string orange = "\"color\": [1, 0.5, 0, 1] } } },";
    const std::string file = dataFolder() + "live-reload-bench-every-effect.json";
    std::ofstream(file) << text;
    Halix::GlHarness harness(Halix::Vector2i(width, height));
    Demo demo(harness, "data/live-reload-bench-every-effect.json", true);
    Latencies latencies;
    for (auto _ : state) {
        latencies = measure(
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

BENCHMARK(shaderSaveToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(demoFileEditToFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(frameWatching)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0)->Repetitions(3);
