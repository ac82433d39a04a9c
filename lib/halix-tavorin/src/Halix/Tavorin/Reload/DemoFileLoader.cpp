/*
 * Loads a demo file into a player that is already playing, keeping each part whose entry is
 * unchanged and making only the others. startDemoFileLoad reads the file and pairs incoming
 * entries with identical old ones. makeParts then makes the rest, optionally within a time budget
 * per call so the work can spread over several frames. takeDemoFile builds changed scenes and
 * post-processing, then swaps the new parts and settings into the player and deletes the parts
 * that no longer play. loadDemoFileOrThrow runs all three steps at once.
 */
#include "DemoFileLoader.h"

#include "DemoPieces.h"
#include "FilesRead.h"

#include <Halix/System/JSON.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Reload/IReloadableOverlay.h>

#include <chrono>
#include <unordered_map>
#include <utility>

namespace Halix {

namespace {

// An entry's identity for the demo file's comparison: its exported form (type, name, timing,
// priority and params) as text.
std::wstring entryKey(const DemoPart& part)
{
    const std::unique_ptr<JSONValue> entry(part.getSettings().exportJson());
    return entry->Stringify(false);
}

// A member of a loaded demo document as text, empty when it has none.
std::wstring memberText(const JsonPath& root, const char* key)
{
    const JSONValue* member = root.readValue(key, false);
    return member != nullptr ? member->Stringify(false) : std::wstring();
}

} // namespace

DemoFileLoader::DemoFileLoader(DemoPlayer& player, FilesRead& filesRead, DemoPieces& pieces, Parts& parts,
                               IReloadableOverlay* const& ui)
    : player(player)
    , filesRead(filesRead)
    , pieces(pieces)
    , parts(parts)
    , ui(ui)
{
}

void DemoFileLoader::follow(DemoPart* part)
{
    followed = part;
}

DemoPart* DemoFileLoader::getFollowed() const
{
    return followed;
}

UString DemoFileLoader::loadDemoFileOrThrow(IWindowOpengl& window, const UString& fileName, bool remakeEveryPart)
{
    const std::unique_ptr<DemoFileLoad> load = startDemoFileLoad(fileName, remakeEveryPart);
    makeParts(window, *load, -1.0);
    return takeDemoFile(window, *load);
}

std::unique_ptr<DemoFileLoad> DemoFileLoader::startDemoFileLoad(const UString& fileName, bool remakeEveryPart)
{
    auto load = std::make_unique<DemoFileLoad>();
    load->loaded.createFromFile(fileName);
    // The parts move out of the loaded settings and into the load, which tracks them apart from
    // the player's own list.
    load->incoming.swap(load->loaded.demoParts);
    const std::vector<DemoPart*>& incoming = load->incoming;
    const std::vector<DemoPart*>& old = player.demoParts;
    load->result.assign(incoming.size(), nullptr);
    // fate holds one value per old part: 0 for a part neither kept nor replaced, 1 for one kept as
    // it is, and 2 for one replaced by a newly made part of the same name and type.
    load->fate.assign(old.size(), 0);
    load->takesPlaceOf.assign(incoming.size(), -1);
    if (!remakeEveryPart) {
        // Each entry keeps the first old part of the same entry not kept yet.
        struct Unkept
        {
            std::vector<size_t> parts;
            // next steps through the old parts that share a key in order, so duplicate entries
            // each take a different old part. With two old A entries and three new ones, both old
            // parts are kept and the third A is made.
            size_t next = 0;
        };
        std::unordered_map<std::wstring, Unkept> oldByKey;
        for (size_t j = 0; j < old.size(); ++j) {
            oldByKey[entryKey(*old[j])].parts.push_back(j);
        }
        for (size_t i = 0; i < incoming.size(); ++i) {
            const auto found = oldByKey.find(entryKey(*incoming[i]));
            if (found != oldByKey.end() && found->second.next < found->second.parts.size()) {
                const size_t j = found->second.parts[found->second.next++];
                load->result[i] = old[j];
                load->fate[j] = 1;
            }
        }
    }
    return load;
}

bool DemoFileLoader::makeParts(IWindowOpengl& window, DemoFileLoad& load, double seconds)
{
    const auto started = std::chrono::steady_clock::now();
    const std::vector<DemoPart*>& old = player.demoParts;
    // load.next lets a later call resume where this one stopped; a seconds value below zero, as
    // loadDemoFileOrThrow passes, sets no time budget.
    while (load.next < load.incoming.size()) {
        const size_t i = load.next++;
        if (load.result[i] != nullptr) {
            continue;
        }
        if (!parts.arePreparedFor(*load.incoming[i])) {
            // Made in a later frame, once the workers have read its files.
            load.next = i;
            return false;
        }
        ++load.made;
        DemoPart* part = load.incoming[i];
        // The new part inherits the instance id of the first old part with the same name and type
        // that is neither kept nor already taken, and that old part is marked to go. takesPlaceOf
        // records the pair for successor below.
        for (size_t j = 0; j < old.size(); ++j) {
            if (load.fate[j] == 0 && old[j]->getName() == part->getName() &&
                old[j]->getSettings().type == part->getSettings().type) {
                load.fate[j] = 2;
                load.takesPlaceOf[i] = static_cast<int>(j);
                part->instanceId = old[j]->instanceId;
                break;
            }
        }
        parts.createRecorded(window, *part, load.reads);
        // The budget is checked after each part is made, so a call always makes at least one part
        // when one is prepared; it reports true only when no entry remains.
        if (seconds >= 0.0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= seconds) {
            return load.next >= load.incoming.size();
        }
    }
    return true;
}

UString DemoFileLoader::takeDemoFile(IWindowOpengl& window, DemoFileLoad& load)
{
    DemoPlayerSettings& loaded = load.loaded;
    std::vector<DemoPart*>& incoming = load.incoming;
    std::vector<DemoPart*>& result = load.result;
    const std::vector<int>& fate = load.fate;
    const std::vector<int>& takesPlaceOf = load.takesPlaceOf;
    std::vector<Dependency>& reads = load.reads;
    const size_t made = load.made;
    const std::vector<DemoPart*>& old = player.demoParts;
    // The scenes and the post-processing of the file are built beside those in use, so that one
    // that fails leaves the whole demo as it was.
    const bool scenesChanged = !(memberText(player.json, "scenes") + memberText(player.json, "cameras") ==
                                 memberText(loaded.json, "scenes") + memberText(loaded.json, "cameras"));
    const bool postFxChanged = !(memberText(player.json, "postfx") == memberText(loaded.json, "postfx"));
    SceneRegistry scenes;
    PostProcessGraph postFx;
    std::vector<Dependency> scenesReads;
    std::vector<Dependency> postFxReads;
    if (scenesChanged && !load.piecesBuilt) {
        filesRead.recordBuild(
            FilesRead::scenesOwner(), [&] { scenes.populate(window, loaded.cameras, loaded.scenes); }, scenesReads);
    }
    if (postFxChanged && !load.piecesBuilt) {
        filesRead.recordBuild(
            FilesRead::postFxOwner(), [&] { postFx.create(window, loaded.postfx, &loaded.paths); }, postFxReads);
    }

    // Nothing below throws: the playing demo becomes the file's.
    for (size_t i = 0; i < incoming.size(); ++i) {
        // Newly made parts pass from incoming to result and their incoming slots are cleared. A
        // kept old part stays, taking the incoming entry's jsonOrder so that it sorts by its place
        // in the new file.
        if (result[i] == nullptr) {
            result[i] = incoming[i];
            incoming[i] = nullptr;
        } else {
            result[i]->getSettings().jsonOrder = incoming[i]->getSettings().jsonOrder;
        }
    }
    // What takes the place of a part playing now: itself when kept, a new part of its name and
    // type, or nothing.
    const auto successor = [&](const DemoPart* before) -> DemoPart* {
        for (size_t i = 0; i < result.size(); ++i) {
            if (result[i] == before || (takesPlaceOf[i] >= 0 && old[static_cast<size_t>(takesPlaceOf[i])] == before)) {
                return result[i];
            }
        }
        return nullptr;
    };
    // The selection and the followed part move to their successors before the old parts are
    // deleted below; otherwise they would point at freed parts.
    if (ui != nullptr && ui->getSelectedDemoPart() != nullptr) {
        ui->setSelectedDemoPart(successor(ui->getSelectedDemoPart()));
    }
    if (followed != nullptr) {
        followed = successor(followed);
    }
    // These lists still hold old parts, so they are cleared here and refilled from the new list
    // below.
    player.futureDemoParts.clear();
    player.currentDemoParts.clear();
    player.pastDemoParts.clear();
    std::vector<DemoPart*> previous;
    previous.swap(player.demoParts);
    player.demoParts = result;
    size_t removed = 0;
    for (size_t j = 0; j < previous.size(); ++j) {
        removed += fate[j] == 0 ? 1 : 0;
        // Parts with fate 0 or 2 are forgotten by the file tracking and the part maker, then
        // deleted. Only fate 0 counts as removed, since a fate 2 part has a successor.
        if (fate[j] != 1) {
            filesRead.forgetOwner(previous[j]);
            parts.forgetPart(previous[j]);
            previous[j]->destroy();
            delete previous[j];
        }
    }
    filesRead.add(reads);

    if (scenesChanged && !load.piecesBuilt) {
        pieces.takeScenes(scenes, scenesReads);
    }
    if (postFxChanged && !load.piecesBuilt) {
        pieces.takePostFx(postFx, postFxReads);
    }
    const bool musicChanged = !(player.general.musicFileName == loaded.general.musicFileName) ||
                              !(player.paths.pathMusic() == loaded.paths.pathMusic());
    // Beats are reloaded when their own file changes and also whenever the music does.
    const bool beatsChanged = !(player.general.beatsFileName == loaded.general.beatsFileName) || musicChanged;

    player.format = loaded.format;
    player.general = std::move(loaded.general);
    player.paths = std::move(loaded.paths);
    player.setupDialog = std::move(loaded.setupDialog);
    player.cameras = std::move(loaded.cameras);
    player.scenes = std::move(loaded.scenes);
    player.postfx = loaded.postfx;
    std::swap(player.json, loaded.json);
    // paths has just moved into the player, so every part is pointed at the player's copy.
    for (DemoPart* part : player.demoParts) {
        part->paths = &player.paths;
    }
    player.updateSubsequentPriorities();
    // A target of 50 fps caps each step at 0.02 seconds; a target of zero or less leaves the
    // previous cap in place.
    if (player.general.targetFps > 0.0) {
        player.maxStepSeconds = 1.0 / player.general.targetFps;
    }
    for (DemoPart* part : player.demoParts) {
        player.futureDemoParts.push_back(part);
    }
    player.sortFutureDemoParts();
    const double duration = player.general.duration;
    double time = player.currentSeconds;
    // The playing time stays put unless it lies past the new file's end: with a duration of 60 and
    // a time of 75, playback moves to 60. A negative duration sets no end.
    if (duration >= 0.0 && time > duration) {
        time = duration;
    }
    player.gotoAbsolute(window, time);

    if (musicChanged) {
        pieces.reloadMusic();
    }
    if (beatsChanged) {
        pieces.reloadBeats();
    }
    // Two parts made out of ten in the file, with one old part dropped, give "2 parts made, 8
    // kept, 1 removed".
    UString summary;
    summary.append2(made);
    summary.append(made == 1 ? " part made, " : " parts made, ");
    summary.append2(result.size() - made);
    summary.append(" kept, ");
    summary.append2(removed);
    summary.append(" removed");
    return summary;
}

} // namespace Halix
