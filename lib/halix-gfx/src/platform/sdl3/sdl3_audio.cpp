#include "platform/sdl3/sdl3_audio.h"

#include "Halix/Audio/AudioMixer.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <climits>

namespace Halix::sdl3 {

namespace {

constexpr const char* Component = "halix-3d";
// Frames mixed per step of the output callback.
constexpr std::size_t BlockFrames = 1024;
// Frames handed to the converter per call (SDL counts bytes in an int).
constexpr std::size_t ConvertFrames = 65536;

// Starts SDL's audio subsystem once per process; false (logged once) when no driver starts.
bool requireAudio()
{
    static const bool started = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO))
            return true;
        LOG_ERROR(Component, "SDL audio did not start: " << SDL_GetError());
        return false;
    }();
    return started;
}

// Moves what the converter holds to the end of out.
bool drain(SDL_AudioStream* converter, std::vector<float>& out)
{
    for (;;) {
        const int available = SDL_GetAudioStreamAvailable(converter);
        if (available < 0)
            return false;
        if (available == 0)
            return true;
        const std::size_t first = out.size();
        out.resize(first + static_cast<std::size_t>(available) / sizeof(float));
        const int got = SDL_GetAudioStreamData(converter, out.data() + first, available);
        if (got < 0)
            return false;
        out.resize(first + static_cast<std::size_t>(got) / sizeof(float));
        if (got == 0)
            return true;
    }
}

} // namespace

std::vector<AudioDevice> listPlaybackDevices()
{
    std::vector<AudioDevice> devices;
    if (!requireAudio())
        return devices;
    int count = 0;
    SDL_AudioDeviceID* ids = SDL_GetAudioPlaybackDevices(&count);
    if (ids == nullptr || count <= 0) {
        SDL_free(ids);
        return devices;
    }
    devices.push_back(AudioDevice{static_cast<int64_t>(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK), "System default", true});
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(ids[i]);
        devices.push_back(AudioDevice{static_cast<int64_t>(ids[i]), name ? name : "", false});
    }
    SDL_free(ids);
    return devices;
}

std::vector<float> convertToStereo(const DecodedAudio& audio, int sampleRate, const UString& fileName)
{
    const SDL_AudioSpec from{SDL_AUDIO_F32, audio.channels, audio.sampleRate};
    const SDL_AudioSpec to{SDL_AUDIO_F32, 2, sampleRate};
    SDL_AudioStream* converter = SDL_CreateAudioStream(&from, &to);
    if (converter == nullptr)
        throw IllegalFormatException(Component, std::string("Cannot convert audio file: ") + SDL_GetError(),
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());

    const std::size_t channels = static_cast<std::size_t>(audio.channels);
    const std::size_t frames = audio.samples.size() / channels;
    std::vector<float> out;
    out.reserve(2 * (frames * static_cast<std::size_t>(sampleRate) / static_cast<std::size_t>(audio.sampleRate) +
                     ConvertFrames));
    bool ok = true;
    for (std::size_t frame = 0; ok && frame < frames; frame += ConvertFrames) {
        const std::size_t count = std::min(ConvertFrames, frames - frame);
        ok = SDL_PutAudioStreamData(converter, audio.samples.data() + frame * channels,
                                    static_cast<int>(count * channels * sizeof(float))) &&
             drain(converter, out);
    }
    ok = ok && SDL_FlushAudioStream(converter) && drain(converter, out);
    const std::string reason = ok ? std::string() : SDL_GetError();
    SDL_DestroyAudioStream(converter);
    if (!ok)
        throw IllegalFormatException(Component, "Cannot convert audio file: " + reason, __PRETTY_FUNCTION__, __FILE__,
                                     __LINE__, fileName.c_str());
    out.resize(out.size() / 2 * 2);
    return out;
}

AudioOutput::~AudioOutput()
{
    close();
}

bool AudioOutput::open(int64_t deviceId, int sampleRate, AudioMixer& target, UString& error)
{
    close();
    if (!requireAudio()) {
        error = "SDL audio did not start";
        return false;
    }
    if (deviceId < 0 || deviceId > static_cast<int64_t>(UINT32_MAX)) {
        error = "no such audio device";
        return false;
    }
    block.assign(2 * BlockFrames, 0.0f);
    mixer = &target;
    const SDL_AudioSpec spec{SDL_AUDIO_F32, 2, sampleRate};
    stream = SDL_OpenAudioDeviceStream(static_cast<SDL_AudioDeviceID>(deviceId), &spec, &AudioOutput::feed, this);
    if (stream == nullptr) {
        error = SDL_GetError();
        mixer = nullptr;
        return false;
    }
    if (!SDL_ResumeAudioStreamDevice(stream)) {
        error = SDL_GetError();
        close();
        return false;
    }
    return true;
}

void AudioOutput::close()
{
    if (stream != nullptr) {
        // Closes the device too; SDL's audio thread is done with the callback on return.
        SDL_DestroyAudioStream(stream);
        stream = nullptr;
    }
    mixer = nullptr;
}

void AudioOutput::feed(void* self, SDL_AudioStream* stream, int additionalBytes, int /*totalBytes*/)
{
    AudioOutput& output = *static_cast<AudioOutput*>(self);
    std::size_t frames = static_cast<std::size_t>(std::max(additionalBytes, 0)) / (2 * sizeof(float));
    while (frames > 0) {
        const std::size_t count = std::min(frames, BlockFrames);
        output.mixer->mix(output.block.data(), count);
        SDL_PutAudioStreamData(stream, output.block.data(), static_cast<int>(count * 2 * sizeof(float)));
        frames -= count;
    }
}

} // namespace Halix::sdl3
