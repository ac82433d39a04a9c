#pragma once

#include <Halix/Math/RgbaColorfKeyframes.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Math/Vector3Keyframes.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>

namespace Halix {

enum class SceneLightType : std::uint8_t {
    Directional = 0,
    Point = 1,
};

// One light of a scene in the demo file's "scenes" section. The tracks are sampled with the
// absolute demo time by the scene registry.
class HALIX_TAVORIN_API SceneLightParam {
public:
    SceneLightType type;
    // The "position" of a point light or the "direction" of a directional light; the other key
    // is ignored.
    Vector3fKeyframes positionOrDirection;
    RgbaColorfKeyframes color;
    float ambient;
    float specular;
    // Whether the file gave "attenuation"; attenuation holds the default (1, 0.09, 0.032) when not.
    bool hasAttenuation;
    Vector3f attenuation;

    // A directional light with every default: direction (-0.4, -0.9, -0.5), white, ambient 0.35,
    // specular 0.4, no attenuation given.
    SceneLightParam();
    SceneLightParam(const SceneLightParam& other);
    SceneLightParam& operator=(const SceneLightParam& other);
    ~SceneLightParam();

    // Reads one element of a scene's "lights" array, assigning every field. "type" is "point" in
    // any letter case for a point light; any other text, or none, gives a directional light. A
    // point light's default position is (0, 5, 5). Malformed tracks and a malformed "attenuation"
    // fail in the JSON readers.
    void importJson(const JsonPath& light);
};

} // namespace Halix
