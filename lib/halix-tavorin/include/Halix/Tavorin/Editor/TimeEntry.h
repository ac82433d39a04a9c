#pragma once

#include <Halix/Tavorin/TavorinExport.h>

#include <cstddef>
#include <limits>

namespace Halix {

class BeatGrid;

// A demo time as the author types and reads it, and the popup in which it is typed.
//
// The text forms: a clock "m:ss" or "h:mm:ss" as the transport shows it (seconds with a fraction
// if wanted: "1:02.5"), seconds ending in "s" ("62.5s"), or with a beats file a bar or a bar and
// its beat as the ruler labels them ("17" is bar 17's first beat, "17.3" its third). Bars and
// beats count from 1; a plain number always means a bar, never seconds, so that a text reads the
// same with and without a beats file (without one it is refused).
class HALIX_TAVORIN_API TimeEntry
{
public:
    // The demo time of `text` (blanks around it ignored) in `seconds`; null when it is one, else
    // the reason it is refused (`seconds` is then left as it was). Never NaN or infinite.
    static const char* parse(const char* text, const BeatGrid& grid, double& seconds);
    // `seconds` as a clock to the microsecond, trailing zeros left out: "00:04", "01:02.5",
    // "01:00:01.966667"; parse reads it back to the same microsecond.
    static void formatClock(double seconds, char* buffer, std::size_t size);
    // The bar and beat at `seconds`: "17.3" on the beat, "17.3+0.25" a quarter beat after it;
    // empty without beats and before the first beat.
    static void formatBarBeat(double seconds, const BeatGrid& grid, char* buffer, std::size_t size);

    // Opens the popup `id` (in the current ImGui ID scope) with `text` in its field, all of it
    // selected so that typing replaces it.
    void open(const char* id, const char* text);
    // The popup's frame, in the ID scope open was called in: `title` over the field and the forms
    // it takes. Enter on a text parse takes closes it and returns true with the time in `seconds`;
    // on a text it refuses, or a time past `end`, the popup stays, the field keeps the text and the
    // reason shows.
    bool popup(const char* id, const char* title, const BeatGrid& grid, double& seconds,
               double end = std::numeric_limits<double>::infinity());

private:
    char text[64] = {};
    const char* problem = nullptr;
    // The reason a time past the end is refused, naming the end.
    char pastEnd[64] = {};
};

} // namespace Halix
