#include <Halix/Audio/AudioDecoder.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/FileReader.h>

#include <sndfile.h>

#include <cmath>
#include <utility>

namespace Halix {

namespace {
constexpr const char* Component = "halix-3d";
// A length claim above this (about 100 minutes at 44.1 kHz) is not trusted for reserving memory.
constexpr int64_t MaxReservedFrames = int64_t(1) << 28;
} // namespace

AudioDecoder::~AudioDecoder()
{
    close();
}

AudioDecoder::AudioDecoder(AudioDecoder&& other) noexcept
    : file(std::exchange(other.file, nullptr)),
      sampleRate(std::exchange(other.sampleRate, 0)),
      channels(std::exchange(other.channels, 0)),
      frames(std::exchange(other.frames, -1)),
      error(std::move(other.error))
{
}

AudioDecoder& AudioDecoder::operator=(AudioDecoder&& other) noexcept
{
    if (this != &other) {
        close();
        file = std::exchange(other.file, nullptr);
        sampleRate = std::exchange(other.sampleRate, 0);
        channels = std::exchange(other.channels, 0);
        frames = std::exchange(other.frames, -1);
        error = std::move(other.error);
    }
    return *this;
}

bool AudioDecoder::open(const UString& fileName)
{
    close();
    SF_INFO info{};
    // Regular files only, opened without waiting on a FIFO; libsndfile closes the descriptor.
    std::string reason;
    const int descriptor = FileReader::open(fileName, reason);
    if (descriptor < 0) {
        error = UString(reason.c_str());
        return false;
    }
    SNDFILE* opened = sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE);
    if (opened == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(opened);
        error = "no channels or no sample rate";
        return false;
    }
    file = opened;
    sampleRate = info.samplerate;
    channels = info.channels;
    frames = (info.frames > 0 && info.frames != SF_COUNT_MAX) ? static_cast<int64_t>(info.frames) : -1;
    return true;
}

void AudioDecoder::close()
{
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
    }
    sampleRate = 0;
    channels = 0;
    frames = -1;
    error = UString();
}

std::size_t AudioDecoder::read(float* interleaved, std::size_t maxFrames)
{
    HALIX_ASSERT_MSG(Component, file != nullptr, "AudioDecoder must be opened before reading");
    const sf_count_t got = sf_readf_float(file, interleaved, static_cast<sf_count_t>(maxFrames));
    if (got <= 0)
        return 0;
    const std::size_t count = static_cast<std::size_t>(got) * static_cast<std::size_t>(channels);
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(interleaved[i]))
            interleaved[i] = 0.0f;
    }
    return static_cast<std::size_t>(got);
}

DecodedAudio AudioDecoder::decodeFile(const UString& fileName)
{
    if (!File::exists(fileName))
        throw FileNotFoundException(Component, "Cannot load audio file", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                    fileName.c_str());
    AudioDecoder decoder;
    if (!decoder.open(fileName))
        throw IllegalFormatException(Component, std::string("Cannot decode audio file: ") + decoder.getError().c_str(),
                                     __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());

    DecodedAudio audio;
    audio.sampleRate = decoder.getSampleRate();
    audio.channels = decoder.getChannels();
    const std::size_t chans = static_cast<std::size_t>(audio.channels);
    if (decoder.getFrames() > 0 && decoder.getFrames() <= MaxReservedFrames)
        audio.samples.reserve((static_cast<std::size_t>(decoder.getFrames()) + ReadFrames) * chans);
    std::size_t used = 0;
    for (;;) {
        audio.samples.resize(used + ReadFrames * chans);
        const std::size_t got = decoder.read(audio.samples.data() + used, ReadFrames);
        used += got * chans;
        if (got < ReadFrames)
            break;
    }
    audio.samples.resize(used);
    return audio;
}

} // namespace Halix
