/*
 * Converts the texture enums to the names of their GL constants through small lookup tables, tells
 * which values those tables know, and holds the settings of one texture. The toString and isValid
 * overloads share one linear search per table, so a value missing from a table prints as "Unknown
 * value" and counts as invalid. TextureParameters can be built from parsed settings, compares its
 * sampling state without the id, and prints itself through the same enum names.
 */
#include <Halix/Gpu/TextureParameters.h>

#include <Halix/Gpu/TextureParametersParam.h>

namespace Halix {

namespace {

// Pairs an enum value with its printed name; each table below is an array of these, searched in
// order.
template <typename E>
struct Name {
    E value;
    const char* text;
};

const Name<TexturePixelFormat> pixelFormatNames[] = {{TexturePixelFormat::Auto, "Auto"},
                                                     {TexturePixelFormat::DepthComponent, "GL_DEPTH_COMPONENT"},
                                                     {TexturePixelFormat::Rgb, "GL_RGB"},
                                                     {TexturePixelFormat::Rgba, "GL_RGBA"}};
const Name<MinFilter> minFilterNames[] = {{MinFilter::Nearest, "GL_NEAREST"},
                                          {MinFilter::Linear, "GL_LINEAR"},
                                          {MinFilter::NearestMipmapNearest, "GL_NEAREST_MIPMAP_NEAREST"},
                                          {MinFilter::LinearMipmapNearest, "GL_LINEAR_MIPMAP_NEAREST"},
                                          {MinFilter::NearestMipmapLinear, "GL_NEAREST_MIPMAP_LINEAR"},
                                          {MinFilter::LinearMipmapLinear, "GL_LINEAR_MIPMAP_LINEAR"}};
const Name<MagFilter> magFilterNames[] = {{MagFilter::Nearest, "GL_NEAREST"}, {MagFilter::Linear, "GL_LINEAR"}};
const Name<WrapStyle> wrapStyleNames[] = {{WrapStyle::Repeat, "GL_REPEAT"},
                                          {WrapStyle::ClampToEdge, "GL_CLAMP_TO_EDGE"},
                                          {WrapStyle::MirroredRepeat, "GL_MIRRORED_REPEAT"}};

// Scans the table linearly and returns the first matching text, or nullptr when the value is
// absent, which isValid reads as invalid.
template <typename E, size_t N>
const char* find(const Name<E> (&names)[N], E value)
{
    for (const Name<E>& name : names) {
        if (name.value == value) {
            return name.text;
        }
    }
    return nullptr;
}

// Turns a failed lookup into the text "Unknown value" instead of a null pointer, so printing never
// needs its own check.
template <typename E, size_t N>
UString nameOf(const Name<E> (&names)[N], E value)
{
    const char* text = find(names, value);
    return text != nullptr ? UString(text) : UString("Unknown value");
}

} // namespace

UString toString(TexturePixelFormat format) { return nameOf(pixelFormatNames, format); }
UString toString(MinFilter filter) { return nameOf(minFilterNames, filter); }
UString toString(MagFilter filter) { return nameOf(magFilterNames, filter); }
UString toString(WrapStyle style) { return nameOf(wrapStyleNames, style); }
bool isValid(TexturePixelFormat format) { return find(pixelFormatNames, format) != nullptr; }
bool isValid(MinFilter filter) { return find(minFilterNames, filter) != nullptr; }
bool isValid(MagFilter filter) { return find(magFilterNames, filter) != nullptr; }
bool isValid(WrapStyle style) { return find(wrapStyleNames, style) != nullptr; }

// True only for the four filters that sample mipmap levels; GL_NEAREST and GL_LINEAR give false.
bool usesMipmaps(MinFilter filter)
{
    return filter == MinFilter::NearestMipmapNearest || filter == MinFilter::LinearMipmapNearest ||
           filter == MinFilter::NearestMipmapLinear || filter == MinFilter::LinearMipmapLinear;
}

TextureParameters::TextureParameters(const UString& id, TexturePixelFormat pixelFormat, MinFilter minFilter,
                                     MagFilter magFilter, WrapStyle wrapS, WrapStyle wrapT, bool flipVertically)
    : id(id)
    , pixelFormat(pixelFormat)
    , minFilter(minFilter)
    , magFilter(magFilter)
    , wrapS(wrapS)
    , wrapT(wrapT)
    , flipVertically(flipVertically)
{
}

// An empty id becomes "texture", and flipVertically is always false here because it is not taken
// from param.
TextureParameters::TextureParameters(const TextureParametersParam& param)
    : TextureParameters(param.id.isEmpty() ? UString("texture") : param.id, param.pixelFormat, param.minFilter,
                        param.magFilter, param.wrapS, param.wrapT, false)
{
}

// Compares every field except id, so two textures with different ids but equal format, filters,
// wrapping and flip count as sampling alike.
bool TextureParameters::isSameSampling(const TextureParameters& other) const
{
    return pixelFormat == other.pixelFormat && minFilter == other.minFilter && magFilter == other.magFilter &&
           wrapS == other.wrapS && wrapT == other.wrapT && flipVertically == other.flipVertically;
}

// Example output: "{ id=sky, pixelFormat=GL_RGB, minFilter=GL_LINEAR, magFilter=GL_LINEAR,
// wrapS=GL_REPEAT, wrapT=GL_REPEAT, flipVertically=false }".
UString TextureParameters::toString() const
{
    return "{ id=" + id + ", pixelFormat=" + Halix::toString(pixelFormat) + ", minFilter=" +
           Halix::toString(minFilter) + ", magFilter=" + Halix::toString(magFilter) + ", wrapS=" +
           Halix::toString(wrapS) + ", wrapT=" + Halix::toString(wrapT) +
           ", flipVertically=" + (flipVertically ? "true" : "false") + " }";
}

} // namespace Halix
