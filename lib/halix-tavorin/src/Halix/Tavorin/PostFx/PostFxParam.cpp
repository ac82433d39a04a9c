/*
 * Reads a post-processing setup from a JSON object: the name of the output buffer and a list of
 * named nodes. importJson first resets every field, so input that is not an object leaves the
 * setup empty. A "nodes" member that is not an object gives no nodes, with a warning unless it is
 * null. Each node is read by PostFxNodeParam::importJson while a JsonReadRecorder notes its reads,
 * and any member it did not read is then warned about.
 */
#include <Halix/Tavorin/PostFx/PostFxParam.h>

#include <Halix/System/Logger.h>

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
    refusedNodes.clear();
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
        const JSONValue* given = postfx.readValue("nodes", false);
        if (given != nullptr && !given->IsNull()) {
            // Worded as the readers' warning of a member of another kind.
            LOG_WARNING("halix-tavorin", "\"" << fileName.c_str() << "\": " << path.c_str() << ".nodes is "
                                               << (given->IsArray() ? "an array" : "not an object")
                                               << ", expected an object of named nodes; using the default {} (no "
                                                  "post-processing)");
        }
        return;
    }
    const JsonPath nodesPath = postfx.getAttribute("nodes", false);
    for (const auto& member : nodesPath.asObject("")) {
        const UString nodeName = JsonPath::toUString(member.first);
        PostFxNodeParam node;
        const JsonPath nodePath = memberPath(nodesPath, member, nodeName);
        if (!nodePath.expectObject("")) {
            // Kept by name so that an input or output naming this node is not reported as an
            // unknown buffer.
            refusedNodes.push_back(nodeName);
            continue;
        }
        const JsonReadRecorder reads;
        node.importJson(nodePath, nodeName);
        DemoMemberCheck::warnUnknownMembers(nodePath, DemoMemberCheck::relativePaths(reads.getReads(), nodePath));
        nodes.push_back(node);
    }
}

} // namespace Halix
