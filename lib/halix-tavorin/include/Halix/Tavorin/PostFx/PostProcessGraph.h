#pragma once

#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/PostFx/PostFxNodeParam.h>
#include <Halix/Tavorin/PostFx/PostFxParam.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Halix {

class DemoPaths;
class Fbo;
class IWindowOpengl;
class ShaderProgram;
class Texture;
class Vao;

// Full-screen shader passes over the frame the player has just rendered into the scene buffer.
// Each node draws into a buffer of its own and reads its inputs by name: "demo" (the scene
// image), "feedback" (the previous frame's result) or another node's image of this frame; an input
// naming none of these, or a node that has not run yet in this frame, reads the scene image. The
// output node's image is copied back into the scene buffer (and into the feedback buffer when any
// node reads "feedback"). Every shader pass gets the beat clock's state as uniforms.
//
// A shader pass sets iResolution as its shader declares it: vec2 (width, height), or vec3 with
// z = 1 as a shader part's. An input read from the file or an output that names no buffer, a
// uniform the pass cannot set as declared, and a uniform of a node's "uniforms" that its shader
// does not declare, are mistakes of the demo: create() fails (a check notes them and goes on).
//
// Nodes run in dependency order: a node runs after the nodes that it names, as far as possible;
// nodes caught in a cycle run after all others, in name order. A node outside its active window,
// or without a fragment shader, copies its first input (the scene image when it has none).
//
// Main thread only, with the window's context current. All buffers, programs and the quad are
// made in create(); apply() makes no GL objects and allocates nothing. The graph logs nothing of
// its own.
class HALIX_TAVORIN_API PostProcessGraph {
public:
    // Not created: no window, no nodes, empty output name.
    PostProcessGraph();
    // destroy().
    ~PostProcessGraph();
    PostProcessGraph(const PostProcessGraph&) = delete;
    PostProcessGraph& operator=(const PostProcessGraph&) = delete;

    // Builds the graph of `param` on `window`: the quad, the pass-through program (engine shader
    // folder of `paths`), one buffer "postfx/node/<name>" per node with its program (the node's
    // "frag" in the demo's shader folder, as written), and "postfx/feedback" when any node reads
    // "feedback", and "postfx/output" and "postfx/output/other" for the result, written in turn.
    // Every buffer is cleared to transparent black when made, so a first-frame
    // "feedback" input reads black. Without nodes or without an output name nothing is built and
    // the graph stays not created. A graph that is already created is destroyed first.
    // Shader and frame-buffer failures propagate (a missing shader file throws
    // FileNotFoundException naming it); the graph is then left destroyed.
    void create(IWindowOpengl& window, const PostFxParam& param, const DemoPaths* paths);

    // Runs every node at demo time `time` (seconds) on `sceneFbo` (the parts' drawing of this
    // frame, the input "demo"; it must not be bound and is left as it is) and returns the buffer
    // that holds the output's image: one of the graph's two output buffers, the other one each
    // time (the last frame stays in the one not written), or `sceneFbo` itself when the
    // output is "demo" or the graph is not created (then nothing is done). Leaves depth test and
    // depth writes off, blending off (equation add) and polygons filled.
    Fbo& apply(IWindowOpengl& window, Fbo& sceneFbo, float time);
    // The buffer apply() leaves the frame in, for the scene buffer `sceneFbo`.
    Fbo& getFrame(Fbo& sceneFbo) const;
    // True when the frame getFrame(sceneFbo) holds stays unchanged through the next apply() (it is
    // in an output buffer, and the next frame goes to the other); false when the frame is
    // `sceneFbo`, which the next frame's parts draw into.
    bool keepsFrameThroughNextApply(Fbo& sceneFbo) const;

    // Resizes every node buffer, the feedback and the output buffer to the window's render resolution.
    void onResize();

    // Gives every buffer back to the window's resource manager and releases the programs and the
    // quad; harmless on a graph that is not created. A destroyed graph can be created again.
    void destroy();

    bool isCreated() const;
    // Exchanges everything (created or not) with `other`: a graph built aside takes the place of
    // this one at once.
    void swap(PostProcessGraph& other);

    // The execution order of `nodes` as indices into it: repeated passes over the pending nodes in
    // list order place each node whose every input is "demo", "feedback", a name of no node, or a
    // node already placed; when a pass places nothing, the rest follow in list order.
    static std::vector<std::size_t> dependencyOrder(const std::vector<PostFxNodeParam>& nodes);

    // A node runs its shader at `time` when `end` is not greater than `start` (always active) or
    // when start <= time <= end.
    static bool isActive(float start, float end, float time);

private:
    struct Node;
    struct TextureEntry {
        const UString* name;
        Texture* texture;
    };

    void build(IWindowOpengl& window, const PostFxParam& param, const DemoPaths* paths);
    // Reports, through DemoFileCheck, an input read from the file or an output that names no
    // buffer ("demo", "feedback" or a node).
    static void checkBufferNames(const PostFxParam& param);
    // Sets how the node's iResolution is set and keeps the file's uniforms the shader takes.
    // Reports, through DemoFileCheck, an iResolution that is neither vec2 nor vec3, a uniform
    // every pass sets that is declared of another type than it is set as, and a uniform of the
    // file that the shader does not declare or declares of another type than its numbers make.
    void checkUniforms(const PostFxNodeParam& record, Node& node);
    // A mistake for each input the fragment shader reads that the pass's vertex shader does not write.
    void checkInputs(const PostFxNodeParam& record, const Node& node);
    void copyPass(IWindowOpengl& window, const Vector2f& resolution, Texture* source);
    void shaderPass(IWindowOpengl& window, const Vector2f& resolution, Node& node, float time);
    void setTexture(const UString& name, Texture* texture);
    Texture* findTexture(const UString& name) const;

    bool created = false;
    IWindowOpengl* window = nullptr;
    std::vector<Node> nodes;
    UString outputName;
    std::unique_ptr<Vao> quad;
    std::unique_ptr<ShaderProgram> passthroughProgram;
    Fbo* feedbackFbo = nullptr;
    // The frames apply() hands on, in turn; made with the graph. outputIndex: the last written.
    Fbo* outputFbos[2] = {nullptr, nullptr};
    size_t outputIndex = 0;
    // Rebuilt by every apply() in storage kept from create().
    std::vector<TextureEntry> textureTable;
    // "iChannel0", "iChannel1", ... up to the most inputs of a node.
    std::vector<UString> channelUniformNames;
};

} // namespace Halix
