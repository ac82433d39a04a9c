/*
 * Turns what an author types into a time in seconds, formats times back, and runs a small ImGui
 * popup that edits one time. parse takes three forms: minutes:seconds or h:mm:ss, plain seconds
 * ending in s, and bar.beat looked up on the BeatGrid. It returns null on success, or a message to
 * show. open fills the field and opens the popup by id; popup is then called each frame with the
 * same id, and returns true on the frame an accepted time is written to seconds.
 */
#include <Halix/Tavorin/Editor/TimeEntry.h>

#include <Halix/Tavorin/Beat/BeatGrid.h>

#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>

namespace Halix {

namespace {

// These texts last as long as the program runs, so popup can keep a pointer to one in problem
// across frames.
const char* const notAPosition = "Not a position: type 17.3 (bar.beat), 1:02.5 or 62.5s.";
const char* const notATime = "Not a time: type 1:02.5 (minutes:seconds) or 62.5s.";
const char* const noBeats = "No beats file, so no bar.beat: type a time, 1:02.5 or 62.5s.";

bool isDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only digits, with a point and more digits if wanted: no sign, exponent, "nan" or "inf".
bool readDecimal(std::string_view text, double& value)
{
    // The part before the point, or the whole text when there is none, must be digits, and so must
    // any part after it. So "5." and ".5" are refused before from_chars sees them.
    const std::size_t point = text.find('.');
    if (!isDigits(text.substr(0, point)) || (point != std::string_view::npos && !isDigits(text.substr(point + 1)))) {
        return false;
    }
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    return read.ec == std::errc() && read.ptr == text.data() + text.size() && std::isfinite(value);
}

bool readWhole(std::string_view text, std::int64_t& value)
{
    if (!isDigits(text)) {
        return false;
    }
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

// "h:mm:ss" or "m:ss", only the seconds with a fraction.
bool readClock(std::string_view text, double& seconds)
{
    // Up to two whole fields may come before the last colon, and a third colon fails. Example:
    // "1:02:03.5" gives 1 and 2 here, then 3.5 as rest, so 62 minutes and 3723.5 seconds.
    std::int64_t whole[2] = {};
    int fields = 0;
    std::size_t colon = text.find(':');
    while (colon != std::string_view::npos) {
        if (fields == 2 || !readWhole(text.substr(0, colon), whole[fields])) {
            return false;
        }
        ++fields;
        text.remove_prefix(colon + 1);
        colon = text.find(':');
    }
    double rest = 0.0;
    if (!readDecimal(text, rest)) {
        return false;
    }
    // With one field that field is the minutes: "1:02.5" gives 1 minute plus 2.5, so 62.5 seconds.
    const double minutes = fields == 2 ? static_cast<double>(whole[0]) * 60.0 + static_cast<double>(whole[1])
                                       : static_cast<double>(whole[0]);
    seconds = minutes * 60.0 + rest;
    return std::isfinite(seconds);
}

} // namespace

const char* TimeEntry::parse(const char* text, const BeatGrid& grid, double& seconds)
{
    std::string_view typed(text);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!typed.empty() && blank(typed.front())) {
        typed.remove_prefix(1);
    }
    while (!typed.empty() && blank(typed.back())) {
        typed.remove_suffix(1);
    }
    double result = 0.0;
    // A colon anywhere picks the clock form and a final s picks the seconds form. Anything else,
    // the empty text too, is read as bar.beat and fails as not a position.
    if (typed.find(':') != std::string_view::npos) {
        if (!readClock(typed, result)) {
            return notATime;
        }
    } else if (!typed.empty() && typed.back() == 's') {
        if (!readDecimal(typed.substr(0, typed.size() - 1), result)) {
            return notATime;
        }
    } else {
        std::int64_t bar = 0;
        // A missing .beat means the bar's first beat, so "17" is 17.1.
        std::int64_t beat = 1;
        const std::size_t point = typed.find('.');
        if (!readWhole(typed.substr(0, point), bar) ||
            (point != std::string_view::npos && !readWhole(typed.substr(point + 1), beat))) {
            return notAPosition;
        }
        if (!grid.hasBeats()) {
            return noBeats;
        }
        const std::int64_t beatsPerBar = grid.getBeatsPerBar();
        if (bar < 1 || beat < 1) {
            return "Bars and beats count from 1.";
        }
        if (beat > beatsPerBar) {
            return "Past the bar's last beat.";
        }
        if (bar - 1 > (std::numeric_limits<std::int64_t>::max() - beat) / beatsPerBar) {
            return notAPosition;
        }
        // The index counts beats from zero: with 4 beats a bar, "17.3" is 16 * 4 + 2 = 66.
        result = grid.getBeatTime((bar - 1) * beatsPerBar + beat - 1);
    }
    // seconds is written only here, so on any error the caller's value is left as it was.
    seconds = result;
    return nullptr;
}

void TimeEntry::formatClock(double seconds, char* buffer, std::size_t size)
{
    // The work is in whole microseconds of the magnitude. Example: 62.5 gives 62500000, so 0
    // hours, 1 minute, 2 seconds and a fraction of 500000, printed "01:02.5".
    const long long micro = std::llround(std::fabs(seconds) * 1e6);
    // A value that rounds to zero microseconds prints with no minus sign.
    const char* sign = seconds < 0.0 && micro > 0 ? "-" : "";
    const long long hours = micro / 3600000000LL;
    const long long minutes = micro / 60000000LL % 60;
    const long long whole = micro / 1000000LL % 60;
    char fraction[16] = "";
    if (micro % 1000000LL != 0) {
        std::snprintf(fraction, sizeof(fraction), ".%06lld", micro % 1000000LL);
        // Trailing zeros of the six fraction digits are cut. The fraction is nonzero, so the loop
        // stops on a digit before it reaches the point.
        for (char* end = fraction + 6; *end == '0'; --end) {
            *end = '\0';
        }
    }
    if (hours > 0) {
        std::snprintf(buffer, size, "%s%02lld:%02lld:%02lld%s", sign, hours, minutes, whole, fraction);
    } else {
        std::snprintf(buffer, size, "%s%02lld:%02lld%s", sign, minutes, whole, fraction);
    }
}

void TimeEntry::formatBarBeat(double seconds, const BeatGrid& grid, char* buffer, std::size_t size)
{
    // The buffer stays empty when the grid has no beats or the time falls before the first beat.
    if (size > 0) {
        buffer[0] = '\0';
    }
    if (!grid.hasBeats()) {
        return;
    }
    // Example: offset 0, 0.5 s a beat and 4 beats a bar. Then 8.25 s gives 16.5 beats, beat 16 and
    // 0.5 after, so bar 5 beat 1, printed "5.1+0.50".
    const double beats = (seconds - grid.getBeatOffset()) / grid.getBeatSeconds();
    // Within a microsecond of a beat is on it: key times are written to the microsecond.
    const double tolerance = 1e-6 / grid.getBeatSeconds();
    const double beat = std::floor(beats + tolerance);
    // Written this way so it also catches NaN, which fails every comparison.
    if (!(beat >= 0.0)) {
        return;
    }
    // The tolerance can lift beat just above beats, and the clamp keeps the remainder from going
    // negative.
    const double after = std::max(beats - beat, 0.0);
    const auto index = static_cast<long long>(beat);
    const long long bar = index / grid.getBeatsPerBar() + 1;
    const long long inBar = index % grid.getBeatsPerBar() + 1;
    if (after <= tolerance) {
        std::snprintf(buffer, size, "%lld.%lld", bar, inBar);
    } else {
        std::snprintf(buffer, size, "%lld.%lld+%.2f", bar, inBar, after);
    }
}

void TimeEntry::open(const char* id, const char* value)
{
    // The text is copied, cut to the field's size, and any old message is cleared before the popup
    // opens.
    std::snprintf(text, sizeof(text), "%s", value);
    problem = nullptr;
    ImGui::OpenPopup(id);
}

bool TimeEntry::popup(const char* id, const char* title, const BeatGrid& grid, double& seconds, double end)
{
    if (!ImGui::BeginPopup(id)) {
        return false;
    }
    ImGui::TextUnformatted(title);
    if (ImGui::IsWindowAppearing()) {
        ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 12.0f);
    // With these flags the call returns true on Enter, and the whole text is selected when the
    // field takes focus.
    const bool entered = ImGui::InputText("##time", text, sizeof(text),
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    if (ImGui::IsItemEdited()) {
        problem = nullptr;
    }
    bool accepted = false;
    if (entered) {
        double typed = 0.0;
        problem = parse(text, grid, typed);
        // A time past end is refused. Its message is built in the pastEnd buffer, which lives in
        // the object, so problem can point to it on later frames.
        if (problem == nullptr && typed > end) {
            char clock[32];
            formatClock(end, clock, sizeof(clock));
            std::snprintf(pastEnd, sizeof(pastEnd), "Past the end: the demo ends at %s.", clock);
            problem = pastEnd;
        }
        if (problem == nullptr) {
            seconds = typed;
            accepted = true;
            ImGui::CloseCurrentPopup();
        } else {
            // Back into the field, the text selected: the author types it again.
            ImGui::SetKeyboardFocusHere(-1);
        }
    }
    ImGui::TextDisabled("%s", grid.hasBeats() ? "17.3 (bar.beat), 1:02.5 or 62.5s" : "1:02.5 or 62.5s");
    if (problem != nullptr) {
        ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", problem);
    }
    ImGui::EndPopup();
    return accepted;
}

} // namespace Halix
