#pragma once

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/Render/Vao.h>

#include <cstdint>

namespace Halix {

// Fills vertex arrays with simple shapes. `flags` selects the attribute streams by their bits (1
// position, 2 normal, 4 uv, 8 colour, 16 tangent); position is required (else
// IllegalParametersException). A Vao that is not created is created with the shape's primitive.
// With `append` false the Vao's old data is replaced and the shape uploaded at once; with true
// the shape joins the pending data (indices offset), uploaded later by Vao::applyAppendedData.
// Tangents have four components (w = 1), colours four.
class HALIX_3D_API VaoGenerator {
public:
    // Triangles: 4 vertices spanning centre +- size / 2 in x and y at z 0; v = 0 on the top edge;
    // normal +z; counter-clockwise seen from +z.
    static void quad2d(Vao& vao, const Vector2f& size, const Vector2f& centre, int8_t flags, const RgbaColorf& color,
                       bool append);
    // A line loop of 4 vertices: right, top, left, bottom of centre +- size / 2.
    static void diamond2d(Vao& vao, const Vector2f& size, const Vector2f& centre, int8_t flags,
                          const RgbaColorf& color);
    // 24 vertices, 36 indices: outward counter-clockwise faces, per-face normals and tangents, uv
    // 0..1 per face.
    static void cube3d(Vao& vao, const Vector3f& size, const Vector3f& centre, int8_t flags, const RgbaColorf& color,
                       bool append);
    // (slices + 1)(stacks + 1) vertices, outward triangles; slices and stacks 3..1024.
    static void sphere3d(Vao& vao, float radius, int slices, int stacks, const Vector3f& centre, int8_t flags);
    // (gx + 1)(gy + 1) vertices at ((i - cx) ux, 0, (j - cy) uy) + offset; uv (i / gx, j / gy);
    // normal +y, tangent +x; front faces up. Each side 1..4096 cells. A grid of the same arguments
    // uploaded before in the same context, and still drawn by some Vao, is shared, not rebuilt.
    static void gridPlane3d(Vao& vao, const Vector2f& unitSize, const Vector2i& gridSize, const Vector2f& centreCell,
                            const Vector3f& offset, int8_t flags, const RgbaColorf& color);
};

} // namespace Halix
