#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

namespace Halix {

// A "depth" object of a demo file: depth test (GL_LEQUAL) and depth writes on or off.
class HALIX_3D_API DepthParam {
public:
    bool depthTest;
    bool depthWrite;

    // Both on.
    DepthParam();
    DepthParam(bool depthTest, bool depthWrite);

    // Reads {"test": bool, "write": bool}; the absent-object, not-an-object and missing-member
    // rules of ClearParam.
    static DepthParam parseAttributeAsObject(const JsonPath& params, const UString& name, bool required,
                                             const DepthParam& defaultValue);

    // "{ test=true, write=true }"
    UString toString(const UString& indent) const;
};

} // namespace Halix
