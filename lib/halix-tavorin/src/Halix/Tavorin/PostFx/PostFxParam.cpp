#include <Halix/Tavorin/PostFx/PostFxParam.h>

#include "Halix/Tavorin/Settings/JsonMemberPath.h"

#include <Halix/Tavorin/Settings/DemoMemberCheck.h>

namespace Halix {

PostFxParam::PostFxParam() = default;

PostFxParam::PostFxParam(const PostFxParam& other) = default;

PostFxParam& PostFxParam::operator=(const PostFxParam& other) = default;

PostFxParam::~PostFxParam() = default;

void PostFxParam::importJson(const JsonPath& postfx)
{
    nodes.clear();
    output = UString();
    path = UString();
    fileName = UString();
    if (!postfx.isObject("")) {
        return;
    }
    path = postfx.currentPath;
    fileName = postfx.fileName;
    output = postfx.readString("output", false, "");
    if (!postfx.isObject("nodes")) {
        return;
    }
    const JsonPath nodesPath = postfx.getAttribute("nodes", false);
    for (const auto& member : nodesPath.asObject("")) {
        const UString nodeName = JsonPath::toUString(member.first);
        PostFxNodeParam node;
        const JsonPath nodePath = memberPath(nodesPath, member, nodeName);
        const JsonReadRecorder reads;
        node.importJson(nodePath, nodeName);
        DemoMemberCheck::warnUnknownMembers(nodePath, DemoMemberCheck::relativePaths(reads.getReads(), nodePath));
        nodes.push_back(node);
    }
}

} // namespace Halix
