#pragma once

#include <Halix/Tavorin/Player/PlayState.h>
#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

class DemoPlayer;
class IWindowOpengl;

// The editor's transport controls on the player: winding while a control is held, jumps between
// the marks of the timeline, and single frames.
//
// Winding: while held, the player is in one of the states Rewind, Forward, RewindFine,
// ForwardFine, RewindFast and ForwardFast, and the demo time runs at that state's rate (negative
// backwards) from where the hold began, kept within the played range; the music follows every
// step through the player's seek. Released, the state from before the hold returns.
class HALIX_TAVORIN_API EditorTransport
{
public:
    // Demo seconds per second of each winding state; 0 for every other state.
    static double getRate(PlayState state);
    // The winding state for a direction (-1 back, +1 forward) with the modifiers held.
    static PlayState windState(int direction, bool fast, bool fine);

    // Starts winding in `state`, or switches to it while winding (the time goes on from where it
    // is). Nothing for a state that does not wind.
    void hold(DemoPlayer& player, PlayState state);
    // Ends winding and puts the earlier state back.
    void release(DemoPlayer& player);
    bool isHolding() const;
    // One frame of winding after the player's own step of `seconds`: the demo time is set to
    // where the held state has brought it.
    void update(IWindowOpengl& window, DemoPlayer& player, double seconds);

    // The nearest mark before (direction < 0) or after the demo time: part starts and ends and
    // the played range's start and end, all within the played range. The time itself when there
    // is none.
    static double findMark(const DemoPlayer& player, double time, int direction);
    // Seeks to findMark.
    static void skip(IWindowOpengl& window, DemoPlayer& player, int direction);
    // Paused: Playing (previous state Paused), the music resumed at the demo time. Otherwise pause.
    static void playPause(DemoPlayer& player);
    // Paused, the music too; the previous state keeps Stopped or Playing (a winding state is not
    // kept). Nothing when already paused.
    static void pause(DemoPlayer& player);
    // Pauses (the music too) and moves one frame of the demo's target frame rate back or forward,
    // not before 0.
    static void step(IWindowOpengl& window, DemoPlayer& player, int direction);

private:
    bool holding = false;
    PlayState heldState = PlayState::Unset;
    PlayState stateBefore = PlayState::Unset;
    double position = 0.0;
};

} // namespace Halix
