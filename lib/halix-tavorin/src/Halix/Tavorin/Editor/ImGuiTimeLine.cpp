/*
 * Draws the editor's timeline in an ImGui child window. The ruler shows clock ticks, or bar and
 * beat numbers when a beat grid is given. An optional waveform sits beneath it, with one coloured
 * bar per demo part in its priority row, then beat lines, the layers' own drawing and the time
 * cursor. Geometry for the helpers is gathered in a `TimeLineView`. Clicks, seeks and wheel input
 * come back only through the pointer arguments: a clicked bar sets `*selected`, a ruler drag sets
 * `layers->seekSeconds`, and the wheel scrolls or zooms the view.
 */
#include <Halix/Tavorin/Editor/ImGuiTimeLine.h>

#include <Halix/Tavorin/Beat/BeatGrid.h>
#include <Halix/Tavorin/Editor/MusicWaveform.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>
#include <Halix/Time/Timestamp.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Halix {

namespace {

// The view width is kept between 1 s and 36000 s (10 hours).
constexpr float minViewWidthSeconds = 1.0f;
constexpr float maxViewWidthSeconds = 36000.0f;
// One wheel notch zooms by this factor, or scrolls by this fraction of the view width.
constexpr float zoomFactor = 1.25f;
constexpr float scrollFraction = 0.1f;
// Bars narrower than this many pixels have no room for rounded corners.
constexpr float narrowBarPixels = 4.0f;

// The first row whose threshold the view width reaches gives the tick step, so the table must stay
// in descending order.
struct TickRow {
    float viewWidthAtLeast;
    float step;
};

constexpr TickRow tickRows[] = {{18000.0f, 3600.0f}, {9000.0f, 1800.0f}, {4500.0f, 900.0f}, {3000.0f, 600.0f},
                                {1500.0f, 300.0f},   {600.0f, 120.0f},   {300.0f, 60.0f},   {150.0f, 30.0f},
                                {75.0f, 15.0f},      {50.0f, 10.0f},     {25.0f, 5.0f},     {10.0f, 2.0f}};

ImU32 grey(float level)
{
    return ImGui::ColorConvertFloat4ToU32(ImVec4(level, level, level, 1.0f));
}

// Row height and ruler height: the font plus 15 % padding above and below.
float rowHeightForFont()
{
    const float fontSize = ImGui::GetFontSize();
    // With a 13 px font: 13 × 0.3 + 13 = 16.9 px.
    return fontSize * 0.15f * 2.0f + fontSize;
}

void handleWheel(const ImRect& area, float* scrollPosSeconds, float* viewWidthSeconds)
{
    const ImGuiIO& io = ImGui::GetIO();
    // Acts only while the pointer is over the area, clipped by the window.
    if (!ImGui::IsMouseHoveringRect(area.Min, area.Max, true) || io.MouseWheel == 0.0f) {
        return;
    }
    if (ImGui::IsKeyDown(ImGuiKey_LeftCtrl) || ImGui::IsKeyDown(ImGuiKey_RightCtrl)) {
        const float oldWidth = *viewWidthSeconds;
        // Wheel up zooms in; the width is clamped afterwards.
        float newWidth = io.MouseWheel > 0.0f ? oldWidth / zoomFactor : oldWidth * zoomFactor;
        newWidth = ImClamp(newWidth, minViewWidthSeconds, maxViewWidthSeconds);
        *viewWidthSeconds = newWidth;
        // Keeps the demo time under the pointer in place.
        *scrollPosSeconds += (io.MousePos.x - area.Min.x) / area.GetWidth() * (oldWidth - newWidth);
    } else {
        const float amount = scrollFraction * *viewWidthSeconds;
        *scrollPosSeconds += io.MouseWheel > 0.0f ? -amount : amount;
    }
    // Written as a negation so that NaN also resets to 0. Only the start is bounded; scrolling
    // past the end is allowed.
    if (!(*scrollPosSeconds >= 0.0f)) {
        *scrollPosSeconds = 0.0f;
    }
}

// The waveform fills the space under the ruler, one vertical line per pixel column from the lowest
// to the highest sample it covers (amplitude 1 reaches the edges).
void drawWaveform(ImDrawList* drawList, MusicWaveform& waveform, const TimeLineView& view)
{
    // Asks for columns at one pixel's worth of seconds from the scroll position. A null result
    // draws nothing.
    const MusicWaveform::Columns* columns =
        waveform.getColumns(1.0 / static_cast<double>(view.pixelsPerSecond), view.scrollSeconds);
    if (columns == nullptr) {
        return;
    }
    // Amplitude +1 reaches the ruler's bottom and −1 the view's bottom.
    const float middle = (view.rulerBottom + view.bottom) * 0.5f;
    const float half = (view.bottom - view.rulerBottom) * 0.5f;
    const ImU32 colour = IM_COL32(70, 150, 170, 255);
    // Only the pixel columns that are visible are walked.
    const float clipLeft = std::max(view.left, drawList->GetClipRectMin().x);
    const float clipRight = std::min(view.right, drawList->GetClipRectMax().x);
    for (float x = std::floor(clipLeft); x < clipRight; x += 1.0f) {
        float low = 0.0f;
        float high = 0.0f;
        if (!MusicWaveform::findRange(*columns, view.secondsAt(x), view.secondsAt(x + 1.0f), low, high)) {
            continue;
        }
        const float top = middle - std::clamp(high, -1.0f, 1.0f) * half;
        const float bottom = middle - std::clamp(low, -1.0f, 1.0f) * half;
        // At least one pixel tall, so a silent stretch still shows a line.
        drawList->AddRectFilled(ImVec2(x, top), ImVec2(x + 1.0f, std::max(bottom, top + 1.0f)), colour);
    }
}

// The ruler's labels with a beat grid: bar numbers from 1 at the bars ("5"), and "bar.beat" at
// the beats between ("5.2") where they have room; bars are left out in turn (every 2nd, 4th, ...)
// where even they have none. The tempo at the ruler's right end.
void drawBeatNumbers(ImDrawList* drawList, const BeatGrid& grid, const TimeLineView& view)
{
    // Example: at 12 px per beat with 4 beats per bar and room of about 40 px, a step of 1 beat
    // fails. The step is raised to 4, and 48 px fits, so every bar gets a label.
    const double beatPixels = grid.getBeatSeconds() * view.pixelsPerSecond;
    const int beatsPerBar = grid.getBeatsPerBar();
    const float room = ImGui::CalcTextSize("000.0").x + 6.0f;
    // On lines of the grid: its step, else bars, doubled until a label has room.
    std::int64_t step = std::max<std::int64_t>(beatGridStep(beatPixels, beatsPerBar), 1);
    if (static_cast<double>(step) * beatPixels < room) {
        step = std::max<std::int64_t>(step, beatsPerBar);
        while (static_cast<double>(step) * beatPixels < room && step < (std::int64_t(1) << 50)) {
            step *= 2;
        }
    }
    const ImU32 labelColour = grey(0.1f);
    // Starts one label's width to the left of the view, so a label whose line lies just off-screen
    // still shows its text.
    const std::int64_t first = grid.getFirstBeatFrom(view.secondsAt(view.left) - static_cast<double>(room) /
                                                                                   view.pixelsPerSecond);
    char label[32];
    // Starts on a multiple of the step, so labels stay on the same beats while scrolling.
    for (std::int64_t beat = first - first % step;; beat += step) {
        const float x = std::floor(view.xOf(grid.getBeatTime(beat)));
        if (x > view.right) {
            break;
        }
        // Both counts are 1-based. With 4 beats per bar, beat 9 gives bar 3, beat 2, labelled
        // "3.2".
        const std::int64_t bar = beat / beatsPerBar + 1;
        const int inBar = static_cast<int>(beat % beatsPerBar) + 1;
        if (inBar == 1) {
            std::snprintf(label, sizeof(label), "%lld", static_cast<long long>(bar));
        } else {
            std::snprintf(label, sizeof(label), "%lld.%d", static_cast<long long>(bar), inBar);
        }
        drawList->AddLine(ImVec2(x, view.top), ImVec2(x, view.rulerBottom), grey(0.3f), inBar == 1 ? 2.0f : 1.0f);
        drawList->AddText(ImVec2(x + 3.0f, view.top + 2.0f), labelColour, label);
    }
    char tempo[32];
    std::snprintf(tempo, sizeof(tempo), "%.1f BPM", grid.getBpm());
    // Over the ruler's own labels, on a patch of the ruler's colour.
    const float textLeft = view.right - ImGui::CalcTextSize(tempo).x - 8.0f;
    drawList->AddRectFilled(ImVec2(textLeft, view.top), ImVec2(view.right, view.rulerBottom), grey(0.7f));
    drawList->AddText(ImVec2(textLeft + 4.0f, view.top + 2.0f), grey(0.1f), tempo);
}

} // namespace

// Returns 0 when beats have no positive width (NaN included), and 1 when each beat gets at least
// 10 px. Otherwise it starts from one bar and multiplies by 4 until a line gets 16 px. At 1 px per
// beat with 4 per bar the steps are 4 and then 16, and 16 is returned. A bar length below 1 is
// treated as 1.
std::int64_t beatGridStep(double beatPixels, int beatsPerBar)
{
    constexpr double beatRoom = 10.0;
    constexpr double barRoom = 16.0;
    if (!(beatPixels > 0.0)) {
        return 0;
    }
    if (beatPixels >= beatRoom) {
        return 1;
    }
    std::int64_t step = std::max(beatsPerBar, 1);
    // Past 2^50 beats no view of a double's seconds shows two lines.
    while (static_cast<double>(step) * beatPixels < barRoom && step < (std::int64_t(1) << 50)) {
        step *= 4;
    }
    return step;
}

void drawBeatLines(ImDrawList* drawList, const BeatGrid& grid, const TimeLineView& view, float top, float bottom)
{
    if (!grid.hasBeats()) {
        return;
    }
    const std::int64_t step = beatGridStep(grid.getBeatSeconds() * view.pixelsPerSecond, grid.getBeatsPerBar());
    if (step <= 0) {
        return;
    }
    // Orange, apart from the lanes' yellow curves.
    const ImU32 barColour = IM_COL32(255, 140, 0, 255);
    const ImU32 beatColour = IM_COL32(255, 140, 0, 190);
    const ImU32 edgeColour = IM_COL32(0, 0, 0, 200);
    const ImU32 beatEdgeColour = IM_COL32(0, 0, 0, 120);
    const std::int64_t first = grid.getFirstBeatFrom(view.secondsAt(view.left));
    // Rounds the first visible beat up to a multiple of the step.
    for (std::int64_t beat = (first + step - 1) / step * step;; beat += step) {
        const float x = std::floor(view.xOf(grid.getBeatTime(beat)));
        // A negation, so a NaN position also ends the loop.
        if (!(x <= view.right)) {
            break;
        }
        // Bar lines are 2 px wide with a dark pixel on each side. Beat lines are 1 px wide with a
        // fainter dark pixel to their right.
        if (grid.isBarStart(beat)) {
            drawList->AddRectFilled(ImVec2(x - 1.0f, top), ImVec2(x, bottom), edgeColour);
            drawList->AddRectFilled(ImVec2(x, top), ImVec2(x + 2.0f, bottom), barColour);
            drawList->AddRectFilled(ImVec2(x + 2.0f, top), ImVec2(x + 3.0f, bottom), edgeColour);
        } else {
            drawList->AddRectFilled(ImVec2(x, top), ImVec2(x + 1.0f, bottom), beatColour);
            drawList->AddRectFilled(ImVec2(x + 1.0f, top), ImVec2(x + 2.0f, bottom), beatEdgeColour);
        }
    }
}

// A 100 s view first reaches the 75 s row and gets 15 s ticks. Views under 10 s get 1 s ticks.
float timeLineTickStep(float viewWidthSeconds)
{
    for (const TickRow& row : tickRows) {
        if (viewWidthSeconds >= row.viewWidthAtLeast) {
            return row.step;
        }
    }
    return 1.0f;
}

// Removes padding for the child, which takes the remaining height. The three style pushes are
// matched by the single pop after `EndChild`. Always returns false.
bool demoTimeLine(DemoPlayerSettings& settings, float* time, float* scrollPosSeconds, float* viewWidthSeconds,
                  DemoPart** selected, TimeLineLayers* layers)
{
    const float rowHeight = rowHeightForFont();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 3.0f);
    ImGui::BeginChild("scrolling", ImVec2(0.0f, ImGui::GetContentRegionAvail().y), ImGuiChildFlags_Borders,
                      ImGuiWindowFlags_HorizontalScrollbar);
    timeLineTimeMeasure(settings, time, scrollPosSeconds, viewWidthSeconds, selected, rowHeight, layers);
    ImGui::EndChild();
    ImGui::PopStyleVar(3);
    return false;
}

// Draws at the window's cursor position. The width excludes the window padding. Always returns
// false; results come back through the pointers.
bool timeLineTimeMeasure(DemoPlayerSettings& settings, float* time, float* scrollPosSeconds, float* viewWidthSeconds,
                         DemoPart** selected, float rowHeight, TimeLineLayers* layers)
{
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 origin = window->DC.CursorPos;
    const ImVec2 size = window->Size;
    const ImVec2 padding = style.WindowPadding;
    const float width = size.x - padding.x;
    const ImRect ruler(origin, ImVec2(origin.x + width, origin.y + rowHeight));
    const ImRect wheelArea(origin, ImVec2(origin.x + size.x - padding.x, origin.y + size.y - padding.y));

    const float viewWidth = *viewWidthSeconds;
    const float scroll = *scrollPosSeconds;
    const float pixelsPerSecond = width / viewWidth;
    const ImGuiID id = window->GetID("tavorinTimeLineTimeBar");
    // A view width that is not a positive finite number has no scale: nothing is drawn.
    const bool drawable = std::isfinite(pixelsPerSecond) && pixelsPerSecond > 0.0f && std::isfinite(scroll);
    // When the ruler is clipped or undrawable, nothing is drawn, but the item size and wheel
    // handling below still run.
    if (ImGui::ItemAdd(ruler, id) && drawable) {
        ImDrawList* drawList = window->DrawList;
        // x0 is where demo time 0 lies. The ruler past the demo's duration is drawn darker.
        const float x0 = origin.x - scroll * pixelsPerSecond;
        const float xEnd = x0 + pixelsPerSecond * static_cast<float>(settings.general.duration);
        const bool rulerHovered = ImGui::IsMouseHoveringRect(ruler.Min, ruler.Max, true);
        TimeLineView view;
        view.left = origin.x;
        view.right = origin.x + width;
        view.top = origin.y;
        view.rulerBottom = origin.y + rowHeight;
        view.bottom = origin.y + size.y;
        view.rowHeight = rowHeight;
        view.pixelsPerSecond = pixelsPerSecond;
        view.scrollSeconds = scroll;
        if (layers != nullptr) {
            // Pressing on the ruler and dragging along it seeks (the ruler is the item held).
            bool hovered = false;
            bool held = false;
            // With press-on-click, the ruler becomes the active item, so a drag keeps seeking
            // after the pointer leaves it. The seek time is kept at 0 or later but is not limited
            // to the duration.
            ImGui::ButtonBehavior(ruler, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
            if (held && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
                layers->seekSeconds = std::max(0.0, view.secondsAt(ImGui::GetIO().MousePos.x));
            }
            if (layers->waveform != nullptr) {
                drawWaveform(drawList, *layers->waveform, view);
            }
        }

        drawList->AddRectFilled(ImVec2(x0, origin.y), ImVec2(xEnd, origin.y + rowHeight),
                                grey(rulerHovered ? 0.75f : 0.7f));
        if (xEnd < ruler.Max.x) {
            drawList->AddRectFilled(ImVec2(xEnd, origin.y), ruler.Max, grey(rulerHovered ? 0.45f : 0.4f));
        }

        // Example: a 100 s view scrolled to 20 s has 15 s steps and firstTick 1. The view starts a
        // third of a tick past that tick, so firstOffset is a third of tickPixels to the left.
        // Starting the loop at −1 draws a tick left of the view too.
        const float step = timeLineTickStep(viewWidth);
        const int tickCount = static_cast<int>(viewWidth / step);
        const int firstTick = static_cast<int>(scroll / step);
        const float tickPixels = pixelsPerSecond * step;
        const float firstOffset = -(scroll / step - static_cast<float>(firstTick)) * tickPixels;
        const ImU32 tickColor = grey(0.3f);
        const ImU32 gridColor = grey(0.4f);
        const ImU32 labelColor = grey(0.2f);
        // With a beat grid the ruler counts bars and beats; without, it is a clock.
        const BeatGrid* grid = layers != nullptr && layers->grid != nullptr && layers->grid->hasBeats() ? layers->grid
                                                                                                         : nullptr;
        for (int i = -1; i <= tickCount; ++i) {
            const float x = origin.x + firstOffset + static_cast<float>(i) * tickPixels;
            drawList->AddLine(ImVec2(x, origin.y + rowHeight), ImVec2(x, origin.y + rowHeight + size.y), gridColor,
                              1.0f);
            // Grid lines are drawn in both modes; clock ticks and labels only without a beat grid.
            if (grid == nullptr) {
                drawList->AddLine(ImVec2(x, origin.y), ImVec2(x, origin.y + rowHeight), tickColor, 1.0f);
                const double seconds = static_cast<double>(firstTick + i) * static_cast<double>(step);
                const UString label = Timestamp::seconds(seconds).asDigitalClockString(false, false);
                drawList->AddText(ImVec2(x + 1.0f, origin.y + 2.0f), labelColor, label.c_str());
            }
        }
        if (grid != nullptr) {
            drawBeatNumbers(drawList, *grid, view);
        }

        // Bars are as tall as the row pitch, so the rows touch.
        const float barHeight = rowHeightForFont();
        int lastRow = -1;
        for (size_t i = 0; i < settings.demoParts.size(); ++i) {
            DemoPart* part = settings.demoParts[i];
            const DemoPartSettings& partSettings = part->getSettings();
            lastRow = std::max(lastRow, partSettings.subsequentPriority);
            // Rows follow `subsequentPriority` and start under the ruler. When several bars under
            // the pointer are clicked, the one drawn last becomes selected.
            if (timelineElement(static_cast<float>(partSettings.start), static_cast<float>(partSettings.duration),
                                scroll, viewWidth, static_cast<float>(partSettings.subsequentPriority), barHeight,
                                barHeight, rowHeight, static_cast<unsigned long>(i), partSettings.name.c_str())) {
                *selected = part;
            }
        }

        // The beat lines over the part rows; the layers draw them again over what they cover.
        if (grid != nullptr) {
            drawBeatLines(drawList, *grid, view, view.rulerBottom, view.bottom);
        }
        // The cursor is drawn over what the layers draw.
        if (layers != nullptr && layers->below) {
            // The bottom of the lowest part row, for the layers' drawing.
            view.rowsBottom = view.rulerBottom + static_cast<float>(lastRow + 1) * barHeight;
            layers->below(view);
        }
        // A 3 px cursor: a light centre with a dark line on each side.
        const float cursorX = (*time - scroll) * pixelsPerSecond + origin.x;
        const float bottom = origin.y + size.y;
        const ImU32 sideColor = grey(0.3f);
        drawList->AddLine(ImVec2(cursorX - 1.0f, origin.y), ImVec2(cursorX - 1.0f, bottom), sideColor, 1.0f);
        drawList->AddLine(ImVec2(cursorX, origin.y), ImVec2(cursorX, bottom), grey(0.7f), 1.0f);
        drawList->AddLine(ImVec2(cursorX + 1.0f, origin.y), ImVec2(cursorX + 1.0f, bottom), sideColor, 1.0f);
    }
    // Reserves the ruler's height in the window layout. The wheel is handled after drawing, so its
    // changes show in the next frame.
    ImGui::ItemSize(ruler.GetSize(), style.FramePadding.y);
    handleWheel(wheelArea, scrollPosSeconds, viewWidthSeconds);
    return false;
}

bool timelineElement(float startSeconds, float durationSeconds, float scrollPosSeconds, float viewWidthSeconds,
                     float row, float rowPitch, float barHeight, float topOffset, unsigned long index,
                     const char* label)
{
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 origin = window->DC.CursorPos;
    // The same scale as in `timeLineTimeMeasure`, taken from this window's width.
    const float pixelsPerSecond = (window->Size.x - ImGui::GetStyle().WindowPadding.x) / viewWidthSeconds;
    const float x1 = origin.x + (startSeconds - scrollPosSeconds) * pixelsPerSecond;
    const float x2 = x1 + durationSeconds * pixelsPerSecond;
    // The bar is centred vertically within its row's pitch.
    const float y1 = origin.y + topOffset + row * rowPitch + (rowPitch - barHeight) * 0.5f;
    const float y2 = y1 + barHeight;

    // A bar wholly outside the window's clip rectangle can neither show nor be hovered: long
    // demos keep the frame cost of the bars in view only.
    const ImRect& clip = window->ClipRect;
    if (!(x2 >= clip.Min.x && x1 <= clip.Max.x && y2 >= clip.Min.y && y1 <= clip.Max.y)) {
        return false;
    }
    // An ID per part index, so that each bar's ImGui state stays apart.
    ImGui::PushID(static_cast<int>(index * 1000 + 1245));

    // Hues repeat every 20 parts.
    const float hue = 0.05f * static_cast<float>(index);
    ImVec4 normal(0.0f, 0.0f, 0.0f, 1.0f);
    ImVec4 hovered(0.0f, 0.0f, 0.0f, 1.0f);
    ImGui::ColorConvertHSVtoRGB(hue, 0.6f, 0.6f, normal.x, normal.y, normal.z);
    ImGui::ColorConvertHSVtoRGB(hue, 0.7f, 0.7f, hovered.x, hovered.y, hovered.z);
    ImGui::PushStyleColor(ImGuiCol_Button, normal);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered);

    bool clicked = false;
    ImVec4 fill = normal;
    if (ImGui::IsMouseHoveringRect(ImVec2(x1, y1), ImVec2(x2, y2), true)) {
        fill = hovered;
        // `MouseClicked` is set only on the frame of the press, so one click selects once.
        clicked = ImGui::GetIO().MouseClicked[0];
    }
    if (x2 - x1 >= narrowBarPixels) {
        window->DrawList->AddRectFilled(ImVec2(x1, y1), ImVec2(x2, y2), ImGui::ColorConvertFloat4ToU32(fill), 2.0f,
                                        ImDrawFlags_RoundCornersAll);
    } else {
        // Too narrow for rounded corners: a plain rectangle (two triangles, no anti-aliased
        // fringe), at least one pixel wide so that every part shows when a long demo is in view.
        window->DrawList->AddRectFilled(ImVec2(x1, y1), ImVec2(std::max(x2, x1 + 1.0f), y2),
                                        ImGui::ColorConvertFloat4ToU32(fill));
    }
    // A bar too narrow for any glyph shows no label.
    if (x2 - 2.0f > x1 + 5.0f) {
        // The text is clipped to the bar, inset 5 px on the left and 2 px on the right, and
        // centred vertically.
        ImGui::RenderTextClipped(ImVec2(x1 + 5.0f, y1), ImVec2(x2 - 2.0f, y2), label, nullptr, nullptr,
                                 ImVec2(0.0f, 0.5f));
    }

    ImGui::PopStyleColor(2);
    ImGui::PopID();
    return clicked;
}

} // namespace Halix
