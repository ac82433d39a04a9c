/*
 * Wraps SDL3 audio for the engine in three parts: listing playback devices, converting interleaved
 * 32-bit float audio between channel and rate layouts through an SDL audio stream, and playing a
 * mixer on a device. AudioOutput::open registers feed as the stream callback with the object
 * itself as userdata. SDL's audio thread then calls feed, which has the mixer fill the
 * preallocated block and queues it, one block at a time. AudioConverter's put, flush, take and
 * clear hand its stream to SDL unchecked, so open must succeed first. Both classes destroy any old
 * stream before opening a new one.
 */
#include "platform/sdl3/sdl3_audio.h"

#include "Halix/Audio/AudioMixer.h"

#include <Halix/Audio/MusicReader.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/Window/InitWrapperSdl3.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace Halix::Sdl3 {

namespace {

constexpr const char* Component = "halix-3d";
// Frames mixed per step of the output callback.
constexpr std::size_t BlockFrames = 1024;

// SDL's audio, started on demand; false with the reason when it does not start.
bool requireAudio(UString& error)
{
    try {
        InitWrapperSdl3::instance().requireAudio();
        return true;
    } catch (const ErrorException& e) {
        // The reason given back joins the exception's message and its resources.
        error = (e.getMessage() + ": " + e.getResources()).c_str();
        return false;
    }
}

} // namespace

// Empty when audio does not start or SDL reports no device; otherwise the default-playback id
// comes first, so two devices yield three entries.
std::vector<AudioDevice> listPlaybackDevices()
{
    std::vector<AudioDevice> devices;
    UString error;
    if (!requireAudio(error)) {
        LOG_ERROR(Component, "No audio devices: " << error);
        return devices;
    }
    int count = 0;
    SDL_AudioDeviceID* ids = SDL_GetAudioPlaybackDevices(&count);
    if (ids == nullptr || count <= 0) {
        // SDL_free does nothing with null, so this covers both a null list and an empty one.
        SDL_free(ids);
        return devices;
    }
    devices.push_back(AudioDevice{static_cast<int64_t>(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK), "System default", true});
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(ids[i]);
        // A device SDL gives no name for is listed with an empty name.
        devices.push_back(AudioDevice{static_cast<int64_t>(ids[i]), name ? name : "", false});
    }
    SDL_free(ids);
    return devices;
}

AudioConverter::~AudioConverter()
{
    if (stream != nullptr)
        SDL_DestroyAudioStream(stream);
}

bool AudioConverter::open(int inChannels, int inRate, int outChannels, int outRate, UString& error)
{
    // Reopening drops the old stream; the channel counts below are stored only on success, since
    // put and take turn frame counts into bytes with them.
    if (stream != nullptr) {
        SDL_DestroyAudioStream(stream);
        stream = nullptr;
    }
    const SDL_AudioSpec from{SDL_AUDIO_F32, inChannels, inRate};
    const SDL_AudioSpec to{SDL_AUDIO_F32, outChannels, outRate};
    stream = SDL_CreateAudioStream(&from, &to);
    if (stream == nullptr) {
        error = SDL_GetError();
        return false;
    }
    fromChannels = inChannels;
    toChannels = outChannels;
    return true;
}

bool AudioConverter::put(const float* interleaved, std::size_t frames)
{
    // Bytes = frames × input channels × 4; for example, 512 stereo frames are 4096 bytes.
    return SDL_PutAudioStreamData(stream, interleaved,
                                  static_cast<int>(frames * static_cast<std::size_t>(fromChannels) * sizeof(float)));
}

bool AudioConverter::flush()
{
    return SDL_FlushAudioStream(stream);
}

long AudioConverter::take(float* interleaved, std::size_t maxFrames)
{
    const std::size_t frameBytes = static_cast<std::size_t>(toChannels) * sizeof(float);
    const int got = SDL_GetAudioStreamData(stream, interleaved, static_cast<int>(maxFrames * frameBytes));
    // SDL returns bytes, divided here by the output frame size, so a partial frame rounds down; a
    // negative result is SDL's error, given as -1.
    return got < 0 ? -1 : static_cast<long>(static_cast<std::size_t>(got) / frameBytes);
}

void AudioConverter::clear()
{
    SDL_ClearAudioStream(stream);
}

UString AudioConverter::lastError()
{
    return SDL_GetError();
}

AudioOutput::~AudioOutput()
{
    close();
}

bool AudioOutput::open(int64_t deviceId, int sampleRate, AudioMixer& target, UString& error)
{
    close();
    if (!requireAudio(error))
        return false;
    // SDL device ids are 32-bit, so any id outside 0..UINT32_MAX is refused before the cast.
    if (deviceId < 0 || deviceId > static_cast<int64_t>(UINT32_MAX)) {
        error = "no such audio device";
        return false;
    }
    // One stereo block of 2048 floats, sized here so the callback never allocates.
    block.assign(2 * BlockFrames, 0.0f);
    // Set before the device is resumed below, because feed uses the mixer without checking it.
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
        // close also destroys the stream and clears the mixer pointer.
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
    // Cleared only after the stream is gone, so a running callback never sees a null mixer.
    mixer = nullptr;
}

void AudioOutput::feed(void* self, SDL_AudioStream* stream, int additionalBytes, int /*totalBytes*/)
{
    AudioOutput& output = *static_cast<AudioOutput*>(self);
    // SDL's extra demand in bytes, with a negative value treated as 0, divided by 8 bytes per
    // stereo frame; 10000 bytes gives 1250 frames, mixed as 1024 and then 226.
    std::size_t frames = static_cast<std::size_t>(std::max(additionalBytes, 0)) / (2 * sizeof(float));
    while (frames > 0) {
        const std::size_t count = std::min(frames, BlockFrames);
        // The mixer writes count interleaved stereo frames into the block, which is then queued in
        // full.
        output.mixer->mix(output.block.data(), count);
        SDL_PutAudioStreamData(stream, output.block.data(), static_cast<int>(count * 2 * sizeof(float)));
        frames -= count;
    }
}

} // namespace Halix::Sdl3
