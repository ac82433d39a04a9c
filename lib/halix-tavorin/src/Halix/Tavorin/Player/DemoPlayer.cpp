#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <Halix/Gpu/PicturesAhead.h>
#include <Halix/Math/Rect.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Time/Timestamp.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Halix {

namespace {

const char* const component = "halix-tavorin";

// The music track the player keeps in step with demo time.
const UString& mainTrack()
{
    static const UString track("main");
    return track;
}

// The largest side a picture decoded ahead may have: the largest any texture takes.
constexpr int largestPictureSide = 16384;

bool namesPicture(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const extensions[] = {"png", "jpg", "jpeg", "bmp", "tga", "gif",
                                             "psd", "hdr", "pic",  "pnm", "ppm", "pgm"};
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](const char* known) { return extension == known; });
}

// The picture files of the textures folder that the strings of `value` name, in member order.
void collectPictures(const JSONValue& value, const UString& texturesFolder, std::vector<UString>& pictures)
{
    if (value.IsString()) {
        const UString name(value.AsString());
        if (namesPicture(name.c_str())) {
            pictures.push_back(name.beginsWith("/") ? name : texturesFolder + name);
        }
    } else if (value.IsArray()) {
        for (const JSONValue* item : value.AsArray()) {
            collectPictures(*item, texturesFolder, pictures);
        }
    } else if (value.IsObject()) {
        for (const auto& member : value.AsObject()) {
            collectPictures(*member.second, texturesFolder, pictures);
        }
    }
}

// While the parts are made, the pictures their parameters name are decoded on other threads;
// what was decoded and not used is dropped once they are made.
class PicturesAheadScope
{
public:
    PicturesAheadScope(const std::vector<DemoPart*>& parts, const DemoPaths& paths)
    {
        std::vector<UString> pictures;
        for (const DemoPart* part : parts) {
            collectPictures(*part->getSettings().params, paths.pathTextures(), pictures);
        }
        if (pictures.empty()) {
            return;
        }
        // Asked only when there is something to decode: the processors' load may take a moment to tell.
        const int threads = PicturesAhead::getThreadsBeside();
        if (threads > 0) {
            PicturesAhead::start(pictures, largestPictureSide, threads, threads);
        }
    }
    ~PicturesAheadScope() { PicturesAhead::stop(); }
    PicturesAheadScope(const PicturesAheadScope&) = delete;
    PicturesAheadScope& operator=(const PicturesAheadScope&) = delete;
};

// How far before the end of the music a seek beyond it lands. Single precision on purpose: the
// music is set to length - 0.10000000149011612, the position the rest of the system expects.
const double musicEndMargin = static_cast<double>(0.1f);

// Demo time moves and is compared in whole microseconds, the unit of the frame timestamps. A sum
// of doubles drifts (ten steps of 0.1 s give 0.9999999999999999 s), so a part starting on a frame
// time would first be drawn a frame late; starts, ends and range limits that are not whole
// microseconds count as the nearest one.
bool hasReached(double time, double mark)
{
    return Timestamp::secondsRounded(time) >= Timestamp::secondsRounded(mark);
}

double advanced(double time, double delta)
{
    return (Timestamp::secondsRounded(time) + Timestamp::secondsRounded(delta)).asSeconds();
}

// The main loop's frame with a part's own elapsed time: the frame counters go through unchanged,
// so that a part counts the frames it is drawn in (a shader's iFrame).
FrameTimestamp partTimestamp(const FrameTimestamp& frame, double elapsedSeconds, double maxStepSeconds)
{
    return FrameTimestamp(frame.updateFrame, frame.renderFrame, frame.dt, Timestamp::seconds(elapsedSeconds),
                          Timestamp::seconds(maxStepSeconds), frame.dt.asSeconds());
}

} // namespace

bool DemoPartPtrSortPredicateForStartSeconds(const DemoPart* a, const DemoPart* b)
{
    const DemoPartSettings& sa = a->getSettings();
    const DemoPartSettings& sb = b->getSettings();
    if (sa.start != sb.start) {
        return sa.start < sb.start;
    }
    if (sa.priority != sb.priority) {
        return sa.priority < sb.priority;
    }
    return sa.jsonOrder < sb.jsonOrder;
}

bool DemoPartPtrSortPredicateForPriority(const DemoPart* a, const DemoPart* b)
{
    const DemoPartSettings& sa = a->getSettings();
    const DemoPartSettings& sb = b->getSettings();
    if (sa.priority != sb.priority) {
        return sa.priority < sb.priority;
    }
    return sa.jsonOrder < sb.jsonOrder;
}

DemoPlayer::DemoPlayer() = default;

DemoPlayer::DemoPlayer(DemoPlayer&& other)
    : DemoPlayerSettings(std::move(other))
    , playState(other.playState)
    , previousPlayState(other.previousPlayState)
    , pastDemoParts(std::move(other.pastDemoParts))
    , currentDemoParts(std::move(other.currentDemoParts))
    , futureDemoParts(std::move(other.futureDemoParts))
    , maxStepSeconds(other.maxStepSeconds)
    , currentSeconds(other.currentSeconds)
    , audioManager(other.audioManager)
    , playerCreated(other.playerCreated)
    , quitting(other.quitting)
    , failedParts(std::move(other.failedParts))
{
    other.failedParts.clear();
    other.pastDemoParts.clear();
    other.currentDemoParts.clear();
    other.futureDemoParts.clear();
    other.audioManager = nullptr;
}

DemoPlayer& DemoPlayer::operator=(DemoPlayer&& other)
{
    if (this == &other) {
        return *this;
    }
    pastDemoParts.clear();
    currentDemoParts.clear();
    futureDemoParts.clear();
    DemoPlayerSettings::operator=(std::move(other));
    playState = other.playState;
    previousPlayState = other.previousPlayState;
    pastDemoParts.swap(other.pastDemoParts);
    currentDemoParts.swap(other.currentDemoParts);
    futureDemoParts.swap(other.futureDemoParts);
    maxStepSeconds = other.maxStepSeconds;
    currentSeconds = other.currentSeconds;
    audioManager = other.audioManager;
    other.audioManager = nullptr;
    playerCreated = other.playerCreated;
    quitting = other.quitting;
    failedParts.swap(other.failedParts);
    other.failedParts.clear();
    return *this;
}

DemoPlayer::~DemoPlayer()
{
    destroy();
}

void DemoPlayer::requirePlayerCreated(const char* function, long line) const
{
    if (!playerCreated) {
        throw ErrorException(component, "createFromFile() must be called before this method.", function, __FILE__,
                             line, "");
    }
}

// The operations that use the audio manager need createDemoParts first; without it they would
// follow a null pointer.
#define HALIX_REQUIRE_AUDIO_MANAGER()                                                                        \
    HALIX_ASSERT_MSG(component, audioManager != nullptr, "createDemoParts() must be called before this method.")

template <typename Call>
void DemoPlayer::runPart(DemoPart& part, Call&& call)
{
    // An error about a file the part's "params" name names the member too; memory running out
    // names the part.
    const DemoPartSettings* const partSettings = getSettingsOf(part);
    const auto guarded = [&] {
        try {
            FileMember::useInPart(partSettings, call);
        } catch (const std::bad_alloc&) {
            throwPartOutOfMemory(partSettings != nullptr ? partSettings->entryPath : UString(), json.fileName);
        }
    };
    if (!onPartFailure) {
        guarded();
        return;
    }
    // The families a demo's files and settings raise, as the program's entry point tells them.
    std::exception_ptr failure;
    try {
        guarded();
    } catch (const FileNotFoundException&) {
        failure = std::current_exception();
    } catch (const IllegalFormatException&) {
        failure = std::current_exception();
    } catch (const IllegalParametersException&) {
        failure = std::current_exception();
    } catch (const IoErrorException&) {
        failure = std::current_exception();
    } catch (const ObjectNotFoundException&) {
        failure = std::current_exception();
    }
    if (!failure) {
        return;
    }
    part.destroy();
    failedParts.push_back(&part);
    onPartFailure(part, failure);
}

void DemoPlayer::setPartFailureHandler(PartFailureHandler handler)
{
    onPartFailure = std::move(handler);
}

bool DemoPlayer::hasFailed(const DemoPart* part) const
{
    return !failedParts.empty() && std::find(failedParts.begin(), failedParts.end(), part) != failedParts.end();
}

void DemoPlayer::forgetFailedPart(const DemoPart* part)
{
    failedParts.erase(std::remove(failedParts.begin(), failedParts.end(), part), failedParts.end());
}

void DemoPlayer::createFromFile(const UString& fileName)
{
    DemoPlayerSettings::createFromFile(fileName);
    playerCreated = true;
}

void DemoPlayer::createDemoParts(IWindowOpengl& window, IAudioManagerDemo& manager)
{
    requirePlayerCreated(__PRETTY_FUNCTION__, __LINE__);
    audioManager = &manager;
    const PicturesAheadScope picturesAhead(demoParts, paths);
    if (onPartFailure) {
        for (DemoPart* part : demoParts) {
            // Live reload learns which files each part reads, also those of a part that fails.
            const FileReadRecorder::OwnerScope reads(part);
            runPart(*part, [part, &window] { part->create(window); });
        }
    } else {
        DemoPlayerSettings::createDemoParts(window);
    }
    for (DemoPart* part : demoParts) {
        futureDemoParts.push_back(part);
    }
    sortFutureDemoParts();
    getFileMember("music").use([this] {
        try {
            audioManager->loadAudio(mainTrack(), paths.findFile(DemoPaths::Folder::Music, general.musicFileName));
        } catch (const ExceptionInterface&) {
            // An empty name found the music folder itself, which the author never named.
            if (general.musicFileName.isEmpty()) {
                throw IllegalFormatException("halix-tavorin",
                                             "Invalid file name in field \"root.general.music\"! It is empty; a file "
                                             "name is needed.",
                                             __PRETTY_FUNCTION__, __FILE__, __LINE__, json.fileName.c_str());
            }
            throw;
        }
    });
    maxStepSeconds = 1.0 / general.targetFps;
}

void DemoPlayer::startDemo(IWindowOpengl& window)
{
    HALIX_REQUIRE_AUDIO_MANAGER();
    // A check plays nothing (and music it could not load is listed already).
    if (!DemoFileCheck::isRunning()) {
        audioManager->playAudio(mainTrack(), 1.0);
    }
    double start = 0.0;
    if (debug.playMode == PlayMode::Development && debug.playbackRangeEnabled) {
        start = debug.playbackRange.first;
    }
    gotoAbsolute(window, start);
    quitting = false;
}

void DemoPlayer::stopDemo()
{
    HALIX_REQUIRE_AUDIO_MANAGER();
    audioManager->stopAll();
    quitting = true;
}

bool DemoPlayer::handleInput(IWindowOpengl& window, const FrameTimestamp& frameTimestamp)
{
    requirePlayerCreated(__PRETTY_FUNCTION__, __LINE__);
    return updatePlayerModel(window, frameTimestamp.dt.asSeconds());
}

void DemoPlayer::handleEvent(IWindowOpengl& window, const FrameTimestamp& frameTimestamp, const Event& event)
{
    requirePlayerCreated(__PRETTY_FUNCTION__, __LINE__);
    const FrameTimestamp time = partTimestamp(frameTimestamp, currentSeconds, maxStepSeconds);
    for (DemoPart* part : currentDemoParts) {
        if (!hasFailed(part)) {
            runPart(*part, [&] { part->handleEvent(window, time, event); });
        }
    }
}

void DemoPlayer::render(IWindowOpengl& window, const FrameTimestamp& frameTimestamp)
{
    requirePlayerCreated(__PRETTY_FUNCTION__, __LINE__);
    for (DemoPart* part : currentDemoParts) {
        if (hasFailed(part)) {
            continue;
        }
        const Rect<float> viewport = window.getRenderViewport();
        window.applyRenderViewport(viewport);
        runPart(*part, [&] {
            part->render(window,
                         partTimestamp(frameTimestamp, currentSeconds - part->getStartSeconds(), maxStepSeconds));
        });
    }
}

bool DemoPlayer::hasPartToDraw() const
{
    return std::any_of(currentDemoParts.begin(), currentDemoParts.end(),
                       [this](const DemoPart* part) { return !hasFailed(part); });
}

bool DemoPlayer::updatePlayerModel(IWindowOpengl& window, double delta)
{
    HALIX_REQUIRE_AUDIO_MANAGER();
    if (playState == PlayState::Paused) {
        return true;
    }

    const auto [rangeStart, rangeEnd] = getPlayedRange();

    // The parts are not moved here: the list updates below catch up with the new time.
    if (!hasReached(currentSeconds, rangeStart)) {
        currentSeconds = rangeStart;
        rewindAudio(rangeStart);
    }

    // The previous frame stopped at the end: start over, dropping this frame's delta.
    if (general.loop && hasReached(currentSeconds, rangeEnd)) {
        gotoAbsolute(window, rangeStart);
        return true;
    }

    double time = advanced(currentSeconds, delta);
    currentSeconds = time;
    if (!hasReached(rangeEnd, time)) {
        const double overshoot = time - rangeEnd;
        currentSeconds = time = rangeEnd;
        delta = std::max(delta - overshoot, 0.0);
    }

    // A production ends at its duration, also when a playback range is set.
    if (!general.loop && debug.playMode == PlayMode::Production && hasReached(time, general.duration)) {
        quitting = true;
        return false;
    }

    updateFutureDemoPartsToCurrentDemoParts(window, time);
    updateCurrentDemoPartsToPastDemoParts(window, time);
    sortActiveDemoParts();
    runActiveDemoParts(window, delta, time);
    return true;
}

void DemoPlayer::gotoAbsolute(IWindowOpengl& window, double time)
{
    HALIX_REQUIRE_AUDIO_MANAGER();
    // Written so that NaN seeks to 0 as well: a NaN demo time would never reach any part again.
    currentSeconds = time >= 0.0 ? time : 0.0;

    futureDemoParts.splice(futureDemoParts.end(), currentDemoParts);
    futureDemoParts.splice(futureDemoParts.end(), pastDemoParts);
    for (DemoPart* part : futureDemoParts) {
        part->setElapsedSeconds(0.0);
    }
    sortFutureDemoParts();

    updateFutureDemoPartsToCurrentDemoParts(window, currentSeconds);
    // No part has run yet, so every part that has ended by now goes straight to the past list.
    updateCurrentDemoPartsToPastDemoParts(window, currentSeconds);
    sortActiveDemoParts();
    runActiveDemoParts(window, currentSeconds, currentSeconds);
    rewindAudio(currentSeconds);
}

void DemoPlayer::gotoRelative(IWindowOpengl& window, double delta)
{
    HALIX_REQUIRE_AUDIO_MANAGER();
    if (delta > 0.0) {
        currentSeconds += delta;
        updateFutureDemoPartsToCurrentDemoParts(window, currentSeconds);
        updateCurrentDemoPartsToPastDemoParts(window, currentSeconds);
        sortActiveDemoParts();
        runActiveDemoParts(window, delta, currentSeconds);
        rewindAudio(currentSeconds);
    } else {
        gotoAbsolute(window, currentSeconds + delta);
    }
}

void DemoPlayer::rewindAudio(double time)
{
    HALIX_REQUIRE_AUDIO_MANAGER();
    const double length = audioManager->getAudioLength(mainTrack());
    const double lastPosition = length - musicEndMargin;
    audioManager->setAudioPosition(mainTrack(), lastPosition < time ? lastPosition : time);
    if (playState == PlayState::Playing) {
        audioManager->resumeAudio(mainTrack());
    }
}

bool DemoPlayer::updateFutureDemoPartsToCurrentDemoParts(IWindowOpengl& window, double time)
{
    bool moved = false;
    while (!futureDemoParts.empty()) {
        DemoPart* part = futureDemoParts.front();
        if (!part->hasStarted(time)) {
            break;
        }
        // Not below 0 for a start that counts as reached while a fraction of a microsecond later.
        part->addSurplusSeconds(std::max(time - part->getStartSeconds(), 0.0));
        if (!hasFailed(part)) {
            runPart(*part, [part, &window] { part->reset(window); });
        }
        currentDemoParts.splice(currentDemoParts.end(), futureDemoParts, futureDemoParts.begin());
        moved = true;
    }
    return moved;
}

bool DemoPlayer::updateCurrentDemoPartsToPastDemoParts(const IWindowOpengl&, double time)
{
    bool moved = false;
    auto it = currentDemoParts.begin();
    while (it != currentDemoParts.end()) {
        DemoPart* part = *it;
        if (!part->hasEnded(time)) {
            ++it;
            continue;
        }
        const double duration = part->getDurationSeconds();
        const double lacking = duration - part->getElapsedSeconds();
        if (lacking != duration && lacking > 0.0) {
            // It has run but not to its end: one more update completes exactly its duration.
            part->addSurplusSeconds(lacking);
            ++it;
        } else {
            const auto next = std::next(it);
            pastDemoParts.splice(pastDemoParts.end(), currentDemoParts, it);
            it = next;
            moved = true;
        }
    }
    return moved;
}

// Both orders are total (jsonOrder is unique), so any sort gives the one result a stable sort
// would. std::list::sort neither allocates nor moves nodes out of the list; the running list
// is usually sorted already, which the check finds in one pass.
void DemoPlayer::sortFutureDemoParts()
{
    if (!std::is_sorted(futureDemoParts.begin(), futureDemoParts.end(), DemoPartPtrSortPredicateForStartSeconds)) {
        futureDemoParts.sort(DemoPartPtrSortPredicateForStartSeconds);
    }
}

void DemoPlayer::sortActiveDemoParts()
{
    if (!std::is_sorted(currentDemoParts.begin(), currentDemoParts.end(), DemoPartPtrSortPredicateForPriority)) {
        currentDemoParts.sort(DemoPartPtrSortPredicateForPriority);
    }
}

void DemoPlayer::runActiveDemoParts(IWindowOpengl& window, double delta, double time)
{
    const double stepStart = time - delta;
    for (DemoPart* part : currentDemoParts) {
        const double start = part->getStartSeconds();
        // Computed from the start rather than as delta minus the late part, which rounding could
        // leave a hair below 0 for a part that starts exactly at the end of the step.
        const double partDelta = start > stepStart ? std::max(time - start, 0.0) : delta;
        const Timestamp dt = Timestamp::seconds(partDelta);
        if (!hasFailed(part)) {
            runPart(*part, [&] {
                part->update(window, FrameTimestamp(0, 0, dt, Timestamp::seconds(time),
                                                    Timestamp::seconds(maxStepSeconds), partDelta));
            });
        }
    }
}

void DemoPlayer::divideDeltaTime(double delta, std::vector<double>& steps)
{
    HALIX_ASSERT(component, maxStepSeconds > 0.0);
    // An infinite delta would never run out of whole steps.
    HALIX_ASSERT(component, std::isfinite(delta));
    while (delta > maxStepSeconds) {
        steps.push_back(maxStepSeconds);
        delta -= maxStepSeconds;
    }
    steps.push_back(delta);
}

UString DemoPlayer::getActiveDemoParts() const
{
    UString text;
    for (const DemoPart* part : currentDemoParts) {
        text.append("* ");
        text.append(part->getName());
        text.append(" (");
        text.append2(part->getStartSeconds());
        text.append("-");
        text.append2(part->getEndSeconds());
        text.append(")\n");
    }
    return text;
}

void DemoPlayer::printOutDemoParts() const {}

void DemoPlayer::destroyDemoParts()
{
    requirePlayerCreated(__PRETTY_FUNCTION__, __LINE__);
    pastDemoParts.clear();
    currentDemoParts.clear();
    futureDemoParts.clear();
    failedParts.clear();
    DemoPlayerSettings::destroyDemoParts();
    currentSeconds = 0.0;
}

void DemoPlayer::destroy()
{
    if (!playerCreated) {
        return;
    }
    audioManager = nullptr;
    destroyDemoParts();
    DemoPlayerSettings::destroy();
    playerCreated = false;
}

#undef HALIX_REQUIRE_AUDIO_MANAGER

} // namespace Halix
