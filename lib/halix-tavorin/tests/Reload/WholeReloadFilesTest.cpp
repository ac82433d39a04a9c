// The class is private to the library: its source is compiled in here.

#include "../src/Halix/Tavorin/Reload/WholeReloadFiles.cpp"

#include "support/MeasuredChild.h"
#include "support/ThreadsRefused.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace Halix {
namespace {

// Files the workers cannot prepare (memory running out in the preparation, or no thread to be had
// for the workers) are left to the parts that read them: the reload goes on, never waiting for
// them for ever.
TEST(WholeReloadFilesTest, FilesThatCannotBePreparedAreLeftToTheirParts)
{
    const auto outOfMemory = [](const UString&) -> bool { throw std::bad_alloc(); };
    const auto prepared = [](const std::vector<WholeReloadFiles::File>& files, bool threadsRefused) {
        const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
            std::unique_ptr<HalixTest::ThreadsRefused> refused;
            if (threadsRefused) {
                refused = std::make_unique<HalixTest::ThreadsRefused>();
                if (!refused->isRefusing()) {
                    return "no limit";
                }
            }
            try {
                WholeReloadFiles reading(files, 2);
                reading.wait();
                std::string outcome;
                for (const WholeReloadFiles::File& file : files) {
                    outcome +=
                        std::string(file.name.c_str()) + (reading.isPrepared(file.name) ? " done; " : " waits; ");
                }
                return outcome;
            } catch (const std::exception& e) {
                return std::string("std::exception: ") + e.what();
            }
        });
        return run.outcome;
    };
    const std::vector<WholeReloadFiles::File> files = {
        {"a.png", outOfMemory}, {"b.obj", outOfMemory}, {"c.js", outOfMemory}};
    EXPECT_EQ(prepared(files, false), "a.png done; b.obj done; c.js done; ") << "memory running out";
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer reserves terabytes of address space: a limit on it stops the sanitizer.)
    const auto fine = [](const UString&) { return true; };
    EXPECT_EQ(prepared({{"a.png", fine}, {"b.obj", fine}}, true), "a.png done; b.obj done; ") << "no thread";
#endif
}

} // namespace
} // namespace Halix
