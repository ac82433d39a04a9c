/*
 * Rebuilds the playing demo's scenes, post-processing and overlay from the player's description,
 * and reloads its music and beats. Each build runs under its owner's read recording through
 * FilesRead. The take step then swaps the new piece in, drops the owner's old reads and adds the
 * new ones, in that order.
 */
#include "DemoPieces.h"

#include "FilesRead.h"

#include <Halix/Audio/IAudioManagerDemo.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/PostFx/PostProcessGraph.h>
#include <Halix/Tavorin/Reload/IReloadableOverlay.h>
#include <Halix/Tavorin/Scene/SceneRegistry.h>

namespace Halix {

DemoPieces::DemoPieces(DemoPlayer& player, PostProcessGraph& graph, FilesRead& filesRead, IReloadableOverlay* const& ui)
    : player(player)
    , graph(graph)
    , filesRead(filesRead)
    , ui(ui)
{
}

void DemoPieces::rebuildScenes(IWindowOpengl& window)
{
    // Built apart from the registry in use: if recordBuild throws, takeScenes is never reached and
    // the scenes playing stay.
    SceneRegistry built;
    std::vector<Dependency> reads;
    filesRead.recordBuild(
        FilesRead::scenesOwner(), [&] { built.populate(window, player.cameras, player.scenes); }, reads);
    takeScenes(built, reads);
}

void DemoPieces::takeScenes(SceneRegistry& built, std::vector<Dependency>& reads)
{
    SceneRegistry::instance().swap(built);
    // Forget must come before add: both sets of reads carry the scenes owner, so the reverse order
    // would erase the reads just added.
    filesRead.forgetOwner(FilesRead::scenesOwner());
    filesRead.add(reads);
}

void DemoPieces::rebuildPostFx(IWindowOpengl& window)
{
    PostProcessGraph built;
    std::vector<Dependency> reads;
    filesRead.recordBuild(
        FilesRead::postFxOwner(), [&] { built.create(window, player.postfx, &player.paths); }, reads);
    takePostFx(built, reads);
}

void DemoPieces::takePostFx(PostProcessGraph& built, std::vector<Dependency>& reads)
{
    graph.swap(built);
    filesRead.forgetOwner(FilesRead::postFxOwner());
    filesRead.add(reads);
}

void DemoPieces::rebuildOverlay(IWindowOpengl& window)
{
    // Without a created overlay there is nothing to rebuild, and its recorded reads are left as
    // they are.
    if (ui == nullptr || !ui->isCreated()) {
        return;
    }
    FileReadRecorder recording;
    recording.setNotesFailures(true);
    {
        // The scope ends with this block, so only reads made during recreate are credited to the
        // overlay owner.
        const FileReadRecorder::OwnerScope scope(FilesRead::overlayOwner());
        // An icon picture or font that cannot be used keeps the overlay that has it.
        ui->recreate(window, [&recording] { FilesRead::throwFirstFailure(recording); });
    }
    std::vector<Dependency> reads;
    filesRead.keepReads(recording, reads);
    filesRead.forgetOwner(FilesRead::overlayOwner());
    filesRead.add(reads);
}

void DemoPieces::reloadMusic()
{
    if (player.audioManager == nullptr) {
        return;
    }
    player.audioManager->loadAudio("main", player.paths.pathMusic() + player.general.musicFileName);
    if (player.playState == PlayState::Playing) {
        player.audioManager->playAudio("main", 1.0);
    }
    // Rewinds to the demo's current time so the reloaded music stays in step with the demo.
    player.rewindAudio(player.currentSeconds);
}

void DemoPieces::reloadBeats()
{
    BeatClock& clock = BeatClock::instance();
    // An empty beats name clears the clock instead of loading a file.
    if (player.general.beatsFileName.isEmpty()) {
        clock.clear();
        return;
    }
    clock.load(player.paths.pathMusic() + player.general.beatsFileName);
}

} // namespace Halix
