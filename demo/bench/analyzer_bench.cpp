// Speed of the beat analyser on three minutes of stereo 16-bit 44.1 kHz music-like audio, from the
// WAV file to the written beats file. "realtime" is the multiple of real time (audio seconds
// analysed per second of run time, one thread).

#include "halixdemo/BeatAnalyzer.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 44100;
constexpr double Seconds = 180.0;

// 128 BPM: a decaying 55 Hz kick on every beat, a noise snare on beats 2 and 4, hi-hat ticks on
// the off-beats and a quiet chord, slightly different in the two channels.
std::vector<float> music()
{
    const std::size_t frames = static_cast<std::size_t>(Seconds * SampleRate);
    std::vector<float> out(2 * frames, 0.0f);
    const double period = 60.0 / 128.0;
    unsigned int state = 12345;
    auto noise = [&state]() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    };
    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / SampleRate;
        const double beats = t / period;
        const double sinceBeat = (beats - std::floor(beats)) * period;
        const long beat = static_cast<long>(beats);
        const double halfPhase = (beats * 2.0 - std::floor(beats * 2.0)) * period * 0.5;
        double s = 0.5 * std::sin(2.0 * M_PI * 55.0 * sinceBeat) * std::exp(-sinceBeat / 0.08);
        if (beat % 2 == 1)
            s += 0.25 * noise() * std::exp(-sinceBeat / 0.05);
        if (static_cast<long>(beats * 2.0) % 2 == 1)
            s += 0.08 * noise() * std::exp(-halfPhase / 0.01);
        const double chord = 0.05 * (std::sin(2.0 * M_PI * 220.0 * t) + std::sin(2.0 * M_PI * 277.18 * t));
        out[2 * n] = static_cast<float>(s + chord);
        out[2 * n + 1] = static_cast<float>(s + 0.9 * chord);
    }
    return out;
}

std::string writeInput(const std::string& folder)
{
    const std::string path = folder + "/music.wav";
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = SampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    const std::vector<float> samples = music();
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
    sf_close(file);
    return path;
}

void BM_AnalyzeBeats(benchmark::State& state)
{
    std::string folder = (std::filesystem::temp_directory_path() / "halix-analyzer-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    const std::string input = writeInput(folder);
    const std::string output = folder + "/music.beats.json";

    for (auto _ : state)
        benchmark::DoNotOptimize(Halix::analyzeBeats(input.c_str(), output.c_str(), 0.0));

    state.counters["realtime"] =
        benchmark::Counter(Seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_AnalyzeBeats)->Unit(benchmark::kMillisecond)->UseRealTime();
