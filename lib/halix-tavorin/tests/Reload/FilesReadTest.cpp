// Which owner is told about which file, and what forgetting an owner releases. The class is
// private to the library: its source is compiled in here.

#include "../src/Halix/Tavorin/Reload/FilesRead.cpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Halix {
namespace {

// Files that do not exist keep the names they were read by.
const UString fileA("/no-such-folder/FilesReadTest/a.png");
const UString fileB("/no-such-folder/FilesReadTest/b.obj");
const UString fileC("/no-such-folder/FilesReadTest/c.json");

class NamesSeen final : public FilesRead::Names {
public:
    void read(const UString& spelled, const UString& file) override { seen.emplace_back(spelled, file); }
    std::vector<std::pair<UString, UString>> seen;
};

// Owners the way parts are: distinct objects.
const char partOne = 0;
const char partTwo = 0;

std::vector<FilesRead::Owner> ownersOf(const FilesRead& files, const UString& file)
{
    std::vector<FilesRead::Owner> owners;
    for (const FileDependency& dependency : files.get()) {
        if (dependency.file == file) {
            owners.push_back(dependency.owner);
        }
    }
    return owners;
}

// Adds the reads of a demo's creation, each by its owner (null: outside every owner).
void addReads(FilesRead& files, const std::vector<FileDependency>& reads)
{
    FileReadRecorder recorder;
    for (const FileDependency& read : reads) {
        const FileReadRecorder::OwnerScope scope(read.owner);
        FileReadRecorder::noteRead(read.file);
    }
    files.addReads(recorder);
}

TEST(FilesReadTest, EachOwnerIsToldOfTheFilesItReadOnce)
{
    NamesSeen names;
    FilesRead files(names);
    const std::vector<FileDependency> reads{{&partOne, fileA}, {&partTwo, fileA}, {&partOne, fileB}, {nullptr, fileC}};
    addReads(files, reads);
    // The same reads again (a second recording of the same demo) add nothing.
    addReads(files, reads);
    const struct {
        const UString& file;
        std::vector<FilesRead::Owner> owners;
    } cases[] = {
        {fileA, {&partOne, &partTwo}},
        {fileB, {&partOne}},
        {fileC, {FilesRead::demoOwner()}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ownersOf(files, c.file), c.owners) << c.file;
    }
    EXPECT_EQ(files.size(), 4u);
    ASSERT_FALSE(names.seen.empty());
    EXPECT_EQ(names.seen.front().first, fileA);
    EXPECT_EQ(files.getLoaded().size(), names.seen.size());
}

TEST(FilesReadTest, ForgettingAnOwnerReleasesOnlyItsFiles)
{
    NamesSeen names;
    FilesRead files(names);
    addReads(files, {{&partOne, fileA}, {&partOne, fileB}, {&partTwo, fileB}, {FilesRead::scenesOwner(), fileC}});
    files.forgetOwner(&partOne);
    EXPECT_FALSE(files.isRead(fileA));
    EXPECT_EQ(ownersOf(files, fileB), std::vector<FilesRead::Owner>{&partTwo});
    EXPECT_EQ(ownersOf(files, fileC), std::vector<FilesRead::Owner>{FilesRead::scenesOwner()});

    files.forgetOwner(FilesRead::scenesOwner());
    EXPECT_FALSE(files.isRead(fileC));
    EXPECT_TRUE(files.isRead(fileB));
}

// A model's picture or material library saved: the models read by the same owners are found.
TEST(FilesReadTest, TheFilesReadWithAFileAreThoseOfItsReadersOnly)
{
    NamesSeen names;
    FilesRead files(names);
    const UString modelTwo("/no-such-folder/FilesReadTest/d.obj");
    addReads(files, {{&partOne, fileA}, {&partOne, fileB}, {&partTwo, fileA}, {&partTwo, fileB}, {&partTwo, modelTwo},
                     {FilesRead::scenesOwner(), modelTwo}, {FilesRead::scenesOwner(), fileC}});
    const auto isModel = [](const UString& file) {
        const std::string name(file.c_str());
        return name.size() > 4 && name.compare(name.size() - 4, 4, ".obj") == 0;
    };
    EXPECT_EQ(files.readWith(fileA, isModel), (std::vector<UString>{fileB, modelTwo}));
    EXPECT_EQ(files.readWith(fileC, isModel), std::vector<UString>{modelTwo});
    EXPECT_TRUE(files.readWith(UString("/no-such-folder/FilesReadTest/unread.png"), isModel).empty());
}

TEST(FilesReadTest, ABuildKeepsItsReadsForItsOwnerOnlyWhenItUsedEveryFile)
{
    NamesSeen names;
    FilesRead files(names);
    std::vector<FileDependency> reads;
    files.recordBuild(&partOne, [] { FileReadRecorder::noteRead(fileA); }, reads);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].owner, &partOne);
    EXPECT_EQ(reads[0].file, fileA);
    // Kept aside until the build is taken.
    EXPECT_FALSE(files.isRead(fileA));
    files.add(reads);
    EXPECT_TRUE(files.isRead(fileA));

    // A file the build went on without fails it, and nothing it read is kept.
    std::vector<FileDependency> failedReads;
    EXPECT_THROW(files.recordBuild(
                     &partTwo,
                     [] {
                         FileReadRecorder::noteRead(fileB);
                         FileReadRecorder::noteFailure(fileB, "b.obj: no such file");
                     },
                     failedReads),
                 std::exception);
    EXPECT_TRUE(failedReads.empty());
    EXPECT_FALSE(files.isRead(fileB));
}

} // namespace
} // namespace Halix
