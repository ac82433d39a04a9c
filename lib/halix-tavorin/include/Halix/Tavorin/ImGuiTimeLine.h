#pragma once

#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

class DemoPart;
class DemoPlayerSettings;

// The editor's timeline: the demo's parts as coloured bars on a time ruler, one row per timeline
// row (DemoPartSettings::subsequentPriority), with clock labels and a cursor at the demo time.
// The mouse wheel scrolls the view by a tenth of its width, Ctrl + wheel zooms it around the
// pointer (view width kept within [1, 36000] s, scroll position never below 0), and a left click
// on a bar selects that part. The widget never changes the demo time, the parts or their order.
//
// All three are called inside an ImGui frame with a current context; the view state is the
// caller's and applies from the next frame on.

// Draws the widget into the current window as a child window filling the space left; returns
// false. `time` is only read.
HALIX_TAVORIN_API bool demoTimeLine(DemoPlayerSettings& settings, float* time, float* scrollPosSeconds,
                                    float* viewWidthSeconds, DemoPart** selected);

// The content of the widget's child window: ruler, ticks, bars, cursor and the wheel. `rowHeight`
// is the ruler's and each row's height. Returns false.
HALIX_TAVORIN_API bool timeLineTimeMeasure(DemoPlayerSettings& settings, float* time, float* scrollPosSeconds,
                                           float* viewWidthSeconds, DemoPart** selected, float rowHeight);

// One bar of `index` (its colour) in the current window; true when the left mouse button was
// clicked on it in this frame.
HALIX_TAVORIN_API bool timelineElement(float startSeconds, float durationSeconds, float scrollPosSeconds,
                                       float viewWidthSeconds, float row, float rowPitch, float barHeight,
                                       float topOffset, unsigned long index, const char* label);

// The distance between two ruler ticks for a view `viewWidthSeconds` wide.
HALIX_TAVORIN_API float timeLineTickStep(float viewWidthSeconds);

} // namespace Halix
