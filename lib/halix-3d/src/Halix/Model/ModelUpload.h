#pragma once

// Internal to libhalix-3d: one loaded primitive into a vertex array (position, normal, uv,
// tangent; a missing uv stream is zeros so every model program finds all four).

#include <Halix/Render/Vao.h>

#include "loaders/model_data.h"

namespace Halix::modelupload {

inline void upload(const loaders::MeshPrimitive& primitive, Vao& vao)
{
    const int count = int(primitive.getVertexCount());
    vao.create(PrimitiveType::Triangles);
    vao.appendDataf(ShaderAttribute::Position, primitive.positions.data(), count, 3);
    vao.appendDataf(ShaderAttribute::Normal, primitive.normals.data(), count, 3);
    if (primitive.uvs.size() == size_t(count) * 2) {
        vao.appendDataf(ShaderAttribute::Uv, primitive.uvs.data(), count, 2);
    } else {
        const std::vector<float> zeros(size_t(count) * 2, 0.0f);
        vao.appendDataf(ShaderAttribute::Uv, zeros.data(), count, 2);
    }
    vao.appendDataf(ShaderAttribute::Tangent, primitive.tangents.data(), count, 4);
    vao.appendIndices(primitive.indices.data(), int(primitive.indices.size()));
    vao.applyAppendedData();
}

} // namespace Halix::modelupload
