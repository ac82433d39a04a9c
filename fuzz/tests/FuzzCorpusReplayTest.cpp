// Every stored input of every fuzz target (corpus/<target>/ and crashes/<target>/) through the
// target's entry function, built by the normal compiler: a crash the fuzzer once found stays fixed,
// and the sanitizer build checks the corpus as the fuzzer did. Inputs in crashes/<target>/pending/
// wait for a fix on another branch and are listed, not run.

#include "targets/FuzzTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TargetCase {
    const char* name;
    Halix::Fuzz::EntryFunction entry;
};

std::ostream& operator<<(std::ostream& out, const TargetCase& target)
{
    return out << target.name;
}

const TargetCase targets[] = {
    {"json", Halix::Fuzz::fuzzJsonText},   {"demo", Halix::Fuzz::fuzzDemoFile},
    {"beats", Halix::Fuzz::fuzzBeatsFile}, {"image", Halix::Fuzz::fuzzImage},
    {"model", Halix::Fuzz::fuzzModel},     {"font", Halix::Fuzz::fuzzFont},
    {"egajs", Halix::Fuzz::fuzzEgaJsScript},
};

// The regular files directly in `folder`, sorted; none when it does not exist.
std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FuzzCorpusReplayTest : public testing::TestWithParam<TargetCase> {};

TEST_P(FuzzCorpusReplayTest, EveryStoredInputRunsClean)
{
    const TargetCase& target = GetParam();
    const fs::path root(HALIX_FUZZ_DIR);
    const std::vector<fs::path> corpus = filesIn(root / "corpus" / target.name);
    // A target without seeds would replay nothing and pass unnoticed.
    ASSERT_FALSE(corpus.empty()) << "no stored corpus in " << (root / "corpus" / target.name);
    std::vector<fs::path> inputs = corpus;
    const std::vector<fs::path> crashes = filesIn(root / "crashes" / target.name);
    inputs.insert(inputs.end(), crashes.begin(), crashes.end());
    for (const fs::path& file : inputs) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = readBytes(file);
        // Through a buffer of exactly the input's size, as libFuzzer hands it, so that a read past
        // the end is seen by the address sanitizer.
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[std::max<size_t>(bytes.size(), 1)]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        EXPECT_EQ(target.entry(exact.get(), bytes.size()), 0);
    }
    const fs::path pending = root / "crashes" / target.name / "pending";
    if (const size_t waiting = filesIn(pending).size(); waiting > 0) {
        std::cout << waiting << " inputs waiting for a fix on another branch, not run: " << pending.string() << '\n';
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusReplayTest, testing::ValuesIn(targets),
                         [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

} // namespace
