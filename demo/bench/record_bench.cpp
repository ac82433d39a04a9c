// Recording speed: the bundled demo recorded to 1280x720 PNG frames through the whole player,
// against a bare loop on the same window layer that only clears, reads back, flips and writes
// the same PNGs with stb, on the render thread and, like the player, on worker threads (the
// machine's cores minus one); where the toolkit has ImageFileWriter, also with the player's own
// writer, which leaves only the player's overhead between the two. All report milliseconds per frame ("ms_per_frame");
// the player's runs also how many times real time the recording took ("x_real_time": wall time over the demo time
// recorded) and the process's peak resident memory so far ("peak_rss_mb": run one benchmark per process,
// --benchmark_filter, to read it as that recording's). The every-effect demo (one slot of every part type) is recorded
// the same way, at 5 frames per second so that each slot gets ten frames; its figure includes creating every part. The
// bundled demo is also recorded into one video with its music, Mp4 (H.264, AAC; each preset) and Mkv (FFV1, FLAC),
// against the same recording to PNG frames (BM_RecordBundledDemo): run them as separate processes, one after the other,
// to compare their times and peak memory. The player's runs also give the CPU time per frame of the whole process
// ("cpu_ms_per_frame"), of the render thread alone ("render_cpu_ms"), of the video writer's thread ("writer_cpu_ms"),
// of the threads that help it convert RGB to yuv420p ("convert_cpu_ms") and of the GL driver's rasteriser threads
// ("llvmpipe_cpu_ms"); the video recordings and the floor also that of the render thread per frame while frames are
// recorded, without loading the demo and finishing the file ("render_frame_cpu_ms"). BM_RecordBundledDemoFloor is the
// floor under the video recordings: the same demo loaded, rendered and read back as for Mp4 (with the conversion the
// recorder chooses for this renderer, or the one HALIX_RECORD_CONVERSION names), with nothing encoded.
// The ...WithoutPostFx runs record the bundled demo with its post-processing left out: the parts'
// frame buffer is then what is read back.
//
// The bundled demo's frames cost shader time and compress slower than flat colour, so the
// player's own overhead is measured with a demo that draws what the bare loop draws: one
// clear-screen part whose colour changes every frame, with the bundled demo's music.

#include <Halix/Display/Display.h>
#include <Halix/Display/DisplayMode.h>
#include <Halix/Display/RenderDownscaleRatio.h>
#include <Halix/Image/AspectRatio.h>
#if __has_include(<Halix/Image/ImageFileWriter.h>)
#include <Halix/Image/ImageFileWriter.h>
#define HALIX_BENCH_HAS_IMAGE_FILE_WRITER 1
#endif
#include <Halix/Image/PixelAspectRatio.h>
#include <Halix/System/File.h>
#if __has_include(<Halix/Tavorin/Record/RecordFrameSaver.h>)
#include <Halix/Tavorin/Record/RecordFrameSaver.h>
#endif
#include <Halix/Tavorin/TavorinMain.h>
#if __has_include(<Halix/Tavorin/Record/FrameReadback.h>)
#include <Halix/Audio/AudioDevice.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Input/InputManager.h>
#include <Halix/Tavorin/Record/FrameReadback.h>
#include <Halix/Tavorin/Record/FrameRecorder.h>
#include <Halix/Tavorin/TavorinDemo.h>
#define HALIX_BENCH_HAS_FRAME_READBACK 1
#endif
#include <Halix/Window/ContextSettings.h>
#include <Halix/Window/InitWrapperSdl3.h>
#include <Halix/Window/WindowOpengl.h>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
// The bare loop carries its own copy of the writer, as a program without the toolkit would.
// It deflates with zlib at the toolkit's level, so both sides write the same PNG files.
#include <zlib.h>
namespace {
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int)
{
    uLongf capacity = compressBound(static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(capacity));
    if (out == nullptr || compress2(out, &capacity, data, static_cast<uLong>(length), 3) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int>(capacity);
    return out;
}
} // namespace
#define STBIW_ZLIB_COMPRESS zlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr int frames = 300;

std::string scratchFolder(const char* name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

// The bundled demo cut to 300 frames at its 60 fps: the same file with a duration of 5 s; without
// `postfx`, also without its "postfx" block.
std::string writeBenchDemo(bool postfx = true)
{
    const std::string data = std::string(Halix::File::getBasePath().c_str()) + "data/";
    std::ifstream in(data + "tavorin.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string demo = text.str();
    const std::string key = "\"duration\": 16,";
    const std::size_t at = demo.find(key);
    if (at == std::string::npos) {
        return "";
    }
    demo.replace(at, key.size(), "\"duration\": 5,");
    if (!postfx) {
        // The block and the comma after it, up to the next member.
        const std::size_t block = demo.find("\"postfx\": {");
        if (block == std::string::npos) {
            return "";
        }
        std::size_t end = demo.find('{', block);
        for (int depth = 0;; ++end) {
            depth += demo[end] == '{' ? 1 : demo[end] == '}' ? -1 : 0;
            if (depth == 0) {
                break;
            }
        }
        end = demo.find('"', demo.find(',', end));
        demo.erase(block, end - block);
        std::ofstream(data + "record-bench-plain.json") << demo;
        return "data/record-bench-plain.json";
    }
    std::ofstream(data + "record-bench.json") << demo;
    return "data/record-bench.json";
}

// 300 frames of one clear-screen part fading from red to blue, like the bare loop's clears.
std::string writeClearDemo()
{
    const std::string data = std::string(Halix::File::getBasePath().c_str()) + "data/";
    std::ofstream(data + "record-bench-clear.json") << R"({
  "format": "Tavorin04",
  "general": { "name": "Record bench", "music": "tavorin.wav", "contentAspectRatio": "16:9",
               "targetFps": 60, "duration": 5, "loop": false },
  "debug": { "playMode": "Production", "debugMode": "Fullscreen" },
  "demoparts": [
    { "type": "halix.clearscreen", "start": 0, "duration": 5, "params": { "clear": { "flag": "ColorDepth",
      "color": { "interpolationType": "Linear", "keyframes": [
        { "time": 0, "value": [0, 0.2, 0.4, 1] }, { "time": 5, "value": [1, 0.2, 0.4, 1] } ] } } } }
  ]
})";
    return "data/record-bench-clear.json";
}

// data/every-effect.json at 5 frames per second; `frames` is set to the number it records.
std::string writeEveryEffectDemo(int& frames)
{
    const std::string data = std::string(Halix::File::getBasePath().c_str()) + "data/";
    std::ifstream in(data + "every-effect.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string demo = text.str();
    const std::string fps = "\"targetFps\": 30";
    const std::size_t fpsAt = demo.find(fps);
    const std::size_t durationAt = demo.find("\"duration\": ");
    if (fpsAt == std::string::npos || durationAt == std::string::npos) {
        return "";
    }
    frames = std::atoi(demo.c_str() + durationAt + 12) * 5;
    demo.replace(fpsAt, fps.size(), "\"targetFps\": 5");
    std::ofstream(data + "record-bench-every-effect.json") << demo;
    return "data/record-bench-every-effect.json";
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A window whose frames are rendered at the recording's size, its context current.
void openBenchWindow(Halix::WindowOpengl& window)
{
    using namespace Halix;
    const std::vector<Display> displays = Display::getDisplays();
    window.create(DisplayMode::getDesktopMode(displays.at(0).index), displays.at(0), "Bench", 8, RenderDownscaleRatio(),
                  AspectRatio(0.0f, ""), PixelAspectRatio(),
                  ContextSettings(3, 3, MultisampleAntialiasLevel::MsaaOff(), 24, 8, false), 0,
                  Vector2i(width, height));
    window.makeActive();
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU time of the process's threads by kind, read from /proc every 20 ms while a recording
// runs (a thread's last 20 ms before it ends may be missed): the video writer's thread (by its
// name), the GL driver's rasteriser threads and every other thread but the calling one, whose
// time getrusage gives exactly; and the calling thread's while the video writer's thread runs.
class ThreadCpuSampler
{
public:
    ThreadCpuSampler()
        : self(static_cast<long>(syscall(SYS_gettid)))
        , thread([this] { run(); })
    {}
    ~ThreadCpuSampler() { stop(); }

    void stop()
    {
        if (thread.joinable()) {
            running = false;
            thread.join();
            sample();
        }
    }
    // Seconds of CPU of the threads whose name starts with `prefix`.
    double seconds(const std::string& prefix) const
    {
        double total = 0.0;
        for (const auto& [tid, entry] : threads) {
            if (tid != self && entry.first.compare(0, prefix.size(), prefix) == 0) {
                total += entry.second;
            }
        }
        return total;
    }
    // Seconds of CPU of the calling thread from the first to the last sample that saw the video
    // writer's thread; negative when none did.
    double secondsWhileWriting() const { return writerSeen ? selfWhileWriting - selfAtWriterStart : -1.0; }

private:
    // The whole of a thread's stat file; false when it cannot be read, as when the thread ended
    // (reading then fails with ESRCH, which a stream's buffer would throw on).
    static bool readStat(const std::string& path, std::string& text)
    {
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) {
            return false;
        }
        char buffer[1024];
        ssize_t got = 0;
        while ((got = ::read(file, buffer, sizeof buffer)) > 0) {
            text.append(buffer, size_t(got));
        }
        ::close(file);
        return got == 0;
    }

    void run()
    {
        while (running) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void sample()
    {
        DIR* tasks = opendir("/proc/self/task");
        if (tasks == nullptr) {
            return;
        }
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        bool writing = false;
        double selfNow = 0.0;
        while (const dirent* entry = readdir(tasks)) {
            const long tid = std::atol(entry->d_name);
            if (tid <= 0) {
                continue;
            }
            std::string text;
            if (!readStat(std::string("/proc/self/task/") + entry->d_name + "/stat", text)) {
                continue; // the thread ended after the listing
            }
            const std::size_t open = text.find('(');
            const std::size_t close = text.rfind(')');
            if (open == std::string::npos || close == std::string::npos) {
                continue;
            }
            // After the name: state, then 10 fields up to utime and stime (fields 14 and 15).
            std::istringstream fields(text.substr(close + 2));
            std::string field;
            for (int i = 0; i < 11; ++i) {
                fields >> field;
            }
            double utime = 0.0;
            double stime = 0.0;
            fields >> utime >> stime;
            std::lock_guard<std::mutex> lock(mutex);
            const std::string name = text.substr(open + 1, close - open - 1);
            threads[tid] = {name, (utime + stime) / tick};
            writing = writing || name == "halix-video";
            if (tid == self) {
                selfNow = (utime + stime) / tick;
            }
        }
        closedir(tasks);
        if (writing) {
            if (!writerSeen) {
                writerSeen = true;
                selfAtWriterStart = selfNow;
            }
            selfWhileWriting = selfNow;
        }
    }

    long self;
    std::atomic<bool> running{true};
    std::mutex mutex;
    std::map<long, std::pair<std::string, double>> threads;
    bool writerSeen = false;
    double selfAtWriterStart = 0.0;
    double selfWhileWriting = 0.0;
    std::thread thread;
};

// `frameLoopSeconds`: the render thread's CPU while frames were recorded (negative: not known).
void countCpu(benchmark::State& state, double processSeconds, double renderSeconds, const ThreadCpuSampler& sampler,
              int frames, double frameLoopSeconds)
{
    if (frameLoopSeconds >= 0.0) {
        state.counters["render_frame_cpu_ms"] = frameLoopSeconds * 1000.0 / frames;
    }
    state.counters["cpu_ms_per_frame"] = processSeconds * 1000.0 / frames;
    state.counters["render_cpu_ms"] = renderSeconds * 1000.0 / frames;
    state.counters["writer_cpu_ms"] = sampler.seconds("halix-video") * 1000.0 / frames;
    state.counters["convert_cpu_ms"] = sampler.seconds("halix-convert") * 1000.0 / frames;
    state.counters["llvmpipe_cpu_ms"] = sampler.seconds("llvmpipe") * 1000.0 / frames;
}

// `frames` frames at `fps` frames per second of demo time, in `format` (--recordformat), with
// `extra` arguments.
void recordDemo(benchmark::State& state, const std::string& demo, const char* scratch, int frames = ::frames,
                double fps = 60.0, const char* format = "Png", const std::vector<std::string>& extra = {})
{
    if (demo.empty()) {
        state.SkipWithError("the demo file was not found beside the program");
        return;
    }
    const std::string folder = scratchFolder(scratch);
    for (auto _ : state) {
        std::vector<std::string> args = {"record_bench", "-k", "-U", "-e", std::to_string(width),
                                         std::to_string(height), "-E", format, "-O", folder, "-i", demo};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        const double processCpu = cpuSeconds(RUSAGE_SELF);
        const double renderCpu = cpuSeconds(RUSAGE_THREAD);
        ThreadCpuSampler sampler;
        const auto start = std::chrono::steady_clock::now();
        Halix::tavorin_main(static_cast<int>(argv.size()), argv.data(), "data/tavorin.json", "Tavorin", "Bench");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sampler.stop();
        countCpu(state, cpuSeconds(RUSAGE_SELF) - processCpu, cpuSeconds(RUSAGE_THREAD) - renderCpu, sampler, frames,
                 sampler.secondsWhileWriting());
        state.SetIterationTime(seconds);
        state.counters["ms_per_frame"] = seconds * 1000.0 / frames;
        state.counters["x_real_time"] = seconds / (frames / fps);
        state.counters["peak_rss_mb"] = peakResidentMegabytes();
    }
    std::filesystem::remove(std::string(Halix::File::getBasePath().c_str()) + demo);
    std::filesystem::remove_all(folder);
}

void BM_RecordBundledDemo(benchmark::State& state)
{
    recordDemo(state, writeBenchDemo(), "halix-record-bench");
}

void BM_RecordBundledDemoMp4(benchmark::State& state)
{
    recordDemo(state, writeBenchDemo(), "halix-record-bench-mp4", frames, 60.0, "Mp4");
}

void BM_RecordBundledDemoWithoutPostFx(benchmark::State& state)
{
    recordDemo(state, writeBenchDemo(false), "halix-record-bench-plain");
}

void BM_RecordBundledDemoMp4WithoutPostFx(benchmark::State& state)
{
    recordDemo(state, writeBenchDemo(false), "halix-record-bench-plain-mp4", frames, 60.0, "Mp4");
}

void BM_RecordBundledDemoMp4Draft(benchmark::State& state)
{
    recordDemo(state, writeBenchDemo(), "halix-record-bench-mp4-draft", frames, 60.0, "Mp4",
               {"--videopreset", "Draft"});
}

void BM_RecordBundledDemoMkv(benchmark::State& state)
{
    recordDemo(state, writeBenchDemo(), "halix-record-bench-mkv", frames, 60.0, "Mkv");
}

void BM_RecordClearOnlyDemo(benchmark::State& state)
{
    recordDemo(state, writeClearDemo(), "halix-record-bench-clear");
}

void BM_RecordEveryEffectDemo(benchmark::State& state)
{
    int frames = 0;
    const std::string demo = writeEveryEffectDemo(frames);
    recordDemo(state, demo, "halix-record-bench-every-effect", frames, 5.0);
}

#ifdef HALIX_BENCH_HAS_FRAME_READBACK
// The player's record loop without a sink: the cut bundled demo (`demo`) loaded, each frame rendered
// and read back as for Mp4 (converted to yuv420p on the GPU, or read as drawn where the processor
// converts), then dropped.
void recordFloor(benchmark::State& state, const std::string& demo)
{
    using namespace Halix;
    if (demo.empty()) {
        state.SkipWithError("the demo file was not found beside the program");
        return;
    }
    for (auto _ : state) {
        const double processCpu = cpuSeconds(RUSAGE_SELF);
        const double renderCpu = cpuSeconds(RUSAGE_THREAD);
        ThreadCpuSampler sampler;
        double frameLoopCpu = -1.0;
        const auto start = std::chrono::steady_clock::now();
        {
            WindowOpengl window("bench");
            openBenchWindow(window);
            InputManager::instance().create();
            TavorinDemo app(demo.c_str());
            AudioDevice noSound;
            noSound.id = -1;
            noSound.name = "No sound";
            app.preCreate(noSound, true);
            app.setLiveReloadEnabled(false);
            app.create(window);
            app.setUiHotkeysEnabled(false);
            app.setScreenCopyEnabled(false);
            FrameReadback readback;
            Image image;
            const double loopStart = cpuSeconds(RUSAGE_THREAD);
            for (int frame = 1; frame <= frames; ++frame) {
                FrameTimestamp time;
                time.renderFrame = static_cast<uint64_t>(frame);
                time.dt = Timestamp::seconds(1.0 / 60.0);
                time.targetDt = time.dt;
                app.handleInput(window, time);
                window.makeActive();
                app.render(window, time);
                window.swapScreenBuffer();
                const Texture* colour = app.getRenderFrameTexture();
                if (!readback.isCreated()) {
                    const RecordFrameConversion conversion = FrameRecorder::chooseConversion();
                    const RecordFramePixels pixels =
                        conversion == RecordFrameConversion::Gpu              ? RecordFramePixels::Yuv420
                        : colour->getPixelFormat() == TexturePixelFormat::Rgb ? RecordFramePixels::Rgb
                                                                              : RecordFramePixels::Rgba;
                    readback.create(colour->getResolution(), pixels, FrameRecorder::readAhead, conversion);
                }
                if (readback.isFull()) {
                    readback.take(image);
                }
                readback.queue(*colour, static_cast<uint64_t>(frame), app.isRenderFrameKeptThroughNextFrame());
            }
            while (!readback.isEmpty()) {
                readback.take(image);
            }
            frameLoopCpu = cpuSeconds(RUSAGE_THREAD) - loopStart;
            readback.destroy();
            app.destroy();
            InputManager::instance().destroy();
            window.close();
        }
        InitWrapperSdl3::instance().destroy();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sampler.stop();
        countCpu(state, cpuSeconds(RUSAGE_SELF) - processCpu, cpuSeconds(RUSAGE_THREAD) - renderCpu, sampler, frames,
                 frameLoopCpu);
        state.SetIterationTime(seconds);
        state.counters["ms_per_frame"] = seconds * 1000.0 / frames;
        state.counters["x_real_time"] = seconds / (frames / 60.0);
        state.counters["peak_rss_mb"] = peakResidentMegabytes();
    }
    std::filesystem::remove(std::string(File::getBasePath().c_str()) + demo);
}

void BM_RecordBundledDemoFloor(benchmark::State& state)
{
    recordFloor(state, writeBenchDemo());
}

void BM_RecordBundledDemoFloorWithoutPostFx(benchmark::State& state)
{
    recordFloor(state, writeBenchDemo(false));
}
#endif

// Writes the frames of the bare loop on `workers` threads, two buffers each, as a program without
// the toolkit would; with no workers it writes on the calling thread.
class BareWriter {
public:
    // With `toolkitWriter` each worker writes through its own ImageFileWriter instead of stb.
    BareWriter(unsigned workers, std::size_t frameBytes, bool toolkitWriter = false)
        : buffers(workers == 0 ? 1 : 2 * workers, std::vector<unsigned char>(frameBytes))
        , toolkitWriter(toolkitWriter)
    {
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            freeBuffers.push_back(i);
        }
        for (unsigned i = 0; i < workers; ++i) {
            threads.emplace_back([this] { work(); });
        }
    }
    ~BareWriter()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        queued.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }
    }

    unsigned char* acquire()
    {
        std::unique_lock<std::mutex> lock(mutex);
        freed.wait(lock, [this] { return !freeBuffers.empty(); });
        current = freeBuffers.back();
        freeBuffers.pop_back();
        return buffers[current].data();
    }

    void submit(const char* name)
    {
        if (threads.empty()) {
            write(name, current);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back({name, current});
        }
        queued.notify_one();
    }

private:
    struct Job {
        std::string name;
        std::size_t buffer;
    };

    void write(const std::string& name, std::size_t buffer)
    {
#ifdef HALIX_BENCH_HAS_IMAGE_FILE_WRITER
        if (toolkitWriter) {
            thread_local Halix::ImageFileWriter writer;
            writer.write(name.c_str(), Halix::ImageSaveFormat::Png, width, height, 3, buffers[buffer].data());
        } else
#endif
        {
            stbi_write_png(name.c_str(), width, height, 3, buffers[buffer].data(), width * 3);
        }
        std::lock_guard<std::mutex> lock(mutex);
        freeBuffers.push_back(buffer);
        freed.notify_one();
    }

    void work()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                queued.wait(lock, [this] { return !jobs.empty() || stopping; });
                if (jobs.empty()) {
                    return;
                }
                job = jobs.front();
                jobs.erase(jobs.begin());
            }
            write(job.name, job.buffer);
        }
    }

    std::vector<std::vector<unsigned char>> buffers;
    std::vector<std::size_t> freeBuffers;
    std::vector<Job> jobs;
    std::vector<std::thread> threads;
    std::size_t current = 0;
    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable freed;
    bool stopping = false;
    bool toolkitWriter;
};

void bareClearReadbackPng(benchmark::State& state, unsigned workers, bool toolkitWriter = false)
{
    using namespace Halix;
    const std::string folder = scratchFolder("halix-record-bench-bare");
    WindowOpengl window("bench");
    openBenchWindow(window);
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glViewport(0, 0, width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> pixels(row * height);
    char name[512];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            BareWriter writer(workers, pixels.size(), toolkitWriter);
            for (int frame = 1; frame <= frames; ++frame) {
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glClearColor(static_cast<float>(frame) / frames, 0.2f, 0.4f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
                unsigned char* flipped = writer.acquire();
                for (int y = 0; y < height; ++y) {
                    std::copy_n(pixels.data() + row * static_cast<std::size_t>(height - 1 - y), row,
                                flipped + row * static_cast<std::size_t>(y));
                }
                std::snprintf(name, sizeof(name), "%sframe-%08d.png", folder.c_str(), frame);
                writer.submit(name);
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                window.swapScreenBuffer();
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["ms_per_frame"] = seconds * 1000.0 / frames;
    }
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    window.close();
    InitWrapperSdl3::instance().destroy();
    std::filesystem::remove_all(folder);
}

void BM_BareClearReadbackPng(benchmark::State& state)
{
    bareClearReadbackPng(state, 0);
}

// As many workers as the player uses by default.
unsigned playerWorkers()
{
#if __has_include(<Halix/Tavorin/Record/RecordFrameSaver.h>)
    return Halix::RecordFrameSaver::defaultWorkerCount();
#else
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 2 ? cores - 1 : 1;
#endif
}

void BM_BareClearReadbackPngThreaded(benchmark::State& state)
{
    bareClearReadbackPng(state, playerWorkers());
}

#ifdef HALIX_BENCH_HAS_IMAGE_FILE_WRITER
void BM_BareClearReadbackToolkitWriterThreaded(benchmark::State& state)
{
    bareClearReadbackPng(state, playerWorkers(), true);
}
#endif

} // namespace

BENCHMARK(BM_RecordBundledDemo)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordBundledDemoMp4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordBundledDemoMp4Draft)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordBundledDemoMkv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordBundledDemoWithoutPostFx)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordBundledDemoMp4WithoutPostFx)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef HALIX_BENCH_HAS_FRAME_READBACK
BENCHMARK(BM_RecordBundledDemoFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordBundledDemoFloorWithoutPostFx)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_RecordClearOnlyDemo)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordEveryEffectDemo)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareClearReadbackPng)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareClearReadbackPngThreaded)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef HALIX_BENCH_HAS_IMAGE_FILE_WRITER
BENCHMARK(BM_BareClearReadbackToolkitWriterThreaded)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif
