#pragma once

#include <Halix/Tavorin/Beat/BeatGrid.h>
#include <Halix/Tavorin/Editor/KeyTrackSet.h>
#include <Halix/Tavorin/Editor/TimeEntry.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

struct ImRect;

namespace Halix {

class DemoEditor;
class DemoPart;
class DemoPlayer;
struct TimeLineView;

// The selected part's keyframe tracks as lanes under the timeline's part rows, and their editing.
// One lane per track: a colour track is a strip of the colour it plays, any other track one curve
// per component; keys are points. Curves and strips are sampled with the track readers the parts
// use, so the lanes show what plays. Every change goes to the editor as the part's new params (one
// undo step per change, a drag being one change).
//
// Mouse: press on a key selects it, dragging moves it in time (snapped, unless Alt is held) and
// in value (curve lanes); a right click opens the lane's menu (add a key at the playhead, delete
// the key, easing, interpolation, snapping, the track back to a plain value).
// Shift+press on a key of the selected lane selects the keys from the one selected before to it;
// a press on one of them keeps them, and a drag moves them together in time (the key pressed
// snapped as a single key is; held within the part). Delete, the menu's delete and the Ctrl /
// Shift nudges act on all of them.
// Keys while the timeline has the keyboard focus (F6 gives it to it from anywhere): Up / Down the
// lane, Left / Right the key (the playhead follows), PageUp / PageDown the part, [ / ] the
// playhead to the previous / next snap point, K or Insert a key at the playhead's snap point (Alt:
// at the playhead; inside the part either way), Delete the key,
// Ctrl+Left / Ctrl+Right the key one frame, Shift+Left / Shift+Right one beat, Enter type the
// key's value, E / I the track's next easing / interpolation, S the next snapping.
// Ctrl+[ / Ctrl+] the playhead to the previous / next bar, G type a position for the playhead
// (TimeEntry), T type the key's demo time (held inside the part, and between its neighbours as a
// drag is). The selected key's demo time, and its bar and beat, show in its lane's top line.
class HALIX_TAVORIN_API KeyLaneView
{
public:
    // In the timeline's window, from TimeLineLayers::below. `selection` may be changed (PageUp /
    // PageDown).
    void draw(const TimeLineView& view, DemoEditor& editor, DemoPlayer& player, DemoPart*& selection,
              const BeatGrid& grid);
    // The demo time the view asked to seek to in the last draw; NaN when none. Cleared by the call.
    double takeSeek();

    const KeyTrackSet& getTracks() const;
    int getSelectedTrack() const;
    // -1 when no key is selected.
    int getSelectedKey() const;
    // The selected keys of the selected track, `first` to `last`, the selected key among them;
    // both -1 when no key is selected.
    void getSelectedKeys(int& first, int& last) const;
    BeatGrid::Snap getSnap() const;
    void setSnap(BeatGrid::Snap snap);
    // The screen rectangle (left, top, right, bottom) of lane `track` in the last draw; all 0
    // when it was not drawn.
    ImVec4 getLaneRect(int track) const;

private:
    struct Context
    {
        const TimeLineView* view;
        DemoEditor* editor;
        DemoPlayer* player;
        DemoPart* part;
        const BeatGrid* grid;
    };

    // What a lane draws, in screen coordinates, kept while the track, the view and the lane's
    // place stay as they were: the frames in between only hand it to the draw list.
    struct LaneShape
    {
        std::uint64_t generation = 0;
        ImVec4 rect;
        float pixelsPerSecond = 0.0f;
        float scrollSeconds = 0.0f;
        float clipLeft = 0.0f;
        float clipRight = 0.0f;
        double start = 0.0;
        // Curve lanes: the points of each component's curve, one after the other (`curveEnds`
        // where each ends); colour lanes: runs of pixel columns of one colour.
        std::vector<ImVec2> curves;
        int curveEnds[4] = {};
        std::vector<ImVec4> runs;
        std::vector<ImU32> runColours;
        // The keys in view: one point per key and drawn component; those closer than half a key's
        // width to a neighbour apart.
        std::vector<ImVec2> keys;
        std::vector<ImVec2> crowdedKeys;
    };

    void refresh(DemoEditor& editor, DemoPlayer& player, DemoPart* part);
    // Makes `shape` again unless it holds lane `track` at `lane` in this view.
    void shapeLane(const Context& context, int track, const ImRect& lane, LaneShape& shape);
    // Applies `change` to a copy of the part's params and hands it to the editor when it returns
    // true.
    bool edit(const Context& context, const std::function<bool(JSONValue&, const KeyTrackSet::Track&)>& change);
    void drawLane(const Context& context, int track, const ImRect& lane);
    void mouse(const Context& context, int track, const ImRect& lane);
    void menu(const Context& context);
    void keyboard(const Context& context, DemoPart*& selection);
    void valuePopup(const Context& context);
    // Opens the value popup on the selected key's values (in the timeline window's ID scope).
    void openValueEntry();
    // Lane geometry of the curve lanes: the value range shown.
    void valueRange(const KeyTrackSet::Track& track, float& low, float& high) const;
    float yOf(const ImRect& lane, float low, float high, float value) const;
    double partStart(const Context& context) const;
    double snapped(const Context& context, double demoSeconds) const;
    void selectKey(const Context& context, int key);
    // Moves the selected key(s) `steps` steps of `step` seconds (a frame or a beat), held within the
    // part. Steps in a row of the same size land on the time before the first of them plus their
    // count times `step`, not on a sum of times rounded one at a time.
    bool nudge(const Context& context, int steps, double step);
    bool addAtPlayhead(const Context& context);
    // Bar steps, the go-to and key time popups and their keys, and the selected key's time.
    void timeKeys(const Context& context);
    void timePopups(const Context& context);
    void drawKeyTime(const Context& context);
    bool setKeyTime(const Context& context, double demoSeconds);

    // [Several keys] The selected keys: a range only while the selected key is the one it was
    // made with (`rangeKey`, on track `rangeTrack`); `rangeAnchor` is the end Shift+press extends
    // from.
    bool hasRange() const;
    void pressKey(int track, int previousKey, bool extend);
    void clearRange();
    // The range's drag and delete; false when no more than one key is selected.
    bool dragRange(const Context& context, double demoSeconds);
    bool deleteRange(const Context& context);
    // The nudges in a row: key `key` of lane `track` of the part at `part` in the part list was at
    // `origin` before them and has been moved `steps` steps of `step` seconds since, to `landed`.
    struct NudgeRun
    {
        int part = -1;
        int track = -1;
        int key = -1;
        double step = 0.0;
        double origin = 0.0;
        long long steps = 0;
        double landed = std::numeric_limits<double>::quiet_NaN();
    };
    NudgeRun nudgeRun;
    void drawRange(const Context& context, int track, const ImRect& lane);
    bool makeConstant(const Context& context);

    int rangeFirst = -1;
    int rangeLast = -1;
    int rangeAnchor = -1;
    int rangeKey = -1;
    int rangeTrack = -1;

    KeyTrackSet tracks;
    int shownIndex = -1;
    std::uint64_t shownRevision = 0;
    bool stale = true;
    int selectedTrack = 0;
    int selectedKey = -1;
    int grabbedComponent = 0;
    bool dragging = false;
    ImVec2 pressPosition;
    float pressValue = 0.0f;
    float pressValuesPerPixel = 0.0f;
    BeatGrid::Snap snap = BeatGrid::Snap::Beat;
    double seek = std::numeric_limits<double>::quiet_NaN();
    bool openValuePopup = false;
    float typedValues[4] = {};
    std::vector<ImVec4> laneRects;
    // Each track's value range shown (low, high), read with the tracks.
    std::vector<ImVec2> ranges;
    std::vector<LaneShape> shapes;
    // Counts the readings of the tracks: a shape of another reading is made again.
    std::uint64_t generation = 0;
    // Reused for the curves' samples.
    std::vector<float> samples;
    TimeEntry goTo;
    TimeEntry keyTime;
};

} // namespace Halix
