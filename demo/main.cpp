// halixdemo: plays the demo with the player, or, with "--analyze", writes a beats file.
//
//   halixdemo [player options]
//   halixdemo ... --analyze <input.wav> <output.beats.json> [bpmHint]
//   halixdemo --describe [TYPE | --markdown]
//
// Tool mode exits 0 on success, 1 when the analysis fails (one line naming the reason) and 2 when
// the file names are missing or the hint is no number; it opens no window, plays nothing and reads
// no demo file. "--describe" prints the effect reference (DemoPartReference) to standard output:
// the list of types, one type's params, or all of it as Markdown (docs/effects.md); an unknown
// type exits 2.

#include "halixdemo/BeatAnalyzer.h"

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/TavorinMain.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s --analyze <input.wav> <output.beats.json> [bpmHint]\n", program);
    return 2;
}

// The whole text must be a number ("nan" and "inf" included, which analyzeBeats handles).
bool readHint(const char* text, double& hint)
{
    char* end = nullptr;
    hint = std::strtod(text, &end);
    return end != text && *end == '\0';
}

int runAnalyzer(int argc, char** argv, int at)
{
    if (at + 2 >= argc) {
        usage(argv[0]);
        std::fprintf(stderr, "Error: --analyze needs an input and an output file\n");
        return 2;
    }
    const Halix::UString input(argv[at + 1]);
    const Halix::UString output(argv[at + 2]);
    double hint = 0.0;
    if (at + 3 < argc && !readHint(argv[at + 3], hint)) {
        usage(argv[0]);
        std::fprintf(stderr, "Error: bpmHint '%s' is not a number\n", argv[at + 3]);
        return 2;
    }
    if (at + 3 < argc && hint < 0.0) {
        usage(argv[0]);
        std::fprintf(stderr, "Error: bpmHint '%s' is not a tempo (beats per minute above 0, or 0 for none)\n", argv[at + 3]);
        return 2;
    }
    try {
        return Halix::analyzeBeats(input, output, hint);
    } catch (const Halix::ExceptionInterface& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "Error: beat analysis failed: %s [%s]\n", e.getMessage().c_str(),
                     e.getResources().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "Error: beat analysis failed: %s\n", e.what());
        return 1;
    }
}

int runDescribe(int argc, char** argv, int at)
{
    const Halix::DemoPartReference& reference = Halix::DemoPartReference::instance();
    try {
        if (at + 1 >= argc) {
            std::fputs(reference.describeTypes().c_str(), stdout);
            return 0;
        }
        const std::string what = argv[at + 1];
        if (what == "--markdown") {
            std::fputs(reference.describeAllAsMarkdown().c_str(), stdout);
            return 0;
        }
        if (Halix::DemoPartFactory::instance().creators.count(what) == 0) {
            std::fprintf(stderr, "Error: unknown effect type '%s'; '%s --describe' lists them\n", what.c_str(),
                         argv[0]);
            return 2;
        }
        std::fputs(reference.describeType(what).c_str(), stdout);
        return 0;
    } catch (const Halix::ExceptionInterface& e) {
        std::fprintf(stderr, "Error: %s [%s]\n", e.getMessage().c_str(), e.getResources().c_str());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--analyze") == 0) {
            return runAnalyzer(argc, argv, i);
        }
        if (std::strcmp(argv[i], "--describe") == 0) {
            return runDescribe(argc, argv, i);
        }
    }
    return Halix::tavorin_main(argc, argv, "data/tavorin.json", "Tavorin", "Tessul Tavorin",
                               " --analyze <input.wav> <output.beats.json> [bpmHint]   Write the beats file of a music "
                               "file (and exit; no window, no demo)\n"
                               " --describe [TYPE | --markdown]   List the effect types, or the params of one type "
                               "(or all of them as Markdown), and exit");
}
