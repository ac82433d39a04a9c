#pragma once

#include <Halix/Audio/IAudioManagerDemo.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>
#include <Halix/Tavorin/Player/PlayState.h>
#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/FrameTimestamp.h>
#include <Halix/Window/IWindowOpengl.h>

#include <exception>
#include <functional>
#include <list>
#include <vector>

namespace Halix {

class DemoPart;

// Timeline order: earlier start first, then lower priority, then earlier in the demo file.
HALIX_TAVORIN_API bool DemoPartPtrSortPredicateForStartSeconds(const DemoPart* a, const DemoPart* b);
// Update and draw order: lower priority first (so higher priorities are drawn on top), then
// earlier in the demo file. Start times play no part.
HALIX_TAVORIN_API bool DemoPartPtrSortPredicateForPriority(const DemoPart* a, const DemoPart* b);

// Plays the timeline of a loaded demo. The player is the demo description: the parts it plays
// are those DemoPlayerSettings owns, and its three lists only borrow them. From createDemoParts
// until destroyDemoParts every part is in exactly one list: still to come (by start), running
// (in update and draw order) or ended (in the order they ended).
//
// Demo time is `currentSeconds`. It advances in whole microseconds (the frame timestamps' unit),
// and starts, ends and range limits are compared with it at that resolution, so frame n of a
// recording is exactly at n / fps and a part starting on a frame time is drawn on that frame.
// Each part also keeps its own clock (DemoPart::update). A part that starts or ends between two
// frames is handed the time it missed as surplus, so its own time lands exactly on the demo time
// at its start and exactly on its duration at its end. A part that ran leaves the running list
// one step after the step in which it ended, so it is still drawn once past its end; a part that
// starts and ends between two frames is never updated or drawn. Every part is reset each time it
// becomes current, after seeks too.
//
// The music is the audio manager's track "main", kept at the demo time on every start, seek and
// resume. The manager is borrowed: the application object passes its process-wide manager to
// createDemoParts, tests pass a double.
//
// Everything is public: the application object and the editor overlay read and change the
// state directly (the overlay seeks, and pauses and resumes by setting `playState`). The player
// itself allocates nothing in the per-frame operations (handleInput, handleEvent, render).
//
// A part's mistake (a file, format or parameter error that its create, reset, update, event or
// render throws: a shader that does not compile, a script that throws) ends the player's
// operation, unless a part failure handler is set (live reload sets one): then the part is
// destroyed and set aside, the handler is told, and the demo plays on without it until it is
// replaced (forgetFailedPart). Any other exception always goes on.
class HALIX_TAVORIN_API DemoPlayer : public DemoPlayerSettings {
public:
    // Set from outside; the player tells only Paused and Playing apart (PlayState).
    PlayState playState = PlayState::Playing;
    // Kept for the editor overlay's play and pause action; the player never reads it.
    PlayState previousPlayState = PlayState::Playing;
    // Parts that have ended, in the order they ended.
    std::list<DemoPart*> pastDemoParts;
    // Running parts, sorted by DemoPartPtrSortPredicateForPriority.
    std::list<DemoPart*> currentDemoParts;
    // Parts not yet started, sorted by DemoPartPtrSortPredicateForStartSeconds.
    std::list<DemoPart*> futureDemoParts;
    // 1 / the general settings' targetFps, set by createDemoParts; the parts' target delta.
    double maxStepSeconds = 0.0;
    // The demo time.
    double currentSeconds = 0.0;
    // Borrowed; set by createDemoParts, cleared by destroy.
    IAudioManagerDemo* audioManager = nullptr;
    bool playerCreated = false;
    // The demo is over: set when a production reaches its duration and by stopDemo, cleared by
    // startDemo. The application object quits when it is set.
    bool quitting = false;
    // The parts set aside after a mistake: still in the description and the lists, never run.
    std::vector<const DemoPart*> failedParts;

    // Told of each part set aside, with what it threw.
    using PartFailureHandler = std::function<void(const DemoPart& part, const std::exception_ptr& failure)>;

    DemoPlayer();
    // Take over the description, the three lists, the parts set aside and the audio manager (the
    // source's lists are left empty, its manager null; the failure handler stays unset) and copy the states, both times
    // and both flags. Assignment drops its own lists first; the description's own move assignment releases the target's
    // parts. Assigning a player to itself changes nothing.
    DemoPlayer(DemoPlayer&& other);
    DemoPlayer& operator=(DemoPlayer&& other);
    DemoPlayer(const DemoPlayer&) = delete;
    DemoPlayer& operator=(const DemoPlayer&) = delete;
    ~DemoPlayer();

    // Reads the demo file and constructs its parts (DemoPlayerSettings::createFromFile).
    void createFromFile(const UString& fileName);
    // Creates every part, puts them all in the future list, loads the music file (the music
    // folder followed by the general settings' musicFileName) as the track "main" and sets
    // maxStepSeconds. `audioManager` must outlive the player's use of it (until destroy).
    void createDemoParts(IWindowOpengl& window, IAudioManagerDemo& audioManager);
    // Null: a part's mistake ends the operation that met it (the default).
    void setPartFailureHandler(PartFailureHandler handler);
    bool hasFailed(const DemoPart* part) const;
    // The part is no longer set aside (it was replaced or deleted).
    void forgetFailedPart(const DemoPart* part);
    // Starts the music and seeks to the start: the playback range's start in Development with an
    // enabled range, else 0. Clears `quitting`.
    void startDemo(IWindowOpengl& window);
    // Stops every track and sets `quitting`.
    void stopDemo();

    // updatePlayerModel with the frame's dt, and its result.
    bool handleInput(IWindowOpengl& window, const FrameTimestamp& frameTimestamp);
    // Forwards the event to every current part, in list order, with the demo time as elapsed.
    // The player itself reacts to no event.
    void handleEvent(IWindowOpengl& window, const FrameTimestamp& frameTimestamp, const Event& event);
    // Renders every current part in list order; each sees its own time (demo time minus its
    // start). The window's render viewport is re-applied before each part, unchanged.
    void render(IWindowOpengl& window, const FrameTimestamp& frameTimestamp);
    // Whether render() draws any part: one is current and has not failed.
    bool hasPartToDraw() const;

    // Advances demo time by one frame. Paused: nothing moves. Otherwise demo time keeps to the
    // playback range when one is enabled, else to [0, duration]: a time before the range jumps
    // to its start (music sought, the parts catch up in this step); a step that passes the end
    // stops at the end with its delta cut. With `loop`, the frame after the one that reached the
    // end seeks back to the start and drops its delta. Without `loop`, Production ends at the
    // duration (even when a range is set): that step sets `quitting`, runs no part and returns
    // false; every other step returns true. Elsewhere the time is held at the range end and
    // the parts keep running with delta 0.
    bool updatePlayerModel(IWindowOpengl& window, double delta);
    // Seek: every part goes back to the future list with its clock at 0, the lists are rebuilt
    // for the new time (parts reset as they become current), each running part is brought to
    // its own time in one update, and the music follows. A negative time, and a time that is
    // not a number, seek to 0.
    void gotoAbsolute(IWindowOpengl& window, double time);
    // A positive delta moves forward as one step of that length, without range or duration
    // limits; anything else seeks to the current time plus the delta.
    void gotoRelative(IWindowOpengl& window, double delta);
    // Sets the music to `time`, or to the track's length minus 0.1 s when that is earlier (the
    // margin is 0.1 in single precision), and resumes it when the state is Playing.
    void rewindAudio(double time);

    // Moves every part that has started by `time` from the front of the future list to the end
    // of the running list, handing it the time since its start as surplus and resetting it.
    // True when a part moved.
    bool updateFutureDemoPartsToCurrentDemoParts(IWindowOpengl& window, double time);
    // Moves the running parts that have ended by `time` to the past list; a part that has run
    // but not yet its full duration stays for one more update, with what it lacks as surplus.
    // True when a part moved.
    bool updateCurrentDemoPartsToPastDemoParts(const IWindowOpengl& window, double time);
    void sortFutureDemoParts();
    void sortActiveDemoParts();
    // One player step over (time - delta, time] for every running part; a part that started
    // inside the step gets only the part after its start.
    void runActiveDemoParts(IWindowOpengl& window, double delta, double time);
    // Cuts `delta` into steps of at most maxStepSeconds, appended to `steps`: whole steps while
    // more than one is left, then the rest. Asserts maxStepSeconds > 0 and a finite delta.
    void divideDeltaTime(double delta, std::vector<double>& steps);

    // One line per running part, in list order: "* " name " (" start "-" end ")"; empty when
    // no part runs.
    UString getActiveDemoParts() const;
    // Does nothing.
    void printOutDemoParts() const;

    // Empties the three lists, destroys and deletes every part, and sets the demo time to 0.
    void destroyDemoParts();
    // When loaded: forgets the audio manager, destroys the parts and frees the description.
    // Nothing otherwise.
    void destroy();

private:
    // Throws ErrorException "createFromFile() must be called before this method." naming the
    // caller.
    void requirePlayerCreated(const char* function, long line) const;
    // Runs `call` on `part`; with a handler set, a mistake it throws sets the part aside.
    template <typename Call>
    void runPart(DemoPart& part, Call&& call);

    PartFailureHandler onPartFailure;
};

} // namespace Halix
