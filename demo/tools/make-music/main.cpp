// Writes a demo's music: by default 16 seconds at 120 BPM, 44100 Hz, 16-bit stereo WAV, synthesised
// here (kick, hi-hat, a bass line and pad chords), so the repository carries no audio file.
//
//   make-music [--bpm <beats per minute>] [--seconds <length>] <output.wav>
//
// The tempo must lie in 40..300 BPM and the length in 1..600 seconds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr double pi = 3.14159265358979323846;

double noteFrequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A deterministic noise source for the hi-hat.
double noise(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
}

void writeLe(std::FILE* file, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
    }
}

// A number text that lies within [low, high]; false for anything else.
bool parseNumber(const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(parsed >= low && parsed <= high)) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    double bpm = 120.0;
    double seconds = 16.0;
    const char* output = nullptr;
    bool usage = false;
    for (int i = 1; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], "--bpm") == 0 && i + 1 < argc) {
            usage = !parseNumber(argv[++i], 40.0, 300.0, bpm);
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            usage = !parseNumber(argv[++i], 1.0, 600.0, seconds);
        } else if (output == nullptr && argv[i][0] != '-') {
            output = argv[i];
        } else {
            usage = true;
        }
    }
    if (usage || output == nullptr) {
        std::fprintf(stderr, "usage: %s [--bpm <40..300>] [--seconds <1..600>] <output.wav>\n", argv[0]);
        return 2;
    }
    const int frames = static_cast<int>(seconds * sampleRate);
    const double beat = 60.0 / bpm;
    // A minor, F major, C major, G major; one chord per bar.
    const int bass[4] = {45, 41, 48, 43};
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};

    std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
    uint32_t state = 12345u;
    double kickPhase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double inBeat = std::fmod(t, beat);
        const int beatIndex = static_cast<int>(t / beat);
        const int bar = (beatIndex / 4) % 4;

        // Kick on every beat: a falling sine sweep with a fast decay.
        const double kickFrequency = 45.0 + 110.0 * std::exp(-inBeat * 30.0);
        kickPhase += 2.0 * pi * kickFrequency / sampleRate;
        const double kick = std::sin(kickPhase) * std::exp(-inBeat * 9.0);

        // Hi-hat on the off-beats.
        const double offBeat = std::fmod(t + beat * 0.5, beat);
        const double hat = noise(state) * std::exp(-offBeat * 60.0) * 0.25;

        // Bass eighths on the bar's root.
        const double eighth = std::fmod(t, beat * 0.5);
        const double bassFrequency = noteFrequency(bass[bar]);
        const double bassTone = std::sin(2.0 * pi * bassFrequency * t) + 0.3 * std::sin(4.0 * pi * bassFrequency * t);
        const double bassLine = bassTone * std::exp(-eighth * 6.0) * 0.3;

        // Pad chord, slowly swelling within each bar.
        const double inBar = std::fmod(t, beat * 4.0) / (beat * 4.0);
        double pad = 0.0;
        for (int note : chords[bar]) {
            const double f = noteFrequency(note);
            pad += std::sin(2.0 * pi * f * t) + 0.5 * std::sin(2.0 * pi * f * 1.003 * t);
        }
        pad *= 0.05 * (0.4 + 0.6 * std::sin(pi * inBar));

        // Fade in over the first half second and out over the last two.
        const double fade = std::min({1.0, t / 0.5, (seconds - t) / 2.0});
        const double mono = (0.8 * kick + bassLine) * fade;
        left[static_cast<std::size_t>(i)] = static_cast<float>(mono + (hat * 0.8 + pad * 1.1) * fade);
        right[static_cast<std::size_t>(i)] = static_cast<float>(mono + (hat * 1.1 + pad * 0.8) * fade);
    }

    std::FILE* file = std::fopen(output, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", output);
        return 1;
    }
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * 4u;
    std::fputs("RIFF", file);
    writeLe(file, 36u + dataBytes, 4);
    std::fputs("WAVEfmt ", file);
    writeLe(file, 16, 4);
    writeLe(file, 1, 2);
    writeLe(file, 2, 2);
    writeLe(file, sampleRate, 4);
    writeLe(file, sampleRate * 4, 4);
    writeLe(file, 4, 2);
    writeLe(file, 16, 2);
    std::fputs("data", file);
    writeLe(file, dataBytes, 4);
    for (int i = 0; i < frames; ++i) {
        for (float sample : {left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)]}) {
            const double clipped = std::max(-1.0, std::min(1.0, static_cast<double>(sample) * 0.8));
            writeLe(file, static_cast<uint32_t>(static_cast<int16_t>(std::lround(clipped * 32767.0))) & 0xFFFFu, 2);
        }
    }
    const bool ok = std::fflush(file) == 0 && !std::ferror(file);
    return (std::fclose(file) == 0 && ok) ? 0 : 1;
}
