#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

namespace Halix {

// Music playback of a demo: named tracks, each loaded from a file, that play, pause and seek
// independently. The timeline player keeps its track "main" in step with demo time through this
// interface, so it runs the same against the real manager and against a test double.
//
// Times are seconds of the track. A name that no loaded track has is reported once and then
// ignored (position and length read 0). Main thread only.
class HALIX_GFX_API IAudioManagerDemo {
public:
    virtual ~IAudioManagerDemo() = default;

    // Replaces a track of the same name. A missing or undecodable file throws.
    virtual void loadAudio(const UString& track, const UString& file) = 0;
    // From position 0; the volume is clamped to 0..4.
    virtual void playAudio(const UString& track, double volume) = 0;
    virtual void pauseAudio(const UString& track) = 0;
    // Plays on from the current position.
    virtual void resumeAudio(const UString& track) = 0;
    virtual void stopAudio(const UString& track) = 0;
    // Clamped to [0, length]; a playing track keeps playing, a paused one stays paused.
    virtual void setAudioPosition(const UString& track, double seconds) = 0;
    virtual double getAudioPosition(const UString& track) = 0;
    virtual double getAudioLength(const UString& track) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void stopAll() = 0;
    // Muted tracks still load, play and seek; nothing is heard.
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
    // Stops everything, closes the device and frees the tracks; harmless twice.
    virtual void destroy() = 0;
};

} // namespace Halix
