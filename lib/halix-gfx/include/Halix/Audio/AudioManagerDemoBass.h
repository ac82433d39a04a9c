#pragma once

#include <Halix/Audio/AudioDevice.h>
#include <Halix/Audio/IAudioManagerDemo.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Halix {

// The process-wide audio manager: a stereo float output at 44100 Hz with decoded tracks mixed
// in the output callback. The application object creates it on the device chosen in the setup
// dialog and hands it to the timeline player as an IAudioManagerDemo; nothing else reaches it
// through instance().
//
// Without an open device ("No sound", or a device that failed to open) playing tracks move on
// with the wall clock. destroy() comes before InitWrapperSdl3::destroy(), which stops SDL's audio.
class HALIX_GFX_API AudioManagerDemoBass : public IAudioManagerDemo {
public:
    // Made on first use; the device opens only in create.
    static AudioManagerDemoBass& instance();

    // Opens the device (`frequency` overrides the rate; `flags` and `windowHandle` are unused).
    // A device that fails to open is reported, "No sound" is used instead and false returned.
    bool create(int64_t deviceId, int frequency = 44100, uint32_t flags = 0, void* windowHandle = nullptr);
    // The playback devices, also before create; never empty ("No sound" comes last).
    std::vector<AudioDevice> getAudioDevices();
    bool isCreated() const;

    // Starts opening `file` and decoding its first seconds on a worker thread, so that the work
    // overlaps whatever the caller does until its loadAudio of the same file, which then takes the
    // result instead of opening it again and reports the errors as it would have. A second prefetch
    // replaces the first; destroy drops one never loaded (waiting for its worker).
    // Music is decoded a few seconds ahead of where it plays, so memory does not grow with its length.
    void prefetchAudio(const UString& file);
    void loadAudio(const UString& track, const UString& file) override;
    void playAudio(const UString& track, double volume) override;
    void pauseAudio(const UString& track) override;
    void resumeAudio(const UString& track) override;
    void stopAudio(const UString& track) override;
    void setAudioPosition(const UString& track, double seconds) override;
    double getAudioPosition(const UString& track) override;
    double getAudioLength(const UString& track) override;
    void pauseAll() override;
    void resumeAll() override;
    void stopAll() override;
    void setMuted(bool muted) override;
    bool isMuted() const override;
    void destroy() override;

    AudioManagerDemoBass(const AudioManagerDemoBass&) = delete;
    AudioManagerDemoBass& operator=(const AudioManagerDemoBass&) = delete;

private:
    struct Impl;

    AudioManagerDemoBass();
    ~AudioManagerDemoBass() override;
    // The tracks and the output device, or the wall clock standing in for one.
    bool checkTrack(const UString& track);
    void syncClock();

    std::unique_ptr<Impl> impl;
};

} // namespace Halix
