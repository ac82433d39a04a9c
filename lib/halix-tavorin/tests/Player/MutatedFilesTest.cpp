// Randomised robustness of the two loaders that read user files, over mutations of the test demo
// files and themes (fixed seed, so every run tries the same files): loading either succeeds or
// throws an exception of the family, and a file A that loads saves to B, which loads and saves
// to C equal to B byte for byte.

#include <Halix/Gui/ImGuiStyleHalix.h>
#include <Halix/System/ExceptionInterface.h>
#include <Halix/System/JSON.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>

#include "support/DemoFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Halix;
using HalixTest::readBytes;
using HalixTest::relativeToBasePath;
using HalixTest::TempFolder;
using HalixTest::writeBytes;

namespace {

// Values that reached faults before: numbers beyond the double and float ranges and at the
// integer bounds, unpaired surrogates, names the readers know, and every JSON kind.
const char* const numbers[] = {"1e999",      "-1e999",     "8E88",       "1e39",        "-0",        "0",
                               "-1",         "0.5",        "1e-400",     "2147483648",  "-2147483649",
                               "4294967296", "1e19",       "3.4e38",     "1.79769313486232e+308"};
const char* const strings[] = {"\"\"",          "\"\\ud800\"",        "\"\\udc00x\"",   "\"\\udbff\\udbff\"",
                               "\"\\u0000\"",   "\"test.probe\"",     "\"halix.group\"", "\"Linear\"",
                               "\"16:9\"",      "\"0:0\"",            "\"Dark\"",        "\"Light\"",
                               "\"Left\"",      "\"Production\"",     "\"Tavorin04\"",   "\"a\\u00f1\\ud83d\\ude00\""};
const char* const values[] = {"null", "true", "false", "[]", "{}", "[0]", "[1, 2]", "[0, 1, 2]", "[1, 2, 3, 4]",
                              "{\"a\": 1}"};
const char bytes[] = "0123456789-+.eE\"\\u[]{},: nt";

struct Span {
    size_t begin;
    size_t end;
};

// Where the strings and the other scalar tokens (numbers, literals) of a JSON text lie, found by a
// light scan that need not be right for broken texts.
void findTokens(const std::string& text, std::vector<Span>& stringSpans, std::vector<Span>& scalarSpans)
{
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"') {
                end += text[end] == '\\' ? 2 : 1;
            }
            end = std::min(end + 1, text.size());
            stringSpans.push_back({i, end});
            i = end;
        } else if (c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
            size_t end = i + 1;
            while (end < text.size() && std::string("0123456789.eE+-abcdefghijklmnopqrstuvwxyz").find(text[end]) !=
                                            std::string::npos) {
                ++end;
            }
            scalarSpans.push_back({i, end});
            i = end;
        } else {
            ++i;
        }
    }
}

class Mutator {
public:
    explicit Mutator(unsigned seed) : random(seed) {}

    // One to three edits of the seed text.
    std::string mutate(const std::string& seed)
    {
        std::string text = seed;
        const int edits = pick(3) + 1;
        for (int i = 0; i < edits; ++i) {
            edit(text);
        }
        return text;
    }

    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }

private:
    template <size_t N>
    const char* any(const char* const (&list)[N])
    {
        return list[pick(N)];
    }

    void edit(std::string& text)
    {
        std::vector<Span> stringSpans;
        std::vector<Span> scalarSpans;
        findTokens(text, stringSpans, scalarSpans);
        std::vector<Span> tokens = stringSpans;
        tokens.insert(tokens.end(), scalarSpans.begin(), scalarSpans.end());
        if (text.empty() || tokens.empty()) {
            text += any(values);
            return;
        }
        const Span token = tokens[pick(tokens.size())];
        const auto replace = [&](const Span& span, const std::string& by) {
            text.replace(span.begin, span.end - span.begin, by);
        };
        switch (pick(8)) {
        case 0:
        case 1:
            if (!scalarSpans.empty()) {
                replace(scalarSpans[pick(scalarSpans.size())], any(numbers));
            }
            break;
        case 2:
        case 3:
            // Keys included.
            if (!stringSpans.empty()) {
                replace(stringSpans[pick(stringSpans.size())], any(strings));
            }
            break;
        case 4:
            replace(token, any(values));
            break;
        case 5: {
            // Another token's text in this one's place: a key as a value, a name elsewhere.
            const Span other = tokens[pick(tokens.size())];
            replace(token, text.substr(other.begin, other.end - other.begin));
            break;
        }
        case 6:
            text[pick(text.size())] = bytes[pick(sizeof(bytes) - 1)];
            break;
        default: {
            const size_t at = pick(text.size());
            text.erase(at, std::min(text.size() - at, pick(8) + 1));
            break;
        }
        }
    }

    std::mt19937 random;
};

std::string data(const std::string& name)
{
    return readBytes(std::string(HALIX_TEST_DATA_DIR) + "/" + name);
}

std::vector<std::string> jsonFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(HALIX_TEST_DATA_DIR) + "/" + folder)) {
        if (entry.path().extension() == ".json") {
            names.push_back(folder + "/" + entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `roundTrip` on `count` mutants of the seeds. A round trip returns what went wrong, or ""
// when the mutant was refused by an exception of the family or saved stable; the first few
// mutants that went wrong or let another exception escape are reported with their text.
void tryMutants(const std::vector<std::string>& seeds, int count, unsigned seed,
                const std::function<std::string(const std::string& text)>& roundTrip)
{
    ASSERT_FALSE(seeds.empty());
    Mutator mutator(seed);
    int reported = 0;
    for (int i = 0; i < count && reported < 5; ++i) {
        const std::string text = mutator.mutate(seeds[mutator.pick(seeds.size())]);
        std::string problem;
        try {
            problem = roundTrip(text);
        } catch (const std::exception& e) {
            problem = std::string("escaped: ") + e.what();
        } catch (...) {
            problem = "escaped: an exception of no std::exception type";
        }
        if (!problem.empty()) {
            ++reported;
            ADD_FAILURE() << problem << "\nmutant " << i << ":\n" << text;
        }
    }
}

// The bytes JsonHelper::saveToFile writes for a tree (the writer's text is ASCII), without its
// synchronised file replacement, which would take most of the test's time. Takes the tree.
std::string savedText(JSONValue* tree)
{
    const std::unique_ptr<JSONValue> owned(tree);
    const std::wstring text = owned->Stringify(true);
    return std::string(text.begin(), text.end());
}

// A fresh file each time: rewriting a file in place (truncating it) makes the file system write
// the old content out first, which would take most of the test's time.
void replaceFile(const std::string& fileName, const std::string& text)
{
    std::filesystem::remove(fileName);
    writeBytes(fileName, text);
}

// The demo file settings: loaded through createFromFile, which reads relative to the base path.
std::unique_ptr<DemoPlayerSettings> loadDemo(const std::string& fileName)
{
    auto settings = std::make_unique<DemoPlayerSettings>();
    settings->createFromFile(relativeToBasePath(fileName).c_str());
    return settings;
}

} // namespace

TEST(DemoPlayerSettingsTest, MutatedDemoFilesLoadOrFailInTheFamilyAndSaveStable)
{
    std::vector<std::string> seeds;
    for (const std::string& name : jsonFilesIn("demofiles")) {
        seeds.push_back(data(name));
    }
    for (const std::string& name : jsonFilesIn("player")) {
        // The player tests' part type exists only while they run.
        std::string text = data(name);
        for (size_t at = text.find("test.timeline"); at != std::string::npos; at = text.find("test.timeline")) {
            text.replace(at, 13, "test.probe");
        }
        seeds.push_back(text);
    }

    TempFolder folder;
    const std::string a = folder.path("a.json");
    const std::string b = folder.path("b.json");
    // Saving writes what savedText gives.
    loadDemo(std::string(HALIX_TEST_DATA_DIR) + "/demofiles/full.json")->saveToJson(b.c_str());
    EXPECT_EQ(readBytes(b), savedText(loadDemo(b)->exportJson()));

    tryMutants(seeds, 1200, 20261214, [&](const std::string& text) {
        replaceFile(a, text);
        std::unique_ptr<DemoPlayerSettings> loaded;
        try {
            loaded = loadDemo(a);
        } catch (const ExceptionInterface&) {
            return std::string();
        }
        const std::string savedB = savedText(loaded->exportJson());
        replaceFile(b, savedB);
        const std::string savedC = savedText(loadDemo(b)->exportJson());
        return savedB == savedC ? std::string() : "saved again differently:\n" + savedC;
    });
}

TEST(ImGuiStyleHalixTest, MutatedThemesLoadOrFailInTheFamilyAndSaveStable)
{
    std::vector<std::string> seeds = {data("theme-full.json")};
    // Every theme of themes.json as a file of its own.
    const std::unique_ptr<JSONValue> themes(JSON::Parse(data("themes.json").c_str()));
    ASSERT_NE(themes, nullptr);
    for (const auto& member : themes->AsObject()) {
        seeds.push_back(UString(member.second->Stringify(true)).c_str());
    }

    TempFolder folder;
    const std::string a = folder.path("a.json");
    const std::string b = folder.path("b.json");
    tryMutants(seeds, 800, 1214, [&](const std::string& text) {
        replaceFile(a, text);
        ImGuiStyleHalix loaded;
        try {
            loaded.loadFromFile(a.c_str());
        } catch (const ExceptionInterface&) {
            return std::string();
        }
        const std::string savedB = savedText(loaded.exportJson());
        replaceFile(b, savedB);
        ImGuiStyleHalix reloaded;
        reloaded.loadFromFile(b.c_str());
        const std::string savedC = savedText(reloaded.exportJson());
        return savedB == savedC ? std::string() : "saved again differently:\n" + savedC;
    });
}
