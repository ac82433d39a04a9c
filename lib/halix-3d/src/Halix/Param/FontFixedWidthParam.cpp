/*
 * Reads a fixed width font's parameters: its texture settings, plus the first code point and the
 * tab size as checked integers. The texture's picture defaults to a bundled file name when none is
 * given. parseAttributeAsObject reads the texture part first, then the counts from the same
 * object, and each keeps its current value when absent.
 */
#include <Halix/Param/FontFixedWidthParam.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonReadRecorder.h>

#include <cmath>
#include <string>

namespace Halix {

namespace {

const char* const defaultFontTexture = "font-fixed-16x16.png";

// Returns `current` for a missing or null key. Throws IllegalFormatException for a number outside
// 0..maximum or one with a fraction; e.g. tabSize 2.5 fails because floor(2.5) != 2.5.
uint64_t readCount(const JsonPath& object, const char* key, uint64_t current, double maximum)
{
    const JsonReadRecorder::Scope noted(
        object, key, false, [&] { return "integer 0.." + std::to_string(uint64_t(maximum)); },
        [&] { return std::to_string(current); });
    if (!object.isDefined(key) || object.isNull(key)) {
        return current;
    }
    // A value of another kind is warned of and keeps `current`, which is within the range.
    const double value = object.readNumberd(key, false, static_cast<double>(current));
    // The negated form also rejects NaN, which fails both comparisons.
    if (!(value >= 0.0 && value <= maximum) || std::floor(value) != value) {
        UString message("Invalid value in field \"" + object.currentPath + "." + key + "\"! Must be an integer 0..");
        message.append2(uint64_t(maximum));
        throw IllegalFormatException("halix-3d", message.c_str(), __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                     object.fileName.c_str());
    }
    return uint64_t(value);
}

} // namespace

FontFixedWidthParam::FontFixedWidthParam(const TextureParametersParam& texture, uint64_t firstCodepoint,
                                         uint64_t tabSize)
    : texture(texture)
    , firstCodepoint(firstCodepoint)
    , tabSize(tabSize)
{
    // An empty source becomes the default picture, both here and after parsing.
    if (this->texture.source.isEmpty()) {
        this->texture.source = defaultFontTexture;
    }
}

void FontFixedWidthParam::parseAttributeAsObject(const JsonPath& params, const UString& name, bool required)
{
    texture = TextureParametersParam::parseAttributeAsObject(params, name, required, texture);
    if (texture.source.isEmpty()) {
        texture.source = defaultFontTexture;
    }
    const JsonPath object = params.getAttribute(name, false);
    if (object.value == nullptr || object.value->IsNull()) {
        return;
    }
    // 1114111 is the largest Unicode code point.
    firstCodepoint = readCount(object, "firstCodepoint", firstCodepoint, 1114111.0);
    tabSize = readCount(object, "tabSize", tabSize, 1024.0);
}

UString FontFixedWidthParam::toString(const UString& indent) const
{
    UString text("{ texture=" + texture.toString(indent) + ", firstCodepoint=");
    text.append2(firstCodepoint);
    text.append(", tabSize=");
    text.append2(tabSize);
    text.append(" }");
    return text;
}

} // namespace Halix
