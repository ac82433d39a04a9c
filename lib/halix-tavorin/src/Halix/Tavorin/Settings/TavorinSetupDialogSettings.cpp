/*
 * Holds the look of the setup dialog: window title, logo and font file names, background colour,
 * button texts and an ImGui style. importJson fills each member from the given object, with a
 * default written beside each read, and the style through its own importJson. exportJson writes
 * the same keys plus the style's own export, and toString renders the rest for logs. Copies copy
 * every member; moves take the strings, leaving the source's empty, move the style and copy the
 * colour.
 */
#include <Halix/Tavorin/Settings/TavorinSetupDialogSettings.h>

#include <Halix/Image/ColorGenerator.h>

#include <Halix/System/JsonObjectBuilder.h>

#include <utility>

namespace Halix {

namespace {

// Empties the source after moving, so a moved-from settings object holds empty texts rather than
// whatever UString's move leaves.
UString takeText(UString& text)
{
    UString taken = std::move(text);
    text = UString();
    return taken;
}

} // namespace

// A default-built object has an all-zero background colour, while importJson's fallback for a
// missing key is ColorGenerator's black instead.
TavorinSetupDialogSettings::TavorinSetupDialogSettings() : backgroundColor(0.0f, 0.0f, 0.0f, 0.0f) {}

TavorinSetupDialogSettings::TavorinSetupDialogSettings(const TavorinSetupDialogSettings& other) = default;

// Strings are taken, leaving other's empty; the colour is copied and the style moved with its own
// move.
TavorinSetupDialogSettings::TavorinSetupDialogSettings(TavorinSetupDialogSettings&& other)
    : windowTitle(takeText(other.windowTitle)), logoFileName(takeText(other.logoFileName)),
      fontFileName(takeText(other.fontFileName)), backgroundColor(other.backgroundColor),
      startButtonText(takeText(other.startButtonText)), quitButtonText(takeText(other.quitButtonText)),
      style(std::move(other.style))
{
}

TavorinSetupDialogSettings& TavorinSetupDialogSettings::operator=(const TavorinSetupDialogSettings& other)
{
    if (this != &other) {
        windowTitle = other.windowTitle;
        logoFileName = other.logoFileName;
        fontFileName = other.fontFileName;
        backgroundColor = other.backgroundColor;
        startButtonText = other.startButtonText;
        quitButtonText = other.quitButtonText;
        style = other.style;
    }
    return *this;
}

TavorinSetupDialogSettings& TavorinSetupDialogSettings::operator=(TavorinSetupDialogSettings&& other)
{
    if (this != &other) {
        windowTitle = takeText(other.windowTitle);
        logoFileName = takeText(other.logoFileName);
        fontFileName = takeText(other.fontFileName);
        backgroundColor = other.backgroundColor;
        startButtonText = takeText(other.startButtonText);
        quitButtonText = takeText(other.quitButtonText);
        style = std::move(other.style);
    }
    return *this;
}

TavorinSetupDialogSettings::~TavorinSetupDialogSettings() = default;

// Each key missing from setupDialog takes the default written beside its read; the style reads its
// own "style" member of the same object.
void TavorinSetupDialogSettings::importJson(const JsonPath& setupDialog)
{
    windowTitle = setupDialog.readString("windowTitle", false, "Demo Setup");
    logoFileName = setupDialog.readString("logo", false, "splash.png");
    fontFileName = setupDialog.readString("font", false, "RobotoCondensed-Regular.ttf");
    style.importJson(setupDialog, "style", false);
    backgroundColor = setupDialog.readColor("backgroundColor", false, ColorGenerator::getColor(ColorRgb::black));
    startButtonText = setupDialog.readString("startButtonText", false, "Start");
    quitButtonText = setupDialog.readString("quitButtonText", false, "Cancel");
}

// The keys match those importJson reads; the colour's flag is true only for an alpha other than
// 1.0f, and the style is nested as its own exportJson result.
JSONValue* TavorinSetupDialogSettings::exportJson() const
{
    JsonObjectBuilder members;
    members.add("windowTitle", JsonPath::writeString(windowTitle));
    members.add("logo", JsonPath::writeString(logoFileName));
    members.add("font", JsonPath::writeString(fontFileName));
    members.add("backgroundColor", JsonPath::writeColor(backgroundColor, backgroundColor.a != 1.0f));
    members.add("startButtonText", JsonPath::writeString(startButtonText));
    members.add("quitButtonText", JsonPath::writeString(quitButtonText));
    members.add("style", style.exportJson());
    return members.release();
}

// A listing for logs keyed by member names (logoFileName rather than export's "logo"); the style
// is left out and values go in unescaped, each line indented two spaces past newLinePadding.
UString TavorinSetupDialogSettings::toString(const UString& newLinePadding) const
{
    const UString padding = newLinePadding + "  ";
    UString text("{\n");
    text.append(padding + "\"windowTitle\": \"" + windowTitle + "\"\n");
    text.append(padding + "\"logoFileName\": \"" + logoFileName + "\"\n");
    text.append(padding + "\"fontFileName\": \"" + fontFileName + "\"\n");
    text.append(padding + "\"backgroundColor\": \"");
    text.append2(backgroundColor.r);
    text.append(", ");
    text.append2(backgroundColor.g);
    text.append(", ");
    text.append2(backgroundColor.b);
    text.append(", ");
    text.append2(backgroundColor.a);
    text.append("\"\n");
    text.append(padding + "\"startButtonText\": \"" + startButtonText + "\"\n");
    text.append(padding + "\"quitButtonText\": \"" + quitButtonText + "\"\n");
    text.append(newLinePadding + "}");
    return text;
}

UString TavorinSetupDialogSettings::toStringDebug(const UString& newLinePadding) const
{
    return "Halix::TavorinSetupDialogSettings(\n" + toString(newLinePadding) + ")";
}

} // namespace Halix
