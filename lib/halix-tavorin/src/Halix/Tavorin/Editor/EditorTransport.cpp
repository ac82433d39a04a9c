/*
 * Drives the demo from the editor's transport controls: winding while a key is held, skipping to
 * marks, play/pause and single-frame steps. While winding, `hold` records the state and time from
 * before, `update` moves its own position by the held rate times the elapsed seconds and seeks the
 * player there, and `release` puts the old state back. Every seek is kept inside the player's
 * played range.
 */
#include <Halix/Tavorin/Editor/EditorTransport.h>

#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include <algorithm>
#include <cmath>

namespace Halix {

namespace {

// Demo seconds per elapsed second; `getRate` adds the sign.
constexpr double windRate = 4.0;
constexpr double fastRate = 16.0;
constexpr double fineRate = 0.25;
// Marks closer to the demo time than this count as the time itself (the player's unit).
constexpr double markTolerance = 1e-6;

} // namespace

// Every state without a winding rate gives 0, which `hold` ignores.
double EditorTransport::getRate(PlayState state)
{
    switch (state) {
    case PlayState::Rewind:
        return -windRate;
    case PlayState::Forward:
        return windRate;
    case PlayState::RewindFine:
        return -fineRate;
    case PlayState::ForwardFine:
        return fineRate;
    case PlayState::RewindFast:
        return -fastRate;
    case PlayState::ForwardFast:
        return fastRate;
    default:
        return 0.0;
    }
}

// Fast wins over fine. A direction of 0 or above winds forwards.
PlayState EditorTransport::windState(int direction, bool fast, bool fine)
{
    if (direction < 0) {
        return fast ? PlayState::RewindFast : fine ? PlayState::RewindFine : PlayState::Rewind;
    }
    return fast ? PlayState::ForwardFast : fine ? PlayState::ForwardFine : PlayState::Forward;
}

// Only the first call of a hold saves the earlier state and time. A later switch, such as Forward
// to ForwardFast, keeps what was saved.
void EditorTransport::hold(DemoPlayer& player, PlayState state)
{
    if (getRate(state) == 0.0) {
        return;
    }
    if (!holding) {
        holding = true;
        stateBefore = player.playState;
        position = player.currentSeconds;
    }
    heldState = state;
    player.playState = state;
}

void EditorTransport::release(DemoPlayer& player)
{
    if (!holding) {
        return;
    }
    holding = false;
    player.playState = stateBefore;
    // Audio is realigned to where winding stopped, but only when playback resumes.
    if (stateBefore != PlayState::Paused) {
        player.rewindAudio(player.currentSeconds);
    }
}

bool EditorTransport::isHolding() const
{
    return holding;
}

// Does nothing without an audio manager. The clamp uses min and max, so a range given in either
// order works. Example: at rate 4 over a 0.016 s frame the position moves 0.064 s.
void EditorTransport::update(IWindowOpengl& window, DemoPlayer& player, double seconds)
{
    if (!holding || player.audioManager == nullptr) {
        return;
    }
    const Ranged range = player.getPlayedRange();
    position = std::clamp(position + getRate(heldState) * seconds, std::min(range.first, range.second),
                          std::max(range.first, range.second));
    player.gotoAbsolute(window, position);
}

// The candidates are the range ends and each part's start and end, limited to the played range.
// Only those strictly past `time` in `direction`, beyond the tolerance, count, and the nearest
// wins. With parts at 8, 12 and 15 and time 10, forward gives 12 and backward gives 8. With no
// candidate, `time` is returned unchanged.
double EditorTransport::findMark(const DemoPlayer& player, double time, int direction)
{
    const Ranged range = player.getPlayedRange();
    double best = time;
    bool found = false;
    const auto consider = [&](double mark) {
        if (!(mark >= range.first && mark <= range.second)) {
            return;
        }
        const bool ahead = direction < 0 ? mark < time - markTolerance : mark > time + markTolerance;
        if (ahead && (!found || std::fabs(mark - time) < std::fabs(best - time))) {
            best = mark;
            found = true;
        }
    };
    consider(range.first);
    consider(range.second);
    for (const DemoPart* part : player.demoParts) {
        const DemoPartSettings& settings = part->getSettings();
        consider(settings.start);
        consider(settings.start + settings.duration);
    }
    return best;
}

void EditorTransport::skip(IWindowOpengl& window, DemoPlayer& player, int direction)
{
    player.gotoAbsolute(window, findMark(player, player.currentSeconds, direction));
}

// Resuming restarts paused audio and then seeks it to the current time. Any other state pauses.
void EditorTransport::playPause(DemoPlayer& player)
{
    if (player.playState == PlayState::Paused) {
        player.playState = PlayState::Playing;
        player.previousPlayState = PlayState::Paused;
        if (player.audioManager != nullptr) {
            player.audioManager->resumeAll();
        }
        player.rewindAudio(player.currentSeconds);
    } else {
        pause(player);
    }
}

void EditorTransport::pause(DemoPlayer& player)
{
    if (player.playState == PlayState::Paused) {
        return;
    }
    // Only these states are remembered, so pausing during a wind does not record a winding state.
    if (player.playState == PlayState::Stopped || player.playState == PlayState::Playing) {
        player.previousPlayState = player.playState;
    }
    player.playState = PlayState::Paused;
    if (player.audioManager != nullptr) {
        player.audioManager->pauseAll();
    }
}

void EditorTransport::step(IWindowOpengl& window, DemoPlayer& player, int direction)
{
    pause(player);
    // At 60 fps a step is 1/60 s. A non-positive target rate makes the step 0.
    const double frame = player.general.targetFps > 0.0 ? 1.0 / player.general.targetFps : 0.0;
    const double target = player.currentSeconds + (direction < 0 ? -frame : frame);
    // Within the played range, as winding is.
    const Ranged range = player.getPlayedRange();
    player.gotoAbsolute(window,
                        std::clamp(target, std::min(range.first, range.second), std::max(range.first, range.second)));
}

} // namespace Halix
