/*
 * Registers the "experiments.gltftest" part with the factory and the reference, and builds it on
 * FpsCubePart. create loads two textures, builds the cube scaffolding, loads a glTF model and
 * links the program, all between beginCreate and finishCreate. render opens the cube pass and
 * draws the model with one spinning model matrix. The movement table is the SomeCubes table with
 * every sign flipped, so button 1 moves along +z here.
 */
#include "experiments/GltfTest.h"

#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <utility>

namespace Halix {

namespace {

// Camera-local directions of movement buttons 1 to 6.
const Vector3f movementDirections[6] = {{0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, -3.0f}, {-3.0f, 0.0f, 0.0f},
                                        {3.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f},  {0.0f, -3.0f, 0.0f}};

} // namespace

// The table has static storage, so it lives as long as the program, whatever the base keeps of it.
GltfTest::GltfTest(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                   int priorityOffset)
    : FpsCubePart("GltfTest", "GltfTest", movementDirections, paths, partJson, jsonOrder, startOffset,
                  priorityOffset)
{
}

// GltfTest has no members of its own: both moves are wholly the base's.
GltfTest::GltfTest(GltfTest&& other) : FpsCubePart(std::move(other)) {}

GltfTest& GltfTest::operator=(GltfTest&& other)
{
    FpsCubePart::operator=(std::move(other));
    return *this;
}

GltfTest::~GltfTest() = default;

void GltfTest::create(IWindowOpengl& window)
{
    beginCreate(window);
    // Any failure unbinds whatever VAO may be left bound and calls releaseResources before
    // rethrowing. So finishCreate is reached only when every step succeeded. Unlike SomeCubes, the
    // cube VAO is bound after loadProgram, but the link still happens with it bound.
    try {
        loadTexture(window, texture, findFile(DemoPaths::Folder::Textures, "Experiments/test/test.png"));
        loadTexture(window, meshTexture, findFile(DemoPaths::Folder::Textures, "Experiments/test/default.jpg"));
        buildCubes();
        // The file name really ends in ".glt"; the loader tells glTF by content.
        model.createFromFileGltf(window, findFile(DemoPaths::Folder::Models, "tmp/gltf/Cube/Cube.glt"));
        loadProgram();
        cubeVao.bind();
        program.linkProgram();
        Vao::unbind();
    } catch (...) {
        Vao::unbind();
        releaseResources();
        throw;
    }
    finishCreate(window);
}

void GltfTest::render(IWindowOpengl& window, const FrameTimestamp& time)
{
    // Built once for every instance, so no UString is made per frame.
    static const UString modelName("model");
    beginCubePass(window);
    // Only the first scaffolding position is used. The model turns 30 degrees per second about
    // spinAxis, e.g. pi/2 radians at 3 s.
    program.setUniform(modelName, spinMatrix(cubePositions.front(), spinRadians(time), spinAxis), true);
    model.render(window, program);
}

namespace reg_GltfTest {

bool registerGltfTest()
{
    DemoPartFactory::instance().creators["experiments.gltftest"] =
        [](const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> DemoPart* {
        return new GltfTest(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    DemoPartReference::instance().meanings["experiments.gltftest"] = {"one glTF cube spinning about a tilted axis.",
                                                                      {}};
    DemoPartReference::instance().files["experiments.gltftest"] =
        "Files it reads: textures `Experiments/test/test.png`, `Experiments/test/default.jpg`; models "
        "`tmp/gltf/Cube/Cube.glt`.";
    return true;
}

// Static initialisation of this flag runs the registration, so the part name is known to the
// factory without any other call.
static const bool registered_GltfTest = registerGltfTest();

} // namespace reg_GltfTest

} // namespace Halix
