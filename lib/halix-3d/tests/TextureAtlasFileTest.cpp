// The JSON side of TextureAtlas: areas, image name and the refusals.

#include "Halix/Render/TextureAtlasFile.h"

#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace Halix;

namespace {

// Each test works in its own temporary folder. mkdtemp replaces the XXXXXX inside pattern's
// buffer, so pattern afterwards holds the real path.
class TextureAtlasFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halix-atlas-XXXXXX").string();
        // A failing ASSERT in SetUp skips the test body, so no test runs without its folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The temporary ofstream is flushed and closed at the end of its statement, before the
    // returned path is parsed.
    UString write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder + name) << text;
        return UString((folder + name).c_str());
    }

    std::string folder;
};

} // namespace

TEST_F(TextureAtlasFileTest, AreasAndImageAreRead)
{
    const UString path = write("icons.json", R"({"areas": {"play": {"x": 0, "y": 48, "width": 48, "height": 48},
                                                          "stop": {"x": 48, "y": 0, "width": 16, "height": 8}}})");
    // The image path is resolved in the JSON file's own folder.
    const atlasfile::AtlasFile atlas = atlasfile::parse(path);
    EXPECT_EQ(atlas.imagePath, UString((folder + "icons.png").c_str())) << "default image: the JSON name with .png";
    ASSERT_EQ(atlas.areas.size(), 2u);
    const Rect<int> play = atlas.areas.at("play");
    EXPECT_EQ(play.x, 0);
    EXPECT_EQ(play.y, 48);
    EXPECT_EQ(play.width, 48);
    EXPECT_EQ(play.height, 48);
    // play reaches y 48 + 48 = 96, so a 64x96 image holds every area and a 64x95 image falls one
    // row short.
    EXPECT_NO_THROW(atlasfile::checkAreasInside(atlas, Vector2i(64, 96), path));
    EXPECT_THROW(atlasfile::checkAreasInside(atlas, Vector2i(64, 95), path), IllegalFormatException);

    const UString named = write("other.json", R"({"image": "sheet/other.png", "areas": {}})");
    // A relative image path, subfolder included, is resolved against the JSON file's folder.
    EXPECT_EQ(atlasfile::parse(named).imagePath, UString((folder + "sheet/other.png").c_str()));
}

TEST_F(TextureAtlasFileTest, BadFilesAreRefused)
{
    // Each case pairs a label for SCOPED_TRACE with JSON text that parse must refuse.
    const char* const cases[][2] = {
        {"negative x", R"({"areas": {"a": {"x": -1, "y": 0, "width": 4, "height": 4}}})"},
        {"zero width", R"({"areas": {"a": {"x": 0, "y": 0, "width": 0, "height": 4}}})"},
        {"oversized height", R"({"areas": {"a": {"x": 0, "y": 0, "width": 4, "height": 1e12}}})"},
        {"fraction", R"({"areas": {"a": {"x": 0.5, "y": 0, "width": 4, "height": 4}}})"},
        {"missing member", R"({"areas": {"a": {"x": 0, "y": 0, "width": 4}}})"},
        {"area not object", R"({"areas": {"a": 7}})"},
        {"no areas", R"({"image": "x.png"})"},
        {"image outside", R"({"image": "../x.png", "areas": {}})"},
        {"absolute image", R"({"image": "/etc/x.png", "areas": {}})"},
        {"not an object", R"([1, 2])"},
        {"not JSON", R"({"areas": )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        // Every case rewrites the same bad.json, so each thrown error must name that file.
        const UString path = write("bad.json", c[1]);
        try {
            atlasfile::parse(path);
            ADD_FAILURE() << "parsed";
        } catch (const IllegalFormatException& e) {
            EXPECT_NE(e.getResources().find("bad.json"), std::string::npos);
        }
    }
    // A file that does not exist gives FileNotFoundException, not a format error.
    EXPECT_THROW(atlasfile::parse(UString((folder + "missing.json").c_str())), FileNotFoundException);
}
