/*
 * Holds named stereo tracks in a map guarded by one mutex and mixes the ones that are playing. The
 * control calls (play, pause, setPosition and the rest) change a track's state, position and
 * volume. mix and advance both go through run, which adds each playing track's frames and moves
 * its position on. A track holds either interleaved samples in memory or a MusicStream; run hands
 * stream tracks to mixInto with a null output when muted or advancing. Replaced and cleared tracks
 * leave the map under the lock but are destroyed only after it is released, and positions and
 * lengths are frames at sampleRate.
 */
#include "Halix/Audio/AudioMixer.h"

#include "Halix/Audio/MusicStream.h"

#include <Halix/System/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Halix {

namespace {
// Gain ceiling that play clamps requested volumes to, so a track can play up to four times as loud
// as its source.
constexpr double MaxVolume = 4.0;
} // namespace

AudioMixer::AudioMixer(int sampleRate)
    : sampleRate(sampleRate)
{
    HALIX_ASSERT("halix-3d", sampleRate > 0);
}

AudioMixer::~AudioMixer() = default;

bool AudioMixer::setSampleRate(int rate)
{
    HALIX_ASSERT("halix-3d", rate > 0);
    std::lock_guard<std::mutex> lock(mutex);
    // Track frame counts were measured at the current rate, so while tracks are loaded the rate
    // cannot change, and the answer is true only when the asked rate already matches.
    if (!tracks.empty())
        return rate == sampleRate;
    sampleRate = rate;
    return true;
}

void AudioMixer::setTrack(const UString& name, std::vector<float> stereo)
{
    Track track;
    // Two floats per frame; an odd trailing sample is not counted, e.g. 9 floats give 4 frames.
    track.frames = stereo.size() / 2;
    track.samples = std::move(stereo);
    replace(name, std::move(track));
}

void AudioMixer::setTrack(const UString& name, std::unique_ptr<MusicStream> stream)
{
    Track track;
    // The length is read before the stream is moved into the track, since afterwards `stream` is
    // null.
    track.frames = stream->getFrames();
    track.stream = std::move(stream);
    replace(name, std::move(track));
}

// The new track starts from Track's defaults (stopped at 0, volume 1), even when it replaces one
// that was playing.
void AudioMixer::replace(const UString& name, Track track)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = tracks.find(name);
        if (it == tracks.end()) {
            tracks.emplace(name, std::move(track));
            return;
        }
        std::swap(it->second, track);
    }
    // The replaced samples (or stream, whose worker is joined) are freed here, outside the lock the
    // output callback waits for.
}

bool AudioMixer::hasTrack(const UString& name) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return find(name) != nullptr;
}

void AudioMixer::clear()
{
    // The whole map is swapped out under the lock and destroyed when `old` leaves scope, so
    // freeing samples and joining stream workers happen without holding the mutex.
    std::map<UString, Track> old;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::swap(old, tracks);
    }
}

bool AudioMixer::play(const UString& name, double volume)
{
    std::lock_guard<std::mutex> lock(mutex);
    Track* track = find(name);
    if (track == nullptr)
        return false;
    // E.g. 0.5 stays 0.5, 7.0 becomes 4.0 and -2.0 becomes 0; a track at volume 0 still plays and
    // advances.
    track->volume = (volume > 0.0) ? static_cast<float>(std::min(volume, MaxVolume)) : 0.0f; // NaN reads as 0
    track->position = 0;
    track->state = State::Playing;
    // Sends the stream's worker back to frame 0 without waiting; until it gets there, mixInto adds
    // silence.
    if (track->stream)
        track->stream->prepare(0);
    return true;
}

bool AudioMixer::pause(const UString& name)
{
    std::lock_guard<std::mutex> lock(mutex);
    Track* track = find(name);
    if (track == nullptr)
        return false;
    if (track->state == State::Playing)
        track->state = State::Paused;
    return true;
}

bool AudioMixer::resume(const UString& name)
{
    std::lock_guard<std::mutex> lock(mutex);
    Track* track = find(name);
    if (track == nullptr)
        return false;
    // Any state becomes Playing, so a stopped track plays from its kept position; a track that
    // ended sits at `frames` and stops again on the next run.
    track->state = State::Playing;
    return true;
}

bool AudioMixer::stop(const UString& name)
{
    std::lock_guard<std::mutex> lock(mutex);
    Track* track = find(name);
    if (track == nullptr)
        return false;
    track->state = State::Stopped;
    track->position = 0;
    return true;
}

bool AudioMixer::setPosition(const UString& name, double seconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    Track* track = find(name);
    if (track == nullptr)
        return false;
    // E.g. 1.5 s at 44100 Hz rounds to frame 66150; a time past the end clamps to `frames`, so a
    // playing track stops on its next run.
    const double frame = std::round(seconds * sampleRate);
    if (!(frame > 0.0)) // negative or NaN
        track->position = 0;
    else if (frame >= static_cast<double>(track->frames))
        track->position = track->frames;
    else
        track->position = static_cast<std::size_t>(frame);
    if (track->stream)
        track->stream->prepare(track->position);
    return true;
}

double AudioMixer::getPosition(const UString& name) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const Track* track = find(name);
    // Frames divided by the rate give seconds; an unknown name reads as 0.
    return track ? static_cast<double>(track->position) / sampleRate : 0.0;
}

double AudioMixer::getLength(const UString& name) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const Track* track = find(name);
    return track ? static_cast<double>(track->frames) / sampleRate : 0.0;
}

AudioMixer::State AudioMixer::getState(const UString& name) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const Track* track = find(name);
    // An unknown name reads as Stopped, the same as a loaded track that is not playing.
    return track ? track->state : State::Stopped;
}

void AudioMixer::pauseAll()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& entry : tracks) {
        if (entry.second.state == State::Playing)
            entry.second.state = State::Paused;
    }
}

void AudioMixer::resumeAll()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& entry : tracks) {
        if (entry.second.state == State::Paused)
            entry.second.state = State::Playing;
    }
}

void AudioMixer::stopAll()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& entry : tracks) {
        // Every track is reset, whatever its state, including paused ones.
        entry.second.state = State::Stopped;
        entry.second.position = 0;
    }
}

void AudioMixer::setMuted(bool value)
{
    std::lock_guard<std::mutex> lock(mutex);
    muted = value;
}

bool AudioMixer::isMuted() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return muted;
}

void AudioMixer::mix(float* stereoOut, std::size_t frames)
{
    // Zeroing first lets run only add, so a muted mixer or no playing tracks leave silence.
    std::fill(stereoOut, stereoOut + 2 * frames, 0.0f);
    run(stereoOut, frames);
}

void AudioMixer::advance(std::size_t frames)
{
    run(nullptr, frames);
}

void AudioMixer::run(float* stereoOut, std::size_t frames)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Muted runs as advance: positions move, nothing is written.
    if (muted)
        stereoOut = nullptr;
    for (auto& entry : tracks) {
        Track& track = entry.second;
        if (track.state != State::Playing)
            continue;
        // Position never exceeds frames (setPosition clamps), so this cannot wrap; e.g. 1024 asked
        // with 300 left gives 300.
        const std::size_t count = std::min(frames, track.frames - track.position);
        if (track.stream) {
            // Streams are called even at zero volume or with no output, so their ring moves on
            // with the track.
            track.stream->mixInto(stereoOut, track.position, count, track.volume);
        } else if (stereoOut != nullptr && track.volume > 0.0f) {
            // Interleaved left and right, so frame `position` starts at float 2·position and count
            // frames span 2·count floats.
            const float* in = track.samples.data() + 2 * track.position;
            for (std::size_t i = 0; i < 2 * count; ++i)
                stereoOut[i] += in[i] * track.volume;
        }
        track.position += count;
        // The position stays at the end rather than returning to 0, so getPosition reports the
        // length.
        if (track.position >= track.frames)
            track.state = State::Stopped;
    }
}

// Callers hold the mutex; the pointer stays valid while it is held, since std::map nodes do not
// move.
AudioMixer::Track* AudioMixer::find(const UString& name)
{
    auto it = tracks.find(name);
    return it == tracks.end() ? nullptr : &it->second;
}

const AudioMixer::Track* AudioMixer::find(const UString& name) const
{
    auto it = tracks.find(name);
    return it == tracks.end() ? nullptr : &it->second;
}

} // namespace Halix
