#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <cstdint>

namespace Halix {

class TextureParametersParam;

// The values are OpenGL's own enumerants, so callers may pass GL constants converted to these
// types. A value outside its list is refused when a texture is made.
enum class TexturePixelFormat : uint32_t { Auto = 0, DepthComponent = 0x1902, Rgb = 0x1907, Rgba = 0x1908 };
enum class MinFilter : uint32_t {
    Nearest = 0x2600,
    Linear = 0x2601,
    NearestMipmapNearest = 0x2700,
    LinearMipmapNearest = 0x2701,
    NearestMipmapLinear = 0x2702,
    LinearMipmapLinear = 0x2703
};
enum class MagFilter : uint32_t { Nearest = 0x2600, Linear = 0x2601 };
enum class WrapStyle : uint32_t { Repeat = 0x2901, ClampToEdge = 0x812F, MirroredRepeat = 0x8370 };

// Names as demo files write them ("Auto", "GL_RGB", "GL_LINEAR_MIPMAP_LINEAR", "GL_REPEAT", ...);
// "Unknown value" for a number outside the list.
HALIX_GFX_API UString toString(TexturePixelFormat format);
HALIX_GFX_API UString toString(MinFilter filter);
HALIX_GFX_API UString toString(MagFilter filter);
HALIX_GFX_API UString toString(WrapStyle style);
HALIX_GFX_API bool isValid(TexturePixelFormat format);
HALIX_GFX_API bool isValid(MinFilter filter);
HALIX_GFX_API bool isValid(MagFilter filter);
HALIX_GFX_API bool isValid(WrapStyle style);
// True for the four minifying filters that sample mipmaps.
HALIX_GFX_API bool usesMipmaps(MinFilter filter);

// How a texture is stored and sampled. A plain copyable record. `flipVertically` is kept and
// reported but never applied: every picture is uploaded top row first.
struct HALIX_GFX_API TextureParameters {
    UString id;
    TexturePixelFormat pixelFormat = TexturePixelFormat::Auto;
    MinFilter minFilter = MinFilter::Linear;
    MagFilter magFilter = MagFilter::Linear;
    WrapStyle wrapS = WrapStyle::ClampToEdge;
    WrapStyle wrapT = WrapStyle::ClampToEdge;
    bool flipVertically = false;

    TextureParameters() = default;
    TextureParameters(const UString& id, TexturePixelFormat pixelFormat, MinFilter minFilter, MagFilter magFilter,
                      WrapStyle wrapS, WrapStyle wrapT, bool flipVertically);
    // The id of the parameter object ("texture" when it is empty) and its sampling.
    explicit TextureParameters(const TextureParametersParam& param);

    // Equal sampling and format; the id is a label and does not count.
    bool isSameSampling(const TextureParameters& other) const;
    // "{ id=..., pixelFormat=GL_RGBA, minFilter=..., magFilter=..., wrapS=..., wrapT=..., flipVertically=false }"
    UString toString() const;
};

} // namespace Halix
