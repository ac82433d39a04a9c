/*
 * Plays named music tracks through one process-wide AudioMixer, with an SDL3 output pulling from
 * it while a device is open. Without an open device ("No sound" or a failed open) syncClock
 * advances the mixer by wall-clock time, so positions still move. Every call that plays, moves or
 * reads a position calls syncClock first, so time passed before the call falls on the state that
 * held during it. prefetchAudio opens a MusicStream on a worker thread, and loadAudio takes it
 * only for the same file and output rate. Unknown track names are logged once each through
 * `reported`.
 */
#include <Halix/Audio/AudioManagerDemoBass.h>

#include "Halix/Audio/AudioMixer.h"
#include "Halix/Audio/MusicStream.h"
#include "platform/sdl3/sdl3_audio.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/Logger.h>
#include <Halix/System/ThreadStart.h>
#include <Halix/Window/InitWrapperSdl3.h>

#include <chrono>
#include <cmath>
#include <future>
#include <set>
#include <utility>
#include <vector>

namespace Halix {

namespace {
constexpr const char* Component = "halix-3d";
// The device id that selects no output; getAudioDevices lists it last.
constexpr int64_t NoSoundId = -1;
constexpr int MinFrequency = 8000;
constexpr int MaxFrequency = 384000;
} // namespace

struct AudioManagerDemoBass::Impl
{
    using Clock = std::chrono::steady_clock;

    AudioMixer mixer;
    Sdl3::AudioOutput output;
    bool created = false;
    // Names already reported as unknown: one line each.
    std::set<UString> reported;
    // Without an open device, playing tracks move on with the wall clock.
    Clock::time_point clockTime = Clock::now();
    // The fraction of a frame not yet handed to the mixer.
    double clockCarry = 0.0;
    // The track prefetchAudio is opening, and the file it comes from.
    std::future<std::unique_ptr<MusicStream>> prefetched;
    UString prefetchedFile;
    // The mixer rate when the prefetch started; loadAudio rejects a prefetch made for another
    // rate.
    int prefetchRate = 0;
};

AudioManagerDemoBass& AudioManagerDemoBass::instance()
{
    // Constructed on the first call and destroyed at process exit.
    static AudioManagerDemoBass manager;
    return manager;
}

AudioManagerDemoBass::AudioManagerDemoBass()
    : impl(std::make_unique<Impl>())
{
    // Made first, the platform wrapper is destroyed after this manager at process exit.
    InitWrapperSdl3::instance();
}

AudioManagerDemoBass::~AudioManagerDemoBass()
{
    destroy();
}

bool AudioManagerDemoBass::create(int64_t deviceId, int frequency, uint32_t /*flags*/, void* /*windowHandle*/)
{
    // Only destroy() clears `created`, so create cannot run twice without it.
    HALIX_ASSERT_MSG(Component, !impl->created, "Already created!");
    if (frequency < MinFrequency || frequency > MaxFrequency)
        throw IllegalParametersException(Component, "Audio frequency out of range (8000 to 384000 Hz)",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, std::to_string(frequency));
    // Time so far is advanced at the old rate before the rate can change.
    syncClock();
    if (!impl->mixer.setSampleRate(frequency))
        LOG_ERROR(Component, "Audio tracks loaded before create stay at " << impl->mixer.getSampleRate()
                                                                          << " Hz; the output uses that rate");
    impl->created = true;
    // `created` is already true, so the tracks keep time through syncClock.
    if (deviceId == NoSoundId) {
        LOG_INFO(Component, "Audio: \"No sound\" (tracks keep time, nothing is heard)");
        return true;
    }
    UString error;
    if (!impl->output.open(deviceId, impl->mixer.getSampleRate(), impl->mixer, error)) {
        LOG_ERROR(Component, "Cannot open audio device " << deviceId << ": " << error << "; using \"No sound\"");
        // `created` stays true, so the manager runs as "No sound"; the time spent trying the
        // device is advanced onto the tracks.
        syncClock();
        return false;
    }
    LOG_INFO(Component, "Audio: device " << deviceId << ", " << impl->mixer.getSampleRate() << " Hz stereo");
    return true;
}

std::vector<AudioDevice> AudioManagerDemoBass::getAudioDevices()
{
    std::vector<AudioDevice> devices = Sdl3::listPlaybackDevices();
    // Its flag is true only when the platform lists no playback device.
    devices.push_back(AudioDevice{NoSoundId, "No sound", devices.empty()});
    return devices;
}

bool AudioManagerDemoBass::isCreated() const
{
    return impl->created;
}

void AudioManagerDemoBass::prefetchAudio(const UString& file)
{
    impl->prefetchRate = impl->mixer.getSampleRate();
    try {
        impl->prefetched = startAsync(
            Component, "the music's prefetch",
            [file, rate = impl->prefetchRate] {
                auto stream = std::make_unique<MusicStream>(file, rate);
                stream->waitReady(0, 2000);
                return stream;
            },
            file.c_str());
    } catch (const MemoryAllocationFailedException&) {
        // Without a thread for it, loadAudio opens the file itself and tells what it meets.
        impl->prefetched = std::future<std::unique_ptr<MusicStream>>();
        return;
    }
    impl->prefetchedFile = file;
}

void AudioManagerDemoBass::loadAudio(const UString& track, const UString& file)
{
    std::unique_ptr<MusicStream> stream;
    try {
        // A prefetch made for another output rate (create came after it) is not used.
        if (impl->prefetched.valid() && impl->prefetchedFile == file &&
            impl->prefetchRate == impl->mixer.getSampleRate()) {
            std::future<std::unique_ptr<MusicStream>> prefetched = std::move(impl->prefetched);
            // Moved out first, so the future is spent even when get() rethrows the worker's
            // exception.
            stream = prefetched.get();
        } else {
            stream = std::make_unique<MusicStream>(file, impl->mixer.getSampleRate());
        }
    } catch (const std::bad_alloc&) {
        // The track joins `reported`, so later calls on the missing track log nothing more.
        impl->reported.insert(track);
        throwNotEnoughMemory(Component, "load the music", file.c_str());
    } catch (...) {
        // The error tells why the track is missing: its later use is not told again.
        impl->reported.insert(track);
        throw;
    }
    // Synced before setTrack so time that passed before the load is not advanced onto the new
    // track.
    syncClock();
    impl->mixer.setTrack(track, std::move(stream));
    // Removed so that, should the name go missing again, it is logged again.
    impl->reported.erase(track);
    LOG_INFO(Component, "Loaded audio track \"" << track << "\" from \"" << file << "\" ("
                                                << impl->mixer.getLength(track) << " s)");
}

void AudioManagerDemoBass::playAudio(const UString& track, double volume)
{
    syncClock();
    if (checkTrack(track))
        impl->mixer.play(track, volume);
}

void AudioManagerDemoBass::pauseAudio(const UString& track)
{
    syncClock();
    if (checkTrack(track))
        impl->mixer.pause(track);
}

void AudioManagerDemoBass::resumeAudio(const UString& track)
{
    syncClock();
    if (checkTrack(track))
        impl->mixer.resume(track);
}

void AudioManagerDemoBass::stopAudio(const UString& track)
{
    syncClock();
    if (checkTrack(track))
        impl->mixer.stop(track);
}

void AudioManagerDemoBass::setAudioPosition(const UString& track, double seconds)
{
    syncClock();
    if (checkTrack(track))
        impl->mixer.setPosition(track, seconds);
}

double AudioManagerDemoBass::getAudioPosition(const UString& track)
{
    syncClock();
    return checkTrack(track) ? impl->mixer.getPosition(track) : 0.0;
}

double AudioManagerDemoBass::getAudioLength(const UString& track)
{
    return checkTrack(track) ? impl->mixer.getLength(track) : 0.0;
}

void AudioManagerDemoBass::pauseAll()
{
    syncClock();
    impl->mixer.pauseAll();
}

void AudioManagerDemoBass::resumeAll()
{
    syncClock();
    impl->mixer.resumeAll();
}

void AudioManagerDemoBass::stopAll()
{
    syncClock();
    impl->mixer.stopAll();
}

void AudioManagerDemoBass::setMuted(bool muted)
{
    impl->mixer.setMuted(muted);
}

bool AudioManagerDemoBass::isMuted() const
{
    return impl->mixer.isMuted();
}

void AudioManagerDemoBass::destroy()
{
    // Waits for a prefetch still running; its result or error is dropped.
    impl->prefetched = std::future<std::unique_ptr<MusicStream>>();
    // The output was opened on the mixer, so it is closed before the mixer's tracks are cleared.
    impl->output.close();
    impl->mixer.clear();
    impl->mixer.setMuted(false);
    impl->reported.clear();
    impl->created = false;
    // The clock restarts so time between destroy and the next create is never advanced.
    impl->clockTime = Impl::Clock::now();
    impl->clockCarry = 0.0;
}

bool AudioManagerDemoBass::checkTrack(const UString& track)
{
    if (impl->mixer.hasTrack(track))
        return true;
    // insert(...).second is true only for a name not yet in the set.
    if (impl->reported.insert(track).second)
        LOG_ERROR(Component, "Unknown audio track \"" << track << "\"");
    return false;
}

void AudioManagerDemoBass::syncClock()
{
    const Impl::Clock::time_point now = Impl::Clock::now();
    const double seconds = std::chrono::duration<double>(now - impl->clockTime).count();
    impl->clockTime = now;
    // clockTime moves on even with a device open, so time the device played is never advanced a
    // second time later.
    if (impl->output.isOpen())
        return;
    // E.g. 0.0100125 s at 48000 Hz is 480.6 frames; with carry 0.5 that is 481.1, so 481 frames
    // are advanced and 0.1 is carried.
    const double frames = seconds * impl->mixer.getSampleRate() + impl->clockCarry;
    const double whole = std::floor(frames);
    impl->clockCarry = frames - whole;
    if (whole > 0.0)
        impl->mixer.advance(static_cast<std::size_t>(whole));
}

} // namespace Halix
