/*
 * Registers the "experiments.somecubes" part with the factory and the reference, and builds it on
 * FpsCubePart. create loads two textures, builds the cube scaffolding and links the program with
 * the cube VAO bound. It does this between beginCreate and finishCreate, and releases everything
 * on failure. render opens the cube pass and draws the one cube VAO once per scaffolding position,
 * with one shared spin angle.
 */
#include "experiments/SomeCubes.h"

#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <utility>

namespace Halix {

namespace {

// Camera-local directions of movement buttons 1 to 6.
const Vector3f movementDirections[6] = {{0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 3.0f}, {3.0f, 0.0f, 0.0f},
                                        {-3.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, -3.0f, 0.0f}};

} // namespace

// The table has static storage, so it stays valid for as long as the part exists.
SomeCubes::SomeCubes(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                     int priorityOffset)
    : FpsCubePart("SomeCubes", "SomeCubes", movementDirections, paths, partJson, jsonOrder, startOffset,
                  priorityOffset)
{
}

// SomeCubes adds no members, so moving is entirely the base's.
SomeCubes::SomeCubes(SomeCubes&& other) : FpsCubePart(std::move(other)) {}

SomeCubes& SomeCubes::operator=(SomeCubes&& other)
{
    FpsCubePart::operator=(std::move(other));
    return *this;
}

SomeCubes::~SomeCubes() = default;

void SomeCubes::create(IWindowOpengl& window)
{
    beginCreate(window);
    // A failure at any step unbinds the VAO, releases what the base made and rethrows, so
    // finishCreate never runs on a half-made part.
    try {
        loadTexture(window, texture, findFile(DemoPaths::Folder::Textures, "test/test.png"));
        loadTexture(window, meshTexture, findFile(DemoPaths::Folder::Textures, "test/default.jpg"));
        buildCubes();
        cubeVao.bind();
        loadProgram();
        program.linkProgram();
        Vao::unbind();
    } catch (...) {
        Vao::unbind();
        releaseResources();
        throw;
    }
    finishCreate(window);
}

void SomeCubes::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    static const UString modelName("model");
    beginCubePass(window);
    // One angle per frame for every cube, so they all turn in step: at 6 s, 180 degrees, i.e. pi
    // radians.
    const float angle = spinRadians(time);
    for (std::size_t i = 0; i < cubePositions.size(); ++i) {
        // Every position gets the same cube VAO; only the model matrix changes between draws.
        program.setUniform(modelName, spinMatrix(cubePositions[i], angle, spinAxis), true);
        cubeVao.render();
    }
    // Set as the scaffolding's extra cube, but nothing is drawn with it.
    program.setUniform(modelName, spinMatrix(Vector3f(-2.0f, 0.0f, 0.0f), angle, extraSpinAxis), true);
}

namespace reg_SomeCubes {

bool registerSomeCubes()
{
    DemoPartFactory::instance().creators["experiments.somecubes"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new SomeCubes(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    DemoPartReference::instance().meanings["experiments.somecubes"] = {
        "ten textured cubes spinning about a tilted axis, seen by a free-flying camera.", {}};
    DemoPartReference::instance().files["experiments.somecubes"] =
        "Files it reads: textures `test/test.png`, `test/default.jpg`.";
    return true;
}

static const bool registered_SomeCubes = registerSomeCubes();

} // namespace reg_SomeCubes

} // namespace Halix
