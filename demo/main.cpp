// halixdemo: plays the demo with the player, or, with "--analyze", writes a beats file.
//
//   halixdemo [player options]
//   halixdemo ... --analyze <input.wav> <output.beats.json> [bpmHint]
//
// Tool mode exits 0 on success, 1 when the analysis fails and 2 when the file names are missing;
// it opens no window, plays nothing and reads no demo file.

#include "halixdemo/BeatAnalyzer.h"

#include <Halix/Tavorin/TavorinMain.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

int runAnalyzer(int argc, char** argv, int at)
{
    if (at + 2 >= argc) {
        std::fprintf(stderr, "usage: %s --analyze <input.wav> <output.beats.json> [bpmHint]\n", argv[0]);
        return 2;
    }
    const Halix::UString input(argv[at + 1]);
    const Halix::UString output(argv[at + 2]);
    // Not validated on purpose: a word gives 0 (no hint), "128bpm" gives 128.
    const double hint = at + 3 < argc ? std::strtod(argv[at + 3], nullptr) : 0.0;
    try {
        return Halix::analyzeBeats(input, output, hint);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "beat analysis failed: %s\n", e.what());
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
    }
    return Halix::tavorin_main(argc, argv, "data/tavorin.json", "Tavorin", "Tessul Tavorin");
}
