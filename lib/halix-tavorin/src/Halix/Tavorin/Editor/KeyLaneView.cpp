// [SECTION] index: state, drawing, mouse, menu, keyboard, edits, times, several keys

#include <Halix/Tavorin/Editor/KeyLaneView.h>

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Editor/DemoEditor.h>
#include <Halix/Tavorin/Editor/ImGuiTimeLine.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace Halix {

namespace {

// Pixels: how near the pointer must be to a key to grab it, and how far it must move to drag.
constexpr float grabRadius = 6.0f;
constexpr float dragThreshold = 3.0f;
// Half the diagonal of a key diamond, in pixels. The same distance also decides when two keys
// count as crowded, and how far outside a lane a key may lie and still be drawn.
constexpr float keySize = 4.0f;
// A whole number of pixels: ImGui draws such lines from its line texture, two vertices a point
// (a fractional width costs four and twice the triangles).
constexpr float curveThickness = 2.0f;

// Curve colours indexed by component, used when a track has more than one component; a
// single-component curve is drawn in amber instead.
const ImU32 componentColours[4] = {IM_COL32(240, 90, 90, 255), IM_COL32(90, 220, 110, 255),
                                   IM_COL32(100, 150, 255, 255), IM_COL32(230, 230, 230, 255)};

// The easing and interpolation types the tracks can play, in the order E and I step through.
const EasingType easings[] = {EasingType::Linear, EasingType::EaseIn, EasingType::EaseOut, EasingType::EaseInOut};
const InterpolationType interpolations[] = {InterpolationType::Constant, InterpolationType::Linear,
                                            InterpolationType::QuadraticBezier};

// Returns the entry after `value`, wrapping from the last entry back to the first, so
// following(easings, EaseInOut) is Linear. A value that is not in the array gives the first entry.
template <typename T, std::size_t N>
T following(const T (&values)[N], T value)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] == value) {
            return values[(i + 1) % N];
        }
    }
    return values[0];
}

ImU32 toColour(const float values[4])
{
    const auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(channel(values[0]), channel(values[1]), channel(values[2]), 255);
}

// Keys: diamonds, with a dark rim when `rim`, written straight into the draw list without
// anti-aliasing (four or eight vertices a key), so that thousands of keys in view stay cheap.
void drawKeys(ImDrawList* drawList, const ImVec2* points, std::size_t count, float size, ImU32 fill, bool rim)
{
    // Every vertex samples the atlas's white pixel, so a quad takes exactly the vertex colour.
    const ImVec2 uv = drawList->_Data->TexUvWhitePixel;
    // The rim diamond is one pixel larger. Because it is drawn before the fill, only a one-pixel
    // dark edge of it stays visible.
    const float rimSize = size + 1.0f;
    const int quads = rim ? 2 : 1;
    // Few enough vertices at once for 16-bit indices.
    constexpr std::size_t chunk = 4096;
    for (std::size_t begin = 0; begin < count; begin += chunk) {
        const std::size_t end = std::min(count, begin + chunk);
        // Each quad takes 6 indices and 4 vertices. A full chunk with rims needs 4096 * 8 = 32768
        // vertices, which fits within 16-bit indices.
        drawList->PrimReserve(static_cast<int>(end - begin) * 6 * quads, static_cast<int>(end - begin) * 4 * quads);
        for (std::size_t i = begin; i < end; ++i) {
            const ImVec2 p = points[i];
            if (rim) {
                // The rim comes first so that the fill quad, appended after it, lies on top.
                drawList->PrimQuadUV(ImVec2(p.x, p.y - rimSize), ImVec2(p.x + rimSize, p.y), ImVec2(p.x, p.y + rimSize),
                                     ImVec2(p.x - rimSize, p.y), uv, uv, uv, uv, IM_COL32(0, 0, 0, 255));
            }
            drawList->PrimQuadUV(ImVec2(p.x, p.y - size), ImVec2(p.x + size, p.y), ImVec2(p.x, p.y + size),
                                 ImVec2(p.x - size, p.y), uv, uv, uv, uv, fill);
        }
    }
}

// Appends the polyline through the points (x0 + i, ys[i * stride]), i < count, leaving out each
// point within a tenth of a pixel (in y) of the straight line between the points kept around it,
// so that straight stretches cost two points while a slow bend keeps its shape: every point left
// out is checked against the segment that replaces it, not only against its neighbour.
void appendCurve(std::vector<ImVec2>& line, float x0, const float* ys, std::size_t stride, std::size_t count)
{
    // In pixels, measured along y.
    constexpr float tolerance = 0.1f;
    if (count == 0) {
        return;
    }
    // The first point is always kept, and the cone of allowed slopes is measured from it.
    ImVec2 anchor(x0, ys[0]);
    line.push_back(anchor);
    // The slopes from the anchor whose line passes within the tolerance of every point left out.
    float low = -std::numeric_limits<float>::infinity();
    float high = std::numeric_limits<float>::infinity();
    ImVec2 last = anchor;
    for (std::size_t i = 1; i < count; ++i) {
        // Sample i sits at x0 + i. The stride lets one component be read out of interleaved
        // samples (4 floats a column in shapeLane).
        const ImVec2 point(x0 + static_cast<float>(i), ys[i * stride]);
        float dx = point.x - anchor.x;
        // dx is at least 1 here, because x grows by one pixel each step and the anchor is always
        // an earlier point.
        const float slope = (point.y - anchor.y) / dx;
        // A slope outside the cone (or a NaN) means no line from the anchor passes near every
        // skipped point and this one, so the previous point is kept and becomes the new anchor.
        // Example: from (0,0), the points y = 0, 0, 1 narrow the cone to [-0.05, 0.05] by i = 2,
        // so slope 1/3 at i = 3 keeps (2,0).
        if (!(slope >= low && slope <= high)) {
            line.push_back(last);
            anchor = last;
            low = -std::numeric_limits<float>::infinity();
            high = std::numeric_limits<float>::infinity();
            // The new anchor is the previous point, so dx becomes 1 and the cone starts again from
            // this single point.
            dx = point.x - anchor.x;
        }
        // The cone narrows to the slopes that pass within the tolerance above and below this
        // point. Every point skipped from now on has been checked against it.
        low = std::max(low, (point.y - tolerance - anchor.y) / dx);
        high = std::min(high, (point.y + tolerance - anchor.y) / dx);
        last = point;
    }
    // The last point is always kept so the curve reaches the last column. A single sample leaves
    // only the anchor, which is not enough for drawLane to draw a line.
    if (count > 1) {
        line.push_back(last);
    }
}

// Colour tracks are drawn as strips of sampled colour with one key marker at the lane's middle.
// Other tracks are drawn as curves with one marker per component.
bool isColourLane(const KeyTrackSet::Track& track)
{
    return track.kind == KeyTrackSet::Kind::Colour;
}

} // namespace

// [SECTION] state

double KeyLaneView::takeSeek()
{
    // Hands out the pending seek once and leaves NaN behind, so a second call in the same frame
    // returns NaN.
    const double requested = seek;
    seek = std::numeric_limits<double>::quiet_NaN();
    return requested;
}

const KeyTrackSet& KeyLaneView::getTracks() const
{
    return tracks;
}

int KeyLaneView::getSelectedTrack() const
{
    return selectedTrack;
}

int KeyLaneView::getSelectedKey() const
{
    return selectedKey;
}

void KeyLaneView::getSelectedKeys(int& first, int& last) const
{
    // With a range, its bounds; otherwise the selected key twice, which is -1 twice when no key is
    // selected.
    first = hasRange() ? rangeFirst : selectedKey;
    last = hasRange() ? rangeLast : selectedKey;
}

BeatGrid::Snap KeyLaneView::getSnap() const
{
    return snap;
}

void KeyLaneView::setSnap(BeatGrid::Snap value)
{
    snap = value;
}

ImVec4 KeyLaneView::getLaneRect(int track) const
{
    // Lane rectangles are rebuilt in each draw and stay empty when no part is selected, so an
    // out-of-range track gives a zero rectangle.
    return track >= 0 && static_cast<std::size_t>(track) < laneRects.size() ? laneRects[static_cast<std::size_t>(track)]
                                                                            : ImVec4();
}

void KeyLaneView::refresh(DemoEditor& editor, DemoPlayer& player, DemoPart* part)
{
    // A part is made again by each edit: it is known by its place in the part list, so that the
    // selection of lane and key survives the edit.
    const int index = part != nullptr ? player.findDemoPart(part) : -1;
    // Nothing is reread unless an edit marked the lanes stale, another part is shown, or the
    // document's revision moved on.
    if (!stale && index == shownIndex && editor.getRevision() == shownRevision) {
        return;
    }
    stale = false;
    // Only a different part resets the lane, key and drag. A new revision of the same part keeps
    // them, and the clamps below then bring them back into range.
    if (index != shownIndex) {
        selectedTrack = 0;
        selectedKey = -1;
        dragging = false;
    }
    shownIndex = index;
    shownRevision = editor.getRevision();
    EditorDocument::PartEntry entry;
    if (index < 0 || !editor.getDocument().findPartEntry(index, entry)) {
        // With no part or no entry, reading nullptr leaves the track list without that part's
        // tracks.
        tracks.read(nullptr);
    } else {
        tracks.read(entry.entry->Child(L"params"));
    }
    // The new generation makes every cached LaneShape rebuild on its next draw, whatever else
    // matched.
    ++generation;
    const int count = static_cast<int>(tracks.getTracks().size());
    // The value range of each track is kept in x (low) and y (high). It is computed once per
    // refresh, so a lane keeps its vertical scale between edits.
    ranges.resize(tracks.getTracks().size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        valueRange(tracks.getTracks()[i], ranges[i].x, ranges[i].y);
    }
    // Shape caches only grow. Entries past the current track count are kept, and the generation
    // check is what invalidates them.
    shapes.resize(std::max(shapes.size(), tracks.getTracks().size()));
    // With zero tracks the clamp gives 0, and the key is dropped on the next line.
    selectedTrack = std::clamp(selectedTrack, 0, std::max(count - 1, 0));
    // A key index past the end of the selected track, for example after keys were deleted, leaves
    // no key selected.
    if (count == 0 || selectedKey >= static_cast<int>(tracks.getTracks()[selectedTrack].getKeyCount())) {
        selectedKey = -1;
    }
}

double KeyLaneView::partStart(const Context& context) const
{
    // Key times are part time, so this start is added to turn them into demo seconds for the view.
    return context.part->getSettings().start;
}

double KeyLaneView::snapped(const Context& context, double demoSeconds) const
{
    // The target frame rate is passed along so that frame snapping uses the demo's own frame
    // length.
    return context.grid->snapTime(demoSeconds, snap, context.player->general.targetFps);
}

// [SECTION] drawing

void KeyLaneView::draw(const TimeLineView& view, DemoEditor& editor, DemoPlayer& player, DemoPart*& selection,
                       const BeatGrid& grid)
{
    // Refreshed first so that the layout and hit tests below use the tracks of the current
    // revision.
    refresh(editor, player, selection);
    const Context context{&view, &editor, &player, selection, &grid};
    // Cleared every frame; without a part it stays empty, and drawKeyTime returns early on that.
    laneRects.clear();
    if (selection != nullptr) {
        const std::vector<KeyTrackSet::Track>& list = tracks.getTracks();
        // Lanes are stacked below the timeline rows, 4 pixels under them and 3 apart. With
        // rowHeight 20, a colour lane is 20 tall and a curve lane 50.
        float top = view.rowsBottom + 4.0f;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const float height = isColourLane(list[i]) ? view.rowHeight : view.rowHeight * 2.5f;
            laneRects.emplace_back(view.left, top, view.right, top + height);
            top += height + 3.0f;
        }
        for (std::size_t i = 0; i < laneRects.size() && i < list.size(); ++i) {
            const ImRect lane(laneRects[i]);
            // Each lane is drawn, then registered for the mouse, in the same pass. The hit test
            // therefore uses the rectangle just drawn.
            drawLane(context, static_cast<int>(i), lane);
            mouse(context, static_cast<int>(i), lane);
        }
        // The popups come after every lane so that they draw over all of them.
        menu(context);
        valuePopup(context);
        drawKeyTime(context);
    }
    // The time popups and the keyboard also run without a part, so Go to, bar jumps and part
    // paging still work there.
    timePopups(context);
    keyboard(context, selection);
}

float KeyLaneView::yOf(const ImRect& lane, float low, float high, float value) const
{
    // u is 0 at low and 1 at high, mapped bottom-up with a 3-pixel margin. Example: a lane 56 tall
    // with range 0..1 puts 0.5 at Max.y - 3 - 25.
    const float u = (value - low) / (high - low);
    return lane.Max.y - 3.0f - u * (lane.GetHeight() - 6.0f);
}

void KeyLaneView::valueRange(const KeyTrackSet::Track& track, float& low, float& high) const
{
    // Starts from the first key's first component, then widens over every key and component.
    low = track.getKeyValue(0, 0);
    high = low;
    for (std::size_t key = 0; key < track.getKeyCount(); ++key) {
        for (int c = 0; c < track.components; ++c) {
            low = std::min(low, track.getKeyValue(key, c));
            high = std::max(high, track.getKeyValue(key, c));
        }
    }
    // The margin is 10% of the span, or 0.5 when all values are equal. So values 2..4 give
    // 1.8..4.2, and a flat 3 gives 2.5..3.5; the result always has high above low.
    const float margin = high > low ? (high - low) * 0.1f : 0.5f;
    low -= margin;
    high += margin;
}

void KeyLaneView::shapeLane(const Context& context, int index, const ImRect& lane, LaneShape& shape)
{
    const TimeLineView& view = *context.view;
    const ImDrawList* drawList = ImGui::GetWindowDrawList();
    const double start = partStart(context);
    // Only the columns that lie inside the part, the lane and the draw list's clip rectangle are
    // sampled.
    const float partLeft = std::max(view.xOf(start), lane.Min.x);
    const float partRight = std::min(view.xOf(start + context.part->getSettings().duration), lane.Max.x);
    const float clipLeft = std::max(partLeft, drawList->GetClipRectMin().x);
    const float clipRight = std::min(partRight, drawList->GetClipRectMax().x);
    const ImVec4 rect(lane.Min.x, lane.Min.y, lane.Max.x, lane.Max.y);
    // The cache holds as long as nothing that moves a pixel has changed: the track data (through
    // the generation), the lane, the zoom, the scroll, the clipped span and the part's start.
    if (shape.generation == generation && shape.rect.x == rect.x && shape.rect.y == rect.y && shape.rect.z == rect.z &&
        shape.rect.w == rect.w && shape.pixelsPerSecond == view.pixelsPerSecond &&
        shape.scrollSeconds == view.scrollSeconds && shape.clipLeft == clipLeft && shape.clipRight == clipRight &&
        shape.start == start) {
        return;
    }
    shape.generation = generation;
    shape.rect = rect;
    shape.pixelsPerSecond = view.pixelsPerSecond;
    shape.scrollSeconds = view.scrollSeconds;
    shape.clipLeft = clipLeft;
    shape.clipRight = clipRight;
    shape.start = start;
    // Everything is rebuilt from scratch once the cache misses.
    shape.curves.clear();
    shape.runs.clear();
    shape.runColours.clear();
    shape.keys.clear();
    shape.crowdedKeys.clear();

    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(index)];
    const float low = ranges[static_cast<std::size_t>(index)].x;
    const float high = ranges[static_cast<std::size_t>(index)].y;
    // Floored so that sample columns fall on whole pixels, the same ones from frame to frame.
    const float first = std::floor(clipLeft);
    float values[4];
    // Each pixel column sampled once, at its middle for the strips, at its left edge for the curves.
    if (isColourLane(track)) {
        for (float x = first; x < clipRight; x += 1.0f) {
            track.sample(view.secondsAt(x + 0.5f) - start, values);
            const ImU32 colour = toColour(values);
            // Neighbouring columns of the same colour extend one rectangle, so a steady colour
            // costs a single rectangle however wide it is.
            if (!shape.runs.empty() && shape.runColours.back() == colour && shape.runs.back().z == x) {
                shape.runs.back().z = x + 1.0f;
            } else {
                // Strips are inset 2 pixels from the lane's top and bottom.
                shape.runs.emplace_back(x, lane.Min.y + 2.0f, x + 1.0f, lane.Max.y - 2.0f);
                shape.runColours.push_back(colour);
            }
        }
    } else {
        // A member buffer reused across lanes and frames. It holds 4 floats per column whatever
        // the component count.
        samples.clear();
        // The loop runs through clipRight itself so the curve reaches the right edge of the span.
        for (float x = first; x <= clipRight; x += 1.0f) {
            track.sample(view.secondsAt(x) - start, values);
            samples.insert(samples.end(), values, values + 4);
        }
        const std::size_t columns = samples.size() / 4;
        // Values are turned into y positions in place, so appendCurve only simplifies pixel
        // coordinates.
        for (float& value : samples) {
            value = yOf(lane, low, high, value);
        }
        for (int c = 0; c < track.components; ++c) {
            appendCurve(shape.curves, first, samples.data() + c, 4, columns);
            // curveEnds[c] marks where component c's points end in `curves`. drawLane walks these
            // ends to split the shared array back into one polyline per component.
            shape.curveEnds[c] = static_cast<int>(shape.curves.size());
        }
    }
    // A key closer than half its width to a neighbour gets no rim: the rims of such keys would
    // cover each other, and a crowd of keys costs half the vertices.
    const std::size_t count = track.getKeyCount();
    const auto xOfKey = [&](std::size_t key) { return view.xOf(start + track.getKeyTime(key)); };
    for (std::size_t key = 0; key < count; ++key) {
        const float x = xOfKey(key);
        // Keys more than a key's size outside the lane are skipped, since none of their diamond
        // would show.
        if (x < lane.Min.x - keySize || x > lane.Max.x + keySize) {
            continue;
        }
        // Neighbours are checked even when they lie off the lane, so a key at the edge still
        // counts as crowded.
        const bool crowded =
            (key > 0 && x - xOfKey(key - 1) < keySize) || (key + 1 < count && xOfKey(key + 1) - x < keySize);
        std::vector<ImVec2>& into = crowded ? shape.crowdedKeys : shape.keys;
        if (isColourLane(track)) {
            into.emplace_back(x, lane.GetCenter().y);
            continue;
        }
        for (int c = 0; c < track.components; ++c) {
            // One diamond per component, at that component's value on the lane's scale.
            into.emplace_back(x, yOf(lane, low, high, track.getKeyValue(key, c)));
        }
    }
}

void KeyLaneView::drawLane(const Context& context, int index, const ImRect& lane)
{
    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(index)];
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const bool selectedLane = index == selectedTrack;
    drawList->AddRectFilled(lane.Min, lane.Max, IM_COL32(25, 25, 30, 200));
    // One cached shape per lane, rebuilt only when shapeLane finds something changed.
    LaneShape& shape = shapes[static_cast<std::size_t>(index)];
    shapeLane(context, index, lane, shape);
    // The beat lines under a curve; over a colour strip across its upper half, so that the colour
    // on a beat still shows below.
    if (isColourLane(track)) {
        for (std::size_t i = 0; i < shape.runs.size(); ++i) {
            const ImVec4& run = shape.runs[i];
            drawList->AddRectFilled(ImVec2(run.x, run.y), ImVec2(run.z, run.w), shape.runColours[i]);
        }
        drawBeatLines(drawList, *context.grid, *context.view, lane.Min.y + 1.0f, lane.GetCenter().y);
    } else {
        drawBeatLines(drawList, *context.grid, *context.view, lane.Min.y + 1.0f, lane.Max.y - 1.0f);
        int begin = 0;
        for (int c = 0; c < track.components; ++c) {
            // A polyline needs at least two points. `begin` carries the previous component's end
            // forward.
            if (shape.curveEnds[c] - begin > 1) {
                drawList->AddPolyline(shape.curves.data() + begin, shape.curveEnds[c] - begin,
                                      track.components == 1 ? IM_COL32(240, 200, 80, 255) : componentColours[c],
                                      ImDrawFlags_None, curveThickness);
            }
            begin = shape.curveEnds[c];
        }
    }
    // The label and the snapping under the keys, which stay in sight on a beat line and where the
    // text lies.
    char label[160];
    // snprintf cuts the label to the buffer's 160 bytes rather than overrunning it.
    std::snprintf(label, sizeof(label), "%s  %s %s%s", track.label.c_str(),
                  easingTypeToString(track.getEasing()).c_str(),
                  interpolationTypeToString(track.getInterpolation()).c_str(), track.isLooping() ? " looping" : "");
    drawList->AddText(ImVec2(lane.Min.x + 4.0f, lane.Min.y + 1.0f), IM_COL32(220, 220, 220, 255), label);
    if (selectedLane) {
        std::snprintf(label, sizeof(label), "snap: %s", BeatGrid::snapName(snap));
        drawList->AddText(ImVec2(lane.Max.x - ImGui::CalcTextSize(label).x - 4.0f, lane.Min.y + 1.0f),
                          IM_COL32(220, 220, 220, 255), label);
    }
    const ImU32 keyColour = IM_COL32(245, 245, 245, 255);
    // Crowded keys are drawn without rims and before the rimmed ones, so a lone key's rim is never
    // covered by a crowd.
    drawKeys(drawList, shape.crowdedKeys.data(), shape.crowdedKeys.size(), keySize, keyColour, false);
    drawKeys(drawList, shape.keys.data(), shape.keys.size(), keySize, keyColour, true);
    // Drawn after the plain keys so the range's highlighted keys cover them.
    drawRange(context, index, lane);
    // The selected key on top of its neighbours.
    if (selectedLane && selectedKey >= 0 && static_cast<std::size_t>(selectedKey) < track.getKeyCount()) {
        const auto key = static_cast<std::size_t>(selectedKey);
        const float x = context.view->xOf(partStart(context) + track.getKeyTime(key));
        // A colour lane has a single marker per key whatever its component count.
        const int drawn = isColourLane(track) ? 1 : track.components;
        if (x >= lane.Min.x - keySize && x <= lane.Max.x + keySize) {
            for (int c = 0; c < drawn; ++c) {
                const ImVec2 point(x, isColourLane(track)
                                          ? lane.GetCenter().y
                                          : yOf(lane, ranges[static_cast<std::size_t>(index)].x,
                                                ranges[static_cast<std::size_t>(index)].y, track.getKeyValue(key, c)));
                // Larger than a plain key and drawn last, so it sits over the curve and over
                // neighbouring keys.
                drawKeys(drawList, &point, 1, keySize + 1.5f, IM_COL32(255, 220, 40, 255), true);
            }
        }
    }
    drawList->AddRect(lane.Min, lane.Max, selectedLane ? IM_COL32(255, 220, 40, 255) : IM_COL32(90, 90, 100, 255));
}

// [SECTION] mouse

void KeyLaneView::mouse(const Context& context, int index, const ImRect& lane)
{
    // The id comes from the lane's index within the current ID stack, so a lane keeps its id while
    // its rectangle moves.
    const ImGuiID id = ImGui::GetID(index);
    // Not a navigation target: Enter and the arrows are the lanes' own keys.
    if (!ImGui::ItemAdd(lane, id, nullptr, ImGuiItemFlags_NoNav)) {
        return;
    }
    bool hovered = false;
    bool held = false;
    // PressedOnClick selects on mouse down, so a drag can begin in the same frame as the press.
    const bool pressed = ImGui::ButtonBehavior(lane, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    const ImGuiIO& io = ImGui::GetIO();
    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(index)];
    const TimeLineView& view = *context.view;
    const double start = partStart(context);
    const float low = ranges[static_cast<std::size_t>(index)].x;
    const float high = ranges[static_cast<std::size_t>(index)].y;
    if (pressed) {
        // The previous key only counts on the same lane; pressKey uses it for Shift-extension.
        const int previousKey = selectedTrack == index ? selectedKey : -1;
        selectedTrack = index;
        selectedKey = -1;
        dragging = false;
        // Starting at the radius squared means only keys within grabRadius pixels can be grabbed.
        // With <=, a later key at an equal distance wins.
        float nearest = grabRadius * grabRadius;
        for (std::size_t key = 0; key < track.getKeyCount(); ++key) {
            const float x = view.xOf(start + track.getKeyTime(key));
            for (int c = 0; c < (isColourLane(track) ? 1 : track.components); ++c) {
                const float y =
                    isColourLane(track) ? lane.GetCenter().y : yOf(lane, low, high, track.getKeyValue(key, c));
                const float distance =
                    (x - io.MousePos.x) * (x - io.MousePos.x) + (y - io.MousePos.y) * (y - io.MousePos.y);
                if (distance <= nearest) {
                    nearest = distance;
                    selectedKey = static_cast<int>(key);
                    grabbedComponent = c;
                }
            }
        }
        // A press that grabbed no key clears the range.
        pressKey(index, previousKey, io.KeyShift);
        pressPosition = io.MousePos;
        if (selectedKey >= 0) {
            // The value and the pixel scale are fixed at the press, so a refresh that rescales the
            // lane during the drag does not change how the pointer maps to values. Example: range
            // 0..1 on a 56-pixel lane gives 0.02 per pixel.
            pressValue = track.getKeyValue(static_cast<std::size_t>(selectedKey), grabbedComponent);
            pressValuesPerPixel = (high - low) / std::max(lane.GetHeight() - 6.0f, 1.0f);
        }
        // Focus moves to the timeline window so its keys work right after a click.
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
    }
    // A right click selects the lane but keeps the key, so the menu's key items act on the key
    // already selected.
    if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) {
        selectedTrack = index;
        ImGui::OpenPopup("keyLaneMenu");
    }
    // Dragging needs the button held and a key grabbed on this lane. Releasing the button ends the
    // drag.
    if (!held || selectedKey < 0 || selectedTrack != index) {
        if (!held) {
            dragging = false;
        }
        return;
    }
    const ImVec2 moved(io.MousePos.x - pressPosition.x, io.MousePos.y - pressPosition.y);
    // Movement under the threshold in both axes is treated as a click. Once dragging, every
    // movement counts.
    if (!dragging && std::abs(moved.x) < dragThreshold && std::abs(moved.y) < dragThreshold) {
        return;
    }
    dragging = true;
    const bool free = io.KeyAlt;
    double demoSeconds = view.secondsAt(io.MousePos.x);
    if (!free) {
        demoSeconds = snapped(context, demoSeconds);
    }
    // With a range, the whole range moves by time only, and the value stays as it is.
    if (dragRange(context, demoSeconds)) {
        return;
    }
    const auto key = static_cast<std::size_t>(selectedKey);
    const int component = grabbedComponent;
    // The value follows only after vertical movement past the threshold, so a sideways drag keeps
    // it exactly. Colour keys never change value by dragging.
    const bool changeValue = !isColourLane(track) && std::abs(moved.y) >= dragThreshold;
    // The value follows the pointer from where the key was pressed, in the range the lane showed then.
    const float value = pressValue - moved.y * pressValuesPerPixel;
    edit(context, [&](JSONValue& params, const KeyTrackSet::Track& shown) {
        // Both the time and the value are absolute (from the pointer and from the press), so
        // applying the edit again each frame does not accumulate.
        bool changed = KeyTrackSet::moveKey(params, shown, key, demoSeconds - start);
        if (changeValue) {
            changed = KeyTrackSet::setKeyValue(params, shown, key, component, value) || changed;
        }
        return changed;
    });
}

// [SECTION] menu

void KeyLaneView::menu(const Context& context)
{
    if (!ImGui::BeginPopup("keyLaneMenu")) {
        return;
    }
    // With no tracks, the menu's items have nothing to act on, so it closes at once.
    if (tracks.getTracks().empty()) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    // Adding a key at the playhead is the menu's version of the K key.
    if (ImGui::MenuItem("Add key at playhead", "K")) {
        addAtPlayhead(context);
    }
    // deleteRange is called only when the item is chosen, and it handles a range itself. The
    // single-key delete runs only when there is no range.
    if (ImGui::MenuItem(hasRange() ? "Delete keys" : "Delete key", "Delete", false, selectedKey >= 0) &&
        !deleteRange(context)) {
        edit(context, [this](JSONValue& params, const KeyTrackSet::Track& track) {
            return KeyTrackSet::deleteKey(params, track, static_cast<std::size_t>(selectedKey));
        });
    }
    // Deferred to valuePopup, which opens the entry outside this menu's popup.
    if (ImGui::MenuItem("Key value...", "Enter", false, selectedKey >= 0)) {
        openValuePopup = true;
    }
    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(selectedTrack)];
    if (ImGui::BeginMenu("Easing")) {
        for (EasingType easing : easings) {
            if (ImGui::MenuItem(easingTypeToString(easing).c_str(), nullptr, track.getEasing() == easing)) {
                edit(context, [easing](JSONValue& params, const KeyTrackSet::Track& shown) {
                    return KeyTrackSet::setEasing(params, shown, easing);
                });
            }
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Interpolation")) {
        for (InterpolationType type : interpolations) {
            if (ImGui::MenuItem(interpolationTypeToString(type).c_str(), nullptr, track.getInterpolation() == type)) {
                edit(context, [type](JSONValue& params, const KeyTrackSet::Track& shown) {
                    return KeyTrackSet::setInterpolation(params, shown, type);
                });
            }
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Snap")) {
        // Lists the modes from Beat onward, following nextSnap, and stops after Off.
        for (BeatGrid::Snap mode = BeatGrid::Snap::Beat;; mode = BeatGrid::nextSnap(mode)) {
            if (ImGui::MenuItem(BeatGrid::snapName(mode), nullptr, snap == mode)) {
                snap = mode;
            }
            if (mode == BeatGrid::Snap::Off) {
                break;
            }
        }
        ImGui::EndMenu();
    }
    // Looked up again: an item above may have edited the tracks in this frame.
    const bool twoKeys = static_cast<std::size_t>(selectedTrack) < tracks.getTracks().size() &&
                         tracks.getTracks()[static_cast<std::size_t>(selectedTrack)].getKeyCount() == 2;
    // Offered only when the selected track has exactly two keys and one of them is selected.
    if (ImGui::MenuItem("Make constant (the key's value)", nullptr, false, selectedKey >= 0 && twoKeys)) {
        makeConstant(context);
    }
    ImGui::EndPopup();
}

void KeyLaneView::openValueEntry()
{
    // Needs a selected key on an existing track.
    if (selectedKey < 0 || tracks.getTracks().empty()) {
        return;
    }
    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(selectedTrack)];
    for (int c = 0; c < track.components; ++c) {
        // Only the track's components are copied in; the remaining entries keep whatever they held
        // before.
        typedValues[c] = track.getKeyValue(static_cast<std::size_t>(selectedKey), c);
    }
    ImGui::OpenPopup("keyValue");
}

void KeyLaneView::valuePopup(const Context& context)
{
    // Asked for by the lane's menu, whose own popup is still open there.
    if (openValuePopup) {
        openValuePopup = false;
        openValueEntry();
    }
    if (!ImGui::BeginPopup("keyValue")) {
        return;
    }
    // If the selection went away while the popup was open, it closes without writing anything.
    if (selectedKey < 0 || tracks.getTracks().empty()) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(selectedTrack)];
    // The first field takes the keyboard when the popup appears, so typing goes straight into it.
    if (ImGui::IsWindowAppearing()) {
        ImGui::SetKeyboardFocusHere();
    }
    // The field grows with the number of components, 6 font sizes per component.
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 6.0f * static_cast<float>(track.components));
    // Every field takes its text as it is typed, so that one left with Tab counts as much as the
    // one Enter is pressed in; Enter anywhere in the popup accepts them all.
    switch (track.components) {
    case 1:
        ImGui::InputFloat("value", typedValues, 0.0f, 0.0f, "%.4f");
        break;
    case 2:
        ImGui::InputFloat2("value", typedValues, "%.4f");
        break;
    case 3:
        ImGui::InputFloat3("value", typedValues, "%.4f");
        break;
    default:
        ImGui::InputFloat4("value", typedValues, "%.4f");
        break;
    }
    // A typed "nan" or "inf" keeps the popup open: the demo file cannot hold it.
    const bool entered = (ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false)) &&
                         std::all_of(typedValues, typedValues + track.components,
                                     [](float value) { return std::isfinite(value); });
    // Accepting writes all typed components in one edit, then closes the popup.
    if (entered) {
        const auto key = static_cast<std::size_t>(selectedKey);
        // The pointer refers to the member array. That is fine here because edit runs the change
        // immediately, before this function returns.
        const float* typed = typedValues;
        edit(context, [key, typed](JSONValue& params, const KeyTrackSet::Track& shown) {
            const double values[4] = {typed[0], typed[1], typed[2], typed[3]};
            return KeyTrackSet::setKeyValues(params, shown, key, values);
        });
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

// [SECTION] keyboard

namespace {

// Every key and chord the timeline takes while it has the keyboard (keyboard and timeKeys).
constexpr ImGuiKeyChord timelineChords[] = {
    ImGuiKey_PageUp,
    ImGuiKey_PageDown,
    ImGuiKey_LeftBracket,
    ImGuiKey_RightBracket,
    ImGuiMod_Ctrl | ImGuiKey_LeftBracket,
    ImGuiMod_Ctrl | ImGuiKey_RightBracket,
    ImGuiKey_G,
    ImGuiKey_T,
    ImGuiKey_UpArrow,
    ImGuiKey_DownArrow,
    ImGuiKey_LeftArrow,
    ImGuiKey_RightArrow,
    ImGuiKey_K,
    ImGuiKey_Insert,
    ImGuiMod_Alt | ImGuiKey_K,
    ImGuiMod_Alt | ImGuiKey_Insert,
    ImGuiKey_Delete,
    ImGuiMod_Ctrl | ImGuiKey_LeftArrow,
    ImGuiMod_Ctrl | ImGuiKey_RightArrow,
    ImGuiMod_Shift | ImGuiKey_LeftArrow,
    ImGuiMod_Shift | ImGuiKey_RightArrow,
    ImGuiKey_Enter,
    ImGuiKey_KeypadEnter,
    ImGuiKey_E,
    ImGuiKey_I,
    ImGuiKey_S,
};

// ImGui gives a shortcut to the route asked for it in the frame before: every chord of the
// timeline is asked for in every frame it has the keyboard, whichever of them the frame then acts
// on, so that a key typed right after one the timeline returned early for (a part selected, a
// popup closed) is not lost in the next frame.
void routeTimelineChords()
{
    // The routes are claimed for the current focus scope, the same one that the Shortcut calls in
    // timelineKey ask for.
    const ImGuiID owner = ImGui::GetCurrentFocusScope();
    for (const ImGuiKeyChord chord : timelineChords) {
        ImGui::SetShortcutRouting(chord, ImGuiInputFlags_RouteFocused, owner);
    }
}

bool timelineKey(ImGuiKeyChord chord)
{
    // Every chord tested here must also be routed in routeTimelineChords, otherwise it would not
    // reach the timeline in the next frame.
    HALIX_ASSERT_MSG("halix-tavorin",
                     std::find(std::begin(timelineChords), std::end(timelineChords), chord) != std::end(timelineChords),
                     "a timeline key is missing from timelineChords");
    // With Repeat, a held key keeps acting, which is what lets the arrows and nudges step
    // repeatedly.
    return ImGui::Shortcut(chord, ImGuiInputFlags_RouteFocused | ImGuiInputFlags_Repeat);
}

} // namespace

void KeyLaneView::keyboard(const Context& context, DemoPart*& selection)
{
    // F6 is routed globally, so it brings the timeline window to the front from anywhere.
    if (ImGui::Shortcut(ImGuiKey_F6, ImGuiInputFlags_RouteGlobal)) {
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
    }
    // Nothing acts while another window has focus or a text field is taking typing, such as the
    // value or time popups.
    if (!ImGui::IsWindowFocused() || ImGui::GetIO().WantTextInput) {
        return;
    }
    // Routed before any key is tested, including on frames that return early below.
    routeTimelineChords();
    const std::vector<DemoPart*>& parts = context.player->demoParts;
    const int partIndex = context.player->findDemoPart(selection);
    const auto pressed = timelineKey;
    // Paging stops at the first and last part. It returns at once so that the new selection is
    // refreshed in the next draw.
    if (pressed(ImGuiKey_PageUp) && !parts.empty()) {
        selection = parts[static_cast<std::size_t>(std::max(partIndex - 1, 0))];
        return;
    }
    if (pressed(ImGuiKey_PageDown) && !parts.empty()) {
        selection = parts[static_cast<std::size_t>(std::min(partIndex + 1, static_cast<int>(parts.size()) - 1))];
        return;
    }
    const double now = context.player->currentSeconds;
    // The step of the current snap mode. When it is not positive, the bracket keys do nothing.
    const double step = context.grid->getStep(snap, context.player->general.targetFps);
    if (pressed(ImGuiKey_LeftBracket) && step > 0.0) {
        // The nearest snap point before the playhead.
        const double point = snapped(context, now);
        // If the snapped point is not before the playhead (the playhead sits on it, within 1e-9,
        // or it lies ahead), one step earlier is used instead. The result never goes below 0.
        seek = std::max(0.0, point < now - 1e-9 ? point : point - step);
    }
    if (pressed(ImGuiKey_RightBracket) && step > 0.0) {
        const double point = snapped(context, now);
        // Mirrors the left bracket: the next snap point strictly after the playhead.
        seek = point > now + 1e-9 ? point : point + step;
    }
    // Bar jumps, Go to and Key time work with or without a part and tracks.
    timeKeys(context);
    if (selection == nullptr || tracks.getTracks().empty()) {
        return;
    }
    const int trackCount = static_cast<int>(tracks.getTracks().size());
    // Up and Down change lanes, stop at the first and last lane, and drop the key selection.
    if (pressed(ImGuiKey_UpArrow)) {
        selectedTrack = std::max(selectedTrack - 1, 0);
        selectedKey = -1;
    }
    if (pressed(ImGuiKey_DownArrow)) {
        selectedTrack = std::min(selectedTrack + 1, trackCount - 1);
        selectedKey = -1;
    }
    // Taken after Up or Down so that the keys below act on the lane now selected.
    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(selectedTrack)];
    const int keyCount = static_cast<int>(track.getKeyCount());
    if (pressed(ImGuiKey_LeftArrow)) {
        // From no key: the last key before the playhead.
        int key = selectedKey - 1;
        if (selectedKey < 0) {
            key = keyCount - 1;
            // Scans back from the last key past every key at or after the playhead. Example: part
            // start 10, keys at 0, 1, 2, playhead 11.5 gives key 1.
            while (key > 0 && partStart(context) + track.getKeyTime(static_cast<std::size_t>(key)) >= now) {
                --key;
            }
        }
        // Clamping to 0 keeps Left on the first key. With no keys, selectKey rejects index 0.
        selectKey(context, std::max(key, 0));
    }
    if (pressed(ImGuiKey_RightArrow)) {
        int key = selectedKey + 1;
        if (selectedKey < 0) {
            key = 0;
            // Scans forward to the first key after the playhead, or stops at the last key.
            while (key < keyCount - 1 && partStart(context) + track.getKeyTime(static_cast<std::size_t>(key)) <= now) {
                ++key;
            }
        }
        selectKey(context, std::min(key, keyCount - 1));
    }
    // The Alt chords are listed separately because they are distinct shortcuts. addAtPlayhead then
    // reads Alt itself to skip snapping.
    if (pressed(ImGuiKey_K) || pressed(ImGuiKey_Insert) || pressed(ImGuiMod_Alt | ImGuiKey_K) ||
        pressed(ImGuiMod_Alt | ImGuiKey_Insert)) {
        addAtPlayhead(context);
    }
    if (pressed(ImGuiKey_Delete) && selectedKey >= 0 && !deleteRange(context)) {
        const auto key = static_cast<std::size_t>(selectedKey);
        if (edit(context, [key](JSONValue& params, const KeyTrackSet::Track& shown) {
                return KeyTrackSet::deleteKey(params, shown, key);
            })) {
            // The same index stays selected, clamped to the new last key. Example: 3 keys with key
            // 2 selected gives key 1. When the only key is deleted, no key remains selected.
            selectedKey = std::min(selectedKey, keyCount - 2);
        }
    }
    // Ctrl moves the key by one frame and Shift by one beat.
    const double frame = context.grid->getStep(BeatGrid::Snap::Frame, context.player->general.targetFps);
    const double beat = context.grid->getStep(BeatGrid::Snap::Beat, 0.0);
    if (pressed(ImGuiMod_Ctrl | ImGuiKey_LeftArrow)) {
        nudge(context, -1, frame);
    }
    if (pressed(ImGuiMod_Ctrl | ImGuiKey_RightArrow)) {
        nudge(context, 1, frame);
    }
    if (pressed(ImGuiMod_Shift | ImGuiKey_LeftArrow)) {
        nudge(context, -1, beat);
    }
    if (pressed(ImGuiMod_Shift | ImGuiKey_RightArrow)) {
        nudge(context, 1, beat);
    }
    // Opened in the frame of the key, as Go to is: the keys typed after it wait until its field
    // has the keyboard.
    if (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeypadEnter)) {
        openValueEntry();
    }
    if (pressed(ImGuiKey_E)) {
        const EasingType next = following(easings, track.getEasing());
        edit(context, [next](JSONValue& params, const KeyTrackSet::Track& shown) {
            return KeyTrackSet::setEasing(params, shown, next);
        });
    }
    if (pressed(ImGuiKey_I)) {
        const InterpolationType next = following(interpolations, track.getInterpolation());
        edit(context, [next](JSONValue& params, const KeyTrackSet::Track& shown) {
            return KeyTrackSet::setInterpolation(params, shown, next);
        });
    }
    if (pressed(ImGuiKey_S)) {
        // S cycles the snap mode in nextSnap's order.
        snap = BeatGrid::nextSnap(snap);
    }
}

void KeyLaneView::selectKey(const Context& context, int key)
{
    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(selectedTrack)];
    // Index checks make edge moves and empty tracks harmless here.
    if (key < 0 || static_cast<std::size_t>(key) >= track.getKeyCount()) {
        return;
    }
    selectedKey = key;
    // Selecting a key also moves the playhead onto it. The clamp keeps it at 0 or later when a key
    // lies before the demo starts.
    seek = std::max(0.0, partStart(context) + track.getKeyTime(static_cast<std::size_t>(key)));
}

// [SECTION] edits

bool KeyLaneView::nudge(const Context& context, int steps, double step)
{
    // Needs a key, a positive step and a nonzero count.
    if (selectedKey < 0 || !(step > 0.0) || steps == 0) {
        return false;
    }
    // The part's index identifies the row of nudges across edits, because each edit makes the part
    // again.
    const int part = context.player->findDemoPart(context.part);
    const auto key = static_cast<std::size_t>(selectedKey);
    const bool range = hasRange();
    // With a range, moveKeys shifts every key from first to last along with the selected one.
    const auto first = static_cast<std::size_t>(range ? rangeFirst : selectedKey);
    const auto last = static_cast<std::size_t>(range ? rangeLast : selectedKey);
    const double duration = std::max(context.part->getSettings().duration, 0.0);
    // The row is a member, so it carries over from one key press to the next.
    NudgeRun& run = nudgeRun;
    // Another key, another step size or a key moved by anything else since starts a new row.
    const NudgeRun here{part, selectedTrack, selectedKey, step, 0.0, 0, 0.0};
    double target = 0.0;
    double landed = 0.0;
    const bool moved = edit(context, [&](JSONValue& params, const KeyTrackSet::Track& shown) {
        double now = 0.0;
        // The key's time is read from the document's params rather than from the shown tracks.
        if (!KeyTrackSet::readKeyTime(params, shown, key, now)) {
            return false;
        }
        // The row goes on only for the same part, lane, key and step, and only while the key sits
        // where the last nudge left it.
        if (run.part != here.part || run.track != here.track || run.key != here.key || run.step != step ||
            run.landed != now) {
            run = here;
            run.origin = now;
            run.landed = now;
        }
        // Inside the part, as K, T and a drag keep a key (one the file put outside stays on its
        // side of it).
        target = KeyTrackSet::roundTime(run.origin + static_cast<double>(run.steps + steps) * step);
        // Example: with a duration of 4, a key the file put at 5 has an upper bound of max(4, 5) =
        // 5, so it can move back into the part but is never pushed further out.
        const double seconds = std::clamp(target, std::min(0.0, now), std::max(duration, now));
        const bool changed = range ? KeyTrackSet::moveKeys(params, shown, first, last, key, seconds, duration)
                                   : KeyTrackSet::moveKey(params, shown, key, seconds);
        // Where the key actually landed is read back, since the move may stop it short of the
        // target.
        return changed && KeyTrackSet::readKeyTime(params, shown, key, landed);
    });
    if (!moved) {
        // Held where it is (at an edge or a neighbour): a row starts again from there.
        run.part = -1;
        return false;
    }
    // Held short of the step (an edge or a neighbour): the row starts again from where it
    // landed, so that a step back moves at once.
    if (landed != target) {
        run.origin = landed;
        run.steps = 0;
    } else {
        run.steps += steps;
    }
    run.landed = landed;
    // The playhead follows the moved key.
    selectKey(context, selectedKey);
    return true;
}

bool KeyLaneView::addAtPlayhead(const Context& context)
{
    // Placed as a dragged key is (snapped unless Alt is held), and inside the part whatever the
    // playhead: a key time is part time, from 0 to the part's duration.
    double demoSeconds = context.player->currentSeconds;
    if (!ImGui::GetIO().KeyAlt) {
        demoSeconds = snapped(context, demoSeconds);
    }
    // Example: part start 10, duration 4 and the playhead at 15 give a key at part time 4.
    const double seconds =
        std::clamp(demoSeconds - partStart(context), 0.0, std::max(context.part->getSettings().duration, 0.0));
    // addKey reports the index of the new key, which becomes the selection.
    std::size_t added = 0;
    if (!edit(context, [seconds, &added](JSONValue& params, const KeyTrackSet::Track& track) {
            return KeyTrackSet::addKey(params, track, seconds, added);
        })) {
        return false;
    }
    // The new key is selected on its own, with any range dropped.
    selectedKey = static_cast<int>(added);
    clearRange();
    return true;
}

bool KeyLaneView::edit(const Context& context, const std::function<bool(JSONValue&, const KeyTrackSet::Track&)>& change)
{
    EditorDocument::PartEntry entry;
    // Fails without a part, without tracks, or when the part has no document entry; the change is
    // then never called.
    if (context.part == nullptr || tracks.getTracks().empty() ||
        !context.editor->getDocument().findPartEntry(context.player->findDemoPart(context.part), entry)) {
        return false;
    }
    const JSONValue* current = entry.entry->Child(L"params");
    if (current == nullptr) {
        return false;
    }
    // The change works on a copy, so a change that returns false leaves the document untouched.
    JSONValue params(*current);
    // The change gets the selected track as it was shown, and returns whether it changed anything.
    if (!change(params, tracks.getTracks()[static_cast<std::size_t>(selectedTrack)])) {
        return false;
    }
    // The document changes only through setPartParams.
    context.editor->setPartParams(*context.part, params);
    // Marked stale and refreshed at once, so code later in the same frame reads the edited keys.
    stale = true;
    refresh(*context.editor, *context.player, context.part);
    return true;
}

// [SECTION] times

void KeyLaneView::timeKeys(const Context& context)
{
    const auto pressed = timelineKey;
    const double now = context.player->currentSeconds;
    const BeatGrid& grid = *context.grid;
    // A bar is the beat length times the beats per bar. When it is not positive, Ctrl+bracket does
    // nothing.
    const double bar = grid.getBeatSeconds() * grid.getBeatsPerBar();
    for (const int direction : {-1, 1}) {
        if (bar > 0.0 && pressed(ImGuiMod_Ctrl | (direction < 0 ? ImGuiKey_LeftBracket : ImGuiKey_RightBracket))) {
            // The bar start nearest the playhead when it lies that way, else the next one that way.
            double point = grid.getBeatOffset() + std::round((now - grid.getBeatOffset()) / bar) * bar;
            if (direction * (point - now) <= 1e-9) {
                point += direction * bar;
            }
            // Bar jumps never go before 0.
            seek = std::max(0.0, point);
        }
    }
    char text[32];
    if (pressed(ImGuiKey_G)) {
        // Go to opens with the playhead's time already filled in.
        TimeEntry::formatClock(now, text, sizeof(text));
        goTo.open("goTo", text);
    }
    // Key time needs a part and a selected key. It opens with the key's demo time filled in.
    if (pressed(ImGuiKey_T) && context.part != nullptr && selectedKey >= 0) {
        const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(selectedTrack)];
        TimeEntry::formatClock(partStart(context) + track.getKeyTime(static_cast<std::size_t>(selectedKey)), text,
                               sizeof(text));
        keyTime.open("keyTime", text);
    }
}

void KeyLaneView::timePopups(const Context& context)
{
    // One output shared by both popups; at most one of them is open at a time.
    double seconds = 0.0;
    // The playhead stays within the demo: past its end nothing plays.
    if (goTo.popup("goTo", "Go to", *context.grid, seconds, std::max(context.player->general.duration, 0.0))) {
        seek = std::max(0.0, seconds);
    }
    // Unlike Go to, no upper limit is passed; setKeyTime keeps the time inside the part.
    if (keyTime.popup("keyTime", "Key time", *context.grid, seconds)) {
        setKeyTime(context, seconds);
    }
}

void KeyLaneView::drawKeyTime(const Context& context)
{
    // Needs a selected key and a lane drawn for the selected track in this frame.
    if (selectedKey < 0 || static_cast<std::size_t>(selectedTrack) >= laneRects.size()) {
        return;
    }
    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(selectedTrack)];
    const double demoSeconds = partStart(context) + track.getKeyTime(static_cast<std::size_t>(selectedKey));
    char clock[32];
    char beat[48];
    char label[96];
    TimeEntry::formatClock(demoSeconds, clock, sizeof(clock));
    TimeEntry::formatBarBeat(demoSeconds, *context.grid, beat, sizeof(beat));
    // The bar part is left out when formatBarBeat gives empty text.
    std::snprintf(label, sizeof(label), "key %s%s%s", clock, beat[0] != '\0' ? "  bar " : "", beat);
    // In the lane's top line, left of the snapping.
    char snapText[32];
    std::snprintf(snapText, sizeof(snapText), "snap: %s", BeatGrid::snapName(snap));
    const ImRect lane(laneRects[static_cast<std::size_t>(selectedTrack)]);
    const ImVec2 size = ImGui::CalcTextSize(label);
    // Placed left of the snap text with 20 pixels to spare, but never closer than 4 pixels to the
    // lane's left edge.
    const ImVec2 at(std::max(lane.Min.x + 4.0f, lane.Max.x - ImGui::CalcTextSize(snapText).x - size.x - 20.0f),
                    lane.Min.y + 1.0f);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // A dark backing so the text can be read over curves and strips.
    drawList->AddRectFilled(ImVec2(at.x - 3.0f, at.y), ImVec2(at.x + size.x + 3.0f, at.y + size.y),
                            IM_COL32(0, 0, 0, 200));
    drawList->AddText(at, IM_COL32(255, 220, 40, 255), label);
}

bool KeyLaneView::setKeyTime(const Context& context, double demoSeconds)
{
    if (context.part == nullptr || selectedKey < 0) {
        return false;
    }
    // Inside the part, as K puts a key; between the neighbours, as a drag moves it.
    const double seconds =
        std::clamp(demoSeconds - partStart(context), 0.0, std::max(context.part->getSettings().duration, 0.0));
    const auto key = static_cast<std::size_t>(selectedKey);
    if (!edit(context, [key, seconds](JSONValue& params, const KeyTrackSet::Track& track) {
            return KeyTrackSet::moveKey(params, track, key, seconds);
        })) {
        return false;
    }
    // Selecting the key again moves the playhead to its new time.
    selectKey(context, selectedKey);
    return true;
}

// [SECTION] several keys

bool KeyLaneView::hasRange() const
{
    // A range holds only while the key it was made for is still selected on the same track, it
    // spans at least two keys, and its last key exists. Selecting anything else drops it without
    // clearing the fields.
    return selectedKey >= 0 && rangeKey == selectedKey && rangeTrack == selectedTrack && rangeFirst < rangeLast &&
           static_cast<std::size_t>(selectedTrack) < tracks.getTracks().size() &&
           static_cast<std::size_t>(rangeLast) <
               tracks.getTracks()[static_cast<std::size_t>(selectedTrack)].getKeyCount();
}

void KeyLaneView::pressKey(int track, int previousKey, bool extend)
{
    // The old range fields count only if they were made for the previously selected key on this
    // track.
    const bool hadRange = previousKey >= 0 && rangeKey == previousKey && rangeTrack == track;
    // A press that grabbed no key leaves no range.
    if (selectedKey < 0) {
        clearRange();
        return;
    }
    // Shift extends from the range's anchor, or from the previous key when there was no range.
    // Example: key 2, then Shift-click 5 gives 2..5; a later Shift-click on 1 gives 1..2.
    if (extend && previousKey >= 0) {
        rangeAnchor = hadRange ? rangeAnchor : previousKey;
        rangeFirst = std::min(rangeAnchor, selectedKey);
        rangeLast = std::max(rangeAnchor, selectedKey);
    } else if (!hadRange || selectedKey < rangeFirst || selectedKey > rangeLast) {
        rangeFirst = rangeLast = rangeAnchor = selectedKey;
    }
    // The range is tied to the pressed key; hasRange checks this.
    rangeKey = selectedKey;
    rangeTrack = track;
}

void KeyLaneView::clearRange()
{
    // -1 matches no key or track, so hasRange is false afterwards.
    rangeFirst = rangeLast = rangeAnchor = rangeKey = rangeTrack = -1;
}

bool KeyLaneView::dragRange(const Context& context, double demoSeconds)
{
    if (!hasRange()) {
        return false;
    }
    const auto first = static_cast<std::size_t>(rangeFirst);
    const auto last = static_cast<std::size_t>(rangeLast);
    const auto grabbed = static_cast<std::size_t>(selectedKey);
    // Part time, unclamped; moveKeys gets the duration to keep the keys within the part.
    const double seconds = demoSeconds - partStart(context);
    const double duration = context.part->getSettings().duration;
    edit(context, [=](JSONValue& params, const KeyTrackSet::Track& shown) {
        return KeyTrackSet::moveKeys(params, shown, first, last, grabbed, seconds, duration);
    });
    // Returns true whenever there is a range, even if the edit changed nothing, so the mouse code
    // never falls back to moving one key.
    return true;
}

bool KeyLaneView::deleteRange(const Context& context)
{
    if (!hasRange()) {
        return false;
    }
    const auto first = static_cast<std::size_t>(rangeFirst);
    const auto last = static_cast<std::size_t>(rangeLast);
    if (edit(context, [=](JSONValue& params, const KeyTrackSet::Track& shown) {
            return KeyTrackSet::deleteKeys(params, shown, first, last);
        })) {
        const auto count = static_cast<int>(tracks.getTracks()[static_cast<std::size_t>(selectedTrack)].getKeyCount());
        // The selection moves to the key that now sits at the range's first index, or to the last
        // key when the range ran to the end.
        selectedKey = std::min(rangeFirst, count - 1);
        clearRange();
    }
    // True even when the edit failed, so the caller does not also delete a single key.
    return true;
}

void KeyLaneView::drawRange(const Context& context, int index, const ImRect& lane)
{
    if (index != selectedTrack || !hasRange()) {
        return;
    }
    const KeyTrackSet::Track& track = tracks.getTracks()[static_cast<std::size_t>(index)];
    const TimeLineView& view = *context.view;
    const double start = partStart(context);
    const float low = ranges[static_cast<std::size_t>(index)].x;
    const float high = ranges[static_cast<std::size_t>(index)].y;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // A faint band from the first selected key to the last, and each of them drawn as the
    // selected key is.
    const float left = std::max(view.xOf(start + track.getKeyTime(static_cast<std::size_t>(rangeFirst))), lane.Min.x);
    const float right = std::min(view.xOf(start + track.getKeyTime(static_cast<std::size_t>(rangeLast))), lane.Max.x);
    if (left < right) {
        drawList->AddRectFilled(ImVec2(left, lane.Min.y + 1.0f), ImVec2(right, lane.Max.y - 1.0f),
                                IM_COL32(255, 220, 40, 48));
    }
    const int drawn = isColourLane(track) ? 1 : track.components;
    // Keys off the lane are skipped, as in shapeLane.
    for (int key = rangeFirst; key <= rangeLast; ++key) {
        const float x = view.xOf(start + track.getKeyTime(static_cast<std::size_t>(key)));
        if (x < lane.Min.x - keySize || x > lane.Max.x + keySize) {
            continue;
        }
        for (int c = 0; c < drawn; ++c) {
            const ImVec2 point(x, isColourLane(track)
                                      ? lane.GetCenter().y
                                      : yOf(lane, low, high, track.getKeyValue(static_cast<std::size_t>(key), c)));
            drawKeys(drawList, &point, 1, keySize + 1.5f, IM_COL32(255, 220, 40, 255), true);
        }
    }
}

bool KeyLaneView::makeConstant(const Context& context)
{
    if (selectedKey < 0) {
        return false;
    }
    const auto key = static_cast<std::size_t>(selectedKey);
    // Allowed by the menu only when the track has exactly two keys.
    if (!edit(context, [key](JSONValue& params, const KeyTrackSet::Track& shown) {
            return KeyTrackSet::makeConstant(params, shown, key);
        })) {
        return false;
    }
    // The selection and range are dropped once the keys have changed.
    selectedKey = -1;
    clearRange();
    return true;
}

} // namespace Halix
