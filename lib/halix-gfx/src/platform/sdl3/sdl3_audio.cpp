#include "platform/sdl3/sdl3_audio.h"

#include "Halix/Audio/AudioMixer.h"

#include <Halix/System/Exceptions.h>
#include <Halix/Window/InitWrapperSdl3.h>
#include <Halix/System/Logger.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace Halix::Sdl3 {

namespace {

constexpr const char* Component = "halix-3d";
// Frames mixed per step of the output callback.
constexpr std::size_t BlockFrames = 1024;
// Frames of output room kept beyond a file's claimed length, for what the converter adds.
constexpr std::size_t ConvertFrames = 65536;

// SDL's audio, started on demand; false with the reason when it does not start.
bool requireAudio(UString& error)
{
    try {
        InitWrapperSdl3::instance().requireAudio();
        return true;
    } catch (const ErrorException& e) {
        error = (e.getMessage() + ": " + e.getResources()).c_str();
        return false;
    }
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
    UString error;
    if (!requireAudio(error)) {
        LOG_ERROR(Component, "No audio devices: " << error);
        return devices;
    }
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

std::vector<float> decodeStereo(const UString& fileName, int sampleRate)
{
    std::vector<float> out;
    SDL_AudioStream* converter = nullptr;
    // Released on every path out, the exceptions of the decoder included.
    const std::unique_ptr<SDL_AudioStream*, void (*)(SDL_AudioStream**)> release(&converter, [](SDL_AudioStream** s) {
        if (*s != nullptr)
            SDL_DestroyAudioStream(*s);
    });
    const auto fail = [&fileName](const std::string& reason) {
        throw IllegalFormatException(Component, "Cannot convert audio file: " + reason, __PRETTY_FUNCTION__, __FILE__,
                                     __LINE__, fileName.c_str());
    };
    // Stereo at the output rate already: copied as it comes.
    bool passThrough = false;
    int channels = 0;
    AudioDecoder::streamFile(
        fileName,
        [&](const AudioDecoder& decoder) {
            channels = decoder.getChannels();
            passThrough = channels == 2 && decoder.getSampleRate() == sampleRate;
            if (!passThrough) {
                const SDL_AudioSpec from{SDL_AUDIO_F32, channels, decoder.getSampleRate()};
                const SDL_AudioSpec to{SDL_AUDIO_F32, 2, sampleRate};
                converter = SDL_CreateAudioStream(&from, &to);
                if (converter == nullptr)
                    fail(SDL_GetError());
            }
            // At most MaxSeconds: the decoder refused a longer claim.
            if (decoder.getFrames() > 0)
                out.reserve(2 * (static_cast<std::size_t>(decoder.getFrames()) * static_cast<std::size_t>(sampleRate) /
                                     static_cast<std::size_t>(decoder.getSampleRate()) +
                                 ConvertFrames));
        },
        [&](const float* interleaved, std::size_t frames) {
            if (passThrough) {
                out.insert(out.end(), interleaved, interleaved + 2 * frames);
            } else if (!SDL_PutAudioStreamData(converter, interleaved,
                                               static_cast<int>(frames * static_cast<std::size_t>(channels) *
                                                                sizeof(float))) ||
                       !drain(converter, out)) {
                fail(SDL_GetError());
            }
        });
    if (converter != nullptr && (!SDL_FlushAudioStream(converter) || !drain(converter, out)))
        fail(SDL_GetError());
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
    if (!requireAudio(error))
        return false;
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

} // namespace Halix::Sdl3
