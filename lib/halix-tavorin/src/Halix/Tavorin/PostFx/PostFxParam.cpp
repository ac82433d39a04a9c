#include <Halix/Tavorin/PostFx/PostFxParam.h>

#include "Halix/Tavorin/Settings/JsonMemberPath.h"

namespace Halix {

PostFxParam::PostFxParam() = default;

PostFxParam::PostFxParam(const PostFxParam& other) = default;

PostFxParam& PostFxParam::operator=(const PostFxParam& other) = default;

PostFxParam::~PostFxParam() = default;

void PostFxParam::importJson(const JsonPath& postfx)
{
    nodes.clear();
    output = UString();
    if (!postfx.isObject("")) {
        return;
    }
    output = postfx.readString("output", false, "");
    if (!postfx.isObject("nodes")) {
        return;
    }
    const JsonPath nodesPath = postfx.getAttribute("nodes", false);
    for (const auto& member : nodesPath.asObject("")) {
        const UString nodeName = JsonPath::toUString(member.first);
        PostFxNodeParam node;
        node.importJson(memberPath(nodesPath, member, nodeName), nodeName);
        nodes.push_back(node);
    }
}

} // namespace Halix
