// Distance-field atlases built ahead on another thread: only those a font file gave before, each
// handed out once to an atlas of the same file and settings, and only while the file is unchanged.

#include <Halix/Font/PreparedFonts.h>
#include <Halix/Gpu/Texture.h>

#include "Halix/Font/SdfAtlas.h"
#include "support/PreparedElsewhere.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Halix;

namespace {

// Each test works on its own copy of the font in a folder named by process id, so writing to it
// never touches HALIX_FONT_FILE and parallel test processes do not collide.
class PreparedFontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(HALIX_FONT_FILE, file, std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        // Run before the folder goes, because every test reuses the same path and the first test
        // expects prepare to find nothing remembered.
        PreparedFonts::forget(file.c_str());
        std::filesystem::remove_all(folder);
    }

    // Runs PreparedFonts::prepare through prepareElsewhere; failure, when given, receives the
    // failure text the second test reads.
    bool prepare(std::string* failure = nullptr) const
    {
        return prepareElsewhere([this] { return PreparedFonts::prepare(file.c_str()); }, failure);
    }

    const std::string folder =
        (std::filesystem::temp_directory_path() / ("prepared-fonts-" + std::to_string(getpid()))).string();
    const std::string file = folder + "/font.ttf";
    // The two settings differ in their first value (24 against 48) and their fourth (4 against 8);
    // only small is ever remembered.
    const PreparedFonts::Settings small{24.0f, 32, 96, 4, 128, 0.0f, 0};
    const PreparedFonts::Settings large{48.0f, 32, 96, 8, 128, 0.0f, 0};
};

TEST_F(PreparedFontsTest, TheAtlasesAFileGaveAreBuiltAgainAndHandedOutOnce)
{
    sdf::Atlas atlas;
    Texture texture;
    // Nothing was remembered for the file yet, so prepare reports that it built nothing.
    EXPECT_FALSE(prepare()) << "nothing was made from the file yet";
    PreparedFonts::remember(file.c_str(), small);
    ASSERT_TRUE(prepare());
    // take matches on the settings as well as the file.
    EXPECT_FALSE(PreparedFonts::take(file.c_str(), large, atlas, texture)) << "settings it was not built with";
    ASSERT_TRUE(PreparedFonts::take(file.c_str(), small, atlas, texture));
    EXPECT_FLOAT_EQ(24.0f, atlas.pixelHeight);
    EXPECT_EQ(96u, atlas.glyphs.size());
    EXPECT_FALSE(atlas.pixels.empty());
    // take fills the atlas only; making the texture is left to the caller.
    EXPECT_FALSE(texture.isCreated()) << "none was made for it";
    EXPECT_FALSE(PreparedFonts::take(file.c_str(), small, atlas, texture)) << "handed out twice";
}

TEST_F(PreparedFontsTest, NothingIsHandedOutForAChangedOrBrokenFile)
{
    sdf::Atlas atlas;
    Texture texture;
    PreparedFonts::remember(file.c_str(), small);
    ASSERT_TRUE(prepare());
    // Appending changes the file after its atlas was built, and take then refuses to hand it out.
    std::ofstream(file, std::ios::app) << "saved again";
    EXPECT_FALSE(PreparedFonts::take(file.c_str(), small, atlas, texture));

    // The line the font's users would give for it.
    std::ofstream(file, std::ios::trunc) << "not a font";
    // Filled by prepare with the message users of the font would see.
    std::string failure;
    EXPECT_FALSE(prepare(&failure));
    EXPECT_EQ(0u, failure.find("Cannot use font file \"" + file + "\": ")) << failure;
    EXPECT_FALSE(PreparedFonts::take(file.c_str(), small, atlas, texture));
}

} // namespace
