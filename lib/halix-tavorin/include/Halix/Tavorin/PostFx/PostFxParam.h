#pragma once

#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/PostFx/PostFxNodeParam.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <vector>

namespace Halix {

// The demo file's "postfx" section: the passes of the post-processing graph and the name of the
// buffer that is shown.
class HALIX_TAVORIN_API PostFxParam {
public:
    // In the order of their names, whatever their order in the file.
    std::vector<PostFxNodeParam> nodes;
    UString output;
    // The nodes refused for being of another kind than an object (their mistake told in a check):
    // a name that names one is not told again as naming no buffer.
    std::vector<UString> refusedNodes;
    // Where the section was read ("root.postfx") and its file, for the messages of the graph.
    UString path;
    UString fileName;

    // No nodes, output "".
    PostFxParam();
    PostFxParam(const PostFxParam& other);
    PostFxParam& operator=(const PostFxParam& other);
    ~PostFxParam();

    // Resets to empty, then reads `postfx` when it is an object; a section that is missing or of
    // another kind leaves it empty, silently; "nodes" that is not an object leaves it empty with a
    // WARNING, and a node that is not an object ("tint.330.frag") is refused (JsonMistakes).
    // The members of each node that are not read are told as DemoMemberCheck says.
    void importJson(const JsonPath& postfx);
};

} // namespace Halix
