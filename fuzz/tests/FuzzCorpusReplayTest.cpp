// Every stored input of every fuzz target (corpus/<target>/ and crashes/<target>/) through the
// target's entry function, built by the normal compiler: a crash the fuzzer once found stays fixed,
// and the sanitizer build checks the corpus as the fuzzer did. Inputs in crashes/<target>/pending/
// wait for a fix on another branch and are listed, not run.
//
// Files too large to store (crashes/files/) are stored as what makes them: a first line
// "<reader> <size>", then the file's first bytes; after a line "@@repeat" the bytes that follow are
// repeated up to the size, else the rest of the file is a hole of zeros. Each is made in a
// temporary folder and given to the program's reader of its kind in a child process, whose peak
// memory is measured.

#include "targets/FuzzFinding.h"
#include "targets/FuzzTargets.h"

#include "frostane2022/EgaJsScript.h"
#include "loaders/model_data.h"

#include "ChildProcess.h"
#include "TempFolder.h"

#include <Halix/Font/FontFile.h>
#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/Image/Image.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/Exceptions.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <map>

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

// Makes the file a generator describes at `path`; its size, or -1 when the generator is malformed.
int64_t makeFile(const std::vector<uint8_t>& generator, const std::string& path, std::string& reader)
{
    const std::string text(generator.begin(), generator.end());
    const size_t lineEnd = text.find('\n');
    long long size = -1;
    char name[32] = {};
    if (lineEnd == std::string::npos || std::sscanf(text.substr(0, lineEnd).c_str(), "%31s %lld", name, &size) != 2) {
        return -1;
    }
    reader = name;
    std::string start = text.substr(lineEnd + 1);
    std::string unit;
    const std::string marker = "@@repeat\n";
    if (const size_t at = start.find(marker); at != std::string::npos) {
        unit = start.substr(at + marker.size());
        start.resize(at);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return -1;
    }
    std::fwrite(start.data(), 1, start.size(), file);
    if (!unit.empty()) {
        // In pieces of about a megabyte, the last one cut at the size.
        std::string piece;
        while (piece.size() < (size_t(1) << 20)) {
            piece += unit;
        }
        for (long long written = (long long)start.size(); written < size; written += (long long)piece.size()) {
            std::fwrite(piece.data(), 1, size_t(std::min<long long>((long long)piece.size(), size - written)), file);
        }
    }
    std::fclose(file);
    fs::resize_file(path, std::uintmax_t(size));
    return size;
}

// The program's reader of each kind: true when it took the file, false (with `refusal`) when it
// refused it the documented way.
using Reader = std::function<bool(const Halix::UString& path, std::string& refusal)>;

const std::map<std::string, Reader> readers = {
    {"shader",
     [](const Halix::UString& path, std::string& refusal) {
         return Halix::Fuzz::loadOrRefuse([&] { Halix::ShaderProgram().createFromFiles(path, path, false); }, &refusal);
     }},
    {"texture",
     [](const Halix::UString& path, std::string& refusal) {
         return Halix::Fuzz::loadOrRefuse([&] { Halix::ImageDecoder::decode(path, 4, 16384); }, &refusal);
     }},
    {"picture",
     [](const Halix::UString& path, std::string& refusal) {
         return Halix::Fuzz::loadOrRefuse([&] { Halix::Image().createFromFile(path, true, Halix::AspectRatio()); },
                                          &refusal);
     }},
    {"model",
     [](const Halix::UString& path, std::string& refusal) {
         return Halix::Fuzz::loadOrRefuse([&] { Halix::loaders::loadModelFile(path); }, &refusal);
     }},
    {"font",
     [](const Halix::UString& path, std::string& refusal) {
         std::vector<uint8_t> bytes;
         return Halix::FontFile::read(path, bytes, refusal);
     }},
    {"script",
     [](const Halix::UString& path, std::string& refusal) {
         std::string text;
         return Halix::EgaJsScript::readSource(path, text, refusal);
     }},
};

// Each file is refused (its size in the reason) with little memory: without the bounds the readers
// took each whole, gigabytes at a time.
TEST(FuzzFileReplayTest, EveryStoredLargeFileIsRefusedWithinMemory)
{
    const fs::path root(HALIX_FUZZ_DIR);
    const std::vector<fs::path> generators = filesIn(root / "crashes" / "files");
    ASSERT_FALSE(generators.empty());
    constexpr long peakKilobytes = 300 * 1024;
    for (const fs::path& generator : generators) {
        SCOPED_TRACE(generator.string());
        const HalixTest::TempFolder temp;
        std::string reader;
        const std::string path = temp / generator.filename().string();
        const int64_t size = makeFile(readBytes(generator), path, reader);
        ASSERT_GE(size, 0) << "malformed generator";
        ASSERT_EQ(readers.count(reader), 1u) << "no reader " << reader;
        const HalixTest::ChildResult child = HalixTest::runInChild([&] {
            std::string refusal;
            const bool taken = readers.at(reader)(Halix::UString(path.c_str()), refusal);
            std::printf("%s\n", taken ? "taken" : refusal.c_str());
            std::fflush(stdout);
            std::_Exit(taken ? 1 : 0);
        });
        EXPECT_TRUE(child.exitedWith(0)) << child.output;
        EXPECT_NE(child.output.find("it is " + std::to_string(size) + " bytes"), std::string::npos) << child.output;
        // The largest of the children waited for so far.
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        EXPECT_LT(children.ru_maxrss, peakKilobytes) << child.output;
    }
}

} // namespace
