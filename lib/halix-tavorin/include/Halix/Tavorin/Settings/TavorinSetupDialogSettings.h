#pragma once

#include <Halix/Gui/ImGuiStyleHalix.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

// The "setupDialog" block of a demo file: the look of the setup window shown before the demo
// starts. Keys and fields differ for two entries: "logo" is logoFileName (relative to the demo
// file's folder) and "font" is fontFileName (relative to the GUI fonts folder; empty loads no
// font).
//
// The constructed state (empty texts, transparent black, a default theme) is not the state an
// import of an empty block gives ("Demo Setup", "splash.png", "RobotoCondensed-Regular.ttf",
// opaque black, "Start", "Cancel", the theme reader's defaults).
class HALIX_TAVORIN_API TavorinSetupDialogSettings {
public:
    UString windowTitle;
    UString logoFileName;
    UString fontFileName;
    RgbaColorf backgroundColor;
    UString startButtonText;
    UString quitButtonText;
    ImGuiStyleHalix style;

    TavorinSetupDialogSettings();
    TavorinSetupDialogSettings(const TavorinSetupDialogSettings& other);
    // The source's texts are left empty.
    TavorinSetupDialogSettings(TavorinSetupDialogSettings&& other);
    TavorinSetupDialogSettings& operator=(const TavorinSetupDialogSettings& other);
    TavorinSetupDialogSettings& operator=(TavorinSetupDialogSettings&& other);
    ~TavorinSetupDialogSettings();

    // `setupDialog` is the block's own path (its value may be absent). Replaces every field: a
    // key that is missing or of another JSON type takes its import default. A malformed
    // "backgroundColor" array and the theme reader's failures throw; the fields read before keep
    // their new values.
    void importJson(const JsonPath& setupDialog);
    // A new object owned by the caller, with the theme under "style". The background colour
    // carries its alpha only when it is not 1, so opaque colours are written as they were read.
    JSONValue* exportJson() const;
    // One line per field except the theme, no commas, the colour quoted.
    UString toString(const UString& newLinePadding) const;
    // "Halix::TavorinSetupDialogSettings(\n" + toString + ")".
    UString toStringDebug(const UString& newLinePadding) const;
};

} // namespace Halix
