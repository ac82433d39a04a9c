/*
 * Tests DemoPaths, which holds thirteen folder paths for a demo. importJson reads a section of the
 * paths.json fixture relative to the demo file's folder. A member is stored relative to the
 * program's base path when the folder lies under it, and as an absolute path otherwise. Each
 * getter puts the base path in front of a relative member. Engine folders the demo neither names
 * nor has are taken from the program's data/. The tests cover defaults, these fallbacks, findFile,
 * the fallback texture, the export and import round trip, moves and text.
 */
#include <Halix/Tavorin/Settings/DemoPaths.h>

#include <Halix/System/File.h>

#include "support/SettingsFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Halix;
using HalixTest::JsonDocument;

namespace {

// Converts a UString to std::string so results can be compared as plain strings and whole vectors.
std::string str(const UString& text) { return text.c_str(); }

// The expectations append "data/..." directly to this, so it ends with a separator.
std::string base() { return str(File::getBasePath()); }

// The thirteen stored members in declaration order.
std::vector<std::string> members(const DemoPaths& paths)
{
    return {str(paths.jsons),     str(paths.models),    str(paths.shaders),  str(paths.shadersHalix),
            str(paths.music),     str(paths.textures),  str(paths.fonts),    str(paths.particles),
            str(paths.gui),       str(paths.guiFonts),  str(paths.guiIcons), str(paths.guiStyles),
            str(paths.javascript)};
}

// The thirteen getters in the same order.
std::vector<std::string> getters(const DemoPaths& paths)
{
    return {str(paths.pathJsons()),     str(paths.pathModels()),   str(paths.pathShaders()),
            str(paths.pathShadersHalix()), str(paths.pathMusic()), str(paths.pathTextures()),
            str(paths.pathFonts()),     str(paths.pathParticles()), str(paths.pathGui()),
            str(paths.pathGuiFonts()),  str(paths.pathGuiIcons()), str(paths.pathGuiStyles()),
            str(paths.pathJavascript())};
}

// The fixture is read once, on first use, and shared by every test. Its sections used here are
// "missing", "every" and "quirks".
const JsonDocument& fixture()
{
    static const JsonDocument document = JsonDocument::fromFile("paths.json");
    return document;
}

// demoFile is relative to the base path and is joined to it here, because importJson takes the
// demo file's full path.
DemoPaths imported(const char* section, const std::string& demoFile)
{
    DemoPaths paths;
    paths.importJson(fixture().path(section), (base() + demoFile).c_str());
    return paths;
}

} // namespace

// Before any import every member is empty, so each getter gives the base path alone.
TEST(DemoPathsTest, NotImportedGettersGiveTheBasePathAlone)
{
    const DemoPaths paths;
    EXPECT_EQ(members(paths), std::vector<std::string>(13, ""));
    EXPECT_EQ(getters(paths), std::vector<std::string>(13, base()));
}

TEST(DemoPathsTest, ImportJoinsEveryFolderBehindTheDemoFilesFolder)
{
    struct Case {
        const char* name;
        const char* section;
        std::string demoFile;
        std::vector<std::string> expected;
    };
    // Each case lists the expected stored members in declaration order. "missing" has none of the
    // keys, so every folder is its default name under the demo file's folder. When the demo sits
    // in the base folder itself, jsons is "".
    const std::vector<Case> cases = {
        {"defaults under data",
         "missing",
         "data/tavorin.json",
         {"data/", "data/models/", "data/shaders/", "data/shaders/halix/", "data/music/", "data/textures/",
          "data/fonts/", "data/particles/", "data/gui/", "data/gui/fonts/", "data/gui/icons/", "data/gui/styles/",
          "data/js/"}},
        // The base folder has no engine folders of its own: the program's data/ lends them.
        {"demo file in the base folder",
         "missing",
         "tavorin.json",
         {"", "models/", "shaders/", "data/shaders/halix/", "music/", "textures/", "fonts/", "particles/", "data/gui/",
          "data/gui/fonts/", "data/gui/icons/", "data/gui/styles/", "js/"}},
        {"every key",
         "every",
         "demo/a/x.json",
         {"demo/a/", "demo/a/m/", "demo/a/s/", "demo/a/sh/", "demo/a/mu/", "demo/a/t/", "demo/a/f/", "demo/a/p/",
          "demo/a/g/", "demo/a/gf/", "demo/a/gi/", "demo/a/gs/", "demo/a/j/"}},
        // A trailing "/" or "\\" gets no second slash; "" is the demo folder itself; a value that
        // is not a string is the default; an absolute value is used as given.
        {"quirks",
         "quirks",
         "data/tavorin.json",
         {"data/", "/abs/", "data/shaders/", "data/shaders/halix/", "data/audio/", "data/tex\\", "data/",
          "data/particles/", "data/gui/", "data/gui/fonts/", "data/gui/icons/", "data/gui/styles/", "data/js/"}},
    };
    // Each case checks both the stored members and what the getters return.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DemoPaths paths = imported(c.section, c.demoFile);
        EXPECT_EQ(members(paths), c.expected);
        std::vector<std::string> absolute;
        for (const std::string& member : c.expected) {
            // rfind with start position 0 tests for a leading "/". Such an absolute member, like
            // "/abs/", is returned by its getter unchanged, while every other member gets the base
            // path in front.
            absolute.push_back(member.rfind('/', 0) == 0 ? member : base() + member);
        }
        EXPECT_EQ(getters(paths), absolute);
    }
}

// /elsewhere/ is not under the base path, so members keep the full folder and the getter adds
// nothing.
TEST(DemoPathsTest, DemoFileOutsideTheBasePathKeepsItsWholeFolder)
{
    DemoPaths paths;
    paths.importJson(fixture().path("missing"), "/elsewhere/demo/tavorin.json");
    EXPECT_EQ(str(paths.jsons), "/elsewhere/demo/");
    EXPECT_EQ(str(paths.models), "/elsewhere/demo/models/");
    // Read as given, not behind the base path.
    EXPECT_EQ(str(paths.pathModels()), "/elsewhere/demo/models/");
}

// A demo kept elsewhere brings its own data but seldom a copy of the engine's: an engine folder it
// neither names nor has is the program's own; one it has stays its own; export and import agree.
TEST(DemoPathsTest, ADemoOutsideTheBasePathFindsTheEnginesDataInTheProgramsFolder)
{
    // The test needs the program's own data/shaders/halix/ to exist. mkdtemp creates a fresh,
    // unique folder outside the base path. Only gui/ is created in it, so gui is the one engine
    // folder the demo has.
    ASSERT_TRUE(File::exists(base() + "data/shaders/halix/"));
    char folderTemplate[] = "/tmp/halix-demopaths-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = std::string(folderTemplate) + "/";
    std::filesystem::create_directories(folder + "gui");

    DemoPaths paths;
    paths.importJson(fixture().path("missing"), (folder + "demo.json").c_str());
    // shadersHalix is missing from the demo's folder, so it is stored relative to the base path,
    // as the program's. gui exists in the demo, so it stays the demo's own. models and shaders are
    // not engine folders, so they stay the demo's even though they do not exist.
    EXPECT_EQ(str(paths.shadersHalix), "data/shaders/halix/");
    EXPECT_EQ(str(paths.pathShadersHalix()), base() + "data/shaders/halix/");
    EXPECT_EQ(str(paths.gui), folder + "gui/");
    EXPECT_EQ(str(paths.models), folder + "models/");
    EXPECT_EQ(str(paths.shaders), folder + "shaders/");

    // The export must read back into the same members, including the fallback that pointed into
    // the program's data/.
    const JsonDocument exported = JsonDocument::adopt(paths.exportJson());
    DemoPaths reread;
    reread.importJson(exported.path(), (folder + "demo.json").c_str());
    EXPECT_EQ(members(reread), members(paths));

    // Named in the file: used as named, even when missing.
    DemoPaths named;
    // The "every" section names shadersHalix, so the demo's folder is used even though it was
    // never created.
    named.importJson(fixture().path("every"), (folder + "demo.json").c_str());
    EXPECT_EQ(str(named.shadersHalix).rfind(folder, 0), 0u) << str(named.shadersHalix);

    // The fallback texture: the program's while the demo's textures folder has none, then its own.
    EXPECT_EQ(str(paths.pathFallbackTexture()), base() + "data/textures/fallback.png");
    std::filesystem::create_directories(folder + "textures");
    std::filesystem::copy_file(base() + "data/textures/fallback.png", folder + "textures/fallback.png");
    EXPECT_EQ(str(paths.pathFallbackTexture()), folder + "textures/fallback.png");
    std::filesystem::remove_all(folder);
}

// A file read by a name of the program's own is the demo's when its folder holds it, else the
// program's copy in the same folder of data/ (a shader first in the production's folder there),
// else the demo's path, which an error then names.
TEST(DemoPathsTest, AnEffectsFileIsTheDemosOwnElseTheProgramsCopy)
{
    // findFile takes a folder kind, a file name that may include subfolders, and a production
    // folder name. It returns the demo's copy if there is one, else the program's copy under data/
    // (for a shader, first under the production's folder), else the demo's path.
    char folderTemplate[] = "/tmp/halix-demopaths-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = std::string(folderTemplate) + "/";
    DemoPaths paths;
    paths.importJson(fixture().path("missing"), (folder + "demo.json").c_str());
    using Folder = DemoPaths::Folder;
    struct Case
    {
        const char* name;
        Folder folder;
        const char* file;
        const char* production;
        // Behind the base path, or else in the demo's folder.
        std::string programs;
        std::string own;
    };
    const std::vector<Case> cases = {
        {"a font", Folder::Fonts, "RobotoCondensed-Regular.ttf", "", "data/fonts/RobotoCondensed-Regular.ttf",
         "fonts/RobotoCondensed-Regular.ttf"},
        {"a picture in a subfolder", Folder::Textures, "heightmaps/dunes.png", "", "data/textures/heightmaps/dunes.png",
         "textures/heightmaps/dunes.png"},
        {"a shader of a production's folder", Folder::Shaders, "render/font/sdffont.330.vert", "halix",
         "data/shaders/halix/render/font/sdffont.330.vert", "shaders/render/font/sdffont.330.vert"},
        {"a file found nowhere", Folder::Models, "nosuch.glb", "", "", "models/nosuch.glb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no program copy, the expected result is the demo's own path, even though no file is
        // there yet.
        const std::string programs = c.programs.empty() ? folder + c.own : base() + c.programs;
        EXPECT_EQ(str(paths.findFile(c.folder, c.file, c.production)), programs);
        // Writing the demo's own copy, creating any subfolders first, must switch the answer to
        // it. Each case writes a different file, so earlier cases do not affect later ones.
        std::filesystem::create_directories(std::filesystem::path(folder + c.own).parent_path());
        std::ofstream(folder + c.own) << "the demo's own";
        EXPECT_EQ(str(paths.findFile(c.folder, c.file, c.production)), folder + c.own);
    }
    std::filesystem::remove_all(folder);
}

// A demo kept in a folder of the program's data/ (beside the bundled ones) finds the engine's data
// there the same way; export and import agree.
TEST(DemoPathsTest, ADemoInAFolderOfTheProgramsDataFindsTheEnginesData)
{
    // These engine folders must exist under the program's data/ for the fallbacks below to apply.
    for (const char* folder :
         {"data/shaders/halix/", "data/gui/", "data/gui/fonts/", "data/gui/icons/", "data/gui/styles/"}) {
        ASSERT_TRUE(File::exists((base() + folder).c_str())) << folder;
    }
    // A demo in data/x/ keeps its own folders under data/x/. The engine folders it lacks resolve
    // to the program's data/, which is reached with the same relative paths.
    const DemoPaths paths = imported("missing", "data/x/01-first.json");
    EXPECT_EQ(members(paths),
              std::vector<std::string>({"data/x/", "data/x/models/", "data/x/shaders/", "data/shaders/halix/",
                                        "data/x/music/", "data/x/textures/", "data/x/fonts/", "data/x/particles/",
                                        "data/gui/", "data/gui/fonts/", "data/gui/icons/", "data/gui/styles/",
                                        "data/x/js/"}));
    EXPECT_EQ(str(paths.pathShadersHalix()), base() + "data/shaders/halix/");

    const JsonDocument exported = JsonDocument::adopt(paths.exportJson());
    // A member that fell back to the program's folder is not written, so importing again finds the
    // same fallback.
    EXPECT_FALSE(exported.path().isDefined("shadersHalix"));
    DemoPaths reread;
    reread.importJson(exported.path(), (base() + "data/x/01-first.json").c_str());
    EXPECT_EQ(members(reread), members(paths));
}

// The second import must replace all thirteen members, leaving nothing from the "every" section.
TEST(DemoPathsTest, ImportReplacesEveryMember)
{
    DemoPaths paths = imported("every", "demo/a/x.json");
    paths.importJson(fixture().path("missing"), (base() + "tavorin.json").c_str());
    EXPECT_EQ(members(paths), members(imported("missing", "tavorin.json")));
}

// The moved-from object behaves like a fresh one: empty members, so every getter gives the base
// path alone.
TEST(DemoPathsTest, MovesLeaveTheSourceEmpty)
{
    DemoPaths source = imported("every", "demo/a/x.json");
    const std::vector<std::string> expected = members(source);

    DemoPaths constructed(std::move(source));
    EXPECT_EQ(members(constructed), expected);
    EXPECT_EQ(getters(source), std::vector<std::string>(13, base()));

    DemoPaths assigned = imported("missing", "tavorin.json");
    assigned = std::move(constructed);
    EXPECT_EQ(members(assigned), expected);
    EXPECT_EQ(members(constructed), std::vector<std::string>(13, ""));

    // Moving an object into itself must keep its members.
    DemoPaths& self = assigned;
    assigned = std::move(self);
    EXPECT_EQ(members(assigned), expected);
}

// The output is relative to the demo file's folder, data/. "data/" itself becomes "", the absolute
// "/abs/" is kept, "tex\\" keeps its backslash, and shadersHalix comes out as "shaders/halix/".
// The keys are in alphabetical order, and jsons is not written.
TEST(DemoPathsTest, ExportWritesTheFoldersRelativeToTheDemoFile)
{
    const DemoPaths paths = imported("quirks", "data/tavorin.json");
    const JsonDocument exported = JsonDocument::adopt(paths.exportJson());
    EXPECT_EQ(HalixTest::jsonText(exported.value()),
              "{\"fonts\": \"\",\n\"gui\": \"gui/\",\n\"guiFonts\": \"gui/fonts/\",\n"
              "\"guiIcons\": \"gui/icons/\",\n\"guiStyles\": \"gui/styles/\",\n\"javascript\": \"js/\",\n"
              "\"models\": \"/abs/\",\n\"music\": \"audio/\",\n\"particles\": \"particles/\",\n"
              "\"shaders\": \"shaders/\",\n\"shadersHalix\": \"shaders/halix/\",\n\"textures\": \"tex\\\\\"}");
}

// For the case outside the base path, demoFile is already absolute, so it is passed as given
// rather than joined to the base path.
TEST(DemoPathsTest, ExportImportsBackToTheSameMembers)
{
    struct Case {
        const char* name;
        const char* section;
        std::string demoFile;
    };
    const std::vector<Case> cases = {
        {"defaults under data", "missing", "data/tavorin.json"},
        {"base folder", "every", "tavorin.json"},
        {"nested folder", "every", "demo/a/x.json"},
        {"quirks", "quirks", "data/tavorin.json"},
        {"outside the base path", "every", "/elsewhere/x.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DemoPaths original = imported(c.section, c.demoFile);
        const JsonDocument exported = JsonDocument::adopt(original.exportJson());
        DemoPaths reread;
        const std::string fileName = c.demoFile[0] == '/' ? c.demoFile : base() + c.demoFile;
        reread.importJson(exported.path(), fileName.c_str());
        EXPECT_EQ(members(reread), members(original));
    }
}

// The text shows the stored members, not the getters' results. Each line after the first is
// indented by the padding plus two spaces, and the closing brace by the padding alone, so "    "
// gives six spaces and then four.
TEST(DemoPathsTest, TextListsTheStoredMembers)
{
    EXPECT_EQ(str(DemoPaths().toString("")),
              "{ \"jsons\": \"\",\n"
              "  \"models\": \"\",\n"
              "  \"shaders\": \"\",\n"
              "  \"shadersHalix\": \"\",\n"
              "  \"music\": \"\",\n"
              "  \"textures\": \"\",\n"
              "  \"fonts\": \"\",\n"
              "  \"particles\": \"\",\n"
              "  \"gui\": \"\",\n"
              "  \"guiFonts\": \"\",\n"
              "  \"guiIcons\": \"\",\n"
              "  \"guiStyles\": \"\",\n"
              "  \"javascript\": \"\"\n"
              "}");

    const DemoPaths paths = imported("every", "demo/a/x.json");
    EXPECT_EQ(str(paths.toStringDebug("    ")),
              "Halix::DemoPaths(\n"
              "{ \"jsons\": \"demo/a/\",\n"
              "      \"models\": \"demo/a/m/\",\n"
              "      \"shaders\": \"demo/a/s/\",\n"
              "      \"shadersHalix\": \"demo/a/sh/\",\n"
              "      \"music\": \"demo/a/mu/\",\n"
              "      \"textures\": \"demo/a/t/\",\n"
              "      \"fonts\": \"demo/a/f/\",\n"
              "      \"particles\": \"demo/a/p/\",\n"
              "      \"gui\": \"demo/a/g/\",\n"
              "      \"guiFonts\": \"demo/a/gf/\",\n"
              "      \"guiIcons\": \"demo/a/gi/\",\n"
              "      \"guiStyles\": \"demo/a/gs/\",\n"
              "      \"javascript\": \"demo/a/j/\"\n"
              "    })");
}
