#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/Render/Vao.h>

#include <memory>
#include <vector>

namespace Halix {

class IWindowOpengl;
class ShaderProgram;

// Static geometry of a model file (glTF, GLB or OBJ, told apart by content): positions, normals,
// uvs and tangents with the node transforms baked in. Draws with the current program; sets no
// uniform and binds no texture. Failures throw (FileNotFoundException, IllegalFormatException).
class HALIX_3D_API Model {
public:
    explicit Model(const UString& id);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    // The source is left without geometry.
    Model(Model&& other) noexcept;
    Model& operator=(Model&& other) noexcept;

    // `folderWithSlash` is the model's folder; material libraries resolve only inside the folder
    // of `file` itself.
    void createFromFileObj(IWindowOpengl& window, const UString& file, const UString& folderWithSlash);
    void createFromFileGltf(IWindowOpengl& window, const UString& file);
    void render(IWindowOpengl& window);
    // Makes `program` current first.
    void render(IWindowOpengl& window, ShaderProgram& program);
    void destroy();
    bool isCreated() const;

private:
    void createFromFile(const UString& file);

    UString id;
    std::vector<std::unique_ptr<Vao>> parts;
};

} // namespace Halix
