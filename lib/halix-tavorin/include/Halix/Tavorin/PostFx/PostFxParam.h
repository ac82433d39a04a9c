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
    // Where the section was read ("root.postfx") and its file, for the messages of the graph.
    UString path;
    UString fileName;

    // No nodes, output "".
    PostFxParam();
    PostFxParam(const PostFxParam& other);
    PostFxParam& operator=(const PostFxParam& other);
    ~PostFxParam();

    // Resets to empty, then reads `postfx` when it is an object; a section that is missing or of
    // another kind leaves it empty, silently, and so does "nodes" when it is not an object.
    // The members of each node that are not read are told as DemoMemberCheck says.
    void importJson(const JsonPath& postfx);
};

} // namespace Halix
