#pragma once

#include <Halix/System/ExceptionInterface.h>
#include <Halix/System/JsonMistakes.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Halix {

// A check of a demo (halixdemo --check): while one is alive on a thread, the mistakes that the
// demo's loading can step past (a part that cannot be made, a post-processing input naming no
// node, a uniform the shader does not take) are collected there instead of ending the load, so
// that one run lists every one of them. Without a check on the thread, report() throws the
// mistake at once, as every other error does. Checks nest; the innermost collects. Not copyable.
class HALIX_TAVORIN_API DemoFileCheck {
public:
    DemoFileCheck();
    ~DemoFileCheck();
    DemoFileCheck(const DemoFileCheck&) = delete;
    DemoFileCheck& operator=(const DemoFileCheck&) = delete;

    static bool isRunning();

    // Throws `mistake` (its own class) unless a check runs on this thread; then notes its line.
    template <typename Exception>
    static void report(const Exception& mistake)
    {
        if (!isRunning()) {
            throw mistake;
        }
        note(mistake);
    }
    // Runs `read`; a mistake it throws is noted when a check runs on this thread (the caller goes
    // on with what it had, its default), else it passes on. A check so lists the mistakes of every
    // member instead of the first.
    template <typename Read>
    static void attempt(Read read)
    {
        try {
            read();
        } catch (const ExceptionInterface& mistake) {
            if (!isRunning()) {
                throw;
            }
            note(mistake);
        }
    }
    // "Invalid value (<value>) in field \"<path>.<member>\"! Must be <must>." through report():
    // thrown outside a check, noted in one.
    static void reportInvalidValue(const UString& path, const char* member, double value, const char* must,
                                   const UString& fileName);
    // `value` when it lies within [lowest, highest]; else the nearer end, and one WARNING line
    // "\"<file>\": <path>.<member> is <value>, above <highest>; using <highest>" (or below), in a
    // check and a play alike: a value a part can still draw with, which the author is told of.
    static double keepWithin(const UString& path, const char* member, double value, double lowest, double highest,
                             const UString& fileName);
    // Notes the line of a mistake already caught; without a check on the thread it does nothing.
    // A mistake whose message names a replaced field (below) is not noted.
    static void note(const ExceptionInterface& mistake);
    // The value at the dotted path `field` was noted as a mistake and replaced to read on (a number
    // that overflows, a block of another kind): what is found wrong with it or inside it afterwards
    // is that mistake again.
    static void noteReplacedField(const std::string& field);

    // What a recording of the checked demo would draw, for a part that runs an author's code every
    // frame (a script) and tries it at each of those frames: the demo's frame rate ("targetFps")
    // and length, set once its file is read. Without a check on the thread it does nothing.
    static void setDemoFrames(double framesPerSecond, double demoSeconds);
    // Calls `frame` with each demo time (seconds) at which a recording of the checked demo draws a
    // part over [start, end), in order, until it returns false: from the first frame time at or
    // after `start` (the demo's start, 0, counts) through the first at or after `end` (the player
    // draws a part once more on the frame that reaches its end), none past the demo's length.
    // Returns whether there was such a time: none outside a check, before setDemoFrames, or for a
    // part that starts after the demo's end.
    static bool forEachFrameTime(double start, double end, const std::function<bool(double)>& frame);
    // The processor time that running parts' code at their frame times may still take, shared by
    // every part of the check (scriptTimeBudget at its start); 0 outside a check.
    static std::chrono::nanoseconds getScriptTimeLeft();
    static void spendScriptTime(std::chrono::nanoseconds time);
    static constexpr std::chrono::seconds scriptTimeBudget{20};

    // The "Error:" lines collected, in the order met; the same mistake met twice is listed once.
    const std::vector<std::string>& getErrorLines() const;

    // "Error: <type>: <message> [<resources>]" on one line: a compiler's log that spans lines has
    // them joined by "; ", and no resources leave out the brackets.
    static std::string errorLine(const ExceptionInterface& mistake);

    // The check's last line: "<file name>: no mistakes", or "<file name>: 3 mistakes, 1 warning"
    // (the warnings left out when there are none).
    static std::string summaryLine(const std::string& demoFile, std::size_t mistakes, std::size_t warnings);

private:
    std::vector<std::string> lines;
    std::vector<std::string> replacedFields;
    double framesPerSecond = 0.0;
    double demoSeconds = 0.0;
    std::chrono::nanoseconds scriptTimeLeft = scriptTimeBudget;
    DemoFileCheck* outer = nullptr;
    JsonMistakes::Collector outerCollector = nullptr;
};

} // namespace Halix
