#pragma once

// Internal to libhalix-gfx (exported only so its tests can drive the mixer without a device).

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Halix {

class MusicStream;

// The named stereo tracks of the audio manager and the mixing of the playing ones. The output
// callback calls mix on the audio thread; without a device the manager calls advance with the
// frames that passed on the wall clock. Both move the positions of playing tracks, so muted
// playback and "No sound" keep time. Every operation takes the one lock; mix allocates nothing.
class HALIX_GFX_API AudioMixer
{
public:
    enum class State
    {
        Stopped,
        Playing,
        Paused
    };

    explicit AudioMixer(int sampleRate = 44100);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Frames per second of the tracks and of the output.
    int getSampleRate() const { return sampleRate; }
    // Changes the rate only while no track is loaded (their frames are of the old rate); false
    // when tracks of another rate stay.
    bool setSampleRate(int rate);

    // Replaces the track of that name (interleaved stereo at the mixer's rate), stopped at 0.
    void setTrack(const UString& name, std::vector<float> stereo);
    // The same for music decoded while it plays (at the mixer's rate).
    void setTrack(const UString& name, std::unique_ptr<MusicStream> stream);
    bool hasTrack(const UString& name) const;
    void clear();

    // The track operations return false for a name that no track has and then change nothing.
    bool play(const UString& name, double volume);         // from 0; volume clamped to 0..4
    bool pause(const UString& name);                       // a playing track only
    bool resume(const UString& name);                      // from the current position
    bool stop(const UString& name);                        // back to 0
    bool setPosition(const UString& name, double seconds); // clamped to [0, length]
    double getPosition(const UString& name) const;
    double getLength(const UString& name) const;
    State getState(const UString& name) const;
    void pauseAll();
    void resumeAll(); // the paused tracks
    void stopAll();
    void setMuted(bool value);
    bool isMuted() const;

    // Writes `frames` stereo frames: the playing tracks times their volumes (zeros while muted),
    // and moves them on. A track that reaches its end stops there.
    void mix(float* stereoOut, std::size_t frames);
    // As mix, without output.
    void advance(std::size_t frames);

private:
    struct Track
    {
        std::vector<float> samples;
        std::unique_ptr<MusicStream> stream; // instead of samples
        std::size_t frames = 0;
        std::size_t position = 0;
        State state = State::Stopped;
        float volume = 1.0f;
    };

    void replace(const UString& name, Track track);
    Track* find(const UString& name);
    const Track* find(const UString& name) const;
    void run(float* stereoOut, std::size_t frames);

    mutable std::mutex mutex;
    std::map<UString, Track> tracks;
    int sampleRate;
    bool muted = false;
};

} // namespace Halix
