/*
 * Reads the settings of one texture from a JSON object, taking each field from a default when it
 * is absent or null. Enum fields go through readName, which matches the text against the GL
 * constant names that toString gives and records each read key with its allowed names and default.
 * A value of the wrong JSON type throws, while an unknown name is passed to JsonMistakes::refuse
 * and the field keeps its default. The fields are read in order: source, id, pixel format,
 * filters, then both wrap styles.
 */
#include <Halix/Gpu/TextureParametersParam.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonMistakes.h>
#include <Halix/System/JsonReadRecorder.h>

#include <initializer_list>
#include <string>

namespace Halix {

namespace {

// Reads `key` as one of `values` (their names through toString); absent keeps `current`.
template <typename E>
E readName(const JsonPath& object, const char* key, E current, std::initializer_list<E> values)
{
    // The first lambda describes the allowed names: for MagFilter's two values it yields "name:
    // GL_NEAREST | GL_LINEAR", because the separator is added only once kind is longer than its
    // six-character prefix. The second lambda gives the default as a quoted name.
    const JsonReadRecorder::Scope noted(
        object, key, false,
        [&] {
            std::string kind = "name: ";
            for (E value : values) {
                kind += std::string(kind.size() > 6 ? " | " : "") + toString(value).c_str();
            }
            return kind;
        },
        [&] { return "\"" + std::string(toString(current).c_str()) + "\""; });
    // Absent and null both keep the caller's value, so a null in JSON cannot reset a field.
    if (!object.isDefined(key) || object.isNull(key)) {
        return current;
    }
    // A non-string leaves text empty, and every toString result is non-empty, so that case always
    // falls through to the error path.
    const UString text = object.isString(key) ? object.readString(key, false, "") : UString();
    for (E value : values) {
        if (toString(value) == text) {
            return value;
        }
    }
    const bool named = object.isString(key);
    // Example: an unknown string under path "scene.tex" at key "minFilter" gives: Unknown value
    // "GL_FOO" at "scene.tex.minFilter"! Allowed values: GL_NEAREST, GL_LINEAR, and so on.
    UString message = named ? "Unknown value \"" + text + "\"" : UString("Expected a name");
    message.append(" at \"" + object.currentPath + "." + key + "\"! Allowed values: ");
    bool first = true;
    for (E value : values) {
        message.append(first ? "" : ", ");
        message.append(toString(value));
        first = false;
    }
    const IllegalFormatException mistake("halix-3d", message.c_str(), __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                         object.fileName.c_str());
    // A value of the wrong JSON type always throws here; only a string that names no allowed value
    // goes on to refuse.
    if (!named) {
        throw mistake;
    }
    // An unknown name keeps `current`; a check lists it and reads on.
    JsonMistakes::refuse(mistake);
    return current;
}

} // namespace

TextureParametersParam TextureParametersParam::parseAttributeAsObject(const JsonPath& params, const UString& name,
                                                                      bool required,
                                                                      const TextureParametersParam& defaultValue)
{
    const JsonReadRecorder::Scope noted(
        params, name, required, "object", [] { return std::string("{}"); }, JsonReadRecorder::Shape::Object);
    const JsonPath object = params.getAttribute(name, required);
    // If the object is missing or null and required, it is handed to readObject with required set,
    // so its absence is reported there. Otherwise, and if that call returns, the whole default is
    // used.
    if (object.value == nullptr || object.value->IsNull()) {
        if (required) {
            params.readObject(name, true);
        }
        return defaultValue;
    }
    object.asObject("");

    // Starting from the default keeps any field not read below as it was given.
    TextureParametersParam param = defaultValue;
    // source is required exactly when the object is, while id is always optional.
    param.source = object.readString("source", required, defaultValue.source);
    param.id = object.readString("id", false, defaultValue.id);
    // DepthComponent is left out of the allowed list, so JSON can only choose Auto, GL_RGB or
    // GL_RGBA.
    param.pixelFormat = readName(object, "pixelFormat", defaultValue.pixelFormat,
                                 {TexturePixelFormat::Auto, TexturePixelFormat::Rgb, TexturePixelFormat::Rgba});
    param.minFilter = readName(object, "minFilter", defaultValue.minFilter,
                               {MinFilter::Nearest, MinFilter::Linear, MinFilter::NearestMipmapNearest,
                                MinFilter::LinearMipmapNearest, MinFilter::NearestMipmapLinear,
                                MinFilter::LinearMipmapLinear});
    param.magFilter = readName(object, "magFilter", defaultValue.magFilter, {MagFilter::Nearest, MagFilter::Linear});
    // One list serves both wrap axes, so S and T accept the same three names.
    const std::initializer_list<WrapStyle> wraps = {WrapStyle::Repeat, WrapStyle::ClampToEdge,
                                                    WrapStyle::MirroredRepeat};
    param.wrapS = readName(object, "wrapS", defaultValue.wrapS, wraps);
    param.wrapT = readName(object, "wrapT", defaultValue.wrapT, wraps);
    return param;
}

// The argument is unused; the output lists source, id and the five enum names, but not
// flipVertically.
UString TextureParametersParam::toString(const UString&) const
{
    return "{ source=" + source + ", id=" + id + ", pixelFormat=" + Halix::toString(pixelFormat) +
           ", minFilter=" + Halix::toString(minFilter) + ", magFilter=" + Halix::toString(magFilter) +
           ", wrapS=" + Halix::toString(wrapS) + ", wrapT=" + Halix::toString(wrapT) + " }";
}

} // namespace Halix
