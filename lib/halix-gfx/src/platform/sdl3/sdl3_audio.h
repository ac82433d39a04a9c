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

// A music file of any rate and up to 8 channels as interleaved stereo at `sampleRate`, mixed down
// by SDL's stream converter block by block while it is decoded, so that the memory held is the
// stereo result. AudioDecoder::streamFile's exceptions, and IllegalFormatException "Cannot convert
// audio file: <reason>" (naming `fileName`) when SDL cannot convert it.
std::vector<float> decodeStereo(const UString& fileName, int sampleRate);

// A 32-bit float stereo output on one device, fed by a mixer from SDL's audio thread.
class AudioOutput {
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
