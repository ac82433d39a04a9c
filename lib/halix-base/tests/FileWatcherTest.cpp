#include <Halix/System/FileWatcher.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Halix;

namespace {

class FileWatcherTest : public ::testing::Test {
protected:
    std::filesystem::path folder;

    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("file-watcher-test-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "sub");
        write("a.txt", "a");
        write("b.txt", "b");
        write("sub/c.txt", "c");
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    void write(const std::string& name, const std::string& text) { std::ofstream(path(name)) << text; }
    UString canonical(const std::string& name) const { return FileWatcher::canonicalPath(path(name).c_str()); }

    // Polls until something is reported; only a hang ends the wait empty (a busy machine may
    // hold the test's thread back for seconds).
    static std::vector<UString> next(FileWatcher& watcher)
    {
        std::vector<UString> changed;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!watcher.poll(changed) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return changed;
    }
};

TEST_F(FileWatcherTest, EveryWayOfSavingCountsOnceAtTheNextPollAndOnlyForWatchedFiles)
{
    struct Case {
        const char* name;
        void (*save)(const std::string& file);
    };
    const Case cases[] = {
        {"in place", [](const std::string& file) { std::ofstream(file, std::ios::trunc) << "new"; }},
        {"temporary renamed over it",
         [](const std::string& file) {
             std::ofstream(file + ".tmp") << "new";
             std::filesystem::rename(file + ".tmp", file);
         }},
        {"deleted and created again",
         [](const std::string& file) {
             std::filesystem::remove(file);
             std::ofstream(file) << "new";
         }},
    };
    FileWatcher watcher;
    ASSERT_TRUE(watcher.isOpen());
    // A quiet period no test waits for: each save ends with a close after writing or a rename
    // onto the name, which is reported at the next poll.
    watcher.setQuietPeriodMicroseconds(3600000000);
    // Spelled with a detour: the watcher's name is the canonical one.
    watcher.watch((path("sub") + "/../a.txt").c_str());
    EXPECT_TRUE(watcher.isWatched(canonical("a.txt")));
    EXPECT_EQ(1u, watcher.getFileCount());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.save(path("b.txt"));
        c.save(path("a.txt"));
        const std::vector<UString> changed = next(watcher);
        ASSERT_EQ(1u, changed.size());
        EXPECT_EQ(canonical("a.txt"), changed[0]);
        std::vector<UString> more;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        EXPECT_FALSE(watcher.poll(more));
    }
}

// A writer that keeps the file open and pauses (much longer than the quiet period here) has not
// finished: its file counts at the close, once. A change whose end cannot be told (a link made in
// its place, as "ln -sf" does) counts once quiet.
TEST_F(FileWatcherTest, AFileWrittenAndNotClosedCountsOnlyAtItsClose)
{
    FileWatcher watcher;
    watcher.setQuietPeriodMicroseconds(10000);
    watcher.watch(path("a.txt").c_str());
    const UString a = canonical("a.txt");
    std::vector<UString> changed;
    std::ofstream out(path("a.txt"), std::ios::trunc);
    out << "first half" << std::flush;
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(watcher.poll(changed)) << "reported while still open, at poll " << i;
        EXPECT_TRUE(watcher.hasPendingChange(a));
        EXPECT_FALSE(watcher.isQuiet(a));
    }
    out << " and the rest" << std::flush;
    EXPECT_FALSE(watcher.poll(changed));
    out.close();
    changed = next(watcher);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(a, changed[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(watcher.poll(changed));
    EXPECT_TRUE(watcher.isQuiet(a));

    std::filesystem::remove(path("a.txt"));
    std::filesystem::create_symlink(path("b.txt"), path("a.txt"));
    changed = next(watcher);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(a, changed[0]);
}

TEST_F(FileWatcherTest, ALinkCountsAsChangedWhenItOrWhatItPointsToChanges)
{
    std::filesystem::create_directories(folder / "links");
    std::filesystem::create_symlink(folder / "sub/c.txt", folder / "links/link.txt");
    FileWatcher watcher;
    watcher.setQuietPeriodMicroseconds(10000);
    watcher.watch(path("links/link.txt").c_str());
    const UString link = canonical("links/link.txt");

    write("sub/c.txt", "edited through the target");
    std::vector<UString> changed = next(watcher);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(link, changed[0]);

    // Pointed elsewhere as "ln -sf" does it: a new link renamed over the old one.
    std::filesystem::create_symlink(folder / "b.txt", folder / "links/link.tmp");
    std::filesystem::rename(folder / "links/link.tmp", folder / "links/link.txt");
    changed = next(watcher);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(link, changed[0]);
    // It follows the new target only from then on, without being watched again.
    write("sub/c.txt", "no longer linked");
    write("b.txt", "linked now");
    changed = next(watcher);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(link, changed[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(watcher.poll(changed));
}

// A link to a link: retargeting the one in the middle as "ln -sfn" does counts as a change of the
// watched name, and later saves are seen in the new target only.
TEST_F(FileWatcherTest, ALinkChainIsFollowedAnewWhenALinkOnTheWayIsRetargeted)
{
    std::filesystem::create_directories(folder / "links");
    std::filesystem::create_symlink(folder / "sub/c.txt", folder / "links/middle.txt");
    std::filesystem::create_symlink("middle.txt", folder / "links/first.txt");
    FileWatcher watcher;
    watcher.setQuietPeriodMicroseconds(10000);
    watcher.watch(path("links/first.txt").c_str());
    const UString first = canonical("links/first.txt");
    std::vector<UString> changed;

    std::filesystem::create_symlink(folder / "b.txt", folder / "links/middle.tmp");
    std::filesystem::rename(folder / "links/middle.tmp", folder / "links/middle.txt");
    changed = next(watcher);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(first, changed[0]);
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        write("sub/c.txt", "no longer linked");
        write("b.txt", "linked now");
        changed = next(watcher);
        ASSERT_EQ(1u, changed.size());
        EXPECT_EQ(first, changed[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(watcher.poll(changed));
        write("sub/c.txt", "still not linked");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(watcher.poll(changed)) << "a save of the old target is reported";
    }
}

// A folder on the way that is itself a link ("shaders" -> "one"), pointed at other folders in turn
// as "ln -sfn" does: each time the file counts as changed under its new name, and from then on the
// saves in the folder it points to are seen and those in the folder it left are not.
TEST_F(FileWatcherTest, AFileInALinkedFolderIsFollowedToEachNewTargetOfTheFolderLink)
{
    for (const char* target : {"one", "two", "three"}) {
        std::filesystem::create_directories(folder / target);
        write(std::string(target) + "/x.frag", target);
    }
    std::filesystem::create_symlink("one", folder / "shaders");
    FileWatcher watcher;
    watcher.setQuietPeriodMicroseconds(10000);
    watcher.watch(path("shaders/x.frag").c_str());
    EXPECT_TRUE(watcher.isWatched(canonical("one/x.frag")));

    write("one/x.frag", "saved");
    std::vector<UString> changed = next(watcher);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(canonical("one/x.frag"), changed[0]);

    std::string before = "one";
    for (const char* target : {"two", "three", "one"}) {
        SCOPED_TRACE(target);
        std::filesystem::create_symlink(target, folder / "shaders.tmp");
        std::filesystem::rename(folder / "shaders.tmp", folder / "shaders");
        changed = next(watcher);
        ASSERT_EQ(1u, changed.size());
        EXPECT_EQ(canonical(std::string(target) + "/x.frag"), changed[0]);
        EXPECT_TRUE(watcher.isWatched(canonical(std::string(target) + "/x.frag")));
        EXPECT_FALSE(watcher.isWatched(canonical(before + "/x.frag")));

        write(std::string(target) + "/x.frag", "saved in the new target");
        changed = next(watcher);
        ASSERT_EQ(1u, changed.size());
        EXPECT_EQ(canonical(std::string(target) + "/x.frag"), changed[0]);
        write(before + "/x.frag", "saved in the old target");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(watcher.poll(changed)) << "a save in the folder the link left is reported";
        before = target;
    }
}

TEST_F(FileWatcherTest, AFolderThatGoesAndComesBackIsWatchedAgain)
{
    FileWatcher watcher;
    watcher.setQuietPeriodMicroseconds(10000);
    watcher.watch(path("sub/c.txt").c_str());
    const UString c = canonical("sub/c.txt");

    std::filesystem::rename(folder / "sub", folder / "gone");
    std::vector<UString> changed;
    watcher.poll(changed);
    std::filesystem::create_directories(folder / "sub");
    write("sub/c.txt", "back");
    // The folder's files count as changed once it is found again.
    changed = next(watcher);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(c, changed[0]);
    // And later saves are seen through the new watch.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    watcher.poll(changed);
    write("sub/c.txt", "again");
    changed = next(watcher);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ(c, changed[0]);
}

} // namespace
