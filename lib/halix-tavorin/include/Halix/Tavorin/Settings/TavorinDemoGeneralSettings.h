#pragma once

#include <Halix/Image/AspectRatio.h>
#include <Halix/Image/PixelAspectRatio.h>
#include <Halix/Image/RgbaColorf.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

// The "general" block of a demo file: descriptive texts, music and beats files (names inside the
// music folder), the picture's aspect ratios, the letterbox border colour, the record frame rate,
// the length and whether the demo loops.
class HALIX_TAVORIN_API TavorinDemoGeneralSettings {
public:
    UString name;
    UString version;
    UString authors;
    UString musicFileName;
    // Empty: the demo has no beats file.
    UString beatsFileName;
    // A value of 0 (the default, with an empty name) means that none is set.
    AspectRatio contentAspectRatio;
    PixelAspectRatio pixelAspectRatio;
    RgbaColorf borderColor;
    // Frames per second; no range check.
    double targetFps;
    // Seconds; no range check.
    double duration;
    bool loop;

    // "", "", "", "test.mp3", "", no content ratio, "1:1", opaque black, 60, 180, false.
    TavorinDemoGeneralSettings();
    TavorinDemoGeneralSettings(const TavorinDemoGeneralSettings& other);
    // The source's texts are left empty.
    TavorinDemoGeneralSettings(TavorinDemoGeneralSettings&& other);
    TavorinDemoGeneralSettings& operator=(const TavorinDemoGeneralSettings& other);
    TavorinDemoGeneralSettings& operator=(TavorinDemoGeneralSettings&& other);
    ~TavorinDemoGeneralSettings();

    // Assigns every field: a key that is missing or of another JSON type gives the field's default,
    // whatever it held before. Only a malformed aspect-ratio text or colour array throws; the
    // fields read before it keep their new values.
    void importJson(const JsonPath& general);
    // A new object owned by the caller. The border colour carries its alpha only when it is not 1,
    // so a file with an opaque colour is written as it was read.
    JSONValue* exportJson() const;
    UString toString(const UString& newLinePadding) const;
    // "Halix::TavorinDemoGeneralSettings(\n" + toString + ")".
    UString toStringDebug(const UString& newLinePadding) const;
};

} // namespace Halix
