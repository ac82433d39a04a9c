/*
 * Holds a demo's general settings (names, music and beats files, aspect ratios, border colour,
 * frame rate, length, looping) and moves them between JSON, log text and other instances. Each
 * member starts at one of the defaults below. importJson overwrites each member from the given
 * object and falls back to the same default when a key is absent. It resets an out-of-range frame
 * rate or duration after reporting it. exportJson writes under the same keys importJson reads, and
 * moves leave the source's strings empty.
 */
#include <Halix/Tavorin/Settings/TavorinDemoGeneralSettings.h>

#include <Halix/Image/ColorGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <Halix/System/JsonObjectBuilder.h>

#include <sstream>
#include <string>
#include <utility>

namespace Halix {

namespace {

// Shared by the constructor and importJson, so a fresh object and one read from an object lacking
// every key start from the same values.
const UString defaultName("");
const UString defaultVersion("");
const UString defaultAuthors("");
const UString defaultMusicFileName("test.mp3");
const UString defaultBeatsFileName("");
const AspectRatio defaultContentAspectRatio;
const PixelAspectRatio defaultPixelAspectRatio(1.0f, "1:1");
const RgbaColorf defaultBorderColor = ColorGenerator::getColor(ColorRgb::black);
const float defaultTargetFps = 60.0f;
const float defaultDuration = 180.0f;
const bool defaultLoop = false;

// Moves the text out and then assigns an empty UString, so the source is left empty whatever
// UString's own move leaves behind; every string member's move below goes through here.
UString takeText(UString& text)
{
    UString taken = std::move(text);
    text = UString();
    return taken;
}

// Appends separator, padding and label in that order: the separator ends the previous member (e.g.
// "\",\n" closes its quoted value and its line) before the next member's indented label.
void appendLine(UString& text, const UString& padding, const char* separator, const char* label)
{
    text.append(separator);
    text.append(padding);
    text.append(label);
}

} // namespace

TavorinDemoGeneralSettings::TavorinDemoGeneralSettings()
    : name(defaultName), version(defaultVersion), authors(defaultAuthors), musicFileName(defaultMusicFileName),
      beatsFileName(defaultBeatsFileName), contentAspectRatio(defaultContentAspectRatio),
      pixelAspectRatio(defaultPixelAspectRatio), borderColor(defaultBorderColor), targetFps(defaultTargetFps),
      duration(defaultDuration), loop(defaultLoop)
{
}

TavorinDemoGeneralSettings::TavorinDemoGeneralSettings(const TavorinDemoGeneralSettings& other) = default;

// Strings are taken with takeText, leaving other's empty; the aspect ratios go through their own
// moves, and the colour, numbers and flag are copied, so other keeps those.
TavorinDemoGeneralSettings::TavorinDemoGeneralSettings(TavorinDemoGeneralSettings&& other)
    : name(takeText(other.name)), version(takeText(other.version)), authors(takeText(other.authors)),
      musicFileName(takeText(other.musicFileName)), beatsFileName(takeText(other.beatsFileName)),
      contentAspectRatio(std::move(other.contentAspectRatio)), pixelAspectRatio(std::move(other.pixelAspectRatio)),
      borderColor(other.borderColor), targetFps(other.targetFps), duration(other.duration), loop(other.loop)
{
}

TavorinDemoGeneralSettings& TavorinDemoGeneralSettings::operator=(const TavorinDemoGeneralSettings& other)
{
    if (this != &other) {
        name = other.name;
        version = other.version;
        authors = other.authors;
        musicFileName = other.musicFileName;
        beatsFileName = other.beatsFileName;
        contentAspectRatio = other.contentAspectRatio;
        pixelAspectRatio = other.pixelAspectRatio;
        borderColor = other.borderColor;
        targetFps = other.targetFps;
        duration = other.duration;
        loop = other.loop;
    }
    return *this;
}

// Same split as the move constructor: strings taken and emptied in other, aspect ratios moved, the
// rest copied.
TavorinDemoGeneralSettings& TavorinDemoGeneralSettings::operator=(TavorinDemoGeneralSettings&& other)
{
    if (this != &other) {
        name = takeText(other.name);
        version = takeText(other.version);
        authors = takeText(other.authors);
        musicFileName = takeText(other.musicFileName);
        beatsFileName = takeText(other.beatsFileName);
        contentAspectRatio = std::move(other.contentAspectRatio);
        pixelAspectRatio = std::move(other.pixelAspectRatio);
        borderColor = other.borderColor;
        targetFps = other.targetFps;
        duration = other.duration;
        loop = other.loop;
    }
    return *this;
}

TavorinDemoGeneralSettings::~TavorinDemoGeneralSettings() = default;

// The first eight members are read inside DemoFileCheck::attempt, the frame rate, duration and
// loop directly, so the two range checks below act on whatever those reads return.
void TavorinDemoGeneralSettings::importJson(const JsonPath& general)
{
    // A check lists the mistake of each member; the others are read on.
    DemoFileCheck::attempt([&] { name = general.readString("name", false, defaultName); });
    DemoFileCheck::attempt([&] { version = general.readString("version", false, defaultVersion); });
    DemoFileCheck::attempt([&] { authors = general.readString("authors", false, defaultAuthors); });
    DemoFileCheck::attempt([&] { musicFileName = general.readString("music", false, defaultMusicFileName); });
    DemoFileCheck::attempt([&] { beatsFileName = general.readString("beats", false, defaultBeatsFileName); });
    DemoFileCheck::attempt([&] {
        contentAspectRatio = general.readAspectRatio("contentAspectRatio", false, defaultContentAspectRatio);
    });
    DemoFileCheck::attempt([&] {
        pixelAspectRatio = general.readPixelAspectRatio("pixelAspectRatio", false, defaultPixelAspectRatio);
    });
    DemoFileCheck::attempt([&] { borderColor = general.readColor("borderColor", false, defaultBorderColor); });
    targetFps = general.readNumberd("targetFps", false, static_cast<double>(defaultTargetFps));
    // Written as a negated range so NaN, which fails both comparisons, is caught too: 0, 1500 or
    // NaN each fall back to 60 and are reported.
    if (!(targetFps >= 1.0 && targetFps <= 1000.0)) {
        // A recording takes one frame per 1/targetFps s of the demo.
        const double given = targetFps;
        // The value read is kept in `given` before the reset, so the report names what the object
        // held rather than 60.
        targetFps = defaultTargetFps;
        DemoFileCheck::reportInvalidValue(general.currentPath, "targetFps", given, "from 1 to 1000 frames per second",
                                          general.fileName);
    }
    duration = general.readNumberd("duration", false, static_cast<double>(defaultDuration));
    // Negated for the same NaN reason; the upper bound is exclusive, so -1 and 1e9 itself both
    // become 180 and are reported.
    if (!(duration >= 0.0 && duration < 1e9)) {
        // Every range of the demo, and a recording's length, are measured from 0 to the end.
        const double given = duration;
        duration = defaultDuration;
        DemoFileCheck::reportInvalidValue(general.currentPath, "duration", given, "from 0 to 1e9 seconds",
                                          general.fileName);
    }
    loop = general.readBool("loop", false, defaultLoop);
}

// Builds one object under the keys importJson reads ("music" and "beats" rather than the member
// names) and returns what release() hands over.
JSONValue* TavorinDemoGeneralSettings::exportJson() const
{
    JsonObjectBuilder members;
    members.add("name", JsonPath::writeString(name));
    members.add("version", JsonPath::writeString(version));
    members.add("authors", JsonPath::writeString(authors));
    members.add("music", JsonPath::writeString(musicFileName));
    members.add("beats", JsonPath::writeString(beatsFileName));
    // Both aspect ratios are written by their names only.
    members.add("contentAspectRatio", JsonPath::writeString(contentAspectRatio.name));
    members.add("pixelAspectRatio", JsonPath::writeString(pixelAspectRatio.name));
    // The flag given to writeColor is true only when alpha is not exactly 1.0f, e.g. for a = 0.5.
    members.add("borderColor", JsonPath::writeColor(borderColor, borderColor.a != 1.0f));
    members.add("targetFps", JsonPath::writeNumberd(targetFps));
    members.add("duration", JsonPath::writeNumberd(duration));
    members.add("loop", JsonPath::writeBool(loop));
    return members.release();
}

// A JSON-like listing for logs, keyed by member names (musicFileName rather than export's
// "music"), with values inserted unescaped; with newLinePadding "" each member is on its own line
// indented two spaces and the closing brace is at column 0.
UString TavorinDemoGeneralSettings::toString(const UString& newLinePadding) const
{
    const UString padding = newLinePadding + "  ";
    UString text("{");
    appendLine(text, padding, "\n", "\"name\": \"");
    text.append(name);
    appendLine(text, padding, "\",\n", "\"version\": \"");
    text.append(version);
    appendLine(text, padding, "\",\n", "\"authors\": \"");
    text.append(authors);
    appendLine(text, padding, "\",\n", "\"musicFileName\": \"");
    text.append(musicFileName);
    appendLine(text, padding, "\",\n", "\"beatsFileName\": \"");
    text.append(beatsFileName);
    appendLine(text, padding, "\",\n", "\"contentAspectRatio\": \"");
    text.append(contentAspectRatio.name);
    appendLine(text, padding, "\",\n", "\"pixelAspectRatio\": \"");
    text.append(pixelAspectRatio.name);
    // The colour becomes one quoted string "r, g, b, a", so the separator after it is again
    // "\",\n"; targetFps and duration are unquoted numbers, so the separators after them are
    // ",\n".
    appendLine(text, padding, "\",\n", "\"borderColor\": \"");
    text.append2(borderColor.r);
    text.append(", ");
    text.append2(borderColor.g);
    text.append(", ");
    text.append2(borderColor.b);
    text.append(", ");
    text.append2(borderColor.a);
    appendLine(text, padding, "\",\n", "\"targetFps\": ");
    text.append2(targetFps);
    appendLine(text, padding, ",\n", "\"duration\": ");
    text.append2(duration);
    appendLine(text, padding, ",\n", "\"loop\": ");
    text.append(loop ? "true" : "false");
    text.append("\n");
    text.append(newLinePadding);
    text.append("}");
    return text;
}

// The same listing wrapped in the class name, e.g. "Halix::TavorinDemoGeneralSettings(\n{...})".
UString TavorinDemoGeneralSettings::toStringDebug(const UString& newLinePadding) const
{
    return "Halix::TavorinDemoGeneralSettings(\n" + toString(newLinePadding) + ")";
}

} // namespace Halix
