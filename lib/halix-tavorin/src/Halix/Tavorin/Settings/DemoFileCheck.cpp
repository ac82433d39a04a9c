/*
 * Collects the mistakes found while a demo file is checked, rather than letting each mistake stop
 * the load. While a DemoFileCheck object lives, it is the innermost check of its thread.
 * Construction pushes it and routes JSON mistakes into it, and destruction restores the previous
 * check and collector, so checks must end in the reverse order of their start. The static methods
 * act on that innermost check and do nothing, or return a neutral value, when none runs.
 */
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <Halix/System/IllegalFormatException.h>
#include <Halix/System/JsonMistakes.h>
#include <Halix/System/Logger.h>
#include <Halix/Time/RecordFrameTimer.h>
#include <Halix/Time/Timestamp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace Halix {

namespace {

// The innermost check of this thread; each check keeps the one it replaced in outer.
thread_local DemoFileCheck* runningCheck = nullptr;

void collect(const IllegalFormatException& mistake, const std::string& field)
{
    DemoFileCheck::note(mistake);
    if (!field.empty()) {
        DemoFileCheck::noteReplacedField(field);
    }
}

} // namespace

DemoFileCheck::DemoFileCheck() : outer(runningCheck)
{
    runningCheck = this;
    outerCollector = JsonMistakes::setCollector(&collect);
}

DemoFileCheck::~DemoFileCheck()
{
    JsonMistakes::setCollector(outerCollector);
    runningCheck = outer;
}

bool DemoFileCheck::isRunning()
{
    return runningCheck != nullptr;
}

void DemoFileCheck::note(const ExceptionInterface& mistake)
{
    if (runningCheck == nullptr) {
        return;
    }
    // A value replaced after its mistake was noted is wrong only once; so is what lies inside it
    // (a refused block's defaults).
    const std::string& message = mistake.getMessage();
    // With field root.a replaced, messages naming "root.a", "root.a.b" or "root.a[0]" are dropped,
    // but one naming "root.ab" is kept.
    for (const std::string& field : runningCheck->replacedFields) {
        for (const char* end : {"\"", ".", "["}) {
            if (message.find("\"" + field + end) != std::string::npos) {
                return;
            }
        }
    }
    std::vector<std::string>& lines = runningCheck->lines;
    std::string line = errorLine(mistake);
    // An identical line is kept only once, in first-seen order.
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
        lines.push_back(std::move(line));
    }
}

void DemoFileCheck::noteReplacedField(const std::string& field)
{
    if (runningCheck != nullptr) {
        runningCheck->replacedFields.push_back(field);
    }
}

void DemoFileCheck::reportInvalidValue(const UString& path, const char* member, double value, const char* must,
                                       const UString& fileName)
{
    std::ostringstream message;
    message << "Invalid value (" << value << ") in field \"" << path.c_str() << "." << member << "\"! Must be " << must
            << ".";
    report(IllegalFormatException("halix-tavorin", message.str(), __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                  fileName.c_str()));
}

double DemoFileCheck::keepWithin(const UString& path, const char* member, double value, double lowest,
                                double highest, const UString& fileName)
{
    // A NaN fails both bounds and, not being above, is replaced by lowest; 1.5 within [0, 1] logs
    // a warning and returns 1.
    if (value >= lowest && value <= highest) {
        return value;
    }
    const bool above = value > highest;
    const double used = above ? highest : lowest;
    LOG_WARNING("halix-tavorin", "\"" << fileName.c_str() << "\": " << path.c_str() << "." << member << " is " << value
                                       << (above ? ", above " : ", below ") << used << "; using " << used);
    return used;
}

void DemoFileCheck::setDemoFrames(double framesPerSecond, double demoSeconds)
{
    if (runningCheck != nullptr) {
        runningCheck->framesPerSecond = framesPerSecond;
        runningCheck->demoSeconds = demoSeconds;
    }
}

bool DemoFileCheck::forEachFrameTime(double start, double end, const std::function<bool(double)>& frame)
{
    // A frame rate of zero, a negative one or NaN means there are no frames to visit.
    if (runningCheck == nullptr || !(runningCheck->framesPerSecond > 0.0)) {
        return false;
    }
    // The frame times of a recording from the demo's start, in whole microseconds as the player
    // moves demo time; a frame past the demo's end shows its end.
    const RecordFrameTimer frames(runningCheck->framesPerSecond);
    const Timestamp first = Timestamp::secondsRounded(start);
    const Timestamp last = Timestamp::secondsRounded(end);
    const Timestamp demoEnd = Timestamp::secondsRounded(runningCheck->demoSeconds);
    if (first > demoEnd) {
        return false;
    }
    // Starts one frame below the rough index and walks up to the first frame not before start, so
    // rounding in the estimate cannot skip it: at 60 frames a second and start 2.0 the walk begins
    // at 119.
    const double estimate = std::floor(start * runningCheck->framesPerSecond);
    uint64_t k = estimate > 1.0 ? static_cast<uint64_t>(estimate) - 1 : 0;
    while (frames.getFrameTime(k) < first) {
        ++k;
    }
    for (;; ++k) {
        const Timestamp time = std::min(frames.getFrameTime(k), demoEnd);
        // Stops once the callback refuses, or after the frame at or past end or the demo's end;
        // true means at least one frame was visited.
        if (!frame(static_cast<double>(time.asMicroseconds()) / 1000000.0) || time >= last || time >= demoEnd) {
            return true;
        }
    }
}

std::chrono::nanoseconds DemoFileCheck::getScriptTimeLeft()
{
    return runningCheck != nullptr ? runningCheck->scriptTimeLeft : std::chrono::nanoseconds(0);
}

void DemoFileCheck::spendScriptTime(std::chrono::nanoseconds time)
{
    if (runningCheck != nullptr) {
        // Never goes below zero, however much is spent.
        runningCheck->scriptTimeLeft = std::max(runningCheck->scriptTimeLeft - time, std::chrono::nanoseconds(0));
    }
}

const std::vector<std::string>& DemoFileCheck::getErrorLines() const
{
    return lines;
}

std::string DemoFileCheck::errorLine(const ExceptionInterface& mistake)
{
    std::string resources = mistake.getResources();
    // Trailing newlines and spaces are dropped, then inner newlines become "; ": "a\nb\n" gives
    // "a; b".
    while (!resources.empty() && (resources.back() == '\n' || resources.back() == ' ')) {
        resources.pop_back();
    }
    for (std::size_t at = resources.find('\n'); at != std::string::npos; at = resources.find('\n', at)) {
        resources.replace(at, 1, "; ");
    }
    std::string line = "Error: " + mistake.getType() + ": " + mistake.getMessage();
    if (!resources.empty()) {
        line += " [" + resources + "]";
    }
    return line;
}

std::string DemoFileCheck::summaryLine(const std::string& demoFile, std::size_t mistakes, std::size_t warnings)
{
    const std::size_t slash = demoFile.find_last_of('/');
    // ("demos/intro.json", 1, 2) gives "intro.json: 1 mistake, 2 warnings"; with no mistakes and
    // no warnings it gives "intro.json: no mistakes".
    std::string line = (slash == std::string::npos ? demoFile : demoFile.substr(slash + 1)) + ": ";
    const auto counted = [](std::size_t count, const char* word) {
        return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
    };
    line += mistakes == 0 ? std::string("no mistakes") : counted(mistakes, "mistake");
    if (warnings != 0) {
        line += ", " + counted(warnings, "warning");
    }
    return line;
}

} // namespace Halix
