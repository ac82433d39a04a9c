#pragma once

// Internal to libhalix-gfx: SDL3's audio for the audio manager. No SDL header here; SDL's types
// stay in sdl3_audio.cpp.

#include <Halix/Audio/AudioDecoder.h>
#include <Halix/Audio/AudioDevice.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <vector>

struct SDL_AudioStream;

namespace Halix {

class AudioMixer;

namespace Sdl3 {

// SDL's playback devices, SDL audio started on demand: "System default" (marked default) and then
// each device by name. Empty when SDL audio does not start or reports no device.
std::vector<AudioDevice> listPlaybackDevices();


// SDL's stream converter between two interleaved 32-bit float layouts: rate and channel count,
// more channels mixed down by SDL's matrices. Move-free; released by the destructor.
class AudioConverter
{
public:
    AudioConverter() = default;
    ~AudioConverter();
    AudioConverter(const AudioConverter&) = delete;
    AudioConverter& operator=(const AudioConverter&) = delete;

    // False with SDL's reason in `error`.
    bool open(int fromChannels, int fromRate, int toChannels, int toRate, UString& error);
    bool isOpen() const { return stream != nullptr; }
    // Queues `frames` input frames; false on SDL's error.
    bool put(const float* interleaved, std::size_t frames);
    // Marks the end of the input, so that what the resampler holds back comes out.
    bool flush();
    // Moves up to maxFrames converted frames into out: the frames moved, or -1 on SDL's error.
    long take(float* interleaved, std::size_t maxFrames);
    // Drops everything queued (after a seek of the input).
    void clear();
    // SDL's reason for the last failure.
    static UString lastError();

private:
    SDL_AudioStream* stream = nullptr;
    int fromChannels = 0;
    int toChannels = 0;
};

// A 32-bit float stereo output on one device, fed by a mixer from SDL's audio thread.
class AudioOutput
{
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens a device of listPlaybackDevices and starts it; false with SDL's reason in `error`.
    // The mixer must outlive the open output.
    bool open(int64_t deviceId, int sampleRate, AudioMixer& mixer, UString& error);
    // Stops the callback and closes the device; harmless when not open.
    void close();
    bool isOpen() const { return stream != nullptr; }

private:
    static void feed(void* self, SDL_AudioStream* stream, int additionalBytes, int totalBytes);

    SDL_AudioStream* stream = nullptr;
    AudioMixer* mixer = nullptr;
    std::vector<float> block; // one mixing block, made at open so the callback never allocates
};

} // namespace Sdl3
} // namespace Halix
