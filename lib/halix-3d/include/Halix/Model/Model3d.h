#pragma once

#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <array>
#include <memory>
#include <string>

namespace Halix {

class IWindowOpengl;
class ShaderProgram;

// A model with its node tree, glTF materials (base colour factor, metallic, roughness, a swappable
// base colour texture) and rigid node clips (translation, rotation, scale; step and linear keys).
// Skinned meshes draw in their bind pose. Failures are reported, not thrown: callers go on
// without the model.
class HALIX_3D_API Model3d {
public:
    explicit Model3d(const UString& id);
    ~Model3d();
    Model3d(const Model3d&) = delete;
    Model3d& operator=(const Model3d&) = delete;

    // glTF, GLB or OBJ by content; false with an ERROR line naming the file and reason. The base
    // colour images of the materials (embedded or external glTF images, OBJ "map_Kd" files) become
    // textures; one that does not decode leaves its materials untextured (ERROR line).
    bool createFromFile(IWindowOpengl& window, const UString& path);
    // Unknown name or index -> false, clip unchanged.
    bool setClip(const UString& name);
    bool setClip(int index);
    int getClipCount() const;
    // The name of clip `index` ("" beyond the clips).
    std::string getClipName(int index) const;
    float getActiveClipDuration() const;
    // Poses the nodes at `seconds` of the active clip, clamped to the clip. Allocates nothing.
    void update(float seconds);
    // The base colour texture of every material from that file, in place of the textures the
    // model file brought (embedded glTF/GLB images, OBJ "map_Kd" files); a missing file keeps the
    // current one and returns false.
    bool swapBaseColorTexture(IWindowOpengl& window, const UString& path);
    // Reads the texture of `path` ahead, held until destroy, so that a later swap to it reads no
    // file; false, after the file's ERROR line, when it cannot be read (a swap to it would keep
    // the current texture).
    bool prepareBaseColorTexture(IWindowOpengl& window, const UString& path);
    // Sets `modelUniformName` = model x node matrix per node, "uBaseColorFactor",
    // "uHasBaseColorTexture", "uMetallicFactor", "uRoughnessFactor" (none required), binds the
    // base colour texture to unit 0 ("uBaseColorTexture") and draws, with `program` current.
    void render(IWindowOpengl& window, ShaderProgram& program, const Matrix4x4f& model,
                const UString& modelUniformName);
    void destroy();
    bool isCreated() const;
    // World matrix of node `index` in the current pose (identity for a bad index).
    Matrix4x4f getNodeMatrix(int index) const;

private:
    struct State;
    void loadBaseColorImages(IWindowOpengl& window, const UString& path, State& state);
    UString id;
    std::unique_ptr<State> state;
};

} // namespace Halix
