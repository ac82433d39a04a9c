#pragma once

// Test helpers: synthetic signals, audio files written with libsndfile, and scratch folders.

#include "support/AudioFixtures.h"

#include <string>
#include <vector>

namespace Halix::TestAudio {

// Beats at firstBeat, firstBeat + 60 / bpm, ...: each a decaying 60 Hz burst plus a short click,
// mono, seconds long.
std::vector<float> clickTrack(double bpm, double firstBeat, double seconds, int sampleRate);

// Deterministic pseudo-random values in [-1, 1).
std::vector<float> noise(std::size_t count, unsigned int seed);

// Writes interleaved samples; format is a libsndfile major | subtype format. Fails the test (and
// returns false) when the file cannot be written.
bool writeAudio(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate,
                int format);
bool writeWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate);

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
std::vector<std::string> listFolder(const std::string& path);

// A fresh folder under the system's temporary folder, removed with its content on destruction.
using ScratchFolder = AudioFixtures::ScratchFolder;

} // namespace Halix::TestAudio
