#pragma once

#include <Halix/Math/RgbaColorfKeyframes.h>
#include <Halix/Render/ClearFlag.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

namespace Halix {

// A "clear" object of a demo file: what to clear and the (animated) clear colour.
class HALIX_3D_API ClearParam {
public:
    ClearFlag flag;
    RgbaColorfKeyframes color;

    // Colour and depth, one key of opaque black.
    ClearParam();
    ClearParam(ClearFlag flag, const RgbaColorfKeyframes& color);

    // Reads {"flag": name or 0..4, "color": colour track}. An absent object gives the default (a
    // required one fails); a value that is not an object fails with "Expected object"; missing
    // members keep the default's. An unknown flag name or number, or a flag of another kind,
    // throws IllegalFormatException listing the names.
    static ClearParam parseAttributeAsObject(const JsonPath& params, const UString& name, bool required,
                                             const ClearParam& defaultValue);

    // "{ flag=ColorDepth, color=... }"
    UString toString(const UString& indent) const;
};

} // namespace Halix
