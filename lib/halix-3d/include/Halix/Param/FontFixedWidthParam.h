#pragma once

#include <Halix/Gpu/TextureParametersParam.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>

#include <cstdint>

namespace Halix {

// The "fontFixedWidth" object: the font texture ("source", "minFilter", "magFilter" as a
// "texture" object), the code point of the top-left cell ("firstCodepoint", default 0) and the
// tab width in cells ("tabSize", default 4). A plain copyable record.
class HALIX_3D_API FontFixedWidthParam {
public:
    TextureParametersParam texture;
    uint64_t firstCodepoint;
    uint64_t tabSize;

    // An empty texture source becomes "font-fixed-16x16.png", the layer's default font texture.
    FontFixedWidthParam(const TextureParametersParam& texture, uint64_t firstCodepoint, uint64_t tabSize);

    // Updates from the object `name`; absent members keep their values. A code point or tab size
    // that is negative, not an integer or above 0x10FFFF (tab: 1024) -> IllegalFormatException
    // naming the member's path.
    void parseAttributeAsObject(const JsonPath& params, const UString& name, bool required);
    UString toString(const UString& indent) const;
};

} // namespace Halix
