// Decoding a 3-minute 44.1 kHz stereo Ogg Vorbis file to memory, as loading the music of a demo
// does. The counter "x_realtime" is seconds of music decoded per second of wall time.

#include <Halix/Audio/AudioDecoder.h>

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr double Seconds = 180.0;

// Music-like content (a chord with a moving tone and some noise), so the encoder has real work.
std::string writeFixture()
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("halix-audio-decoder-bench-" + std::to_string(getpid()) + ".ogg"))
                                 .string();
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = Rate;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return std::string();
    std::vector<float> block(2 * Rate);
    unsigned int noise = 1;
    for (int second = 0; second < static_cast<int>(Seconds); ++second) {
        for (int i = 0; i < Rate; ++i) {
            const double t = second + static_cast<double>(i) / Rate;
            noise = noise * 1664525u + 1013904223u;
            const double n = (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) * 0.05;
            const double chord = 0.2 * std::sin(2 * M_PI * 220 * t) + 0.15 * std::sin(2 * M_PI * 277.2 * t) +
                                 0.1 * std::sin(2 * M_PI * (330 + 40 * std::sin(t)) * t);
            block[2 * i] = static_cast<float>(chord + n);
            block[2 * i + 1] = static_cast<float>(chord * 0.8 - n);
        }
        sf_writef_float(file, block.data(), Rate);
    }
    sf_close(file);
    return path;
}

// Written once, removed when the program ends.
struct Fixture {
    std::string path = writeFixture();
    ~Fixture()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

void BM_DecodeOgg3Minutes(benchmark::State& state)
{
    static const Fixture fixture;
    const std::string& path = fixture.path;
    if (path.empty()) {
        state.SkipWithError("cannot write the fixture");
        return;
    }
    double decoded = 0.0;
    for (auto _ : state) {
        Halix::DecodedAudio audio = Halix::AudioDecoder::decodeFile(path.c_str());
        decoded += static_cast<double>(audio.samples.size() / 2) / audio.sampleRate;
        benchmark::DoNotOptimize(audio.samples.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(decoded, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOgg3Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
