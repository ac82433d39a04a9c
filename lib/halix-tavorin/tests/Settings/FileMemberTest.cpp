#include <Halix/Tavorin/Settings/FileMember.h>

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Settings/DemoPartSettings.h>

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

// An error a part throws about a file is told with the member of its "params" that names the file
// (the same class, the file kept in the message, the demo file as its resources); an error about
// no such member, one that names its member already and a failed assertion pass unchanged.
TEST(FileMemberTest, AnErrorAboutAFileNamesTheMemberThatNamesIt)
{
    struct Case {
        const char* name;
        const char* params;
        std::function<void()> fail;
        const char* type;
        // Empty: the error passes unchanged.
        std::string message;
        // The files the part reads by members' defaults (DemoPartSettings::defaultFiles).
        std::vector<std::pair<UString, UString>> defaults = {};
    };
    const auto missing = [](const char* file) {
        return [file] { throw FileNotFoundException("halix-3d", "Cannot load texture file", "f", "x.cpp", 1, file); };
    };
    const std::vector<Case> cases = {
        {"a nested member", R"({ "texture": { "source": "sky.png" } })", missing("/d/textures/sky.png"),
         "FileNotFoundException",
         "Cannot load texture file [/d/textures/sky.png] (field \"root.entry.params.texture.source\")"},
        {"an array's element", R"({ "channel": ["a.png", "b.png"] })", missing("/d/textures/b.png"),
         "FileNotFoundException",
         "Cannot load texture file [/d/textures/b.png] (field \"root.entry.params.channel[1]\")"},
        {"the longest text that ends the path", R"({ "a": "sky.png", "b": "night/sky.png" })",
         missing("/d/textures/night/sky.png"), "FileNotFoundException",
         "Cannot load texture file [/d/textures/night/sky.png] (field \"root.entry.params.b\")"},
        {"an absolute name", R"({ "source": "/abs/x.png" })", missing("/abs/x.png"), "FileNotFoundException",
         "Cannot load texture file [/abs/x.png] (field \"root.entry.params.source\")"},
        {"a compiler's log over lines", R"({ "shader": { "fragment": "a.frag" } })",
         [] {
             throw IllegalFormatException("halix-3d", "Shader compilation failed", "f", "x.cpp", 1,
                                          "/d/shaders/a.frag (fragment shader): 0:1: one\n0:2: two\n");
         },
         "IllegalFormatException",
         "Shader compilation failed [/d/shaders/a.frag (fragment shader): 0:1: one; 0:2: two] (field "
         "\"root.entry.params.shader.fragment\")"},
        // A file read by a member's default is told with that member, as if the demo file named it.
        {"a member's default",
         "{}",
         missing("/d/models/head.glb"),
         "FileNotFoundException",
         "Cannot load texture file [/d/models/head.glb] (field \"root.entry.params.model\")",
         {{"model", "head.glb"}}},
        {"the default of a member beside one given",
         R"({ "shaderFrag": "mine.frag" })",
         missing("/d/shaders/beatsync.330.vert"),
         "FileNotFoundException",
         "Cannot load texture file [/d/shaders/beatsync.330.vert] (field \"root.entry.params.shaderVert\")",
         {{"shaderFrag", "eye.330.frag"}, {"shaderVert", "beatsync.330.vert"}}},
        {"a text that only ends another name", R"({ "source": "ky.png" })", missing("/d/textures/sky.png"),
         "FileNotFoundException", ""},
        {"a text member that is no file's name", R"({ "text": "boom" })",
         [] {
             throw IllegalFormatException("demo", "Duktape JavaScript error", "f", "x.cpp", 1,
                                          "/d/js/s.js: Error: boom");
         },
         "IllegalFormatException", ""},
        {"an error that names its member", R"({ "x": "inline.json" })",
         [] {
             throw IllegalFormatException("demo", "Invalid value (0) in field \"root.entry.params.x\"!", "f", "x.cpp",
                                          1, "/d/inline.json");
         },
         "IllegalFormatException", ""},
        {"a failed assertion", R"({ "s": "x.png" })",
         [] { throw AssertException("demo", "broken", "f", "x.cpp", 1, "/d/x.png", "false"); }, "AssertException", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonDocument document =
            JsonDocument::fromText(std::string(R"({ "entry": { "type": "t", "params": )") + c.params + " } }",
                                   "/d/demo.json");
        DemoPartSettings settings(document.path("entry"), 0, 0.0, 0);
        settings.defaultFiles = c.defaults;
        std::string original;
        std::string originalResources;
        try {
            c.fail();
        } catch (const ExceptionInterface& e) {
            original = e.getMessage();
            originalResources = e.getResources();
        }
        try {
            FileMember::useInPart(&settings, c.fail);
            ADD_FAILURE() << "nothing thrown";
        } catch (const ExceptionInterface& e) {
            EXPECT_EQ(e.getType(), c.type);
            EXPECT_EQ(e.getMessage(), c.message.empty() ? original : c.message);
            EXPECT_EQ(e.getResources(), c.message.empty() ? originalResources : "/d/demo.json");
        }
    }
}

// The text of a file a part goes on without (logged as an ERROR line, not thrown) names the member
// and the demo file while the part is made; a text that names no member, or names one already,
// and a text outside the making stay as they are.
TEST(FileMemberTest, AFailureAPartGoesOnWithoutNamesTheMemberThatNamesIt)
{
    struct Case {
        const char* name;
        const char* path;
        const char* message;
        // Empty: the text stays as it is.
        const char* named;
    };
    const std::vector<Case> cases = {
        {"a model", "/d/models/nosuch.obj", "Cannot load model \"/d/models/nosuch.obj\": Cannot load model file",
         "Cannot load model \"/d/models/nosuch.obj\": Cannot load model file (field "
         "\"root.entry.params.model\") [/d/demo.json]"},
        {"a picture named only by the path", "/d/textures/sky.png", "Cannot load texture file",
         "Cannot load texture file (field \"root.entry.params.texture.source\") [/d/demo.json]"},
        {"a file no member names", "/d/models/other.obj", "Cannot load model \"/d/models/other.obj\"", ""},
        {"a text that names its member", "/d/models/nosuch.obj",
         "Cannot load model \"/d/models/nosuch.obj\" (field \"root.entry.params.model\")", ""},
    };
    const JsonDocument document = JsonDocument::fromText(
        R"({ "entry": { "type": "t", "params": { "model": "nosuch.obj", "texture": { "source": "sky.png" } } } })",
        "/d/demo.json");
    const DemoPartSettings settings(document.path("entry"), 0, 0.0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UString text;
        FileMember::useInPart(&settings, [&c, &text] { text = FileReadRecorder::nameFailure(c.path, c.message); });
        EXPECT_EQ(std::string(text.c_str()), *c.named != '\0' ? c.named : c.message);
        // Outside the part's making, and for settings that are not a part of a demo file.
        EXPECT_EQ(std::string(FileReadRecorder::nameFailure(c.path, c.message).c_str()), c.message);
        FileMember::useInPart(nullptr, [&c, &text] { text = FileReadRecorder::nameFailure(c.path, c.message); });
        EXPECT_EQ(std::string(text.c_str()), c.message);
    }
}
