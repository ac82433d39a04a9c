/*
 * Holds what a clear does (which buffers, plus a colour track) and reads it from a JSON object.
 * Any member left out keeps the given default's value.
 */
#include <Halix/Param/ClearParam.h>

#include "Halix/Param/ParamReader.h"

namespace Halix {

// By default, colour and depth are cleared to opaque black.
ClearParam::ClearParam() : ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f)))
{
}

ClearParam::ClearParam(ClearFlag flag, const RgbaColorfKeyframes& color) : flag(flag), color(color) {}

ClearParam ClearParam::parseAttributeAsObject(const JsonPath& params, const UString& name, bool required,
                                              const ClearParam& defaultValue)
{
    // Flag names map to the values 0..4; numbers are accepted too, so "flag": 2 reads like
    // "Color".
    static const ParamReader::Entry names[] = {
        {"None", 0}, {"ColorDepth", 1}, {"Color", 2}, {"Depth", 3}, {"ColorDepthStencil", 4}};

    JsonPath object;
    if (!ParamReader::findObject(params, name, required, object)) {
        return defaultValue;
    }

    ClearParam param = defaultValue;
    int flag = static_cast<int>(defaultValue.flag);
    if (ParamReader::read(object, "flag", names, true, flag)) {
        param.flag = static_cast<ClearFlag>(flag);
    }
    param.color = object.readRgbaColorfKeyframes("color", false, defaultValue.color);
    return param;
}

UString ClearParam::toString(const UString& indent) const
{
    return "{ flag=" + Halix::toString(flag) + ", color=" + ParamReader::describe(color, indent) + " }";
}

} // namespace Halix
