#pragma once

#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <functional>
#include <limits>

struct ImDrawList;

namespace Halix {

class BeatGrid;
class DemoPart;
class DemoPlayerSettings;
class MusicWaveform;

// Where the timeline put its content in the current frame (screen pixels), for what is drawn
// under the part rows.
struct TimeLineView
{
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    // The bottom of the ruler, of the last part row, and of the widget.
    float rulerBottom = 0.0f;
    float rowsBottom = 0.0f;
    float bottom = 0.0f;
    float rowHeight = 0.0f;
    float pixelsPerSecond = 1.0f;
    float scrollSeconds = 0.0f;

    float xOf(double seconds) const { return left + static_cast<float>((seconds - scrollSeconds) * pixelsPerSecond); }
    double secondsAt(float x) const { return scrollSeconds + static_cast<double>(x - left) / pixelsPerSecond; }
};

// What the timeline draws besides the parts, each optional: the music's waveform behind the rows,
// the beat grid (its lines over the part rows, bar and beat numbers and the tempo on the ruler in
// place of the clock), and `below` (called in the widget's window after the bars and the cursor
// are placed, with the frame's view; what it draws over the grid draws the grid again).
struct TimeLineLayers
{
    MusicWaveform* waveform = nullptr;
    const BeatGrid* grid = nullptr;
    std::function<void(const TimeLineView&)> below;
    // Out: the demo time the ruler was clicked or dragged to in this frame (not below 0); NaN
    // when it was not.
    double seekSeconds = std::numeric_limits<double>::quiet_NaN();
};

// The editor's timeline: the demo's parts as coloured bars on a time ruler, one row per timeline
// row (DemoPartSettings::subsequentPriority), with clock labels (bar.beat numbers with a beat
// grid) and a cursor at the demo time.
// The mouse wheel scrolls the view by a tenth of its width, Ctrl + wheel zooms it around the
// pointer (view width kept within [1, 36000] s, scroll position never below 0), and a left click
// on a bar selects that part. The widget never changes the demo time, the parts or their order.
//
// All three are called inside an ImGui frame with a current context; the view state is the
// caller's and applies from the next frame on.

// Draws the widget into the current window as a child window filling the space left; returns
// false. `time` is only read.
HALIX_TAVORIN_API bool demoTimeLine(DemoPlayerSettings& settings, float* time, float* scrollPosSeconds,
                                    float* viewWidthSeconds, DemoPart** selected, TimeLineLayers* layers = nullptr);

// The content of the widget's child window: ruler, ticks, bars, cursor and the wheel, and the
// layers when given. `rowHeight` is the ruler's and each row's height. Returns false.
HALIX_TAVORIN_API bool timeLineTimeMeasure(DemoPlayerSettings& settings, float* time, float* scrollPosSeconds,
                                           float* viewWidthSeconds, DemoPart** selected, float rowHeight,
                                           TimeLineLayers* layers = nullptr);

// One bar of `index` (its colour) in the current window; true when the left mouse button was
// clicked on it in this frame.
HALIX_TAVORIN_API bool timelineElement(float startSeconds, float durationSeconds, float scrollPosSeconds,
                                       float viewWidthSeconds, float row, float rowPitch, float barHeight,
                                       float topOffset, unsigned long index, const char* label);

// The beat grid's lines from `top` to `bottom`: beats one pixel wide, bar starts two, each orange
// beside a dark edge, so that it shows on the light and the dark theme and over a lane's colours
// alike. Thinned with the zoom (beatGridStep); nothing without beats.
HALIX_TAVORIN_API void drawBeatLines(ImDrawList* drawList, const BeatGrid& grid, const TimeLineView& view, float top,
                                     float bottom);

// The beats between two lines of the beat grid where beats stand `beatPixels` apart: 1 where they
// stand 10 pixels apart or more, else a bar or 4, 16, 64 ... bars, the first standing 16 pixels
// apart; 0 for a scale that is not positive. The ruler's bar numbers stand on such lines.
HALIX_TAVORIN_API std::int64_t beatGridStep(double beatPixels, int beatsPerBar);

// The distance between two ruler ticks for a view `viewWidthSeconds` wide.
HALIX_TAVORIN_API float timeLineTickStep(float viewWidthSeconds);

} // namespace Halix
