#include <Halix/Tavorin/Settings/DemoPlayerDebugSettings.h>

#include <Halix/Tavorin/Settings/JsonHelperTavorin.h>

#include <Halix/System/JsonObjectBuilder.h>

#include <utility>

namespace Halix {

namespace {

const PlayMode defaultPlayMode = PlayMode::Development;
const DebugMode defaultDebugMode = DebugMode::Editor;
const Ranged defaultPlaybackRange(0.0, 0.0);

} // namespace

DemoPlayerDebugSettings::DemoPlayerDebugSettings()
    : playMode(defaultPlayMode), debugMode(defaultDebugMode), fontFileName(""), fontSizeSmaller(18.0f),
      fontSizeBigger(28.0f), playbackRangeEnabled(false), playbackRange(defaultPlaybackRange), midiEnabled(false)
{
}

DemoPlayerDebugSettings::DemoPlayerDebugSettings(const DemoPlayerDebugSettings& other) = default;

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
    playMode = JsonHelper::readPlayMode(debug, "playMode", false, defaultPlayMode);
    debugMode = JsonHelper::readDebugMode(debug, "debugMode", false, defaultDebugMode);
    fontFileName = debug.readString("font", false, "RobotoCondensed-Regular.ttf");
    fontSizeSmaller = debug.readNumberf("fontSizeSmaller", false, 18.0f);
    fontSizeBigger = debug.readNumberf("fontSizeBigger", false, 28.0f);
    playbackRange = debug.readRanged("playbackRange", false, defaultPlaybackRange);
    // (0, 0), a reversed range and NaN all fail this test.
    playbackRangeEnabled = playbackRange.first < playbackRange.second;
    midiEnabled = debug.readBool("midiEnabled", false, false);
}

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
