/*
 * Loads a model file into a flat list of vertex arrays, one per baked primitive that has indices.
 * render draws every part with whatever program is in use, and the overload taking a program binds
 * it first. The Obj and Gltf entry points both go to the same reader, ignoring their extra
 * arguments.
 */
#include <Halix/Model/Model.h>

#include <Halix/Render/ShaderProgram.h>

#include "Halix/Model/ModelFiles.h"
#include "Halix/Model/ModelUpload.h"

namespace Halix {

Model::Model(const UString& id) : id(id) {}

Model::Model(Model&& other) noexcept : id(std::move(other.id)), parts(std::move(other.parts))
{
    // Leaves the source with no parts, so its destructor and isCreated treat it as empty.
    other.parts.clear();
}

Model& Model::operator=(Model&& other) noexcept
{
    if (this != &other) {
        id = std::move(other.id);
        parts = std::move(other.parts);
        other.parts.clear();
    }
    return *this;
}

Model::~Model()
{
    destroy();
}

void Model::createFromFile(const UString& file)
{
    const loaders::ModelData data = modelfiles::read(file);
    // Baked, a mesh is copied for each node drawing it.
    loaders::refuseBakedScenePastBound(data, file);
    // Old parts go only after the read and check succeed, so a throwing read keeps the previous
    // model.
    destroy();
    for (const loaders::MeshPrimitive& primitive : loaders::bakeScene(data)) {
        if (primitive.indices.empty()) {
            continue;
        }
        auto vao = std::make_unique<Vao>(id + "/part");
        modelupload::upload(primitive, *vao);
        parts.push_back(std::move(vao));
    }
}

void Model::createFromFileObj(IWindowOpengl&, const UString& file, const UString&)
{
    createFromFile(file);
}

void Model::createFromFileGltf(IWindowOpengl&, const UString& file)
{
    createFromFile(file);
}

void Model::render(IWindowOpengl&)
{
    for (auto& part : parts) {
        part->render();
    }
}

void Model::render(IWindowOpengl& window, ShaderProgram& program)
{
    program.useProgram();
    render(window);
}

void Model::destroy()
{
    parts.clear();
}

bool Model::isCreated() const
{
    return !parts.empty();
}

} // namespace Halix
