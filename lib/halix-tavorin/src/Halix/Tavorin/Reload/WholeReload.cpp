#include "WholeReload.h"

#include "DemoFileLoader.h"
#include "DemoPieces.h"
#include "FilesRead.h"
#include "ReloadErrors.h"
#include "SavedFileWork.h"
#include "WholeReloadFiles.h"

#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Render/LiveShaderPrograms.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/Logger.h>
#include <Halix/System/UsableCores.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Window/IWindowOpengl.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace Halix {

namespace {

const char* const component = "halix-tavorin";

} // namespace

WholeReload::WholeReload(DemoPlayer& player, FilesRead& filesRead, DemoFileLoader& demoFiles, DemoPieces& pieces,
                         ReloadErrors& errors, Host& host)
    : player(player)
    , filesRead(filesRead)
    , demoFiles(demoFiles)
    , pieces(pieces)
    , errors(errors)
    , host(host)
{
}

WholeReload::~WholeReload()
{
    // Parts made for a whole reload not taken yet go first, while the window's context is current.
    wholeReload.reset();
    retireWholeReloadFiles();
    dropRetiredWholeReloadFiles(true);
}

void WholeReload::startReloadAll()
{
    wholeReload.reset();
    wholeReloadTexturesUnshared = false;
    wholeReloadStarted = std::chrono::steady_clock::now();
    filesRead.clearLoaded();
    try {
        for (ShaderProgram* program : std::vector<ShaderProgram*>(LiveShaderPrograms::get())) {
            // One made but not linked yet belongs to a builder still at work.
            if (program->isLinked()) {
                program->reloadFromFiles();
            }
        }
        wholeReload = demoFiles.startDemoFileLoad(player.sourceFileName, true);
        prepareWholeReloadFiles();
    } catch (...) {
        retireWholeReloadFiles();
        failReloadAll(std::current_exception());
    }
}

void WholeReload::continueReloadAll(IWindowOpengl& window, double seconds)
{
    if (!wholeReload) {
        return;
    }
    if (wholeReloadFiles) {
        // At once: the workers are waited for. Else only looked at (and started over after a
        // newer F5 or save).
        if (seconds < 0.0) {
            wholeReloadFiles->wait();
        } else {
            wholeReloadFiles->isReady();
        }
    }
    try {
        if (!wholeReloadTexturesUnshared) {
            // Textures are read again from here on, not taken from those in use.
            window.getResourceManager().unshareTextures([](const UString&) { return true; });
            wholeReloadTexturesUnshared = true;
        }
        const auto started = std::chrono::steady_clock::now();
        const bool building = !wholeReload->piecesBuilt;
        if (building) {
            // First, while the workers read the parts' files.
            buildWholeReloadPieces(window, *wholeReload);
        }
        const double left =
            seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const size_t made = wholeReload->made;
        if ((building && seconds >= 0.0 && left <= 0.0) ||
            !demoFiles.makeParts(window, *wholeReload, seconds < 0.0 ? seconds : std::max(left, 0.0)) ||
            (seconds >= 0.0 && wholeReload->made > made) || (wholeReloadFiles && !wholeReloadFiles->isReady())) {
            // The new demo takes over in a frame of its own, once the overlay's files are read too.
            return;
        }
        // The overlay has no second copy: it is built again in place, just before the swap.
        pieces.rebuildOverlay(window);
        // The swap: everything it takes is built.
        const std::unique_ptr<DemoFileLoad> load = std::move(wholeReload);
        wholeReloadTexturesUnshared = false;
        retireWholeReloadFiles();
        demoFiles.takeDemoFile(window, *load);
        pieces.takeScenes(load->scenes, load->scenesReads);
        pieces.takePostFx(load->postFx, load->postFxReads);
        pieces.reloadMusic();
        pieces.reloadBeats();
    } catch (...) {
        wholeReload.reset();
        wholeReloadTexturesUnshared = false;
        retireWholeReloadFiles();
        failReloadAll(std::current_exception());
        return;
    }
    errors.clearFiles();
    filesRead.clearLoaded();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wholeReloadStarted).count();
    LOG_INFO(component, "Reloaded " << host.getDemoFile() << " (everything) in " << static_cast<int64_t>(ms + 0.5) << " ms");
    host.watchKnownFiles();
}

void WholeReload::buildWholeReloadPieces(IWindowOpengl& window, DemoFileLoad& load)
{
    DemoPlayerSettings& loaded = load.loaded;
    filesRead.recordBuild(
        FilesRead::scenesOwner(), [&] { load.scenes.populate(window, loaded.cameras, loaded.scenes); }, load.scenesReads);
    filesRead.recordBuild(
        FilesRead::postFxOwner(), [&] { load.postFx.create(window, loaded.postfx, &loaded.paths); }, load.postFxReads);
    load.piecesBuilt = true;
}

void WholeReload::prepareWholeReloadFiles()
{
    if (wholeReloadFiles) {
        wholeReloadFiles->restart();
        return;
    }
    std::vector<WholeReloadFiles::File> files;
    for (const Dependency& dependency : filesRead.get()) {
        const UString& file = dependency.file;
        if (file == host.getDemoFile() || std::any_of(files.begin(), files.end(),
                                            [&file](const WholeReloadFiles::File& f) { return f.name == file; })) {
            continue;
        }
        SavedFileWork::Task preparation = SavedFileWork::preparationFor(file);
        // Fonts are left out: a new font of the same bytes takes the atlas of the one in use, and
        // preparing one builds again every atlas the file ever gave (the CPU the others need).
        if (preparation && !SavedFileWork::isFont(file)) {
            files.push_back(WholeReloadFiles::File{file, std::move(preparation)});
        }
    }
    wholeReloadFiles = std::make_unique<WholeReloadFiles>(std::move(files), size_t(UsableCores::get()));
}

bool WholeReload::arePreparedFor(const DemoPart& part) const
{
    if (!wholeReloadFiles) {
        return true;
    }
    // The files of the part it takes the place of: those it is likely to read.
    for (const Dependency& dependency : filesRead.get()) {
        if (!wholeReloadFiles->isPrepared(dependency.file) && host.isPart(dependency.owner)) {
            const auto* old = static_cast<const DemoPart*>(dependency.owner);
            if (old->getName() == part.getName() && old->getSettings().type == part.getSettings().type) {
                return false;
            }
        }
    }
    return true;
}

void WholeReload::retireWholeReloadFiles()
{
    if (wholeReloadFiles) {
        retiredWholeReloadFiles.push_back(std::move(wholeReloadFiles));
    }
}

void WholeReload::dropRetiredWholeReloadFiles(bool wait)
{
    for (size_t i = 0; i < retiredWholeReloadFiles.size();) {
        WholeReloadFiles& files = *retiredWholeReloadFiles[i];
        if (wait) {
            files.wait();
        } else if (!files.isReady()) {
            ++i;
            continue;
        }
        for (const WholeReloadFiles::File& file : files.getFiles()) {
            // A file a newer whole reload prepares again is left to it.
            if (!wholeReloadFiles || std::none_of(wholeReloadFiles->getFiles().begin(), wholeReloadFiles->getFiles().end(),
                                                  [&file](const WholeReloadFiles::File& f) { return f.name == file.name; })) {
                SavedFileWork::forgetPrepared(file.name);
            }
        }
        retiredWholeReloadFiles.erase(retiredWholeReloadFiles.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void WholeReload::failReloadAll(const std::exception_ptr& failure)
{
    // Not tied to a save of the demo file: it stays until the file it names loads again.
    errors.set(host.getDemoFile(), ReloadErrors::failureText(host.getDemoFile(), failure), UString());
    host.watchKnownFiles();
}

void WholeReload::finishReloadAll(IWindowOpengl& window)
{
    continueReloadAll(window, -1.0);
}

bool WholeReload::isReloadingAll() const
{
    return wholeReload != nullptr;
}

} // namespace Halix
