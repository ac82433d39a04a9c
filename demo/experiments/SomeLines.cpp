/*
 * Implements and registers "experiments.somelines". create builds fifteen diamond and twenty-five
 * cube VAOs of growing size and links a colour shader; the `created` flag tells destroy whether
 * there is anything to release. render switches to line mode with no depth test. It draws a
 * time-dependent prefix of each diamond and every cube whole, then restores fill mode. The moves
 * hand the shapes and program over and leave the source not created and empty, so its destructor
 * frees nothing.
 */
#include "experiments/SomeLines.h"

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Render/VaoGenerator.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <epoxy/gl.h>

#include <string>
#include <utility>

namespace Halix {

SomeLines::SomeLines(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                     int priorityOffset)
    : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset), created(false)
{
}

// The moved-from vectors are cleared and `created` reset, so the source's destroy returns at once
// and never releases the handed-over shapes.
SomeLines::SomeLines(SomeLines&& other)
    : DemoPart(std::move(other))
    , created(other.created)
    , diamonds(std::move(other.diamonds))
    , cubes(std::move(other.cubes))
    , program(std::move(other.program))
{
    other.created = false;
    other.diamonds.clear();
    other.cubes.clear();
}

SomeLines& SomeLines::operator=(SomeLines&& other)
{
    // A self-move is skipped; otherwise destroy first frees this part's own program and shapes,
    // which would be lost when the vectors are overwritten.
    if (this != &other) {
        destroy();
        created = other.created;
        diamonds = std::move(other.diamonds);
        cubes = std::move(other.cubes);
        program = std::move(other.program);
        other.created = false;
        other.diamonds.clear();
        other.cubes.clear();
    }
    return *this;
}

SomeLines::~SomeLines()
{
    // The qualified call names this class's destroy explicitly, as the base part is already being
    // torn down.
    SomeLines::destroy();
}

void SomeLines::create(IWindowOpengl& window)
{
    HALIX_ASSERT_MSG("SomeLines", isCreated() == false, "Already created!");
    const RgbaColorf colour(1.0f, 0.5f, 0.2f, 1.0f);
    // Reserving first keeps emplace_back from reallocating, so the Vaos are never moved while
    // being built.
    diamonds.reserve(diamondCount);
    for (int k = 0; k < diamondCount; ++k) {
        diamonds.emplace_back(UString("SomeLines vaoDiamonds ") + std::to_string(k).c_str());
        // The edge grows linearly with k: k = 0 gives about 0.113, k = 14 gives 1.7.
        const float size = static_cast<float>(k + 1) * 1.7f / 15.0f;
        VaoGenerator::diamond2d(diamonds.back(), Vector2f(size, size), Vector2f(0.0f, 0.0f), 31, colour);
    }
    cubes.reserve(cubeCount);
    for (int k = 0; k < cubeCount; ++k) {
        cubes.emplace_back(UString("SomeLines vaoCubes ") + std::to_string(k).c_str());
        // k = 0 gives an edge of 0.03 and k = 24 gives 0.75.
        const float size = static_cast<float>(k + 1) * 0.75f / 25.0f;
        VaoGenerator::cube3d(cubes.back(), Vector3f(size, size, size), Vector3f(0.0f, 0.0f, 0.0f), 31, colour, false);
    }
    // cubeCount is positive, so front() exists; the program is created and linked with this VAO
    // bound.
    cubes.front().bind();
    const UString fragmentFile = findFile(DemoPaths::Folder::Shaders, "simple-color2d.330.frag");
    const UString vertexFile = findFile(DemoPaths::Folder::Shaders, "simple-color2d.330.vert");
    try {
        program.createFromFiles(vertexFile, fragmentFile, true);
        program.linkProgram();
    } catch (...) {
        // Not created: nothing would release the shapes, and a second create would add to them.
        Vao::unbind();
        program.destroy();
        cubes.clear();
        diamonds.clear();
        throw;
    }
    Vao::unbind();
    // Set before reset, which asserts that the part is created.
    created = true;
    reset(window);
}

// There is no per-part state to restore: only the precondition is checked.
void SomeLines::reset(IWindowOpengl&)
{
    HALIX_ASSERT_MSG("SomeLines", isCreated() == true, "DemoPart must be created before calling reset()");
}

void SomeLines::destroy()
{
    // A part never created, already destroyed or moved from releases nothing here.
    if (!created) {
        return;
    }
    program.destroy();
    for (Vao& cube : cubes) {
        cube.destroy();
    }
    cubes.clear();
    for (Vao& diamond : diamonds) {
        diamond.destroy();
    }
    diamonds.clear();
    created = false;
}

bool SomeLines::isCreated() const
{
    return created;
}

int SomeLines::diamondVertexCount(double seconds)
{
    // Before the start (or for NaN) the count of time 0.
    const double twice = seconds > 0.0 ? 2.0 * seconds : 0.0;
    // Example: 1.2 s gives twice = 2.4, truncated to 2, and 2 mod 3 = 2, so 4 vertices. At 0.7 s,
    // 1 mod 3 = 1 gives 3 vertices.
    return 2 + static_cast<int>(static_cast<uint64_t>(twice) % 3);
}

void SomeLines::render(IWindowOpengl&, const FrameTimestamp& time)
{
    // Line mode makes every shape an outline. Fill is restored at the end, but the depth test is
    // left off.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_DEPTH_TEST);
    program.useProgram();
    // The diamonds are empty when the part is not created, and then the vertex count is not
    // computed.
    if (!diamonds.empty()) {
        const int n = diamondVertexCount(static_cast<double>(time.elapsed.asMicroseconds()) / 1000000.0);
        for (Vao& diamond : diamonds) {
            // Draws vertices 0 to n-1 of each diamond, so the visible part of the outline grows
            // and shrinks in a three-step cycle.
            diamond.render(0, n);
        }
    }
    for (Vao& cube : cubes) {
        cube.render();
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

namespace reg_SomeLines {

bool registerSomeLines()
{
    // The entry reads no params, so the reference lists no fields.
    DemoPartFactory::instance().creators["experiments.somelines"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new SomeLines(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    DemoPartReference::instance().meanings["experiments.somelines"] = {
        "nested diamonds and cubes drawn as orange outlines, changing every half second.", {}};
    DemoPartReference::instance().files["experiments.somelines"] =
        "Files it reads: shaders `simple-color2d.330.vert`, `simple-color2d.330.frag`.";
    return true;
}

static const bool registered_SomeLines = registerSomeLines();

} // namespace reg_SomeLines

} // namespace Halix
