#pragma once

#include <Halix/Math/Range.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Settings/DebugMode.h>
#include <Halix/Tavorin/Settings/PlayMode.h>
#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

// The "debug" block of a demo file: play and debug mode, the editor overlay's font (a name inside
// the GUI fonts folder) at two pixel sizes, the playback range and whether the overlay opens the
// MIDI devices.
class HALIX_TAVORIN_API DemoPlayerDebugSettings {
public:
    PlayMode playMode;
    DebugMode debugMode;
    // Empty after construction; a missing "font" key reads "RobotoCondensed-Regular.ttf".
    UString fontFileName;
    float fontSizeSmaller;
    float fontSizeBigger;
    // Derived from playbackRange when the block is read (start strictly before end), never
    // stored in the file; a command-line range sets it too.
    bool playbackRangeEnabled;
    // Start and end in seconds of demo time.
    Ranged playbackRange;
    bool midiEnabled;

    // Development, Editor, "", 18, 28, not enabled, (0, 0), no MIDI.
    DemoPlayerDebugSettings();
    DemoPlayerDebugSettings(const DemoPlayerDebugSettings& other);
    // The source's font file name is left empty.
    DemoPlayerDebugSettings(DemoPlayerDebugSettings&& other);
    DemoPlayerDebugSettings& operator=(const DemoPlayerDebugSettings& other);
    DemoPlayerDebugSettings& operator=(DemoPlayerDebugSettings&& other);
    ~DemoPlayerDebugSettings();

    // Assigns every field: a key that is missing or of another JSON type gives its default. An
    // unknown mode name and a malformed "playbackRange" throw; the fields read before keep their
    // new values. While a check runs each such mistake is noted instead and the member gets its
    // default (the font's name too), the others read on.
    void importJson(const JsonPath& debug);
    // A new object owned by the caller; playbackRangeEnabled is not written. A mode that is Unset
    // is written as "Unset", which the mode readers refuse.
    JSONValue* exportJson() const;
    // Both modes on the first line, every other field on a line of its own; the font's label is
    // "fontFileName" although its key is "font".
    UString toString(const UString& newLinePadding) const;
    // "Halix::DemoPlayerDebugSettings(\n" + toString + ")".
    UString toStringDebug(const UString& newLinePadding) const;
};

} // namespace Halix
