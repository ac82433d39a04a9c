/*
 * Reads a shader description (vertex, fragment and name strings) from a named JSON object and
 * formats it back as text; an absent or null object gives a default-constructed ShaderParam.
 */
#include <Halix/Param/ShaderParam.h>

#include "Halix/Param/ParamReader.h"

namespace Halix {

ShaderParam::ShaderParam(const UString& vertexShader, const UString& fragmentShader, const UString& name)
    : vertexShader(vertexShader), fragmentShader(fragmentShader), name(name)
{
}

ShaderParam ShaderParam::parseAttributeAsObject(const JsonPath& params, const UString& name, bool required)
{
    JsonPath object;
    if (!ParamReader::findObject(params, name, required, object)) {
        return ShaderParam();
    }
    // Each member is optional and falls back to an empty string.
    return ShaderParam(object.readString("vertex", false, ""), object.readString("fragment", false, ""),
                       object.readString("name", false, ""));
}

UString ShaderParam::toString(const UString&) const
{
    return "{ vertex=" + vertexShader + ", fragment=" + fragmentShader + ", name=" + name + " }";
}

} // namespace Halix
