/*
 * Builds deterministic test signals: a click track of decaying bass bursts, each with a burst of
 * seeded noise on top, and the noise itself. Writing a sound file is handed to AudioFixtures, with
 * writeWav fixing the format to 32-bit float WAV. Small helpers read a whole file, test whether a
 * path exists and list a folder's entry names.
 */
#include "support/TestAudio.h"

#include "support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Halix::TestAudio {

std::vector<float> clickTrack(double bpm, double firstBeat, double seconds, int sampleRate)
{
    // Truncated, not rounded: 2.5 s at 44100 Hz gives 110250 samples.
    const std::size_t count = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> out(count, 0.0f);
    // At 44100 Hz the burst is 11025 samples and the click 132 (0.003 * 44100 = 132.3).
    const std::size_t burstLength = static_cast<std::size_t>(0.25 * sampleRate);
    const std::size_t clickLength = static_cast<std::size_t>(0.003 * sampleRate);
    // Seed 7 makes every beat's click, and every run's, the same samples.
    const std::vector<float> click = noise(clickLength, 7);
    const double period = 60.0 / bpm;
    // Bursts are added, so above 240 BPM (period under 0.25 s) they overlap; the count check cuts
    // a tail that would pass the end.
    for (double beat = firstBeat; beat < seconds; beat += period) {
        const std::size_t start = static_cast<std::size_t>(std::lround(beat * sampleRate));
        for (std::size_t n = 0; n < burstLength && start + n < count; ++n) {
            const double t = static_cast<double>(n) / sampleRate;
            // Falls to about 1/e of 0.6 every 60 ms.
            out[start + n] += static_cast<float>(0.6 * std::sin(2.0 * M_PI * 60.0 * t) * std::exp(-t / 0.06));
        }
        // The click fades linearly from full to near zero across its length.
        for (std::size_t n = 0; n < clickLength && start + n < count; ++n)
            out[start + n] += 0.3f * click[n] * (1.0f - static_cast<float>(n) / static_cast<float>(clickLength));
    }
    return out;
}

std::vector<float> noise(std::size_t count, unsigned int seed)
{
    std::vector<float> out(count);
    unsigned int state = seed;
    for (float& v : out) {
        // A linear congruential step; unsigned wraparound makes it modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 lie in [0, 2), so subtracting 1 gives [-1, 1).
        v = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
    return out;
}

bool writeAudio(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate,
                int format)
{
    return AudioFixtures::writeAudio(path, interleaved, channels, sampleRate, format);
}

bool writeWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate)
{
    return writeAudio(path, interleaved, channels, sampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path)
{
    // The error_code overload makes a failing check read as false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::vector<std::string> listFolder(const std::string& path)
{
    std::vector<std::string> names;
    // Names come in the order the filesystem yields them, unsorted.
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace Halix::TestAudio
