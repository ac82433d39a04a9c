// "halix.heightmap" through the part harness: the grid plane it builds (read back from the GL
// context), and a frame that only clears and sets state.

#include "PartHarness.h"
#include "support/PartFiles.h"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Halix {
namespace {

// What a vertex array holds in one attribute stream (the whole buffer, as floats).
std::vector<float> attributeData(GLuint index)
{
    // Reads back the buffer feeding one attribute of the bound vertex array and copies all of it
    // as floats. The array buffer binding is cleared afterwards.
    GLint buffer = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
    GLint bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    // Byte size divided by the size of a float: a 363-float position buffer is 1452 bytes.
    std::vector<float> data(static_cast<std::size_t>(bytes) / sizeof(float));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return data;
}

// The grid plane: the one vertex array in the context with all five streams (position, normal,
// uv, colour, tangent) enabled. Its positions and colours.
struct Grid {
    // How many vertex arrays matched, so a test can require exactly one.
    int arrays = 0;
    std::vector<float> positions;
    std::vector<float> colors;
};

// Binds each live vertex array name from 1 to 511 and checks whether attributes 0 to 4 are all
// enabled. From each match it takes positions from stream 0 and colours from stream 3. If more
// than one matches, the last match's data is kept, but arrays counts them all. The binding is
// cleared at the end.
Grid findGrid()
{
    Grid grid;
    for (GLuint name = 1; name < 512; ++name) {
        if (!glIsVertexArray(name)) {
            continue;
        }
        glBindVertexArray(name);
        bool all = true;
        for (GLuint attribute = 0; attribute < 5; ++attribute) {
            GLint enabled = 0;
            glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            all = all && enabled != 0;
        }
        if (all) {
            ++grid.arrays;
            grid.positions = attributeData(0);
            grid.colors = attributeData(3);
        }
    }
    glBindVertexArray(0);
    return grid;
}

TEST(HeightmapTest, GridPlaneFromTheParameters)
{
    struct Case {
        const char* name;
        const char* params;
        int gx, gy;
        // The first vertex: (-centre.x * unit.x, 0, -centre.y * unit.y) + offset.
        float x0, y0, z0;
    };
    // The first vertex sits at minus half the grid times the unit size. With 7.5 floored to 7, x
    // is -3.5. In the last row, the centre (1, 1) times unit (3, 0.5) gives (-3, -0.5). The offset
    // (1, 2, 3) then moves it to (-2, 2, 2.5).
    const Case cases[] = {
        {"defaults", "{}", 10, 10, -5.0f, 0.0f, -5.0f},
        {"grid 4 x 6 centred on (2, 3)", R"({"gridSize": {"x": 4, "y": 6}})", 4, 6, -2.0f, 0.0f, -3.0f},
        {"fraction floored", R"({"gridSize": {"x": 7.5, "y": 2}})", 7, 2, -3.5f, 0.0f, -1.0f},
        {"unit size and offset",
         R"({"gridSize": {"x": 2, "y": 2}, "unitSize": {"x": 3, "y": 0.5}, "offsetPosition": {"x": 1, "y": 2, "z": 3}})",
         2, 2, -2.0f, 2.0f, 2.5f},
    };
    PartHarness h(Vector2i(32, 32));
    for (const Case& c : cases) {
        h.load(std::string(R"({"type": "halix.heightmap", "params": )") + c.params + "}");
        h.create();
        const Grid grid = findGrid();
        ASSERT_EQ(grid.arrays, 1) << c.name;
        const std::vector<float>& positions = grid.positions;
        ASSERT_GE(grid.colors.size(), 4u);
        // The first vertex's colour has red 1 and green 0.
        EXPECT_EQ(grid.colors[0], 1.0f);
        EXPECT_EQ(grid.colors[1], 0.0f);
        // Each of the (gx + 1) × (gy + 1) corners has three floats, so the defaults give 11 × 11 ×
        // 3 = 363.
        ASSERT_EQ(positions.size(), static_cast<std::size_t>((c.gx + 1) * (c.gy + 1) * 3)) << c.name;
        EXPECT_FLOAT_EQ(positions[0], c.x0) << c.name;
        EXPECT_FLOAT_EQ(positions[1], c.y0) << c.name;
        EXPECT_FLOAT_EQ(positions[2], c.z0) << c.name;
        // reset changes nothing; destroy then create builds the plane again.
        h.part().reset(h.window());
        // destroy must drop the part's created state before create is called again on the same
        // entry.
        h.destroy();
        EXPECT_FALSE(h.part().isCreated());
        h.create();
        EXPECT_EQ(findGrid().positions.size(), positions.size()) << c.name;
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

// The clear colour (0.2, 0.4, 0.6) times 255 is (51, 102, 153). It is checked at the centre and at
// a corner. The state left after the frame is depth test and depth write on, blending off, and the
// add equation.
TEST(HeightmapTest, FrameClearsAndSetsStateOnly)
{
    PartHarness h(Vector2i(32, 32));
    h.load(R"({"type": "halix.heightmap", "params": {"clear": {"color": [0.2, 0.4, 0.6, 1]}}})");
    h.create();
    h.render(1.0);
    EXPECT_TRUE(h.gl().expectPixel(16, 16, Pixel{51, 102, 153}, 2));
    EXPECT_TRUE(h.gl().expectPixel(0, 31, Pixel{51, 102, 153}, 2));
    const PartState state = PartState::read();
    EXPECT_TRUE(state.depthTest);
    EXPECT_EQ(state.depthWrite, GL_TRUE);
    EXPECT_FALSE(state.blend);
    EXPECT_EQ(state.blendEquation, GL_FUNC_ADD);
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(HeightmapTest, TexturesAreReleasedByDestroyAndAGridOutsideItsRangeIsRefused)
{
    PartHarness h(Vector2i(16, 16));
    // Counted before loading, so the check after destroy compares against the same starting
    // number.
    const std::size_t before = h.window().getResourceManager().getTextureCount();
    h.load(R"({"type": "halix.heightmap"})");
    h.create();
    // Creating the part adds three textures to the window's resource manager.
    EXPECT_EQ(h.window().getResourceManager().getTextureCount(), before + 3);
    h.destroy();
    EXPECT_EQ(h.window().getResourceManager().getTextureCount(), before);
    // Refused as the entry is read, with the member's path: nothing is built.
    for (const auto& [grid, message] : std::vector<std::pair<std::string, std::string>>{
             {R"({"x": 0, "y": 5})",
              "Invalid value (0) in field \"demoparts[0].params.gridSize.x\"! Must be from 1 to 4096 cells."},
             {R"({"x": 5, "y": 4097})",
              "Invalid value (4097) in field \"demoparts[0].params.gridSize.y\"! Must be from 1 to 4096 cells."}}) {
        // A gridSize axis of 0 or 4097 throws during load with the member's full path, before
        // create is called.
        try {
            h.load(R"({"type": "halix.heightmap", "params": {"gridSize": )" + grid + "}}");
            ADD_FAILURE() << grid;
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), message);
        }
    }
    // Failed loads leave the texture count where destroy left it.
    EXPECT_EQ(h.window().getResourceManager().getTextureCount(), before);
}

} // namespace
} // namespace Halix
