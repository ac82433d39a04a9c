/*
 * Reads one scene light from its JSON object and falls back to a fixed default for each absent
 * member. The type string picks a point light, which reads a keyframed position, or a directional
 * light, which reads a keyframed direction. Both kinds share the colour track and the ambient and
 * specular factors. Attenuation is read only when it is given, and hasAttenuation records whether
 * it was.
 */
#include <Halix/Tavorin/Scene/SceneLightParam.h>

#include <Halix/System/JsonReadRecorder.h>

#include <cctype>
#include <string>

namespace Halix {

namespace {

const Vector3f defaultPointPosition(0.0f, 5.0f, 5.0f);
const Vector3f defaultDirection(-0.4f, -0.9f, -0.5f);
const RgbaColorf defaultColor(1.0f, 1.0f, 1.0f, 1.0f);
const float defaultAmbient = 0.35f;
const float defaultSpecular = 0.4f;
const Vector3f defaultAttenuation(1.0f, 0.09f, 0.032f);

// ASCII case folding only: the type names are ASCII, and other bytes must not match.
bool equalsIgnoringAsciiCase(const UString& text, const char* expected)
{
    const char* bytes = text.c_str();
    for (; *bytes != '\0' && *expected != '\0'; ++bytes, ++expected) {
        if (std::tolower(static_cast<unsigned char>(*bytes)) != *expected) {
            return false;
        }
    }
    return *bytes == '\0' && *expected == '\0';
}

} // namespace

SceneLightParam::SceneLightParam()
    : type(SceneLightType::Directional), positionOrDirection(defaultDirection), color(defaultColor),
      ambient(defaultAmbient), specular(defaultSpecular), hasAttenuation(false), attenuation(defaultAttenuation)
{
}

SceneLightParam::SceneLightParam(const SceneLightParam& other) = default;

SceneLightParam& SceneLightParam::operator=(const SceneLightParam& other) = default;

SceneLightParam::~SceneLightParam() = default;

void SceneLightParam::importJson(const JsonPath& light)
{
    // Any type other than "point" in any case, a misspelt one included, reads as directional.
    type = equalsIgnoringAsciiCase(light.readString("type", false, "directional"), "point")
               ? SceneLightType::Point
               : SceneLightType::Directional;
    if (light.isDefined("type") && !light.isNull("type") && !light.isString("type")) {
        // A type of another kind is warned of with its default: the member the other type reads
        // is not told again as unread.
        const char* other = type == SceneLightType::Point ? "direction" : "position";
        const JsonReadRecorder::Scope noted(light, other, false, "vector [x, y, z] track",
                                            [] { return std::string(); });
    }
    if (type == SceneLightType::Point) {
        positionOrDirection =
            light.readVector3fKeyframes("position", false, Vector3fKeyframes(defaultPointPosition));
    } else {
        positionOrDirection = light.readVector3fKeyframes("direction", false, Vector3fKeyframes(defaultDirection));
    }
    color = light.readRgbaColorfKeyframes("color", false, RgbaColorfKeyframes(defaultColor));
    ambient = light.readNumberf("ambient", false, defaultAmbient);
    specular = light.readNumberf("specular", false, defaultSpecular);
    // Kept apart from the value so the registry can tell a given attenuation from the default and
    // use its own constants when none was given.
    hasAttenuation = light.isDefined("attenuation");
    attenuation = hasAttenuation ? light.readVector3fArrayFormat("attenuation", false, defaultAttenuation)
                                 : defaultAttenuation;
}

} // namespace Halix
