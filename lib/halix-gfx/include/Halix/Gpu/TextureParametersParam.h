#pragma once

#include <Halix/Gpu/TextureParameters.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

namespace Halix {

// A "texture" object of a demo file: the file, an id and the sampling. A plain copyable record.
class HALIX_GFX_API TextureParametersParam {
public:
    // Relative to the demo's textures folder.
    UString source;
    // Also the sampler name of shader channels; "" means "texture".
    UString id;
    TexturePixelFormat pixelFormat = TexturePixelFormat::Auto;
    MinFilter minFilter = MinFilter::Linear;
    MagFilter magFilter = MagFilter::Linear;
    WrapStyle wrapS = WrapStyle::ClampToEdge;
    WrapStyle wrapT = WrapStyle::ClampToEdge;

    TextureParametersParam() = default;

    // Reads the object `name` of `params` ("source", "id", "pixelFormat", "minFilter", "magFilter",
    // "wrapS", "wrapT"); missing members keep the default's values and an absent object gives the
    // default (a required one fails). A value that is not an object fails with the JSON layer's
    // "Expected object"; "source" is required when the object is. Names are case-sensitive; an
    // unknown one is refused through JsonMistakes (thrown, or listed by a check and the default
    // kept) as IllegalFormatException (component "halix-3d") listing the accepted names with the
    // member's path; a member of another kind than a string throws it.
    static TextureParametersParam parseAttributeAsObject(const JsonPath& params, const UString& name, bool required,
                                                         const TextureParametersParam& defaultValue);

    // "{ source=..., id=..., pixelFormat=..., minFilter=..., magFilter=..., wrapS=..., wrapT=... }"
    UString toString(const UString& indent) const;
};

} // namespace Halix
