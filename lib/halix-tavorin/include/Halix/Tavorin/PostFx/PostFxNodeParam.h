#pragma once

#include <Halix/Math/FloatKeyframes.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/PostFx/PostFxUniform.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <vector>

namespace Halix {

// One pass of the post-processing graph: a fragment shader, its input buffers by name, the demo
// time span in which it runs (an end of -1 runs to the end), its blend alpha over time and its
// uniforms.
class HALIX_TAVORIN_API PostFxNodeParam {
public:
    // The node's key in "nodes".
    UString name;
    UString frag;
    std::vector<UString> inputs;
    // The path each input was read from ("<path>.in", "<path>.in[1]").
    std::vector<UString> inputPaths;
    float start;
    float end;
    FloatKeyframes alpha;
    // In the order of their names.
    std::vector<PostFxUniform> uniforms;
    // "uniforms" was of another kind (told as a mistake): what it would have set is unknown.
    bool uniformsRefused;
    // Where the node was read ("root.postfx.nodes.<name>") and its file, for the messages of the
    // mistakes found when its shader is built.
    UString path;
    UString fileName;

    // No name, no shader, no inputs, 0 to -1, alpha 1, no uniforms.
    PostFxNodeParam();
    PostFxNodeParam(const PostFxNodeParam& other);
    PostFxNodeParam& operator=(const PostFxNodeParam& other);
    ~PostFxNodeParam();

    // Reads one member of "nodes" named `nodeName`, replacing every field.
    // "in": an array gives one input per element, an element that is not a string becoming "demo";
    // any other present value gives the single input read as a string with default "demo"; no
    // "in" gives no inputs. "uniforms" (when an object): an array member gives all its numbers (an
    // element that is not a number fails in the JSON reader), any other member one number (0 when
    // it is not a number). "uniforms" of another kind is refused (told by expectObject) and gives none.
    void importJson(const JsonPath& node, const UString& nodeName);
};

} // namespace Halix
