/*
 * Rebuilds one demo part in place from its JSON entry. recreatePartOrThrow makes a new part
 * through the factory and creates it while recording the files it reads. It keeps the old part's
 * instance id and priority fields, then moves the file records to it. replacePart then swaps the
 * pointer in every player list and the overlay selection, and destroys the old part. Anything
 * thrown before replacePart leaves the old part and its recorded files as they were.
 */
#include "PartRemaker.h"

#include "FilesRead.h"
#include "ReloadErrors.h"

#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Reload/IReloadableOverlay.h>
#include <Halix/Tavorin/Settings/FileMember.h>

#include <algorithm>
#include <memory>

namespace Halix {

// `ui` is a reference to the owner's pointer, so an overlay set or cleared after construction is
// seen here.
PartRemaker::PartRemaker(DemoPlayer& player, FilesRead& filesRead, ReloadErrors& errors, IReloadableOverlay* const& ui)
    : player(player)
    , filesRead(filesRead)
    , errors(errors)
    , ui(ui)
{
}

bool PartRemaker::isPart(Owner owner) const
{
    return std::find(player.demoParts.begin(), player.demoParts.end(), owner) != player.demoParts.end();
}

void PartRemaker::createRecorded(IWindowOpengl& window, DemoPart& part, std::vector<Dependency>& reads)
{
    try {
        // An error about a file the part's "params" name names the member, as at the demo's start.
        filesRead.recordBuild(
            &part,
            [&window, &part] {
                FileMember::useInPart(DemoPlayerSettings::getSettingsOf(part), [&] { part.create(window); });
            },
            reads);
    } catch (...) {
        // The half-created part is destroyed before the exception leaves; the caller's unique_ptr
        // still deletes the object itself.
        part.destroy();
        throw;
    }
}

DemoPart* PartRemaker::recreatePartOrThrow(IWindowOpengl& window, DemoPart* old, const JSONValue& entry)
{
    const int index = player.findDemoPart(old);
    // A part no longer in the player's list gives null rather than an exception.
    if (index < 0) {
        return nullptr;
    }
    JSONValue document(entry);
    UString where("demoparts[");
    where.append2(index);
    where.append("]");
    // The entry gets the location the demo file's own entry has, e.g. index 3 gives
    // "demoparts[3]".
    const JsonPath path(&document, where, player.sourceFileName);
    const DemoPartSettings& before = old->getSettings();
    const uint64_t instanceId = old->instanceId;
    std::vector<Dependency> reads;
    // Owned by `made` until release, so a throw from create deletes the new part and the old one
    // stays.
    std::unique_ptr<DemoPart> made(DemoPartFactory::instance().create(&player.paths, path, before.jsonOrder, 0.0, 0));
    made->instanceId = instanceId;
    createRecorded(window, *made, reads);

    DemoPartSettings& after = made->getSettings();
    // When start, duration or priority changed, the player's subsequent priorities are recomputed
    // and it seeks to its own current time below.
    const bool sameTiming =
        after.start == before.start && after.duration == before.duration && after.priority == before.priority;
    // Both fields are kept from the old part, since the new part's settings come only from its
    // entry.
    after.subsequentPriority = before.subsequentPriority;
    after.overlapRow = before.overlapRow;
    // The old part's file records are replaced only after creation succeeded, so a failure keeps
    // the old ones.
    filesRead.forgetOwner(old);
    filesRead.add(reads);
    DemoPart* fresh = made.release();
    replacePart(window, old, fresh);
    if (!sameTiming) {
        player.updateSubsequentPriorities();
        player.gotoAbsolute(window, player.currentSeconds);
    }
    return fresh;
}

void PartRemaker::replacePart(IWindowOpengl& window, DemoPart* old, DemoPart* fresh)
{
    // Every list is updated, so none holds the old pointer after the delete below.
    std::replace(player.demoParts.begin(), player.demoParts.end(), old, fresh);
    std::replace(player.futureDemoParts.begin(), player.futureDemoParts.end(), old, fresh);
    std::replace(player.currentDemoParts.begin(), player.currentDemoParts.end(), old, fresh);
    std::replace(player.pastDemoParts.begin(), player.pastDemoParts.end(), old, fresh);
    if (ui != nullptr && ui->getSelectedDemoPart() == old) {
        ui->setSelectedDemoPart(fresh);
    }
    // Its error and failed state are keyed by the old pointer, so they are dropped before the
    // delete.
    forgetPart(old);
    old->destroy();
    delete old;
    if (std::find(player.currentDemoParts.begin(), player.currentDemoParts.end(), fresh) !=
        player.currentDemoParts.end()) {
        // Brought to the demo time as a part that becomes current in a seek is.
        fresh->setElapsedSeconds(0.0);
        // E.g. demo at 12.5 s, part start at 10 s: surplus 2.5 s; a part not yet started would get
        // 0.
        fresh->addSurplusSeconds(std::max(player.currentSeconds - fresh->getStartSeconds(), 0.0));
        fresh->reset(window);
        FrameTimestamp time;
        fresh->update(window, time);
    }
}

void PartRemaker::forgetPart(const DemoPart* part)
{
    player.forgetFailedPart(part);
    errors.forgetPart(part);
}

} // namespace Halix
