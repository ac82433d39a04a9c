/*
 * Builds simple shapes (a quad, a diamond outline, a cube, a UV sphere and a grid plane) into a
 * Vao through Builder, which fills only the vertex streams chosen by the flag bits. Bit 1 is
 * position and must be set; bits 2, 4, 8 and 16 add normal, uv, colour and tangent streams. With
 * append, the data stays pending in the Vao, indices offset past the vertices already pending, so
 * several shapes combine before the caller applies them; otherwise finish uploads at once. Grids
 * are cached by their arguments, so an identical grid reuses a live upload.
 */
#include <Halix/Render/VaoGenerator.h>

#include <Halix/System/Exceptions.h>

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace Halix {

namespace {

// The streams of one shape, built on the CPU and handed to the Vao. Only the streams the flags ask
// for are filled; a shape whose size is known up front reserves it, so large shapes are written
// once and handed over without a copy.
class Builder {
public:
    // vertices and indexCount only reserve room; a wrong estimate costs reallocations, not
    // correctness.
    Builder(Vao& vao, int8_t flags, PrimitiveType primitive, bool append, size_t vertices = 0, size_t indexCount = 0)
        : vao(vao), flags(flags), append(append)
    {
        if ((flags & 1) == 0) {
            UString resources = vao.getId() + " flags=";
            resources.append2(static_cast<int>(flags));
            throw IllegalParametersException("halix-3d", "Vertex generator needs the position stream",
                                             __PRETTY_FUNCTION__, __FILE__, __LINE__, resources.c_str());
        }
        if (!vao.isCreated()) {
            vao.create(primitive);
        } else if (!append) {
            // Frees the old buffers and anything still pending, so the shape is uploaded alone.
            Vao replacement(vao.getId());
            replacement.create(vao.getPrimitiveType());
            // A created Vao replaced this way keeps its old primitive type rather than taking
            // primitive.
            vao = std::move(replacement);
        }
        // base offsets this shape's indices past the vertices already pending: a cube appended
        // after a pending quad has its index 0 stored as 4.
        base = static_cast<uint32_t>(append ? vao.getPendingVertexCount() : 0);
        positions.reserve(vertices * 3);
        normals.reserve((flags & 2) ? vertices * 3 : 0);
        uvs.reserve((flags & 4) ? vertices * 2 : 0);
        colors.reserve((flags & 8) ? vertices * 4 : 0);
        tangents.reserve((flags & 16) ? vertices * 4 : 0);
        indices.reserve(indexCount);
    }

    // One value at a time: a range insert of three or four floats costs more than writing them.
    void vertex(const Vector3f& p, const Vector3f& n, float u, float v, const Vector3f& t, const RgbaColorf& c)
    {
        put(positions, {p.x, p.y, p.z});
        if (flags & 2) {
            put(normals, {n.x, n.y, n.z});
        }
        if (flags & 4) {
            put(uvs, {u, v});
        }
        if (flags & 8) {
            put(colors, {c.r, c.g, c.b, c.a});
        }
        if (flags & 16) {
            // Tangents carry a fourth component of 1.
            put(tangents, {t.x, t.y, t.z, 1.0f});
        }
    }

    void triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        // Callers pass indices relative to the shape's own vertices, and base makes them absolute
        // within the Vao.
        indices.push_back(base + a);
        indices.push_back(base + b);
        indices.push_back(base + c);
    }

    void finish()
    {
        // Maps each flag bit to its attribute and component count; data refers to the builder's
        // own vector so it can be moved into the Vao.
        const struct {
            ShaderAttribute attribute;
            int flag;
            std::vector<float>& data;
            int components;
        } streams[] = {{ShaderAttribute::Position, 1, positions, 3},
                       {ShaderAttribute::Normal, 2, normals, 3},
                       {ShaderAttribute::Uv, 4, uvs, 2},
                       {ShaderAttribute::Color, 8, colors, 4},
                       {ShaderAttribute::Tangent, 16, tangents, 4}};
        for (const auto& stream : streams) {
            if (flags & stream.flag) {
                vao.appendDataf(stream.attribute, std::move(stream.data), stream.components);
            }
        }
        if (!indices.empty()) {
            vao.appendIndices(std::move(indices));
        }
        // With append nothing is uploaded yet; the pending data waits for a later
        // applyAppendedData.
        if (!append) {
            vao.applyAppendedData();
        }
    }

private:
    static void put(std::vector<float>& stream, std::initializer_list<float> values)
    {
        for (float value : values) {
            stream.push_back(value);
        }
    }

    Vao& vao;
    int8_t flags;
    bool append;
    uint32_t base = 0;
    std::vector<float> positions, normals, uvs, colors, tangents;
    std::vector<uint32_t> indices;
};

// The arguments of a grid, compared bit for bit.
struct GridKey {
    std::array<float, 11> values;
    // Grid width, grid height and the flag bits, so the same grid with another set of streams gets
    // a separate entry.
    std::array<int, 3> counts;

    bool operator<(const GridKey& o) const
    {
        // Floats are compared by their bytes, so 0.0 and -0.0 make different keys and a NaN
        // argument still matches itself.
        const int byValues = std::memcmp(values.data(), o.values.data(), sizeof(values));
        return byValues != 0 ? byValues < 0 : counts < o.counts;
    }
};

// Grids uploaded so far; an entry lapses when no Vao draws its upload any more.
std::map<GridKey, std::weak_ptr<const VaoUpload>>& gridUploads()
{
    static std::map<GridKey, std::weak_ptr<const VaoUpload>> uploads;
    return uploads;
}

void checkRange(const Vao& vao, const char* what, int value, int low, int high)
{
    // The bounds are inclusive: slices 3 and 1024 pass, and 2 fails.
    if (value < low || value > high) {
        UString resources = vao.getId() + " " + what + "=";
        resources.append2(value);
        throw IllegalParametersException("halix-3d", "Vertex generator count out of range", __PRETTY_FUNCTION__,
                                         __FILE__, __LINE__, resources.c_str());
    }
}

} // namespace

void VaoGenerator::quad2d(Vao& vao, const Vector2f& size, const Vector2f& centre, int8_t flags,
                          const RgbaColorf& color, bool append)
{
    // Four corners make triangles 0-1-2 and 0-2-3, counter-clockwise when seen from +z; v is 1
    // along the lower y edge and 0 along the upper one.
    Builder b(vao, flags, PrimitiveType::Triangles, append, 4, 6);
    const float hx = size.x * 0.5f;
    const float hy = size.y * 0.5f;
    const Vector3f n(0, 0, 1);
    const Vector3f t(1, 0, 0);
    b.vertex(Vector3f(centre.x - hx, centre.y - hy, 0), n, 0, 1, t, color);
    b.vertex(Vector3f(centre.x + hx, centre.y - hy, 0), n, 1, 1, t, color);
    b.vertex(Vector3f(centre.x + hx, centre.y + hy, 0), n, 1, 0, t, color);
    b.vertex(Vector3f(centre.x - hx, centre.y + hy, 0), n, 0, 0, t, color);
    b.triangle(0, 1, 2);
    b.triangle(0, 2, 3);
    b.finish();
}

void VaoGenerator::diamond2d(Vao& vao, const Vector2f& size, const Vector2f& centre, int8_t flags,
                             const RgbaColorf& color)
{
    // Drawn as a loop through the four tips with no indices, always replacing the Vao's contents;
    // as in the Builder constructor, an already created Vao keeps its own primitive type.
    Builder b(vao, flags, PrimitiveType::LineLoop, false);
    const float hx = size.x * 0.5f;
    const float hy = size.y * 0.5f;
    const Vector3f n(0, 0, 1);
    const Vector3f t(1, 0, 0);
    b.vertex(Vector3f(centre.x + hx, centre.y, 0), n, 1, 0.5f, t, color);
    b.vertex(Vector3f(centre.x, centre.y + hy, 0), n, 0.5f, 0, t, color);
    b.vertex(Vector3f(centre.x - hx, centre.y, 0), n, 0, 0.5f, t, color);
    b.vertex(Vector3f(centre.x, centre.y - hy, 0), n, 0.5f, 1, t, color);
    b.finish();
}

void VaoGenerator::cube3d(Vao& vao, const Vector3f& size, const Vector3f& centre, int8_t flags,
                          const RgbaColorf& color, bool append)
{
    // Per face: normal n, tangent t (u direction) and up b with t x b = n.
    static const float faces[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // Each corner gives its offsets along t and up, then its u and v.
    static const float corners[4][4] = {{-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}, {-1, 1, 0, 0}};
    // Four vertices per face keep each face's own normal, giving 24 vertices and 36 indices.
    Builder b(vao, flags, PrimitiveType::Triangles, append, 24, 36);
    const float h[3] = {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
    for (int f = 0; f < 6; ++f) {
        const float* n = faces[f][0];
        const float* t = faces[f][1];
        const float* up = faces[f][2];
        for (const float* c : corners) {
            float p[3];
            for (int k = 0; k < 3; ++k) {
                // Example for the first face at corner (-1, -1): n - t - up = (1, -1, 1), which
                // the half sizes scale to (hx, -hy, hz).
                p[k] = (n[k] + c[0] * t[k] + c[1] * up[k]) * h[k];
            }
            b.vertex(Vector3f(centre.x + p[0], centre.y + p[1], centre.z + p[2]), Vector3f(n[0], n[1], n[2]), c[2],
                     c[3], Vector3f(t[0], t[1], t[2]), color);
        }
        const uint32_t first = static_cast<uint32_t>(f * 4);
        b.triangle(first, first + 1, first + 2);
        b.triangle(first, first + 2, first + 3);
    }
    b.finish();
}

void VaoGenerator::sphere3d(Vao& vao, float radius, int slices, int stacks, const Vector3f& centre, int8_t flags)
{
    checkRange(vao, "slices", slices, 3, 1024);
    checkRange(vao, "stacks", stacks, 3, 1024);
    // Each row repeats its first vertex at j = slices so that u runs fully from 0 to 1; 3 slices
    // and 3 stacks give 16 vertices and 54 indices.
    Builder b(vao, flags, PrimitiveType::Triangles, false, static_cast<size_t>(stacks + 1) * (slices + 1),
              static_cast<size_t>(stacks) * slices * 6);
    const float pi = 3.14159265358979f;
    // The colour stream, when requested, is always white.
    const RgbaColorf white(1, 1, 1, 1);
    for (int i = 0; i <= stacks; ++i) {
        // phi runs from 0 at +y to pi at -y, theta goes around the y axis, and the tangent points
        // along increasing theta.
        const float phi = pi * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float theta = 2.0f * pi * static_cast<float>(j) / static_cast<float>(slices);
            const Vector3f n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            b.vertex(Vector3f(centre.x + radius * n.x, centre.y + radius * n.y, centre.z + radius * n.z), n,
                     static_cast<float>(j) / static_cast<float>(slices), static_cast<float>(i) / static_cast<float>(stacks),
                     Vector3f(-std::sin(theta), 0.0f, std::cos(theta)), white);
        }
    }
    const uint32_t row = static_cast<uint32_t>(slices + 1);
    for (int i = 0; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            const uint32_t a = static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
            const uint32_t below = a + row;
            // Each cell joins vertex a of stack i with the vertex below it in stack i + 1, split
            // into two triangles.
            b.triangle(a, a + 1, below);
            b.triangle(a + 1, below + 1, below);
        }
    }
    b.finish();
}

void VaoGenerator::gridPlane3d(Vao& vao, const Vector2f& unitSize, const Vector2i& gridSize,
                               const Vector2f& centreCell, const Vector3f& offset, int8_t flags,
                               const RgbaColorf& color)
{
    // The limit of 4096 per side bounds the grid at 4097 * 4097 vertices.
    checkRange(vao, "gridSize.x", gridSize.x, 1, 4096);
    checkRange(vao, "gridSize.y", gridSize.y, 1, 4096);
    // Parts lay the same large grid under their scenes (the desert, the sea): a grid already
    // uploaded with the same arguments, and still drawn by some Vao, is drawn again, not rebuilt.
    const GridKey key{{unitSize.x, unitSize.y, centreCell.x, centreCell.y, offset.x, offset.y, offset.z, color.r,
                       color.g, color.b, color.a},
                      {gridSize.x, gridSize.y, flags}};
    // Taken by reference so the entry can be filled after building; operator[] inserts an empty
    // entry on a miss.
    std::weak_ptr<const VaoUpload>& shared = gridUploads()[key];
    const std::shared_ptr<const VaoUpload> existing = shared.lock();
    // An entry whose upload is gone or belongs to another context falls through, and the grid is
    // rebuilt over it.
    if (existing && Vao::isUsable(*existing)) {
        // As a fresh build would: the old data goes, a created Vao keeps its primitive.
        const PrimitiveType primitive = vao.isCreated() ? vao.getPrimitiveType() : PrimitiveType::Triangles;
        if (vao.isCreated()) {
            // The replacement is not created, so useUpload creates it with the kept primitive.
            Vao replacement(vao.getId());
            vao = std::move(replacement);
        }
        vao.useUpload(existing, primitive);
        return;
    }
    const int gx = gridSize.x;
    const int gy = gridSize.y;
    // Example: a 2 by 1 grid has 6 vertices and 12 indices, and with centreCell (1, 0.5) it is
    // centred on offset.
    Builder b(vao, flags, PrimitiveType::Triangles, false, static_cast<size_t>(gx + 1) * (gy + 1),
              static_cast<size_t>(gx) * gy * 6);
    for (int j = 0; j <= gy; ++j) {
        for (int i = 0; i <= gx; ++i) {
            // x and z step by unitSize away from the cell named by centreCell; every vertex shares
            // height offset.y and the up normal.
            b.vertex(Vector3f((static_cast<float>(i) - centreCell.x) * unitSize.x + offset.x, offset.y,
                              (static_cast<float>(j) - centreCell.y) * unitSize.y + offset.z),
                     Vector3f(0, 1, 0), static_cast<float>(i) / static_cast<float>(gx),
                     static_cast<float>(j) / static_cast<float>(gy), Vector3f(1, 0, 0), color);
        }
    }
    const uint32_t row = static_cast<uint32_t>(gx + 1);
    for (int j = 0; j < gy; ++j) {
        for (int i = 0; i < gx; ++i) {
            const uint32_t a = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
            const uint32_t down = a + row;
            b.triangle(a, down, a + 1);
            b.triangle(a + 1, down, down + 1);
        }
    }
    b.finish();
    // Registers the upload just made; the entry holds only a weak pointer, so it lapses once no
    // Vao holds the upload.
    shared = vao.getUpload();
}

} // namespace Halix
