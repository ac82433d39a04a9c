// Models parsed ahead on another thread: a model made from the unchanged file takes the parse and
// counts every file it read as its own reads (live reload watches them); a file written since is
// read as it is.

#include <Halix/Model/PreparedModels.h>

#include <Halix/Model/Model3d.h>
#include <Halix/System/FileReadRecorder.h>

#include "GlHarness.h"
#include "support/PreparedElsewhere.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Halix;

namespace {

class PreparedModelsTest : public GlTest
{
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        std::filesystem::create_directories(folder);
        for (const char* name : {"Cube.glt", "Cube.bin"}) {
            std::filesystem::copy_file(std::string(HALIX_DATA_DIR "models/tmp/gltf/Cube/") + name, folder + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    void TearDown() override
    {
        PreparedModels::forget(file.c_str());
        std::filesystem::remove_all(folder);
        GlTest::TearDown();
    }

    static bool prepare(const std::string& path, std::string* failure = nullptr)
    {
        return prepareElsewhere([&path] { return PreparedModels::prepare(path.c_str()); }, failure);
    }

    // The file names `reads` holds, as recorded.
    static std::vector<std::string> names(const FileReadRecorder& reads)
    {
        std::vector<std::string> out;
        for (const FileReadRecorder::Read& read : reads.getReads()) {
            out.push_back(std::filesystem::path(read.path.c_str()).filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    const std::string folder =
        (std::filesystem::temp_directory_path() / ("prepared-models-" + std::to_string(getpid()))).string();
    const std::string file = folder + "/Cube.glt";
};

} // namespace

// The buffer is gone by the time the model is made: the model comes from the parse made ahead,
// and the buffer still counts among its reads, so that its return reloads the model.
TEST_F(PreparedModelsTest, AModelOfTheUnchangedFileTakesTheParseWithItsReads)
{
    ASSERT_TRUE(prepare(file));
    std::filesystem::remove(folder + "/Cube.bin");
    const FileReadRecorder reads;
    Model3d cube("test/prepared");
    ASSERT_TRUE(cube.createFromFile(harness().getWindow(), file.c_str()));
    EXPECT_EQ(1, cube.getClipCount());
    EXPECT_EQ((std::vector<std::string>{"Cube.bin", "Cube.glt"}), names(reads));

    // Handed out once: the next model reads the file, and misses the buffer.
    Model3d again("test/prepared");
    EXPECT_FALSE(again.createFromFile(harness().getWindow(), file.c_str()));
}

TEST_F(PreparedModelsTest, AFileWrittenAfterItsParseIsReadAsItIs)
{
    ASSERT_TRUE(prepare(file));
    // A model without clips in its place.
    const std::string obj = folder + "/Cube.obj.tmp";
    {
        std::FILE* out = std::fopen(obj.c_str(), "w");
        ASSERT_NE(nullptr, out);
        std::fputs("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", out);
        std::fclose(out);
    }
    std::filesystem::rename(obj, file);
    Model3d model("test/prepared");
    ASSERT_TRUE(model.createFromFile(harness().getWindow(), file.c_str()));
    EXPECT_EQ(0, model.getClipCount());
}

// It fails with the line the model's users would give for it.
TEST_F(PreparedModelsTest, AModelThatCannotBeParsedIsNotKept)
{
    std::filesystem::remove(folder + "/Cube.bin");
    std::string failure;
    EXPECT_FALSE(prepare(file, &failure));
    EXPECT_EQ(0u, failure.find("Cannot load model \"" + file + "\": ")) << failure;
    EXPECT_NE(std::string::npos, failure.find("Cube.bin")) << failure;
}
