/*
 * Runs the rebuilds one saved file triggers and returns a comma-joined summary of them. The demo
 * file alone is loaded anew. Otherwise the shader programs made from the file are reloaded first.
 * Then the owners that recorded reading it are gathered, with music and beats added by their
 * configured names, and each is rebuilt. A demo owner reloads the demo file and both scenes and
 * post-processing instead. An exception from any rebuild leaves, and what was rebuilt before it
 * stays.
 */
#include "Halix/Tavorin/Reload/SavedFileRebuild.h"

#include "Halix/Tavorin/Reload/DemoFileLoader.h"
#include "Halix/Tavorin/Reload/DemoPieces.h"
#include "Halix/Tavorin/Reload/FilesRead.h"
#include "Halix/Tavorin/Reload/PartRemaker.h"
#include "Halix/Tavorin/Reload/ShaderCompiles.h"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/JSONValue.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Window/IWindowOpengl.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Halix {

SavedFileRebuild::SavedFileRebuild(DemoPlayer& player, FilesRead& filesRead, DemoFileLoader& demoFiles,
                                   DemoPieces& pieces, PartRemaker& parts)
    : player(player)
    , filesRead(filesRead)
    , demoFiles(demoFiles)
    , pieces(pieces)
    , parts(parts)
{
}

bool SavedFileRebuild::isBeatsFile(const UString& file) const
{
    // An empty beats name never matches; the configured name is made canonical before it is
    // compared.
    return !player.general.beatsFileName.isEmpty() &&
           FilesRead::canonical(player.paths.pathMusic() + player.general.beatsFileName) == file;
}

UString SavedFileRebuild::rebuild(IWindowOpengl& window, const UString& file, const UString& demoFile)
{
    UString what;
    // Pieces are joined by ", ", e.g. "2 shader programs, scenes".
    const auto note = [&what](const UString& piece) {
        if (!what.isEmpty()) {
            what.append(", ");
        }
        what.append(piece);
    };
    // The demo file returns at once; shader programs and recorded owners are not looked at for it.
    if (file == demoFile) {
        note("demo file: " + demoFiles.loadDemoFileOrThrow(window, player.sourceFileName, false));
        return what;
    }

    int programs = 0;
    for (ShaderProgram* program : ShaderCompiles::programsMadeFrom(file)) {
        program->reloadFromFiles();
        // Both stage files are noted as loaded, in canonical form.
        filesRead.noteLoaded(FilesRead::canonical(program->getVertexFileName()));
        filesRead.noteLoaded(FilesRead::canonical(program->getFragmentFileName()));
        ++programs;
    }
    if (programs > 0) {
        UString text;
        text.append2(programs);
        text.append(programs == 1 ? " shader program" : " shader programs");
        note(text);
    }

    std::vector<Owner> owners;
    for (const Dependency& dependency : filesRead.get()) {
        // Each owner is kept once, in first-seen order, even when it recorded several reads of the
        // file.
        if (dependency.file == file && std::find(owners.begin(), owners.end(), dependency.owner) == owners.end()) {
            owners.push_back(dependency.owner);
        }
    }
    const DemoPaths& paths = player.paths;
    // Music is added by its configured name even without a recorded read.
    if (!player.general.musicFileName.isEmpty() && FilesRead::canonical(paths.pathMusic() + player.general.musicFileName) == file &&
        std::find(owners.begin(), owners.end(), FilesRead::musicOwner()) == owners.end()) {
        owners.push_back(FilesRead::musicOwner());
    }
    // The beats read while the demo was created were recorded for their owner already.
    if (isBeatsFile(file) && std::find(owners.begin(), owners.end(), FilesRead::beatsOwner()) == owners.end()) {
        owners.push_back(FilesRead::beatsOwner());
    }
    if (owners.empty()) {
        // No owner: the summary holds only the shader programs, or is empty.
        return what;
    }
    // Textures whose canonical path is this file are unshared before any owner is rebuilt.
    window.getResourceManager().unshareTextures([&file](const UString& path) { return FilesRead::canonical(path) == file; });
    if (std::find(owners.begin(), owners.end(), FilesRead::demoOwner()) != owners.end()) {
        // Read outside every piece the reloader knows: everything is built again.
        demoFiles.loadDemoFileOrThrow(window, player.sourceFileName, true);
        pieces.rebuildScenes(window);
        pieces.rebuildPostFx(window);
        note("everything");
        return what;
    }
    for (Owner owner : owners) {
        if (owner == FilesRead::scenesOwner()) {
            pieces.rebuildScenes(window);
            note("scenes");
        } else if (owner == FilesRead::postFxOwner()) {
            pieces.rebuildPostFx(window);
            note("post-processing");
        } else if (owner == FilesRead::overlayOwner()) {
            pieces.rebuildOverlay(window);
            note("overlay");
        } else if (owner == FilesRead::musicOwner()) {
            pieces.reloadMusic();
            note("music");
        } else if (owner == FilesRead::beatsOwner()) {
            pieces.reloadBeats();
            note("beats");
        } else if (parts.isPart(owner)) {
            // Owners are const pointers; isPart has just confirmed this one is a playing part.
            DemoPart* part = const_cast<DemoPart*>(static_cast<const DemoPart*>(owner));
            const UString name = part->getName();
            // The name and entry are taken from the old part's settings before recreatePartOrThrow
            // deletes it.
            const std::unique_ptr<JSONValue> entry(part->getSettings().exportJson());
            // The returned part is not used; null here means the part was no longer playing.
            parts.recreatePartOrThrow(window, part, *entry);
            note("part \"" + name + "\"");
        }
    }
    return what;
}

} // namespace Halix
