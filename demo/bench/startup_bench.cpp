// Start-up speed: the program from its start to its first recorded frame, run as a child process
// the way a user starts it (halixdemo -k -U -e 1280 720 -E Png ...), on copies of two demos cut to
// one frame:
//   BM_EveryEffectFirstFrame  data/every-effect.json: one part of every type (shaders, pictures,
//                             models, large grids, fonts, particle systems, the music)
//   BM_ManyPartsFirstFrame    8,000 clear-screen parts: the cost of reading the demo file itself
// The time of an iteration is the child's start to the moment its first frame file appears;
// "exit_ms" is the whole run (shutdown included) and "peak_rss_mb" the child's peak resident size.
//   BM_LargeGridGeometry      one 512 x 512 grid of every vertex stream built and uploaded, the
//                             shape the desert, sea and ground parts build at start-up
//
// The program defaults to the halixdemo beside this benchmark; HALIX_BENCH_PROGRAM names another
// build's program (its data folder is the one beside it), so two builds can be measured in turn on
// the same machine. Headless unless the caller set SDL_VIDEO_DRIVER / SDL_AUDIO_DRIVER.

#include <Halix/Render/Vao.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/File.h>

#include "GlHarness.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path program()
{
    const char* chosen = std::getenv("HALIX_BENCH_PROGRAM");
    if (chosen != nullptr && *chosen != '\0') {
        return fs::absolute(chosen);
    }
    return fs::path(Halix::File::getBasePath().c_str()) / "halixdemo";
}

fs::path dataFolder()
{
    return program().parent_path() / "data";
}

std::string readText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// data/every-effect.json whose general block ends after one frame; "" when the file is missing.
std::string writeEveryEffectFrame()
{
    std::string demo = readText(dataFolder() / "every-effect.json");
    const std::string key = "\"duration\": 60,\n    \"loop\"";
    const std::size_t at = demo.find(key);
    if (at == std::string::npos) {
        return "";
    }
    demo.replace(at, key.size(), "\"duration\": 0.0333,\n    \"loop\"");
    std::ofstream(dataFolder() / "startup-bench-every-effect.json") << demo;
    return "data/startup-bench-every-effect.json";
}

// 8,000 clear-screen parts one after another over the first frame, with the sample demo's music.
std::string writeManyParts()
{
    std::ostringstream demo;
    demo << R"({ "format": "Tavorin04",
  "general": { "name": "Start-up bench", "music": "tavorin.wav", "contentAspectRatio": "16:9",
               "targetFps": 30, "duration": 0.0333, "loop": false },
  "debug": { "playMode": "Production", "debugMode": "Fullscreen" },
  "demoparts": [)";
    for (int i = 0; i < 8000; ++i) {
        demo << (i == 0 ? "\n" : ",\n") << R"(    { "name": "clear)" << i
             << R"(", "type": "halix.clearscreen", "start": )" << i * 0.001
             << R"(, "duration": 0.001, "params": { "clear": { "color": [0, 0.2, 0.4, 1] } } })";
    }
    demo << "\n  ]\n}\n";
    std::ofstream(dataFolder() / "startup-bench-many-parts.json") << demo.str();
    return "data/startup-bench-many-parts.json";
}

struct Run
{
    bool ok = false;
    double firstFrameSeconds = 0.0;
    double exitSeconds = 0.0;
    double peakMegabytes = 0.0;
};

// Starts the program on `demo`, recording into `folder`, and waits for it to end.
Run runToFirstFrame(const std::string& demo, const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string exe = program().string();
    std::vector<std::string> args = {exe,  "-k", "-U", "-e", "1280", "720", "-E", "Png", "-O", folder.string() + "/",
                                     "-i", demo};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    Run run;
    const fs::path firstFrame = folder / "frame-00000001.png";
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
        setenv("SDL_AUDIO_DRIVER", "dummy", 0);
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(127);
        }
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    if (child < 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    bool seen = false;
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (!seen && fs::exists(firstFrame)) {
            run.firstFrameSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            seen = true;
        }
        if (done == child) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.exitSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.ok = seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void firstFrame(benchmark::State& state, const std::string& demo, const char* scratch)
{
    if (demo.empty() || !fs::exists(program())) {
        state.SkipWithError("the program or its every-effect demo was not found");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / scratch;
    double peak = 0.0;
    double exit = 0.0;
    for (auto _ : state) {
        const Run run = runToFirstFrame(demo, folder);
        if (!run.ok) {
            state.SkipWithError("the program did not record its first frame and exit cleanly");
            break;
        }
        state.SetIterationTime(run.firstFrameSeconds);
        peak = std::max(peak, run.peakMegabytes);
        exit += run.exitSeconds;
    }
    state.counters["peak_rss_mb"] = peak;
    state.counters["exit_ms"] = benchmark::Counter(exit * 1000.0, benchmark::Counter::kAvgIterations);
    fs::remove(dataFolder() / fs::path(demo).filename());
    fs::remove_all(folder);
}

void BM_EveryEffectFirstFrame(benchmark::State& state)
{
    firstFrame(state, writeEveryEffectFrame(), "halix-startup-bench-every-effect");
}

void BM_ManyPartsFirstFrame(benchmark::State& state)
{
    firstFrame(state, writeManyParts(), "halix-startup-bench-many-parts");
}

void BM_LargeGridGeometry(benchmark::State& state)
{
    setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
    Halix::GlHarness harness(Halix::Vector2i(64, 64));
    for (auto _ : state) {
        Halix::Vao grid("bench/grid");
        Halix::VaoGenerator::gridPlane3d(grid, Halix::Vector2f(1, 1), Halix::Vector2i(512, 512),
                                         Halix::Vector2f(256, 256), Halix::Vector3f(0, -13, 0), 31,
                                         Halix::RgbaColorf(1, 0, 0, 1));
        glFinish();
        benchmark::DoNotOptimize(grid.getIndexCount());
    }
}

} // namespace

BENCHMARK(BM_EveryEffectFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyPartsFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeGridGeometry)->Unit(benchmark::kMillisecond)->UseRealTime();
