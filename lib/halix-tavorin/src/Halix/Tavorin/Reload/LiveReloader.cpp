#include <Halix/Tavorin/Reload/LiveReloader.h>

#include <Halix/Render/LiveShaderPrograms.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/File.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Reload/IReloadableOverlay.h>

#include "Halix/Tavorin/Reload/DemoFileLoader.h"
#include "Halix/Tavorin/Reload/DemoPieces.h"
#include "Halix/Tavorin/Reload/FilesRead.h"
#include "Halix/Tavorin/Reload/OwnWrites.h"
#include "Halix/Tavorin/Reload/PartRemaker.h"
#include "Halix/Tavorin/Reload/ReloadErrors.h"
#include "Halix/Tavorin/Reload/SavedFileRebuild.h"
#include "Halix/Tavorin/Reload/SavedFileWork.h"
#include "Halix/Tavorin/Reload/ShaderCompiles.h"
#include "Halix/Tavorin/Reload/WholeReload.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

// [SECTION] index: helpers and what the classes it uses ask of it; recording and watching;
// reloading files; the demo file; errors.

namespace Halix {

namespace {

const char* const component = "halix-tavorin";
// SDL's key code of F5.
constexpr KeyCode keyF5 = 0x4000003E;

// The demo file is named relative to the program's folder, as the loader reads it.
UString canonicalDemoFile(const UString& fileName)
{
    return FilesRead::canonical(fileName.beginsWith("/") ? fileName : File::getBasePath() + fileName);
}

} // namespace

// What the work done on other threads leads to here.
class LiveReloader::WorkOutcomes final : public SavedFileWork::Outcomes {
public:
    explicit WorkOutcomes(LiveReloader& reloader)
        : reloader(reloader)
    {
    }
    void reload(IWindowOpengl& window, const std::vector<UString>& files) override
    {
        reloader.reloadFiles(window, files);
    }
    void fail(const UString& file, const std::exception_ptr& failure) override
    {
        reloader.reportFailure(file, failure);
    }
    void loaded(const UString& file) override { reloader.errors->clear(file); }

private:
    LiveReloader& reloader;
};

// The names the demo gave the files it read.
class LiveReloader::ReadNames final : public FilesRead::Names {
public:
    explicit ReadNames(ReloadErrors& errors)
        : errors(errors)
    {
    }
    void read(const UString& spelled, const UString& file) override { errors.noteSpelling(spelled, file); }

private:
    ReloadErrors& errors;
};

// What a whole reload asks of the rest.
class LiveReloader::WholeReloadHost final : public WholeReload::Host {
public:
    explicit WholeReloadHost(LiveReloader& reloader)
        : reloader(reloader)
    {
    }
    const UString& getDemoFile() const override { return reloader.demoFile; }
    void watchKnownFiles() override { reloader.watchKnownFiles(); }
    bool isPart(FileReadRecorder::Owner owner) const override { return reloader.parts->isPart(owner); }

private:
    LiveReloader& reloader;
};

// The parts of a demo file being loaded: made as any part made again is, each once the files its
// predecessor read are prepared.
class LiveReloader::DemoFileParts final : public DemoFileLoader::Parts {
public:
    explicit DemoFileParts(LiveReloader& reloader)
        : reloader(reloader)
    {
    }
    bool arePreparedFor(const DemoPart& part) const override { return reloader.reloadingAll->arePreparedFor(part); }
    void createRecorded(IWindowOpengl& window, DemoPart& part, std::vector<FileDependency>& reads) override
    {
        reloader.parts->createRecorded(window, part, reads);
    }
    void forgetPart(const DemoPart* part) override { reloader.parts->forgetPart(part); }

private:
    LiveReloader& reloader;
};

LiveReloader::LiveReloader(DemoPlayer& player, PostProcessGraph& graph)
    : player(player)
    , graph(graph)
    , errors(std::make_unique<ReloadErrors>())
    , readNames(std::make_unique<ReadNames>(*errors))
    , filesRead(std::make_unique<FilesRead>(*readNames))
    , parts(std::make_unique<PartRemaker>(player, *filesRead, *errors, ui))
    , pieces(std::make_unique<DemoPieces>(player, graph, *filesRead, ui))
    , demoFileParts(std::make_unique<DemoFileParts>(*this))
    , demoFiles(std::make_unique<DemoFileLoader>(player, *filesRead, *pieces, *demoFileParts, ui))
    , ownWrites(std::make_unique<OwnWrites>())
    , work(std::make_unique<SavedFileWork>())
    , compiles(std::make_unique<ShaderCompiles>())
    , rebuilds(std::make_unique<SavedFileRebuild>(player, *filesRead, *demoFiles, *pieces, *parts))
    , wholeReloadHost(std::make_unique<WholeReloadHost>(*this))
    , reloadingAll(std::make_unique<WholeReload>(player, *filesRead, *demoFiles, *pieces, *errors, *wholeReloadHost))
{
    changed.reserve(16);
}

LiveReloader::~LiveReloader()
{
    // Parts made for a whole reload not taken yet go first, while the window's context is current.
    reloadingAll.reset();
    // The GL worker ends (with its job under way) before the programs compiled there go.
    work.reset();
    compiles.reset();
}

// [SECTION] recording and watching

FileReadRecorder::Owner LiveReloader::getScenesOwner()
{
    return FilesRead::scenesOwner();
}

FileReadRecorder::Owner LiveReloader::getPostFxOwner()
{
    return FilesRead::postFxOwner();
}

FileReadRecorder::Owner LiveReloader::getOverlayOwner()
{
    return FilesRead::overlayOwner();
}

FileReadRecorder::Owner LiveReloader::getBeatsOwner()
{
    return FilesRead::beatsOwner();
}

void LiveReloader::addPreparation(const char* extension, FileTask prepare, FileTask forget)
{
    SavedFileWork::addPreparation(extension, prepare, forget);
}

void LiveReloader::watchFilesRead(const FileReadRecorder& reads, IReloadableOverlay* overlay)
{
    ui = overlay;
    filesRead->addReads(reads);
    demoFile = canonicalDemoFile(player.sourceFileName);
    watchKnownFiles();
    LOG_INFO(component, "Live reload watches " << watcher.getFileCount() << " files");
}

void LiveReloader::watchKnownFiles()
{
    const auto watch = [this](const UString& file) {
        watcher.watch(file);
        errors->noteSpelling(file, FilesRead::canonical(file));
    };
    watcher.watch(demoFile);
    errors->noteSpelling(player.sourceFileName, demoFile);
    for (const Dependency& dependency : filesRead->get()) {
        watcher.watch(dependency.file);
    }
    const DemoPaths& paths = player.paths;
    if (!player.general.musicFileName.isEmpty()) {
        watch(paths.findFile(DemoPaths::Folder::Music, player.general.musicFileName));
    }
    if (!player.general.beatsFileName.isEmpty()) {
        watch(paths.pathMusic() + player.general.beatsFileName);
    }
    for (const ShaderProgram* program : LiveShaderPrograms::get()) {
        watch(program->getVertexFileName());
        watch(program->getFragmentFileName());
    }
}

const FileWatcher& LiveReloader::getWatcher() const
{
    return watcher;
}

size_t LiveReloader::getDependencyCount() const
{
    return filesRead->size();
}

// [SECTION] reloading files

void LiveReloader::update(IWindowOpengl& window)
{
    work->startGlWorker(window);
    if (reloadAllRequested) {
        reloadAllRequested = false;
        reloadingAll->startReloadAll();
    }
    reloadingAll->dropRetiredWholeReloadFiles(false);
    if (reloadingAll->isReloadingAll()) {
        // The old demo plays on while the files are prepared and the new parts made, a slice a
        // frame; a file saved meanwhile starts it over, so that the new demo has it.
        if (hasSaveDuringWholeReload()) {
            reloadingAll->startReloadAll();
        }
        reloadingAll->continueReloadAll(window, reloadAllSecondsPerFrame);
        releaseHeldFailures();
        return;
    }
    if (watcher.poll(changed)) {
        // The list is reused by the next poll: the reload works on a copy.
        std::vector<UString> files;
        for (const UString& file : changed) {
            const SavedFileWork::Task preparation = file == demoFile ? SavedFileWork::preparationForDemoFile(file)
                                                    : rebuilds->isBeatsFile(file) ? SavedFileWork::preparationForDocument()
                                                                        : SavedFileWork::preparationFor(file);
            // The programs made from a shader file nothing else read are compiled on the GL worker.
            if (!ownWrites->isOwn(file) && !(demoFileHeld && file == demoFile) && !(file == demoFile) &&
                !filesRead->isRead(file) && work->getGlWorker() != nullptr &&
                compiles->start(*work->getGlWorker(), file)) {
                continue;
            }
            // A file a model read (its material library, buffer or a picture): the models its readers
            // read are parsed again on a worker with it, as a saved model is.
            std::vector<UString> models;
            if (!(file == demoFile) && !SavedFileWork::isModel(file)) {
                models = filesRead->readWith(file, &SavedFileWork::isModel);
            }
            if ((preparation || !models.empty()) && !ownWrites->isOwn(file)) {
                work->prepare(file, preparation, models);
            } else {
                files.push_back(file);
            }
        }
        if (!files.empty()) {
            reloadFiles(window, files);
        }
    }
    WorkOutcomes outcomes(*this);
    work->update(window, watcher, outcomes);
    compiles->update(outcomes);
    releaseHeldFailures();
}

void LiveReloader::releaseHeldFailures()
{
    // After the poll: a change of the file read meanwhile keeps its failure held.
    if (errors->hasHeld()) {
        errors->releaseHeld([this](const UString& file) { return watcher.isQuiet(file); });
    }
}

void LiveReloader::setUploadSecondsPerFrame(double seconds)
{
    work->setUploadSecondsPerFrame(seconds);
}

void LiveReloader::setUploadsOnWorker(bool onWorker)
{
    work->setUploadsOnWorker(onWorker);
}

void LiveReloader::handleEvent(IWindowOpengl&, const Event& event)
{
    if (event.type == Event::Keyboard && event.keyboard.kind == 1 && event.keyboard.pressed &&
        !event.keyboard.repeat && event.keyboard.key == keyF5) {
        if (demoFileHeld) {
            heldReloadAll = true;
        } else {
            // One under way starts over: everything is read again.
            reloadingAll->startReloadAll();
        }
    }
}

void LiveReloader::reloadFiles(IWindowOpengl& window, const std::vector<UString>& files)
{
    reloadingAll->finishReloadAll(window);
    for (const UString& name : files) {
        const UString file = FilesRead::canonical(name);
        if (ownWrites->isOwn(file)) {
            continue;
        }
        if (demoFileHeld && file == demoFile) {
            heldDemoFileChange = true;
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        UString what;
        filesRead->clearLoaded();
        try {
            what = rebuilds->rebuild(window, file, demoFile);
        } catch (...) {
            reportFailure(file, std::current_exception());
            continue;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        errors->clear(file);
        for (const UString& loaded : filesRead->getLoaded()) {
            errors->clear(loaded);
        }
        LOG_INFO(component, "Reloaded " << file << " (" << (what.isEmpty() ? UString("nothing") : what) << ") in "
                                        << static_cast<int64_t>(ms + 0.5) << " ms");
    }
    watchKnownFiles();
}

void LiveReloader::reportFailure(const UString& file, const std::exception_ptr& failure)
{
    const UString text = ReloadErrors::failureText(file, failure);
    if (watcher.isQuiet(file)) {
        errors->set(file, text, file);
    } else {
        // Read while a writer the notifications cannot tell apart from a finished save may still
        // be at work: shown once the file has been quiet that long, unless it loads meanwhile.
        errors->hold(file, text);
    }
}

void LiveReloader::setQuietPeriod(double seconds)
{
    watcher.setQuietPeriodMicroseconds(static_cast<int64_t>(seconds * 1e6));
}

void LiveReloader::reloadAll(IWindowOpengl& window)
{
    reloadingAll->startReloadAll();
    reloadingAll->continueReloadAll(window, -1.0);
}

bool LiveReloader::hasSaveDuringWholeReload()
{
    if (!watcher.poll(changed)) {
        return false;
    }
    bool saved = false;
    for (const UString& file : changed) {
        if (ownWrites->isOwn(file)) {
            continue;
        }
        if (demoFileHeld && file == demoFile) {
            heldDemoFileChange = true;
            continue;
        }
        saved = true;
    }
    return saved;
}

bool LiveReloader::isReloadingAll() const
{
    return reloadingAll->isReloadingAll();
}

void LiveReloader::setReloadAllSecondsPerFrame(double seconds)
{
    reloadAllSecondsPerFrame = seconds;
}


DemoPart* LiveReloader::recreatePart(IWindowOpengl& window, DemoPart* part, const JSONValue& entry)
{
    if (reloadingAll->isReloadingAll()) {
        // The part is made again from the entry as the whole reload left it.
        demoFiles->follow(part);
        reloadingAll->finishReloadAll(window);
        part = demoFiles->getFollowed();
        demoFiles->follow(nullptr);
        if (part == nullptr) {
            return nullptr;
        }
    }
    try {
        DemoPart* fresh = parts->recreatePartOrThrow(window, part, entry);
        errors->clear(demoFile);
        return fresh;
    } catch (...) {
        errors->set(demoFile, ReloadErrors::failureText(demoFile, std::current_exception()), demoFile);
    }
    return nullptr;
}

// [SECTION] the demo file

bool LiveReloader::loadDemoFile(IWindowOpengl& window, const UString& fileName, bool remakeEveryPart)
{
    reloadingAll->finishReloadAll(window);
    try {
        demoFiles->loadDemoFileOrThrow(window, fileName, remakeEveryPart);
    } catch (...) {
        errors->set(demoFile, ReloadErrors::failureText(demoFile, std::current_exception()), demoFile);
        return false;
    }
    const UString loaded = canonicalDemoFile(fileName);
    if (!(loaded == demoFile)) {
        errors->clear(demoFile);
        demoFile = loaded;
        player.sourceFileName = fileName;
        watcher.clear();
    }
    errors->clear(demoFile);
    watchKnownFiles();
    return true;
}

void LiveReloader::noteOwnWrite(const UString& fileName)
{
    const UString file = FilesRead::canonical(fileName);
    ownWrites->note(file, watcher.isWatched(file));
}

void LiveReloader::holdDemoFile(bool hold)
{
    demoFileHeld = hold;
}

bool LiveReloader::takeHeldDemoFileChange()
{
    const bool held = heldDemoFileChange;
    heldDemoFileChange = false;
    return held;
}

bool LiveReloader::takeHeldReloadAll()
{
    const bool held = heldReloadAll;
    heldReloadAll = false;
    return held;
}

void LiveReloader::requestReloadAll()
{
    reloadAllRequested = true;
}

// [SECTION] errors

void LiveReloader::setPartAside(const DemoPart& part, const std::exception_ptr& failure)
{
    errors->setPartAside(part, failure);
}

const UString& LiveReloader::getErrorText() const
{
    return errors->getText();
}

bool LiveReloader::hasErrors() const
{
    return errors->hasErrors();
}

} // namespace Halix
