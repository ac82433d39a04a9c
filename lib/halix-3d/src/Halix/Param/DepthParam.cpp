/*
 * Holds whether depth testing and depth writes are on, both on by default, and reads them from a
 * JSON object's "test" and "write" members.
 */
#include <Halix/Param/DepthParam.h>

#include "Halix/Param/ParamReader.h"

namespace Halix {

DepthParam::DepthParam() : DepthParam(true, true) {}

DepthParam::DepthParam(bool depthTest, bool depthWrite) : depthTest(depthTest), depthWrite(depthWrite) {}

DepthParam DepthParam::parseAttributeAsObject(const JsonPath& params, const UString& name, bool required,
                                              const DepthParam& defaultValue)
{
    JsonPath object;
    // A missing or null object yields the default unchanged, and a missing member keeps the
    // default's flag.
    if (!ParamReader::findObject(params, name, required, object)) {
        return defaultValue;
    }
    return DepthParam(object.readBool("test", false, defaultValue.depthTest),
                      object.readBool("write", false, defaultValue.depthWrite));
}

UString DepthParam::toString(const UString&) const
{
    return UString("{ test=") + (depthTest ? "true" : "false") + ", write=" + (depthWrite ? "true" : "false") + " }";
}

} // namespace Halix
