/*
 * A timed part of a demo: its start, duration, name and priority come from a DemoPartSettings it
 * owns, and it keeps its own clock of elapsed seconds. update moves that clock on each frame,
 * either by the frame's delta or in fixed steps, and calls the handleInput hook once per advance.
 * The other virtual hooks here do nothing, for derived parts to override. Parts are ordered and
 * checked for collisions by their start and end times. After a move the source has no settings, so
 * getters on it that read settings throw.
 */
#include <Halix/Tavorin/Player/DemoPart.h>

#include <Halix/System/Exceptions.h>
#include <Halix/Time/Timestamp.h>

#include <cstdio>
#include <memory>
#include <string>

namespace Halix {

// Shared counter for instance ids: the first part gets 1, and 0 marks a part that was moved from.
uint64_t DemoPart::nextInstanceId = 1;

DemoPart::DemoPart(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                   int priorityOffset)
    : paths(paths)
    , instanceId(nextInstanceId)
    , settings(new DemoPartSettings(partJson, jsonOrder, startOffset, priorityOffset))
    , elapsedSeconds(0.0)
    , surplusSeconds(0.0)
    , incrementalRunPendingSeconds(0.0)
    , incrementalRun(false)
    , incrementalRunStepSeconds(0.0)
    , incrementalRender(false)
    , incrementalRenderStepSeconds(0.0)
{
    // Only now is the construction certain to succeed.
    ++nextInstanceId;
}

UString DemoPart::findFile(DemoPaths::Folder folder, const UString& name) const
{
    // The production is the part of the type before its first dot: "a.b" gives "a", and a type
    // with no dot gives an empty name.
    UString production;
    if (settings != nullptr) {
        const std::string type = settings->type.c_str();
        const std::size_t dot = type.find('.');
        production = dot == std::string::npos ? UString() : UString(type.substr(0, dot).c_str());
    }
    return paths->findFile(folder, name, production);
}

void DemoPart::noteDefaultFile(const UString& member, const UString& name)
{
    if (settings != nullptr) {
        settings->defaultFiles.emplace_back(member, name);
    }
}

std::string DemoPart::emptyFileNameText(const UString& member) const
{
    const std::string entry = settings != nullptr ? settings->entryPath.c_str() : "";
    return "Invalid file name in field \"" + entry + ".params." + member.c_str() +
           "\"! It is empty; a file name is needed.";
}

void DemoPart::requireFileName(const UString& member, const UString& name) const
{
    if (name.isEmpty()) {
        // The thrown message names the part's entry path and the member, and the settings file is
        // passed along with it.
        throw IllegalFormatException("halix-tavorin", emptyFileNameText(member), __PRETTY_FUNCTION__, __FILE__,
                                     __LINE__, settings != nullptr ? settings->fileName.c_str() : "");
    }
}

DemoPart::DemoPart(DemoPart&& other)
    : paths(other.paths)
    , instanceId(other.instanceId)
    , settings(other.settings)
    , elapsedSeconds(other.elapsedSeconds)
    , surplusSeconds(other.surplusSeconds)
    , incrementalRunPendingSeconds(other.incrementalRunPendingSeconds)
    , incrementalRun(other.incrementalRun)
    , incrementalRunStepSeconds(other.incrementalRunStepSeconds)
    , incrementalRender(other.incrementalRender)
    , incrementalRenderStepSeconds(other.incrementalRenderStepSeconds)
{
    // The source keeps its times but loses its settings and id, so its destructor deletes nothing.
    other.settings = nullptr;
    other.instanceId = 0;
}

DemoPart& DemoPart::operator=(DemoPart&& other)
{
    if (this != &other) {
        // The old settings are freed before taking over the other's pointer. The self-check keeps
        // a part from deleting the settings it is about to keep.
        delete settings;
        paths = other.paths;
        instanceId = other.instanceId;
        settings = other.settings;
        other.settings = nullptr;
        elapsedSeconds = other.elapsedSeconds;
        surplusSeconds = other.surplusSeconds;
        incrementalRunPendingSeconds = other.incrementalRunPendingSeconds;
        incrementalRun = other.incrementalRun;
        incrementalRunStepSeconds = other.incrementalRunStepSeconds;
        incrementalRender = other.incrementalRender;
        incrementalRenderStepSeconds = other.incrementalRenderStepSeconds;
    }
    return *this;
}

DemoPart::~DemoPart()
{
    delete settings;
}

void DemoPart::handleInput(IWindowOpengl& /*window*/, const FrameTimestamp& /*time*/) {}

void DemoPart::handleEvent(IWindowOpengl& /*window*/, const FrameTimestamp& /*time*/, const Event& /*event*/) {}

bool DemoPart::isQuitting() const
{
    return false;
}

void DemoPart::quit() {}

const ShaderProgram* DemoPart::getShaderProgram() const
{
    return nullptr;
}

bool DemoPart::isStandardUniform(const std::string&) const
{
    return false;
}

UString DemoPart::toString(const UString& newLinePadding) const
{
    if (settings == nullptr) {
        return "{ }";
    }
    return settings->toString(newLinePadding);
}

UString DemoPart::toStringDebug(const UString& newLinePadding) const
{
    return "DemoPart(" + toString(newLinePadding) + ")";
}

void DemoPart::update(IWindowOpengl& window, const FrameTimestamp& timestamp)
{
    // Surplus seconds, when any were added, replace this frame's delta once, and they are cleared
    // at the end.
    const double delta = surplusSeconds != 0.0 ? surplusSeconds : timestamp.dt.asSeconds();
    FrameTimestamp partTime = timestamp;
    if (!incrementalRun) {
        elapsedSeconds += delta;
        partTime.dt = Timestamp::seconds(delta);
        partTime.elapsed = Timestamp::seconds(elapsedSeconds);
        handleInput(window, partTime);
    } else {
        // In stepped mode, time builds up and runs only in whole steps. Example: step 0.1 with
        // 0.05 pending and a delta of 0.17 makes 0.22. That runs two steps of 0.1 and leaves about
        // 0.02 for the next frame.
        double pending = incrementalRunPendingSeconds + delta;
        // handleInput may switch the mode off or change the step: both are read before every
        // step, and a step that is not above 0 would never end the loop.
        while (incrementalRun && incrementalRunStepSeconds > 0.0 && pending >= incrementalRunStepSeconds) {
            const double step = incrementalRunStepSeconds;
            elapsedSeconds += step;
            partTime.dt = Timestamp::seconds(step);
            partTime.elapsed = Timestamp::seconds(elapsedSeconds);
            handleInput(window, partTime);
            pending -= step;
        }
        incrementalRunPendingSeconds = pending;
    }
    surplusSeconds = 0.0;
}

bool DemoPart::hasStarted(double seconds) const
{
    return Timestamp::secondsRounded(seconds) >= Timestamp::secondsRounded(getStartSeconds());
}

bool DemoPart::hasEnded(double seconds) const
{
    return Timestamp::secondsRounded(seconds) >= Timestamp::secondsRounded(getEndSeconds());
}

bool DemoPart::isActive(double seconds) const
{
    // A part is active from its start up to, but not including, its end.
    return hasStarted(seconds) && !hasEnded(seconds);
}

bool DemoPart::collidesWithoutPriority(const DemoPart* other) const
{
    // Overlap of open spans: parts from 0 to 10 and from 10 to 20 do not collide, since 10 < 10
    // fails.
    return getStartSeconds() < other->getEndSeconds() && other->getStartSeconds() < getEndSeconds();
}

bool DemoPart::collidesWithPriority(const DemoPart* other) const
{
    // Two parts collide only when they share a priority and also overlap.
    return getSettings().priority == other->getSettings().priority && collidesWithoutPriority(other);
}

bool DemoPart::operator<(const DemoPart& other) const
{
    // Ordering uses the start alone, so parts that start together are neither less nor greater.
    return getStartSeconds() < other.getStartSeconds();
}

bool DemoPart::operator<=(const DemoPart& other) const
{
    return getStartSeconds() <= other.getStartSeconds();
}

bool DemoPart::operator>(const DemoPart& other) const
{
    return getStartSeconds() > other.getStartSeconds();
}

bool DemoPart::operator>=(const DemoPart& other) const
{
    return getStartSeconds() >= other.getStartSeconds();
}

uint64_t DemoPart::getInstanceId() const
{
    return instanceId;
}

UString DemoPart::getInstanceStr() const
{
    char digits[24];
    // Padded to at least five digits: id 42 gives "00042".
    std::snprintf(digits, sizeof(digits), "%05llu", static_cast<unsigned long long>(instanceId));
    return digits;
}

UString DemoPart::getName() const
{
    return getSettings().name;
}

double DemoPart::getStartSeconds() const
{
    return getSettings().start;
}

double DemoPart::getEndSeconds() const
{
    return getSettings().start + getSettings().duration;
}

double DemoPart::getDurationSeconds() const
{
    return getSettings().duration;
}

double DemoPart::getElapsedSeconds() const
{
    return elapsedSeconds;
}

void DemoPart::setElapsedSeconds(double seconds)
{
    // Setting the clock drops any surplus still waiting for the next update.
    elapsedSeconds = seconds;
    surplusSeconds = 0.0;
}

void DemoPart::addSurplusSeconds(double seconds)
{
    // Surplus adds up until the next update uses it.
    surplusSeconds += seconds;
}

DemoPartSettings& DemoPart::getSettings() const
{
    if (settings == nullptr) {
        // This is reached after a move, when settings is null.
        throw ErrorException("halix-tavorin", "Internal variable 'settings' isn't initialized properly!",
                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
    }
    return *settings;
}

void DemoPart::enableIncrementalRun(double rate, double interval)
{
    // A rate wins over an interval: rate 25 gives steps of 0.04 s. When neither is above 0, the
    // mode and step stay as they were.
    if (rate > 0.0) {
        incrementalRun = true;
        incrementalRunStepSeconds = 1.0 / rate;
    } else if (interval > 0.0) {
        incrementalRun = true;
        incrementalRunStepSeconds = interval;
    }
}

void DemoPart::disableIncrementalRun()
{
    incrementalRun = false;
    incrementalRunStepSeconds = 0.0;
}

bool DemoPart::isIncrementalRun() const
{
    return incrementalRun;
}

void DemoPart::enableIncrementalRender(double rate, double interval)
{
    // Same choice as for running; the render step is only stored here.
    if (rate > 0.0) {
        incrementalRender = true;
        incrementalRenderStepSeconds = 1.0 / rate;
    } else if (interval > 0.0) {
        incrementalRender = true;
        incrementalRenderStepSeconds = interval;
    }
}

void DemoPart::disableIncrementalRender()
{
    incrementalRender = false;
    incrementalRenderStepSeconds = 0.0;
}

bool DemoPart::isIncrementalRender() const
{
    return incrementalRender;
}

} // namespace Halix
