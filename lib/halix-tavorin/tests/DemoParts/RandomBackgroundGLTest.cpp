// "halix.randombackground" through the part harness: which file of the folder is shown, and the
// folders it refuses with their messages.

#include "PartHarness.h"
#include "support/PartFiles.h"

#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Halix {
namespace {

// Points "sourcePath" at the temporary folder, relative to the textures folder; a suffix such as
// "/" is added to the end of the path.
std::string entry(const PartHarness& h, const TempFolder& folder, const std::string& suffix = "")
{
    return R"({"type": "halix.randombackground", "params": {"sourcePath": ")" +
           relativeToTextures(h.paths(), folder.path()) + suffix + R"("}})";
}

TEST(RandomBackgroundTest, SingleImageIsShownOverTheView)
{
    TempFolder folder("randombackground-one");
    folder.writeImage("only.png", 16, 9, RgbaColorf(0, 1, 0, 1));
    PartHarness h(Vector2i(64, 36));
    // With and without the trailing slash: the same folder.
    for (const char* suffix : {"", "/"}) {
        h.load(entry(h, folder, suffix));
        h.create();
        h.render(0.0);
        // Green both at the centre and at a corner: the 16:9 picture fills the 64 x 36 view with
        // no bars.
        EXPECT_TRUE(h.gl().expectPixel(32, 18, Pixel{0, 255, 0}, 2)) << "suffix \"" << suffix << "\"";
        EXPECT_TRUE(h.gl().expectPixel(1, 1, Pixel{0, 255, 0}, 2));
        // After render the part leaves depth testing and blending off.
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
    EXPECT_TRUE(h.gl().expectNoGlError());
}

TEST(RandomBackgroundTest, UnsupportedFilesAreSkippedWhateverTheStart)
{
    TempFolder folder("randombackground-mixed");
    // By name the two text files come before the picture, so wherever the walk through the folder
    // starts it must skip them to reach it.
    folder.writeText("a-readme.txt", "not a picture");
    folder.writeText("b-notes.json", "{}");
    folder.writeImage("c-picture.png", 8, 8, RgbaColorf(0, 0, 1, 1));
    PartHarness h(Vector2i(32, 32));
    // The start is random: several creates all land on the one picture.
    for (int i = 0; i < 6; ++i) {
        h.load(entry(h, folder));
        h.create();
        h.render(0.0);
        ASSERT_TRUE(h.gl().expectPixel(16, 16, Pixel{0, 0, 255}, 2)) << "create " << i;
    }
}

// A play or a recording reads the picture it shows and no other, and shows that one.
TEST(RandomBackgroundTest, APlayReadsOnlyThePicturePicked)
{
    TempFolder folder("randombackground-three");
    // Each picture pairs a file name, the colour written into it and the pixel expected when it is
    // shown.
    const struct
    {
        const char* name;
        RgbaColorf color;
        Pixel pixel;
    } pictures[] = {
        {"a.png", RgbaColorf(1, 0, 0, 1), Pixel{255, 0, 0}},
        {"b.png", RgbaColorf(0, 1, 0, 1), Pixel{0, 255, 0}},
        {"c.png", RgbaColorf(0, 0, 1, 1), Pixel{0, 0, 255}},
    };
    for (const auto& picture : pictures) {
        folder.writeImage(picture.name, 8, 8, picture.color);
    }
    PartHarness h(Vector2i(32, 32));
    h.load(entry(h, folder));
    std::vector<std::string> read;
    {
        // The recorder collects file reads only while it lives; the scope ends before rendering,
        // so only the reads made by create count.
        const FileReadRecorder recorder;
        h.create();
        // The part names the folder relative to the textures folder.
        const std::filesystem::path pictureFolder = std::filesystem::canonical(folder.path());
        for (const FileReadRecorder::Read& r : recorder.getReads()) {
            const std::filesystem::path file = std::filesystem::weakly_canonical(r.path.c_str());
            if (file.parent_path() == pictureFolder) {
                read.push_back(file.filename().string());
            }
        }
    }
    // Exactly one file of the folder was read; on failure the message names the first read, if
    // any.
    ASSERT_EQ(read.size(), 1u) << "first read: " << (read.empty() ? "" : read.front());
    h.render(0.0);
    bool found = false;
    // The pixel at the centre must be the colour of the one file that was read.
    for (const auto& picture : pictures) {
        if (read.front() == picture.name) {
            found = true;
            EXPECT_TRUE(h.gl().expectPixel(16, 16, picture.pixel, 2)) << picture.name;
        }
    }
    EXPECT_TRUE(found) << read.front();
}

// Whichever picture is picked, a check lists every picture of the folder that cannot be read and
// shows one that can.
TEST(RandomBackgroundTest, ACheckFindsEveryBrokenPictureWhateverThePick)
{
    TempFolder folder("randombackground-broken");
    // Three files that cannot be decoded and one good picture, so a pick can land on a broken one.
    folder.writeText("a-broken.png", "not a picture");
    folder.writeImage("b-good.png", 8, 8, RgbaColorf(0, 1, 0, 1));
    folder.writeText("c-broken.jpg", "\xFF\xD8\xFF but no more");
    folder.writeText("d-broken.png", "\x89PNG\r\n\x1A\n cut");
    PartHarness h(Vector2i(32, 32));
    h.load(entry(h, folder));
    // With a check alive, the decode errors are listed in it and create still succeeds, showing
    // the good picture.
    const DemoFileCheck check;
    h.create();
    ASSERT_TRUE(h.part().isCreated());
    h.render(0.0);
    EXPECT_TRUE(h.gl().expectPixel(16, 16, Pixel{0, 255, 0}, 2));
    const std::vector<std::string>& lines = check.getErrorLines();
    // One error line per broken file, whichever picture was picked.
    ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines.front());
    // The folder as the part names it, below the textures folder.
    const std::string folderName = std::filesystem::path(folder.path()).parent_path().filename().string();
    for (const char* broken : {"a-broken.png", "c-broken.jpg", "d-broken.png"}) {
        // Each line names the broken file under the folder's name, followed by the field it came
        // from.
        const std::string named = "/" + folderName + "/" + broken + "] (field \"demoparts[0].params.sourcePath\")";
        // Exactly one line starts with the decode error and names this file, so no broken file is
        // listed twice or left out.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.rfind("Error: IllegalFormatException: Cannot decode texture file. ",
                                                      0) == 0 &&
                                           line.find(named) != std::string::npos;
                                }),
                  1)
            << broken;
    }
}

TEST(RandomBackgroundTest, FoldersWithoutAPictureFail)
{
    TempFolder empty("randombackground-dotfiles");
    // Only a dotfile and a picture inside a subfolder: neither counts, so the folder is taken as
    // having no files at all.
    empty.writeImage(".hidden.png", 8, 8, RgbaColorf(1, 1, 1, 1));
    std::filesystem::create_directories(empty.path("subfolder"));
    empty.writeImage("subfolder/inner.png", 8, 8, RgbaColorf(1, 1, 1, 1));
    TempFolder unsupported("randombackground-unsupported");
    // One file, but not a supported type, which gives the second message.
    unsupported.writeText("readme.txt", "text");
    struct Case {
        const TempFolder& folder;
        const char* message;
    };
    PartHarness h(Vector2i(16, 16));
    for (const Case& c : {Case{empty, "Cannot find any files in the given path"},
                          Case{unsupported, "Cannot find any supported files in the given path"}}) {
        h.load(entry(h, c.folder));
        try {
            h.create();
            // Reached only if create did not throw.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const FileNotFoundException& e) {
            // The folder as looked for, then the member naming it.
            EXPECT_EQ(e.getMessage().rfind(std::string(c.message) + " [", 0), 0u) << e.getMessage();
            EXPECT_EQ(e.getComponent(), "halix-tavorin");
            const std::string name = std::filesystem::path(c.folder.path()).parent_path().filename().string();
            // The folder's name followed by "/]": the folder is named with a trailing slash inside
            // the brackets.
            EXPECT_NE(e.getMessage().find(name + "/]"), std::string::npos) << e.getMessage();
            EXPECT_NE(e.getMessage().find("(field \"demoparts[0].params.sourcePath\")"), std::string::npos) << e.getMessage();
        }
        // A failed create leaves the part not created, so the next load starts from a clean part.
        EXPECT_FALSE(h.part().isCreated());
    }
    // A folder that does not exist also throws FileNotFoundException, and its message keeps the
    // path as given with a trailing slash, followed by the field.
    h.load(R"({"type": "halix.randombackground", "params": {"sourcePath": "no/such/folder"}})");
    try {
        h.create();
        ADD_FAILURE() << "no exception for a missing folder";
    } catch (const FileNotFoundException& e) {
        EXPECT_NE(e.getMessage().find("no/such/folder/] (field \"demoparts[0].params.sourcePath\")"), std::string::npos)
            << e.getMessage();
    }
}

} // namespace
} // namespace Halix
