/*
 * Reads a post-effect description from JSON: its output name and one PostFxNodeParam per member of
 * the "nodes" object, each given that member's key as its name.
 */
#include <Halix/Tavorin/PostFxParam.h>

namespace Halix {

PostFxParam::PostFxParam() = default;

PostFxParam::PostFxParam(const PostFxParam& other) = default;

PostFxParam& PostFxParam::operator=(const PostFxParam& other) = default;

PostFxParam::~PostFxParam() = default;

void PostFxParam::importJson(const JsonPath& postfx)
{
    // Cleared first, so input that is not an object, or has no "nodes" object, leaves no values
    // from an earlier import.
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
        const UString nodeName(member.first);
        PostFxNodeParam node;
        node.importJson(nodesPath.getAttribute(nodeName, false), nodeName);
        nodes.push_back(node);
    }
}

} // namespace Halix
