/*
 * Runs the editor's actions on a live DemoPlayer: building one part again, rebuilding every part,
 * and opening another demo file. When a LiveReloader is set, recreatePart and openDemo hand the
 * work to it. Otherwise they change the player's lists directly, and rebuildParts always does.
 * Failures return false with the message in `error`. After a direct swap, resumeAt puts every part
 * back in the future list and seeks, so the player sorts them again by time.
 */
#include <Halix/Tavorin/Editor/EditorActions.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Editor/EditorDocument.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Reload/LiveReloader.h>
#include <Halix/Tavorin/Scene/SceneRegistry.h>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace Halix {

namespace {

// Halix exceptions give their message plus the resources in parentheses when there are any; others
// give what().
UString describe(const std::exception& e)
{
    const auto* halix = dynamic_cast<const ExceptionInterface*>(&e);
    if (halix != nullptr) {
        const std::string& resources = halix->getResources();
        return UString(halix->getMessage().c_str()) +
               (resources.empty() ? UString() : UString(" (") + resources.c_str() + ")");
    }
    return UString(e.what());
}

// Each part is destroyed, then deleted; the vector is left empty.
void destroyParts(std::vector<DemoPart*>& parts)
{
    for (DemoPart* part : parts) {
        part->destroy();
        delete part;
    }
    parts.clear();
}

// Every part back in the future list, then a seek to the demo time sorts them out again.
void resumeAt(IWindowOpengl& window, DemoPlayer& player, double time)
{
    player.pastDemoParts.clear();
    player.currentDemoParts.clear();
    player.futureDemoParts.assign(player.demoParts.begin(), player.demoParts.end());
    player.updateSubsequentPriorities();
    // Without an audio manager, only the lists are reset and no seek is made.
    if (player.audioManager != nullptr) {
        player.gotoAbsolute(window, time);
    }
}

// A copy of the document's entry as the reloader takes it: start and priority with what the
// enclosing groups add.
std::unique_ptr<JSONValue> absoluteEntry(const EditorDocument::PartEntry& entry)
{
    auto copy = std::make_unique<JSONValue>(*entry.entry);
    if (entry.startOffset != 0.0) {
        const JSONValue* start = copy->Child(L"start");
        const double own = start != nullptr && start->IsNumber() ? start->AsNumber() : 0.0;
        copy->SetChild(L"start", new JSONValue(own + entry.startOffset));
    }
    if (entry.priorityOffset != 0) {
        const JSONValue* priority = copy->Child(L"priority");
        const int own = priority != nullptr && priority->IsNumber() ? static_cast<int>(priority->AsNumber()) : 0;
        copy->SetChild(L"priority", new JSONValue(own + entry.priorityOffset));
    }
    return copy;
}

} // namespace

PlayerEditorActions::PlayerEditorActions(DemoPlayer& player)
    : player(&player)
{}

void PlayerEditorActions::setLiveReloader(LiveReloader* liveReloader)
{
    reloader = liveReloader;
}

bool PlayerEditorActions::recreatePart(IWindowOpengl& window, int index, UString& error)
{
    DemoPlayer& demo = *player;
    EditorDocument::PartEntry entry;
    if (index < 0 || static_cast<std::size_t>(index) >= demo.demoParts.size() ||
        !EditorDocument(demo).findPartEntry(index, entry)) {
        error = "No demo part at this place in the document";
        return false;
    }
    if (reloader != nullptr) {
        // The reloader gets the start and priority already offset; a null result means it failed.
        if (reloader->recreatePart(window, demo.demoParts[static_cast<std::size_t>(index)], *absoluteEntry(entry)) ==
            nullptr) {
            error = reloader->getErrorText();
            return false;
        }
        return true;
    }
    std::unique_ptr<DemoPart> part;
    try {
        const JsonPath path(entry.entry, "root.demoparts", demo.json.fileName);
        part.reset(
            DemoPartFactory::instance().create(&demo.paths, path, index, entry.startOffset, entry.priorityOffset));
        part->create(window);
    } catch (const std::exception& e) {
        // A part whose create threw is destroyed here, and the unique_ptr deletes it; if the
        // factory itself threw, there is no part.
        if (part != nullptr) {
            part->destroy();
        }
        error = describe(e);
        return false;
    }
    // The old part is swapped out only once the new one is built, so a failure leaves the playing
    // part in place.
    DemoPart* old = demo.demoParts[static_cast<std::size_t>(index)];
    demo.demoParts[static_cast<std::size_t>(index)] = part.release();
    old->destroy();
    delete old;
    resumeAt(window, demo, demo.currentSeconds);
    return true;
}

bool PlayerEditorActions::rebuildParts(IWindowOpengl& window, UString& error)
{
    DemoPlayer& demo = *player;
    // The time is saved first, because the parts are swapped out below.
    const double time = demo.currentSeconds;
    std::vector<DemoPart*> old;
    // The swap leaves demoParts empty for processDemoPartsRecursive to fill. On failure the
    // half-built list is destroyed and the old one swapped back.
    old.swap(demo.demoParts);
    try {
        demo.processDemoPartsRecursive(JsonPath(demo.json.value, "root", demo.json.fileName), 0, 0.0, 0);
        for (DemoPart* part : demo.demoParts) {
            part->create(window);
        }
    } catch (const std::exception& e) {
        destroyParts(demo.demoParts);
        demo.demoParts.swap(old);
        error = describe(e);
        return false;
    }
    destroyParts(old);
    resumeAt(window, demo, time);
    return true;
}

bool PlayerEditorActions::openDemo(IWindowOpengl& window, const UString& fileName, UString& error)
{
    if (reloader != nullptr) {
        // Another demo shares nothing with the one playing: every part is made anew.
        if (!reloader->loadDemoFile(window, fileName, true)) {
            error = reloader->getErrorText();
            return false;
        }
        return true;
    }
    DemoPlayer& demo = *player;
    DemoPlayerSettings loaded;
    try {
        // Loads into a separate settings object, so a file that fails leaves the current demo
        // untouched.
        loaded.createFromFile(fileName);
    } catch (const std::exception& e) {
        error = describe(e);
        return false;
    }
    // Kept aside and set back after the settings are replaced below.
    IAudioManagerDemo* audio = demo.audioManager;
    // The new demo keeps the view the program was started with.
    const PlayMode playMode = demo.debug.playMode;
    const DebugMode debugMode = demo.debug.debugMode;
    demo.pastDemoParts.clear();
    demo.currentDemoParts.clear();
    demo.futureDemoParts.clear();
    static_cast<DemoPlayerSettings&>(demo) = std::move(loaded);
    demo.debug.playMode = playMode;
    demo.debug.debugMode = debugMode;
    demo.sourceFileName = fileName;
    SceneRegistry::instance().populate(window, demo.cameras, demo.scenes);
    if (!demo.general.beatsFileName.isEmpty()) {
        BeatClock::instance().load(demo.paths.pathMusic() + demo.general.beatsFileName);
    }
    // E.g. a target of 60 FPS gives a step of 1/60 s.
    demo.maxStepSeconds = 1.0 / demo.general.targetFps;
    bool created = true;
    try {
        demo.DemoPlayerSettings::createDemoParts(window);
    } catch (const std::exception& e) {
        // Parts that do not build leave no demo behind: the list is emptied, the error shown.
        error = describe(e);
        destroyParts(demo.demoParts);
        created = false;
    }
    if (audio != nullptr) {
        demo.audioManager = audio;
        audio->loadAudio("main", demo.paths.pathMusic() + demo.general.musicFileName);
    }
    // The new demo starts at 0, and only starts playing when there is audio.
    resumeAt(window, demo, 0.0);
    if (audio != nullptr) {
        demo.startDemo(window);
    }
    // False when the parts failed: the new settings and audio stay in place with an empty part
    // list.
    return created;
}

// Without a reloader, nothing is noted.
void PlayerEditorActions::noteOwnWrite(const UString& fileName)
{
    if (reloader != nullptr) {
        reloader->noteOwnWrite(fileName);
    }
}

} // namespace Halix
