// One frame of the editor overlay at 1280x720 in the editor view (menu bar, main view, controls,
// right panel and the timeline): a demo of 2,000 parts against a demo of one part, in the same
// run; a selected part whose key lane holds 0, 200 or 2,000 keys in view. glFinish ends every
// iteration, so the figures include the GPU's work.
//
// And the timeline's waveform of a 10-minute song, from decoded samples and from a 16-bit WAV file
// (written to the temporary folder first): from the load until a frame draws the whole waveform,
// with overlay frames drawn meanwhile as it grows (when the first of it was drawn and the longest
// frame reported).
//
// And the timeline of that song with its beats (120 bpm, bars of four) and ten parts, the whole
// song in view as the editor opens it and at the widest zoom: the mean and the longest frame.
//
// Runs headless (SDL's offscreen driver unless SDL_VIDEO_DRIVER says otherwise).

#include <Halix/Audio/AudioDecoder.h>
#include <Halix/Input/InputManager.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Editor/KeyLaneView.h>
#include <Halix/Tavorin/Editor/MusicWaveform.h>
#include <Halix/Tavorin/Editor/TavorinUi.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>

#include "support/OverlayFakes.h"
#include "support/WavFile.h"

#include <GlHarness.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Halix;

namespace {

const Vector2i resolution(1280, 720);

struct Context {
    Context()
    {
        setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
        setenv("HALIX_NO_MSGBOX", "1", 0);
        harness = std::make_unique<GlHarness>(resolution);
        InputManager::instance().create();
        folder = std::filesystem::path(File::getBasePath().c_str()) / "data" /
                 ("overlay-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    ~Context()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (!songFile.empty()) {
            std::filesystem::remove(songFile, ignored);
        }
    }

    // A demo of `parts` one-second parts one after the other, named relative to the base path.
    std::string writeDemo(int parts)
    {
        const std::string name = "demo-" + std::to_string(parts) + ".json";
        std::ofstream out(folder / name);
        out << "{ \"format\": \"Tavorin04\", \"general\": { \"duration\": " << parts << " },\n"
            << "  \"paths\": { \"gui\": \"../gui\", \"guiFonts\": \"../gui/fonts\", \"guiIcons\": \"../gui/icons\","
            << " \"guiStyles\": \"../gui/styles\" },\n  \"demoparts\": [\n";
        for (int i = 0; i < parts; ++i) {
            out << "    { \"name\": \"part " << i << "\", \"type\": \"halix.clearscreen\", \"start\": " << i
                << ", \"duration\": 1 }" << (i + 1 < parts ? ",\n" : "\n");
        }
        out << "  ]\n}\n";
        return "data/" + folder.filename().string() + "/" + name;
    }

    // One 100-second part whose "alpha" track holds `keys` keys (at least two) spread over it.
    std::string writeKeyedDemo(int keys)
    {
        const std::string name = "keys-" + std::to_string(keys) + ".json";
        std::ofstream out(folder / name);
        out << "{ \"format\": \"Tavorin04\", \"general\": { \"duration\": 100 },\n"
            << "  \"paths\": { \"gui\": \"../gui\", \"guiFonts\": \"../gui/fonts\", \"guiIcons\": \"../gui/icons\","
            << " \"guiStyles\": \"../gui/styles\" },\n  \"demoparts\": [\n"
            << "    { \"name\": \"keyed\", \"type\": \"halix.clearscreen\", \"start\": 0, \"duration\": 100,"
            << " \"params\": { \"alpha\": { \"interpolationType\": \"Linear\", \"keyframes\": [";
        const int count = std::max(keys, 2);
        for (int i = 0; i < count; ++i) {
            out << (i > 0 ? ", " : "") << "{ \"time\": " << 100.0 * i / count << ", \"value\": " << (i % 7) * 0.1
                << " }";
        }
        out << "] } } }\n  ]\n}\n";
        return "data/" + folder.filename().string() + "/" + name;
    }

    std::unique_ptr<GlHarness> harness;
    std::filesystem::path folder;
    // The 10-minute song as a WAV file (about 100 MB, kept out of the build folder).
    std::filesystem::path songFile;
};

Context& context()
{
    static Context instance;
    return instance;
}

// The editor overlay over `player` on the harness's target, its first frame drawn.
struct OverlayOnTarget
{
    explicit OverlayOnTarget(DemoPlayer& player)
        : ui(app, player)
        , window(context().harness->getWindow())
    {
        ui.create(window);
        frame();
    }
    ~OverlayOnTarget() { ui.destroy(); }
    OverlayOnTarget(const OverlayOnTarget&) = delete;
    OverlayOnTarget& operator=(const OverlayOnTarget&) = delete;

    // One overlay frame drawn to its end; its time in milliseconds.
    double frame()
    {
        const auto start = std::chrono::steady_clock::now();
        context().harness->bindTarget();
        ui.render(window, time);
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    HalixTest::FakeApp app;
    TavorinUi ui;
    WindowOpengl& window;
    FrameTimestamp time;
};

// The benchmark's iterations: one overlay frame each, the timeline showing `viewWidth` seconds from 0
// (set again in the warm-up frames: the process's first frame sets the first view width).
void measureFrames(benchmark::State& state, OverlayOnTarget& overlay, float viewWidth)
{
    for (int i = 0; i < 3; ++i) {
        TavorinUi::viewWidthSeconds = viewWidth;
        TavorinUi::scrollPosSeconds = 0.0f;
        overlay.frame();
    }
    for (auto _ : state) {
        overlay.frame();
    }
    ImGui::SetCurrentContext(overlay.ui.getImGuiContext());
    state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
}

void overlayFrame(benchmark::State& state)
{
    Context& c = context();
    const int parts = static_cast<int>(state.range(0));
    DemoPlayer player;
    player.createFromFile(c.writeDemo(parts).c_str());
    {
        OverlayOnTarget overlay(player);
        // The whole demo in view: every bar is drawn.
        measureFrames(state, overlay, static_cast<float>(parts) * 1.15f);
    }
    player.destroy();
}

void overlayKeysFrame(benchmark::State& state)
{
    Context& c = context();
    const int keys = static_cast<int>(state.range(0));
    DemoPlayer player;
    player.createFromFile(keys > 0 ? c.writeKeyedDemo(keys).c_str() : c.writeDemo(1).c_str());
    {
        OverlayOnTarget overlay(player);
        overlay.ui.selectedDemoPart = player.demoParts.front();
        measureFrames(state, overlay, 115.0f);
        const KeyTrackSet& tracks = overlay.ui.getKeyLanes()->getTracks();
        state.counters["keys"] =
            tracks.getTracks().empty() ? 0.0 : static_cast<double>(tracks.getTracks()[0].getKeyCount());
    }
    player.destroy();
}

// Ten minutes of stereo at 44.1 kHz: a tone whose loudness rises and falls every few seconds.
const DecodedAudio& tenMinuteSong()
{
    static const DecodedAudio song = [] {
        DecodedAudio audio;
        audio.sampleRate = 44100;
        audio.channels = 2;
        const std::size_t frames = 600u * 44100u;
        audio.samples.resize(frames * 2);
        for (std::size_t f = 0; f < frames; ++f) {
            const double t = static_cast<double>(f) / 44100.0;
            const auto value = static_cast<float>(std::sin(t * 2764.6) * (0.5 + 0.5 * std::sin(t * 1.3)));
            audio.samples[f * 2] = value;
            audio.samples[f * 2 + 1] = value * 0.5f;
        }
        return audio;
    }();
    return song;
}

// The song as a 16-bit stereo WAV file in the temporary folder, written once.
const std::filesystem::path& tenMinuteSongFile()
{
    Context& c = context();
    if (!c.songFile.empty()) {
        return c.songFile;
    }
    c.songFile = std::filesystem::temp_directory_path() / ("overlay-bench-song-" + std::to_string(getpid()) + ".wav");
    if (!HalixTest::writeWav(c.songFile, tenMinuteSong())) {
        std::fprintf(stderr, "Cannot write %s\n", c.songFile.c_str());
        std::abort();
    }
    return c.songFile;
}

// Each iteration: `prepare` (not timed), then from `load` until a frame draws the whole waveform,
// overlay frames drawn all along.
void drawWaveformAsItGrows(benchmark::State& state, const std::function<void()>& prepare,
                           const std::function<void(MusicWaveform&)>& load)
{
    Context& c = context();
    DemoPlayer player;
    player.createFromFile(c.writeDemo(1).c_str());
    player.general.duration = 600.0;
    {
        OverlayOnTarget overlay(player);
        TavorinUi::viewWidthSeconds = 690.0f;
        TavorinUi::scrollPosSeconds = 0.0f;
        const auto songFrames = static_cast<std::int64_t>(tenMinuteSong().samples.size()) / 2;
        double longestFrame = 0.0;
        double firstDrawn = 0.0;
        for (auto _ : state) {
            state.PauseTiming();
            prepare();
            state.ResumeTiming();
            MusicWaveform& waveform = *overlay.ui.getWaveform();
            const auto loaded = std::chrono::steady_clock::now();
            load(waveform);
            bool drawn = false;
            for (;;) {
                longestFrame = std::max(longestFrame, overlay.frame());
                const auto end = std::chrono::steady_clock::now();
                const MusicWaveform::Columns* columns = waveform.getColumns(690.0 / 1280.0, 0.0);
                if (columns != nullptr && !drawn) {
                    drawn = true;
                    firstDrawn += std::chrono::duration<double, std::milli>(end - loaded).count();
                }
                if (columns != nullptr && columns->sourceFrames == songFrames && waveform.isReady()) {
                    break;
                }
            }
        }
        state.counters["longestFrameMs"] = longestFrame;
        state.counters["firstDrawnMs"] = firstDrawn / static_cast<double>(state.iterations());
    }
    player.destroy();
}

void waveformPreparation(benchmark::State& state)
{
    DecodedAudio song;
    drawWaveformAsItGrows(
        state, [&song] { song = tenMinuteSong(); }, [&song](MusicWaveform& waveform) { waveform.load(std::move(song)); });
}

void waveformFromFile(benchmark::State& state)
{
    const UString file(tenMinuteSongFile().string().c_str());
    drawWaveformAsItGrows(
        state, [] {}, [&file](MusicWaveform& waveform) { waveform.load(file); });
}

// The song's timeline: `viewSeconds` in view (0: the width the editor opens a 10-minute demo with).
void tenMinuteTimeline(benchmark::State& state)
{
    Context& c = context();
    const std::filesystem::path beats = c.folder / "song.beats.json";
    std::ofstream(beats) << R"({ "format": "HalixBeats01", "bpm": 120, "beatOffset": 0, "beatsPerBar": 4,)"
                         << R"( "duration": 600, "frameRate": 100, "kick": [0], "mid": [0], "high": [0] })";
    BeatClock::instance().load(UString(beats.string().c_str()));
    BeatClock::instance().update(0.0, 0.0);
    const std::string name = "song.json";
    {
        std::ofstream out(c.folder / name);
        out << "{ \"format\": \"Tavorin04\", \"general\": { \"duration\": 600 },\n"
            << "  \"paths\": { \"gui\": \"../gui\", \"guiFonts\": \"../gui/fonts\", \"guiIcons\": \"../gui/icons\","
            << " \"guiStyles\": \"../gui/styles\" },\n  \"demoparts\": [\n";
        for (int i = 0; i < 10; ++i) {
            out << "    { \"name\": \"part " << i << "\", \"type\": \"halix.clearscreen\", \"start\": " << i * 60
                << ", \"duration\": 60 }" << (i + 1 < 10 ? ",\n" : "\n");
        }
        out << "  ]\n}\n";
    }
    DemoPlayer player;
    player.createFromFile(("data/" + c.folder.filename().string() + "/" + name).c_str());
    {
        OverlayOnTarget overlay(player);
        const float viewSeconds =
            state.range(0) > 0 ? static_cast<float>(state.range(0)) : TavorinUi::initialViewWidthSeconds(600.0);
        MusicWaveform& waveform = *overlay.ui.getWaveform();
        DecodedAudio song = tenMinuteSong();
        waveform.load(std::move(song));
        TavorinUi::viewWidthSeconds = viewSeconds;
        TavorinUi::scrollPosSeconds = 0.0f;
        // The whole waveform made before the frames are timed.
        while (!waveform.isReady()) {
            overlay.frame();
        }
        double longestFrame = 0.0;
        for (auto _ : state) {
            longestFrame = std::max(longestFrame, overlay.frame());
        }
        state.counters["longestFrameMs"] = longestFrame;
        ImGui::SetCurrentContext(overlay.ui.getImGuiContext());
        state.counters["vertices"] = static_cast<double>(ImGui::GetDrawData()->TotalVtxCount);
    }
    player.destroy();
    BeatClock::instance().clear();
}

} // namespace

BENCHMARK(overlayFrame)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(overlayKeysFrame)->Arg(0)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
// 0: the opening zoom of a 10-minute demo; 36000 s: the widest.
BENCHMARK(tenMinuteTimeline)->Arg(0)->Arg(36000)->Unit(benchmark::kMillisecond);
BENCHMARK(waveformPreparation)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(waveformFromFile)->Unit(benchmark::kMillisecond)->Iterations(3);
