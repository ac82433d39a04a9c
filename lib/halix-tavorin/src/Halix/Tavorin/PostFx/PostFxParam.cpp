#include <Halix/Tavorin/PostFx/PostFxParam.h>

#include "Halix/Tavorin/Settings/JsonMemberPath.h"

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Settings/DemoMemberCheck.h>

#include <algorithm>

namespace Halix {

namespace {

// `name` under `at` is a string; it must be one of `buffers`.
void checkBufferName(const JsonPath& at, const UString& name, const std::vector<UString>& buffers)
{
    const UString value = at.readString(name, true, "");
    if (std::find(buffers.begin(), buffers.end(), value) != buffers.end()) {
        return;
    }
    UString known;
    for (const UString& buffer : buffers) {
        known = known + (known.isEmpty() ? "\"" : ", \"") + buffer + "\"";
    }
    const UString path = name.isEmpty() ? at.currentPath : at.currentPath + "." + name;
    DemoFileCheck::report(IllegalFormatException(
        "halix-tavorin",
        ("Unknown buffer \"" + value + "\" in field \"" + path + "\"! The buffers are " + known + ".").c_str(),
        __PRETTY_FUNCTION__, __FILE__, __LINE__, at.fileName.c_str()));
}

} // namespace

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
    std::vector<JsonPath> nodePaths;
    for (const auto& member : nodesPath.asObject("")) {
        const UString nodeName = JsonPath::toUString(member.first);
        PostFxNodeParam node;
        nodePaths.push_back(memberPath(nodesPath, member, nodeName));
        const JsonReadRecorder reads;
        node.importJson(nodePaths.back(), nodeName);
        DemoMemberCheck::warnUnknownMembers(nodePaths.back(),
                                            DemoMemberCheck::relativePaths(reads.getReads(), nodePaths.back()));
        nodes.push_back(node);
    }

    // A name that finds no buffer used to read the scene image (or, for the output, to turn
    // post-processing off) without a word: a typing mistake gave a wrong picture.
    std::vector<UString> buffers{UString("demo"), UString("feedback")};
    for (const PostFxNodeParam& node : nodes) {
        buffers.push_back(node.name);
    }
    for (const JsonPath& node : nodePaths) {
        if (node.isArray("in")) {
            for (const JsonPath& element : node.asArray("in", -1, -1).array) {
                if (element.isString("")) {
                    checkBufferName(element, "", buffers);
                }
            }
        } else if (node.isString("in")) {
            checkBufferName(node, "in", buffers);
        }
    }
    if (!output.isEmpty()) {
        checkBufferName(postfx, "output", buffers);
    }
}

} // namespace Halix
