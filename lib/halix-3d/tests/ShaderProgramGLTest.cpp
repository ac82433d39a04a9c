/*
 * Checks ShaderProgram against a live GL context from RenderFixture, reading values back with
 * plain GL calls. The tests cover every uniform setter, one log line per missing or mistyped
 * uniform, and partly used arrays. They also check the exception and resources for each failure,
 * and that a failed build keeps no program. Reloads run here or split over a GL worker
 * (compileReload there, takeReloaded here). Both keep the set uniform values, and a failed reload
 * leaves the old program in place. Reloads rebuild only when the file bytes differ from the texts
 * last built, and the LiveShaderPrograms registry follows moves and destroy.
 */
#include <Halix/Render/ShaderProgram.h>

#include <Halix/Gpu/GlFence.h>
#include <Halix/Gpu/GlWorker.h>
#include <Halix/Render/LiveShaderPrograms.h>
#include <Halix/System/Exceptions.h>

#include "CapturedLog.h"
#include "support/RenderFixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Halix;

namespace {

class ShaderProgramTest : public RenderFixture {
protected:
    // Joins HALIX_ENGINE_SHADER_DIR and the name with no separator added.
    static std::string engine(const char* name) { return std::string(HALIX_ENGINE_SHADER_DIR) + name; }
};

// Passes the attribute at location 0 straight through as the clip position.
const char* const vertexText = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
void main() { gl_Position = vec4(aPosition, 1.0); }
)";

// Every uniform feeds the output, so none is dropped by the compiler.
const char* const fragmentText = R"(#version 330 core
uniform float f1; uniform vec2 f2; uniform vec3 f3; uniform vec4 f4;
uniform int i1; uniform ivec2 i2; uniform ivec3 i3; uniform ivec4 i4;
uniform uvec2 u2; uniform uvec3 u3; uniform uvec4 u4;
uniform mat4 m;
uniform float fa[3]; uniform vec3 v3a[2]; uniform vec2 v2a[2]; uniform ivec4 i4a[2]; uniform uvec3 u3a[2];
uniform vec4 v4a[2];
uniform sampler2D tex;
out vec4 fragColor;
void main()
{
    float s = f1 + f2.x + f3.y + f4.w + float(i1 + i2.y + i3.z + i4.w) + float(u2.x + u3.y + u4.z) + m[1][0]
            + fa[0] + fa[2] + v3a[1].z + v2a[1].y + float(i4a[1].w) + float(u3a[1].x) + v4a[1].w
            + texture(tex, vec2(0.5)).r;
    fragColor = vec4(s);
}
)";

// The source text of the fragment shader attached to `program`.
std::string fragmentSource(GLuint program)
{
    // Asks for at most two attached shaders, a vertex and a fragment one.
    GLuint shaders[2] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 2, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
        GLint type = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        if (type == GL_FRAGMENT_SHADER) {
            // The text is cut at 511 characters; the shaders this reads back are far shorter.
            char text[512] = {};
            glGetShaderSource(shaders[i], sizeof(text), nullptr, text);
            return text;
        }
    }
    // Empty when no fragment shader is attached.
    return std::string();
}

} // namespace

TEST_F(ShaderProgramTest, EverySetterReachesItsUniform)
{
    ShaderProgram program;
    program.createFromStrings(vertexText, fragmentText, true);
    program.linkProgram();
    ASSERT_TRUE(program.isLinked());
    // Unbinds every program first, so the GL_CURRENT_PROGRAM check below proves the setters made
    // the program current.
    glUseProgram(0);

    program.setUniformf("f1", 1.5f, true);
    program.setUniformf("f2", 1, 2, true);
    program.setUniformf("f3", 1, 2, 3, true);
    program.setUniform("f4", Vector4<float>(1, 2, 3, 4), true);
    program.setUniformi("i1", -7, true);
    program.setUniform("i2", Vector2<int>(-1, -2), true);
    program.setUniform("i3", Vector3<int>(-1, -2, -3), true);
    program.setUniform("i4", Vector4<int>(-1, -2, -3, -4), true);
    // 4000000000 is above the largest signed int, so it only reads back intact if the unsigned
    // setters keep it unsigned.
    program.setUniform("u2", Vector2<unsigned int>(4000000000u, 2), true);
    program.setUniform("u3", Vector3<unsigned int>(1, 2, 3000000000u), true);
    program.setUniform("u4", Vector4<unsigned int>(1, 2, 3, 4), true);
    Matrix4x4f m = Matrix4x4f::Identity();
    m(0, 1) = 5.0f; // row 0, column 1
    m(0, 3) = 9.0f; // translation x
    program.setUniform("m", m, true);
    const float fa[3] = {0.25f, 0.5f, 0.75f};
    program.setUniform1fv("fa", 3, fa, true);
    const float v3[6] = {1, 2, 3, 4, 5, 6};
    program.setUniform3fv("v3a", 2, v3, true);
    program.setUniform("v2a", std::vector<Vector2<float>>{{1, 2}, {3, 4}}, true);
    program.setUniform("i4a", std::vector<Vector4<int>>{{1, 2, 3, 4}, {5, 6, 7, -8}}, true);
    program.setUniform("u3a", std::vector<Vector3<unsigned int>>{{1, 2, 3}, {4000000000u, 5, 6}}, true);
    // Sets one element of an array by its indexed name.
    program.setUniformRgba("v4a[1]", RgbaColorf(0.1f, 0.2f, 0.3f, 0.4f), true);
    program.setUniformi("tex", 3, true);

    // The setters made the program current.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<uint32_t>(current), program.getHandle());

    const GLuint p = program.getHandle();
    const auto loc = [p](const char* name) { return glGetUniformLocation(p, name); };
    // Sixteen floats so the mat4 read fits.
    float f[16];
    int i[4];
    unsigned int u[4];
    glGetUniformfv(p, loc("f1"), f);
    EXPECT_EQ(f[0], 1.5f);
    glGetUniformfv(p, loc("f3"), f);
    EXPECT_EQ(f[2], 3.0f);
    glGetUniformfv(p, loc("f4"), f);
    EXPECT_EQ(f[3], 4.0f);
    glGetUniformiv(p, loc("i1"), i);
    EXPECT_EQ(i[0], -7);
    glGetUniformiv(p, loc("i4"), i);
    EXPECT_EQ(i[3], -4);
    glGetUniformuiv(p, loc("u2"), u);
    EXPECT_EQ(u[0], 4000000000u);
    glGetUniformuiv(p, loc("u3"), u);
    EXPECT_EQ(u[2], 3000000000u);
    glGetUniformfv(p, loc("m"), f);
    // GL stores column by column: row 0 column 1 is element 4, the translation elements 12..14.
    EXPECT_EQ(f[4], 5.0f);
    EXPECT_EQ(f[12], 9.0f);
    // Element 1 is row 1, column 0; it stays zero only if the matrix was not sent transposed.
    EXPECT_EQ(f[1], 0.0f);
    glGetUniformfv(p, loc("fa[2]"), f);
    EXPECT_EQ(f[0], 0.75f);
    glGetUniformfv(p, loc("v3a[1]"), f);
    EXPECT_EQ(f[2], 6.0f);
    glGetUniformfv(p, loc("v2a[1]"), f);
    EXPECT_EQ(f[1], 4.0f);
    glGetUniformiv(p, loc("i4a[1]"), i);
    EXPECT_EQ(i[3], -8);
    glGetUniformuiv(p, loc("u3a[1]"), u);
    EXPECT_EQ(u[0], 4000000000u);
    glGetUniformfv(p, loc("v4a[1]"), f);
    // FLOAT_EQ because 0.4 is not exact in float.
    EXPECT_FLOAT_EQ(f[3], 0.4f);
    glGetUniformiv(p, loc("tex"), i);
    EXPECT_EQ(i[0], 3);
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(ShaderProgramTest, MissingAndMistypedUniformsAreReportedOnce)
{
    ShaderProgram program;
    program.createFromFiles(engine("render/2d/draw2d.330.vert").c_str(), engine("render/2d/draw2d.330.frag").c_str(),
                            true);
    program.linkProgram();

    // Starts capturing, so capturedLog holds only what the calls after it write.
    HalixTest::captureLog();
    // false marks the uniform optional: missing, it writes nothing.
    program.setUniformf("iChannel1", 1.0f, false);
    EXPECT_EQ(HalixTest::capturedLog(), "") << "an optional missing uniform is silent";

    HalixTest::captureLog();
    // The same required missing uniform set twice must be reported only once.
    program.setUniformf("iChannel1", 1.0f, true);
    program.setUniformf("iChannel1", 2.0f, true);
    // Two int calls marked optional and one vec2-array call marked required, all for uAlpha, must
    // give a single log mention of it.
    program.setUniformi("uAlpha", 1, false);
    program.setUniformi("uAlpha", 1, false);
    program.setUniform("uAlpha", std::vector<Vector2<float>>{{1, 2}, {3, 4}}, true);
    const std::string log = HalixTest::capturedLog();
    // The message names the uniform, then both file names joined by " + ".
    const std::string missing = "Uniform \"iChannel1\" not found in shader program " +
                                engine("render/2d/draw2d.330.vert") + " + " + engine("render/2d/draw2d.330.frag");
    EXPECT_NE(log.find(missing), std::string::npos) << log;
    // Searching past the end of the first message finds no second mention.
    EXPECT_EQ(log.find("iChannel1", log.find(missing) + 1 + missing.size()), std::string::npos) << "logged twice";
    size_t mistyped = 0;
    // Counts every occurrence of the quoted name in the log.
    for (size_t at = log.find("\"uAlpha\""); at != std::string::npos; at = log.find("\"uAlpha\"", at + 1)) {
        ++mistyped;
    }
    EXPECT_EQ(mistyped, 1u) << log;
    EXPECT_TRUE(harness().expectNoGlError());
}

// A shader that reads only the first element of an array: the driver reports the array with one
// element, and a full array of values (as the shadertoy uniforms set them) still reaches it.
TEST_F(ShaderProgramTest, ArrayWithFewerUsedElementsTakesTheWholeArray)
{
    ShaderProgram program;
    program.createFromStrings(vertexText, R"(#version 330 core
uniform vec3 resolutions[4];
uniform vec3 tint;
out vec4 fragColor;
void main() { fragColor = vec4(resolutions[0] + tint, 1.0); }
)",
                              true);
    program.linkProgram();
    ASSERT_TRUE(program.isLinked());

    HalixTest::captureLog();
    // The driver reports the array with one element because only element 0 is read; four values by
    // the base name and two by "resolutions[0]" must both be taken silently.
    program.setUniform("resolutions", std::vector<Vector3<float>>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
                       true);
    program.setUniform("resolutions[0]", std::vector<Vector3<float>>{{1, 2, 3}, {4, 5, 6}}, true);
    EXPECT_EQ(HalixTest::capturedLog(), "");

    GLfloat v[3] = {};
    // Element 0 holds the first vector, 1, 2, 3.
    glGetUniformfv(program.getHandle(), glGetUniformLocation(program.getHandle(), "resolutions[0]"), v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 3.0f);

    HalixTest::captureLog();
    // Several values for a plain vec3 are still refused, with a log line.
    program.setUniform("tint", std::vector<Vector3<float>>{{1, 2, 3}, {4, 5, 6}}, true);
    EXPECT_NE(HalixTest::capturedLog(), "") << "a plain uniform still refuses several values";
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(ShaderProgramTest, FailuresNameTheFileAndKeepNoProgram)
{
    const std::string broken = std::string(HALIX_TEST_DATA_DIR) + "/broken.330.frag";
    const std::string vert = engine("render/2d/draw2d.330.vert");
    {
        ShaderProgram program;
        try {
            program.createFromFiles(vert.c_str(), broken.c_str(), true);
            ADD_FAILURE() << "compiled";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), "Shader compilation failed");
            // rfind with position 0 is a prefix test: the resources start with the path and "
            // (fragment shader): ".
            EXPECT_EQ(e.getResources().rfind(broken + " (fragment shader): ", 0), 0u) << e.getResources();
            // That prefix is broken.size() + 20 characters, so more than 25 means at least six
            // characters of driver log follow it.
            EXPECT_GT(e.getResources().size(), broken.size() + 25) << "the driver's log is missing";
        }
        // A failed compile leaves the program uncreated.
        EXPECT_FALSE(program.isCreated());
    }
    {
        ShaderProgram program;
        try {
            program.createFromFiles(vert.c_str(), "no-such.330.frag", true);
            ADD_FAILURE() << "loaded";
        } catch (const FileNotFoundException& e) {
            EXPECT_EQ(e.getMessage(), "Cannot load shader file");
            // The resource is the path exactly as it was passed.
            EXPECT_EQ(e.getResources(), "no-such.330.frag");
        }
        // A folder says what it is (it is there, but no file).
        try {
            // "." exists but is a folder, which has its own message.
            program.createFromFiles(vert.c_str(), ".", true);
            ADD_FAILURE() << "loaded";
        } catch (const FileNotFoundException& e) {
            EXPECT_EQ(e.getMessage(), "Cannot load shader file: it is a folder");
            EXPECT_EQ(e.getResources(), ".");
        }
        // Neither load failure leaves a program behind.
        EXPECT_FALSE(program.isCreated());
    }
    {
        // 23 nested doubling #defines (8 million copies of one word): refused before the driver's
        // compiler, which took 1.7 GB and minutes over them.
        std::string bomb = "#version 330 core\nout vec4 c;\n#define M0 1.0\n";
        for (int i = 1; i <= 23; ++i) {
            bomb += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "+M" + std::to_string(i - 1) + "\n";
        }
        bomb += "void main() { c = vec4(M23); }\n";
        ShaderProgram program;
        try {
            program.createFromStrings(vertexText, bomb, true);
            ADD_FAILURE() << "compiled";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), "Shader compilation failed");
            // Shaders given as strings are labelled "<fragment shader text>" instead of a file
            // name.
            EXPECT_EQ(e.getResources(), "<fragment shader text> (fragment shader): its macros expand it to over 16777216 "
                                        "bytes, more than the 4194304 a shader may have");
        }
        EXPECT_FALSE(program.isCreated());
    }
    {
        // The fragment stage compiles but has no main function.
        ShaderProgram program;
        // Compiling succeeds because only linking needs main, so the failure comes from
        // linkProgram.
        program.createFromStrings(vertexText, "#version 330 core\nout vec4 c;\nvoid notMain() { c = vec4(1); }\n", true);
        try {
            program.linkProgram();
            ADD_FAILURE() << "linked";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), "Shader program linking failed");
            // The labels of both stages, joined by " + ", appear in the resources.
            EXPECT_NE(e.getResources().find("<vertex shader text> + <fragment shader text>"), std::string::npos);
        }
        // A failed link leaves the program neither created nor linked.
        EXPECT_FALSE(program.isCreated());
        EXPECT_FALSE(program.isLinked());
    }
    EXPECT_TRUE(harness().expectNoGlError());
}

// Reloaded here at once, or compiled and linked on a GL worker and then taken here: the same.
TEST_F(ShaderProgramTest, ReloadFromFilesKeepsUniformValuesAndAFailureKeepsTheProgram)
{
    // The process id keeps concurrent runs apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("shader-reload-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string vert = (folder / "v.330.vert").string();
    const std::string frag = (folder / "f.330.frag").string();
    std::ofstream(vert) << vertexText;
    std::ofstream(frag) << fragmentText;
    // Whether the pointer is in the LiveShaderPrograms registry.
    const auto listed = [](const ShaderProgram* p) {
        const std::vector<ShaderProgram*>& all = LiveShaderPrograms::get();
        return std::find(all.begin(), all.end(), p) != all.end();
    };

    const std::unique_ptr<GlWorker> worker = harness().getWindow().createGlWorker();
    ASSERT_NE(nullptr, worker);
    // Each case is one way to reload; both must behave the same.
    struct Case
    {
        const char* name;
        std::function<void(ShaderProgram&)> reload;
    };
    const Case cases[] = {
        {"here", [](ShaderProgram& program) { program.reloadFromFiles(); }},
        {"on a GL worker",
         [&worker](ShaderProgram& program) {
             // The file names and bound attributes are read here, so the worker works on copies
             // and never touches `program`.
             const UString vertexFile = program.getVertexFileName();
             const UString fragmentFile = program.getFragmentFileName();
             const uint32_t attributes = program.getBoundAttributes();
             std::unique_ptr<ShaderProgram> fresh;
             GlFence fence;
             worker
                 ->run([&] {
                     // The fence is set after the build, so the wait below covers the worker's GL
                     // commands.
                     fresh = ShaderProgram::compileReload(vertexFile, fragmentFile, attributes);
                     fence.set();
                 })
                 .get();
             // Spins until the fence signals; only then is the worker's program used on this
             // context.
             while (!fence.hasSignalled()) {
             }
             // The reloaded program is moved into `program`, which keeps its identity and uniform
             // values.
             program.takeReloaded(*fresh);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again in each case, because the previous case broke the file and then deleted
        // it.
        std::ofstream(frag) << fragmentText;
        ShaderProgram made;
        made.createFromFiles(vert.c_str(), frag.c_str(), true);
        made.linkProgram();
        // The move must hand the registry entry to `program` and drop the moved-from object.
        ShaderProgram program(std::move(made));
        EXPECT_TRUE(listed(&program));
        EXPECT_FALSE(listed(&made));
        // Values set once (the sampler's unit is the usual case) must survive the reload.
        program.setUniformf("f3", 1, 2, 3, true);
        program.setUniform("i2", Vector2<int>(-1, -2), true);
        program.setUniform("u3", Vector3<unsigned int>(7, 8, 9), true);
        Matrix4x4f matrix = Matrix4x4f::Identity();
        matrix.m[4] = 5.0f; // row 1, column 0
        program.setUniform("m", matrix, true);
        const float fa[3] = {0.5f, 1.5f, 2.5f};
        program.setUniform1fv("fa", 3, fa, true);
        program.setUniformi("tex", 3, true);
        // The handle before the reload, to prove a new program was built and the old one deleted.
        const uint32_t before = program.getHandle();

        // The appended comment makes the bytes differ from the last build, which the next test
        // shows is what makes a reload rebuild.
        std::ofstream(frag) << fragmentText << "// saved again\n";
        c.reload(program);
        const GLuint handle = program.getHandle();
        EXPECT_NE(before, handle);
        EXPECT_FALSE(glIsProgram(before));
        float f3[3] = {};
        glGetUniformfv(handle, glGetUniformLocation(handle, "f3"), f3);
        EXPECT_EQ(2.0f, f3[1]);
        int i2[2] = {};
        glGetUniformiv(handle, glGetUniformLocation(handle, "i2"), i2);
        EXPECT_EQ(-2, i2[1]);
        unsigned int u3[3] = {};
        glGetUniformuiv(handle, glGetUniformLocation(handle, "u3"), u3);
        EXPECT_EQ(9u, u3[2]);
        float m[16] = {};
        glGetUniformfv(handle, glGetUniformLocation(handle, "m"), m);
        // GL element 1 is row 1, column 0, where matrix.m[4] was set.
        EXPECT_EQ(5.0f, m[1]) << "GL keeps it column by column";
        float fa2 = 0.0f;
        glGetUniformfv(handle, glGetUniformLocation(handle, "fa[2]"), &fa2);
        EXPECT_EQ(2.5f, fa2);
        int unit = 0;
        glGetUniformiv(handle, glGetUniformLocation(handle, "tex"), &unit);
        EXPECT_EQ(3, unit);
        // The cache follows the new program.
        program.setUniformf("f1", 4.0f, true);
        float f1 = 0.0f;
        glGetUniformfv(handle, glGetUniformLocation(handle, "f1"), &f1);
        EXPECT_EQ(4.0f, f1);

        // A syntax error: the reload throws and the program keeps its old handle and stays linked.
        std::ofstream(frag) << "#version 330 core\nout vec4 c;\nvoid main() { c = ; }\n";
        EXPECT_THROW(c.reload(program), IllegalFormatException);
        EXPECT_EQ(handle, program.getHandle());
        EXPECT_TRUE(program.isLinked());
        // With the file gone, the reload throws FileNotFoundException and still keeps the handle.
        std::filesystem::remove(frag);
        EXPECT_THROW(c.reload(program), FileNotFoundException);
        EXPECT_EQ(handle, program.getHandle());

        // Destroy removes the program from the registry.
        program.destroy();
        EXPECT_FALSE(listed(&program));
    }
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(harness().expectNoGlError());
}

// A reload of files that hold the texts the program was built from keeps it; any other bytes build
// it again, even with the file's size and time as they were.
TEST_F(ShaderProgramTest, ReloadKeepsAProgramWhoseFilesHoldItsTextsAndRebuildsOnAnyOtherBytes)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("shader-same-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string vert = (folder / "v.330.vert").string();
    const std::string frag = (folder / "f.330.frag").string();
    // Both texts have the same length, so the file size does not change between them.
    const std::string red = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1, 0, 0, 1); }\n";
    const std::string blue = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0, 0, 1, 1); }\n";
    std::ofstream(vert) << vertexText;
    std::ofstream(frag) << red;
    ShaderProgram program;
    program.createFromFiles(vert.c_str(), frag.c_str(), true);
    program.linkProgram();
    const GLuint first = program.getHandle();

    // Written again with the same bytes: nothing to build.
    std::ofstream(frag) << red;
    // false means the bytes match the texts last built and nothing was rebuilt.
    EXPECT_FALSE(program.reloadFromFiles());
    EXPECT_EQ(first, program.getHandle());

    // One character other, the file's size and time put back as they were.
    const auto time = std::filesystem::last_write_time(frag);
    std::ofstream(frag) << blue;
    std::filesystem::last_write_time(frag, time);
    EXPECT_TRUE(program.reloadFromFiles());
    const GLuint second = program.getHandle();
    EXPECT_NE(first, second);
    // fragmentSource reads the text back from GL to prove the new program was built from the blue
    // text.
    EXPECT_EQ(blue, fragmentSource(second)) << "built from the edited text";

    // The program's texts are now the blue one: the red one is built again.
    std::ofstream(frag) << red;
    // The last build was blue, so red bytes differ from it and rebuild, although red was the first
    // text.
    EXPECT_TRUE(program.reloadFromFiles());
    EXPECT_NE(second, program.getHandle());
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(harness().expectNoGlError());
}

TEST_F(ShaderProgramTest, EngineShadersCompile)
{
    // Each name gets ".330.vert" and ".330.frag" appended; every pair must compile and link
    // without throwing.
    const char* const names[] = {"render/postfx/postfx",   "render/postfx/passthrough",  "tavorin/layers/shadertoy.default",
                                 "render/2d/draw2d",        "render/2d/blit",             "render/debug/lines",
                                 "render/font/bitmapfont",  "render/material/texture3d"};
    for (const char* name : names) {
        ShaderProgram program;
        EXPECT_NO_THROW({
            program.createFromFiles((engine(name) + ".330.vert").c_str(), (engine(name) + ".330.frag").c_str(), true);
            program.linkProgram();
        }) << name;
    }
}
