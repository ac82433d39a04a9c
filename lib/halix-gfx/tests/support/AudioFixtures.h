#pragma once

// Audio fixtures of the halix-gfx tests (the demo's tests use them too): tones written with
// libsndfile into a scratch folder. Header-only, so only the tests that include it need libsndfile.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Halix::AudioFixtures {

// Interleaved stereo: left a sine of `hz` at `level`, right the same at half the level.
inline std::vector<float> stereoTone(double seconds, int sampleRate, double hz = 440.0, double level = 0.5)
{
    const std::size_t frames = static_cast<std::size_t>(std::lround(seconds * sampleRate));
    std::vector<float> out(2 * frames);
    for (std::size_t n = 0; n < frames; ++n) {
        const double v = level * std::sin(2.0 * M_PI * hz * static_cast<double>(n) / sampleRate);
        out[2 * n] = static_cast<float>(v);
        out[2 * n + 1] = static_cast<float>(v / 2.0);
    }
    return out;
}

// Writes interleaved samples in a libsndfile major | subtype format; fails the test when it cannot.
inline bool writeAudio(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate,
                       int format)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot write " << path << ": " << sf_strerror(nullptr);
        return false;
    }
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
    sf_close(file);
    if (written != frames) {
        ADD_FAILURE() << "short write to " << path;
        return false;
    }
    return true;
}

// `seconds` of 16-bit silence in `channels` channels as FLAC, written block by block (silence
// compresses to almost nothing: an hour of 8 channels is about 1.4 MB).
inline bool writeSilentFlac(const std::string& path, int channels, int sampleRate, double seconds)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot write " << path << ": " << sf_strerror(nullptr);
        return false;
    }
    const std::vector<short> block(static_cast<std::size_t>(channels) * 65536, 0);
    const sf_count_t frames = static_cast<sf_count_t>(std::llround(seconds * sampleRate));
    sf_count_t written = 0;
    while (written < frames) {
        const sf_count_t count = std::min<sf_count_t>(65536, frames - written);
        if (sf_writef_short(file, block.data(), count) != count)
            break;
        written += count;
    }
    sf_close(file);
    if (written != frames) {
        ADD_FAILURE() << "short write to " << path;
        return false;
    }
    return true;
}

// Rewrites the length a FLAC file claims (its STREAMINFO's 36-bit sample count; 0 is "unknown"),
// so that a short file claims hours without taking the time to encode them.
inline void setFlacClaimedFrames(const std::string& path, uint64_t frames)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // "fLaC", the block header, then min/max block and frame sizes: the count's top 4 bits share
    // byte 21 with the bits per sample.
    char bytes[5];
    file.seekg(21);
    file.read(bytes, 5);
    bytes[0] = static_cast<char>((bytes[0] & 0xF0) | ((frames >> 32) & 0x0F));
    for (int i = 1; i < 5; ++i)
        bytes[i] = static_cast<char>(frames >> (8 * (4 - i)));
    file.seekp(21);
    file.write(bytes, 5);
    if (!file)
        ADD_FAILURE() << "cannot rewrite the length of " << path;
}

// Bytes that no decoder takes for audio.
inline void writeRandomBytes(const std::string& path, std::size_t count, unsigned int seed)
{
    std::ofstream out(path, std::ios::binary);
    unsigned int state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        out.put(static_cast<char>(state >> 24));
    }
}

// A fresh folder under the system's temporary folder, removed with its content on destruction.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halix-gfx-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make a scratch folder";
        folder = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + "/" + name; }

private:
    std::string folder;
};

// The formats the toolkit plays, each as a 3 s stereo tone at 48 kHz.
struct FormatCase {
    const char* name;
    const char* fileName;
    int format;
};

inline const std::vector<FormatCase>& playableFormats()
{
    static const std::vector<FormatCase> cases = {
        {"WAV", "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"Ogg Vorbis", "tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"Ogg Opus", "tone.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
        {"FLAC", "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"MP3", "tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    return cases;
}

} // namespace Halix::AudioFixtures
