/*
 * Holds the player's debug options and moves them to and from a demo file's JSON object. The
 * options are the play and debug modes, the overlay font's name and two sizes, an optional
 * playback range and a MIDI switch. importJson reads each member through one wrapper: during a
 * DemoFileCheck run, a refused value is noted and replaced by its default so the check can list
 * every mistake; otherwise the exception propagates. playbackRangeEnabled is never read or
 * written, only derived from the range on import. exportJson and toString write the members back
 * out.
 */
#include <Halix/Tavorin/Settings/DemoPlayerDebugSettings.h>

#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Settings/JsonHelperTavorin.h>

#include <Halix/System/JsonObjectBuilder.h>

#include <utility>

namespace Halix {

namespace {

// These defaults are shared by the constructor and importJson. The font name is the exception: the
// constructor leaves it empty, while importJson falls back to defaultFontFileName.
const PlayMode defaultPlayMode = PlayMode::Development;
const DebugMode defaultDebugMode = DebugMode::Editor;
const Ranged defaultPlaybackRange(0.0, 0.0);
const char* const defaultFontFileName = "RobotoCondensed-Regular.ttf";

} // namespace

DemoPlayerDebugSettings::DemoPlayerDebugSettings()
    : playMode(defaultPlayMode), debugMode(defaultDebugMode), fontFileName(""), fontSizeSmaller(18.0f),
      fontSizeBigger(28.0f), playbackRangeEnabled(false), playbackRange(defaultPlaybackRange), midiEnabled(false)
{
}

DemoPlayerDebugSettings::DemoPlayerDebugSettings(const DemoPlayerDebugSettings& other) = default;

// Moves the font name and then empties it in other, so the source holds a defined empty name.
// Every other member is a plain copy.
DemoPlayerDebugSettings::DemoPlayerDebugSettings(DemoPlayerDebugSettings&& other)
    : playMode(other.playMode), debugMode(other.debugMode), fontFileName(std::move(other.fontFileName)),
      fontSizeSmaller(other.fontSizeSmaller), fontSizeBigger(other.fontSizeBigger),
      playbackRangeEnabled(other.playbackRangeEnabled), playbackRange(other.playbackRange),
      midiEnabled(other.midiEnabled)
{
    other.fontFileName = UString();
}

DemoPlayerDebugSettings& DemoPlayerDebugSettings::operator=(const DemoPlayerDebugSettings& other)
{
    if (this != &other) {
        playMode = other.playMode;
        debugMode = other.debugMode;
        fontFileName = other.fontFileName;
        fontSizeSmaller = other.fontSizeSmaller;
        fontSizeBigger = other.fontSizeBigger;
        playbackRangeEnabled = other.playbackRangeEnabled;
        playbackRange = other.playbackRange;
        midiEnabled = other.midiEnabled;
    }
    return *this;
}

// Works like the move constructor: only fontFileName is taken from other, and the rest is copied.
DemoPlayerDebugSettings& DemoPlayerDebugSettings::operator=(DemoPlayerDebugSettings&& other)
{
    if (this != &other) {
        playMode = other.playMode;
        debugMode = other.debugMode;
        fontFileName = std::move(other.fontFileName);
        other.fontFileName = UString();
        fontSizeSmaller = other.fontSizeSmaller;
        fontSizeBigger = other.fontSizeBigger;
        playbackRangeEnabled = other.playbackRangeEnabled;
        playbackRange = other.playbackRange;
        midiEnabled = other.midiEnabled;
    }
    return *this;
}

DemoPlayerDebugSettings::~DemoPlayerDebugSettings() = default;

void DemoPlayerDebugSettings::importJson(const JsonPath& debug)
{
    // Member by member: a check lists the mistake of each, and one whose value it refuses reads
    // as its default (so the overlay's font keeps a name).
    const auto read = [](auto& field, auto fallback, auto reader) {
        try {
            field = reader(fallback);
        } catch (const ExceptionInterface& mistake) {
            // Outside a check run, the first bad member stops the import with its exception.
            // Earlier members are already assigned at that point, and later ones keep their
            // previous values.
            if (!DemoFileCheck::isRunning()) {
                throw;
            }
            DemoFileCheck::note(mistake);
            field = fallback;
        }
    };
    read(playMode, defaultPlayMode, [&](PlayMode d) { return JsonHelper::readPlayMode(debug, "playMode", false, d); });
    read(debugMode, defaultDebugMode,
         [&](DebugMode d) { return JsonHelper::readDebugMode(debug, "debugMode", false, d); });
    read(fontFileName, UString(defaultFontFileName),
         [&](const UString& d) { return debug.readString("font", false, d); });
    read(fontSizeSmaller, 18.0f, [&](float d) { return debug.readNumberf("fontSizeSmaller", false, d); });
    read(fontSizeBigger, 28.0f, [&](float d) { return debug.readNumberf("fontSizeBigger", false, d); });
    read(playbackRange, defaultPlaybackRange,
         [&](const Ranged& d) { return debug.readRanged("playbackRange", false, d); });
    // (0, 0), a reversed range and NaN all fail this test.
    playbackRangeEnabled = playbackRange.first < playbackRange.second;
    read(midiEnabled, false, [&](bool d) { return debug.readBool("midiEnabled", false, d); });
}

// playbackRangeEnabled is left out because importJson derives it again from playbackRange.
JSONValue* DemoPlayerDebugSettings::exportJson() const
{
    JsonObjectBuilder members;
    members.add("playMode", JsonPath::writeString(playModeToString(playMode)));
    members.add("debugMode", JsonPath::writeString(debugModeToString(debugMode)));
    members.add("font", JsonPath::writeString(fontFileName));
    members.add("fontSizeSmaller", JsonPath::writeNumberf(fontSizeSmaller));
    members.add("fontSizeBigger", JsonPath::writeNumberf(fontSizeBigger));
    members.add("playbackRange", JsonPath::writeRanged(playbackRange));
    members.add("midiEnabled", JsonPath::writeBool(midiEnabled));
    return members.release();
}

// Every member after the two modes goes on its own line, indented two spaces past newLinePadding.
// playbackRange is written as the quoted text "[ a .. b ]" rather than as a JSON array.
UString DemoPlayerDebugSettings::toString(const UString& newLinePadding) const
{
    const UString padding = newLinePadding + "  ";
    UString text("{ \"playMode\": \"");
    text.append(playModeToString(playMode));
    text.append("\", \"debugMode\": \"");
    text.append(debugModeToString(debugMode));
    text.append("\",\n" + padding + "\"fontFileName\": \"");
    text.append(fontFileName);
    text.append("\",\n" + padding + "\"fontSizeSmaller\": ");
    text.append2(fontSizeSmaller);
    text.append(",\n" + padding + "\"fontSizeBigger\": ");
    text.append2(fontSizeBigger);
    text.append(",\n" + padding + "\"playbackRangeEnabled\": ");
    text.append(playbackRangeEnabled ? "true" : "false");
    text.append(",\n" + padding + "\"playbackRange\": \"[ ");
    text.append2(playbackRange.first);
    text.append(" .. ");
    text.append2(playbackRange.second);
    text.append(" ]\",\n" + padding + "\"midiEnabled\": ");
    text.append(midiEnabled ? "true" : "false");
    text.append("\n" + newLinePadding + "}");
    return text;
}

UString DemoPlayerDebugSettings::toStringDebug(const UString& newLinePadding) const
{
    return "Halix::DemoPlayerDebugSettings(\n" + toString(newLinePadding) + ")";
}

} // namespace Halix
