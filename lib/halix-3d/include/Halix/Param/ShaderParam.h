#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>

namespace Halix {

// A "shader" object of a demo file: vertex and fragment files in the demo's shader folder (""
// means the engine default) and a label for logs.
class HALIX_3D_API ShaderParam {
public:
    UString vertexShader;
    UString fragmentShader;
    UString name;

    ShaderParam() = default;
    ShaderParam(const UString& vertexShader, const UString& fragmentShader, const UString& name);

    // Reads {"vertex", "fragment", "name"}; absent gives all empty (a required one fails); the
    // not-an-object rule of ClearParam.
    static ShaderParam parseAttributeAsObject(const JsonPath& params, const UString& name, bool required);

    // "{ vertex=..., fragment=..., name=... }"
    UString toString(const UString& indent) const;
};

} // namespace Halix
