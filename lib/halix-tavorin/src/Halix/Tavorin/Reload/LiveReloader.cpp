#include <Halix/Tavorin/Reload/LiveReloader.h>

#include <Halix/Audio/IAudioManagerDemo.h>
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Render/LiveShaderPrograms.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/JSON.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Beat/BeatClock.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/PostFx/PostProcessGraph.h>
#include <Halix/Tavorin/Reload/IReloadableOverlay.h>
#include <Halix/Tavorin/Scene/SceneRegistry.h>

#include "Halix/Tavorin/Reload/OwnWrites.h"
#include "Halix/Tavorin/Reload/ReloadErrors.h"
#include "Halix/Tavorin/Reload/SavedFileWork.h"
#include "Halix/Tavorin/Reload/WholeReloadFiles.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <utility>

// [SECTION] index: helpers; recording and watching; reloading files; parts; the demo file;
// the other pieces; errors.

namespace Halix {

namespace {

const char* const component = "halix-tavorin";
// SDL's key code of F5.
constexpr KeyCode keyF5 = 0x4000003E;

UString canonical(const UString& path)
{
    const UString name = FileWatcher::canonicalPath(path);
    return name.isEmpty() ? path : name;
}

// The demo file is named relative to the program's folder, as the loader reads it.
UString canonicalDemoFile(const UString& fileName)
{
    return canonical(fileName.beginsWith("/") ? fileName : File::getBasePath() + fileName);
}

// Throws the first file `recording` noted as unusable: what was built with a fallback in its
// place is not taken.
void throwFirstFailure(const FileReadRecorder& recording)
{
    if (!recording.getFailures().empty()) {
        throw ErrorException(component, recording.getFailures().front().message.c_str(), __PRETTY_FUNCTION__,
                             __FILE__, __LINE__, "");
    }
}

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
        reloader.errors->set(file, ReloadErrors::failureText(file, failure), file);
    }
    void loaded(const UString& file) override { reloader.errors->clear(file); }

private:
    LiveReloader& reloader;
};

const char LiveReloader::ownerDemo = 0;
const char LiveReloader::ownerScenes = 0;
const char LiveReloader::ownerPostFx = 0;
const char LiveReloader::ownerOverlay = 0;
const char LiveReloader::ownerMusic = 0;
const char LiveReloader::ownerBeats = 0;

LiveReloader::LiveReloader(DemoPlayer& player, PostProcessGraph& graph)
    : player(player)
    , graph(graph)
    , errors(std::make_unique<ReloadErrors>())
    , work(std::make_unique<SavedFileWork>())
    , ownWrites(std::make_unique<OwnWrites>())
{
    changed.reserve(16);
}

LiveReloader::~LiveReloader()
{
    // Parts made for a whole reload not taken yet go first, while the window's context is current.
    wholeReload.reset();
    retireWholeReloadFiles();
    dropRetiredWholeReloadFiles(true);
    work.reset();
}

// A demo file being brought in: read, its new parts made (a few a frame for F5), then taken whole.
struct LiveReloader::DemoFileLoad
{
    DemoPlayerSettings loaded;
    // The parts read from the file are owned here until they join the player; those left over
    // (unchanged entries, or everything after a failure) are released with the load.
    std::vector<DemoPart*> incoming;
    std::vector<DemoPart*> result;
    // For each old part: kept (1), replaced by a new part of its name and type (2), or removed (0).
    std::vector<int> fate;
    std::vector<int> takesPlaceOf;
    std::vector<Dependency> reads;
    // The next incoming part to make, and how many were made.
    size_t next = 0;
    size_t made = 0;
    // A whole reload's scenes and post-processing, built from the file before it takes over.
    bool piecesBuilt = false;
    SceneRegistry scenes;
    PostProcessGraph postFx;
    std::vector<Dependency> scenesReads;
    std::vector<Dependency> postFxReads;

    ~DemoFileLoad()
    {
        for (DemoPart* part : incoming) {
            if (part != nullptr) {
                part->destroy();
                delete part;
            }
        }
    }
};

// [SECTION] recording and watching

FileReadRecorder::Owner LiveReloader::getScenesOwner()
{
    return &ownerScenes;
}

FileReadRecorder::Owner LiveReloader::getPostFxOwner()
{
    return &ownerPostFx;
}

FileReadRecorder::Owner LiveReloader::getOverlayOwner()
{
    return &ownerOverlay;
}

FileReadRecorder::Owner LiveReloader::getBeatsOwner()
{
    return &ownerBeats;
}

void LiveReloader::addPreparation(const char* extension, FileTask prepare, FileTask forget)
{
    SavedFileWork::addPreparation(extension, prepare, forget);
}

void LiveReloader::watchFilesRead(const FileReadRecorder& reads, IReloadableOverlay* overlay)
{
    ui = overlay;
    addReads(reads);
    demoFile = canonicalDemoFile(player.sourceFileName);
    watchKnownFiles();
    LOG_INFO(component, "Live reload watches " << watcher.getFileCount() << " files");
}

void LiveReloader::addReads(const FileReadRecorder& reads)
{
    for (const FileReadRecorder::Read& read : reads.getReads()) {
        Dependency dependency{read.owner != nullptr ? read.owner : &ownerDemo, canonical(read.path)};
        errors->noteSpelling(read.path, dependency.file);
        loadedNow.push_back(dependency.file);
        const bool known = std::any_of(dependencies.begin(), dependencies.end(), [&](const Dependency& d) {
            return d.owner == dependency.owner && d.file == dependency.file;
        });
        if (!known) {
            dependencies.push_back(std::move(dependency));
        }
    }
}

void LiveReloader::watchKnownFiles()
{
    const auto watch = [this](const UString& file) {
        watcher.watch(file);
        errors->noteSpelling(file, canonical(file));
    };
    watcher.watch(demoFile);
    errors->noteSpelling(player.sourceFileName, demoFile);
    for (const Dependency& dependency : dependencies) {
        watcher.watch(dependency.file);
    }
    const DemoPaths& paths = player.paths;
    if (!player.general.musicFileName.isEmpty()) {
        watch(paths.pathMusic() + player.general.musicFileName);
    }
    if (!player.general.beatsFileName.isEmpty()) {
        watch(paths.pathMusic() + player.general.beatsFileName);
    }
    for (const ShaderProgram* program : LiveShaderPrograms::get()) {
        watch(program->getVertexFileName());
        watch(program->getFragmentFileName());
    }
}

void LiveReloader::forgetOwner(Owner owner)
{
    dependencies.erase(std::remove_if(dependencies.begin(), dependencies.end(),
                                      [owner](const Dependency& d) { return d.owner == owner; }),
                       dependencies.end());
}

const FileWatcher& LiveReloader::getWatcher() const
{
    return watcher;
}

size_t LiveReloader::getDependencyCount() const
{
    return dependencies.size();
}

// [SECTION] reloading files

void LiveReloader::update(IWindowOpengl& window)
{
    work->startGlWorker(window);
    if (reloadAllRequested) {
        reloadAllRequested = false;
        startReloadAll();
    }
    if (!retiredWholeReloadFiles.empty()) {
        dropRetiredWholeReloadFiles(false);
    }
    if (wholeReload) {
        // The old demo plays on while the files are prepared and the new parts made, a slice a
        // frame; a file saved meanwhile starts it over, so that the new demo has it.
        if (hasSaveDuringWholeReload()) {
            startReloadAll();
        }
        continueReloadAll(window, reloadAllSecondsPerFrame);
        return;
    }
    if (watcher.poll(changed)) {
        // The list is reused by the next poll: the reload works on a copy.
        std::vector<UString> files;
        for (const UString& file : changed) {
            const SavedFileWork::Task preparation =
                file == demoFile ? SavedFileWork::preparationForDemoFile(file) : SavedFileWork::preparationFor(file);
            // The programs made from a shader file nothing else read are compiled on the GL worker.
            if (!ownWrites->isOwn(file) && !(demoFileHeld && file == demoFile) && !(file == demoFile) &&
                std::none_of(dependencies.begin(), dependencies.end(), [&file](const Dependency& d) { return d.file == file; }) &&
                work->startCompiling(file)) {
                continue;
            }
            // A file a model read (its material library, buffer or a picture): the models its readers
            // read are parsed again on a worker with it, as a saved model is.
            std::vector<UString> models;
            if (!(file == demoFile) && !SavedFileWork::isModel(file)) {
                for (const Dependency& reader : dependencies) {
                    if (!(reader.file == file)) {
                        continue;
                    }
                    for (const Dependency& read : dependencies) {
                        if (read.owner == reader.owner && SavedFileWork::isModel(read.file) &&
                            std::find(models.begin(), models.end(), read.file) == models.end()) {
                            models.push_back(read.file);
                        }
                    }
                }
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
            startReloadAll();
        }
    }
}

void LiveReloader::reloadFiles(IWindowOpengl& window, const std::vector<UString>& files)
{
    finishReloadAll(window);
    for (const UString& name : files) {
        const UString file = canonical(name);
        if (ownWrites->isOwn(file)) {
            continue;
        }
        if (demoFileHeld && file == demoFile) {
            heldDemoFileChange = true;
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        UString what;
        loadedNow.clear();
        try {
            rebuildFor(window, file, what);
        } catch (...) {
            errors->set(file, ReloadErrors::failureText(file, std::current_exception()), file);
            continue;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        errors->clear(file);
        for (const UString& loaded : loadedNow) {
            errors->clear(loaded);
        }
        LOG_INFO(component, "Reloaded " << file << " (" << (what.isEmpty() ? UString("nothing") : what) << ") in "
                                        << static_cast<int64_t>(ms + 0.5) << " ms");
    }
    watchKnownFiles();
}

void LiveReloader::reloadAll(IWindowOpengl& window)
{
    startReloadAll();
    continueReloadAll(window, -1.0);
}

void LiveReloader::startReloadAll()
{
    wholeReload.reset();
    wholeReloadTexturesUnshared = false;
    wholeReloadStarted = std::chrono::steady_clock::now();
    loadedNow.clear();
    try {
        for (ShaderProgram* program : std::vector<ShaderProgram*>(LiveShaderPrograms::get())) {
            // One made but not linked yet belongs to a builder still at work.
            if (program->isLinked()) {
                program->reloadFromFiles();
            }
        }
        wholeReload = startDemoFileLoad(player.sourceFileName, true);
        prepareWholeReloadFiles();
    } catch (...) {
        retireWholeReloadFiles();
        failReloadAll(std::current_exception());
    }
}

void LiveReloader::continueReloadAll(IWindowOpengl& window, double seconds)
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
            !makeParts(window, *wholeReload, seconds < 0.0 ? seconds : std::max(left, 0.0)) ||
            (seconds >= 0.0 && wholeReload->made > made) || (wholeReloadFiles && !wholeReloadFiles->isReady())) {
            // The new demo takes over in a frame of its own, once the overlay's files are read too.
            return;
        }
        // The overlay has no second copy: it is built again in place, just before the swap.
        rebuildOverlay(window);
        // The swap: everything it takes is built.
        const std::unique_ptr<DemoFileLoad> load = std::move(wholeReload);
        wholeReloadTexturesUnshared = false;
        retireWholeReloadFiles();
        takeDemoFile(window, *load);
        takeScenes(load->scenes, load->scenesReads);
        takePostFx(load->postFx, load->postFxReads);
        reloadMusic();
        reloadBeats();
    } catch (...) {
        wholeReload.reset();
        wholeReloadTexturesUnshared = false;
        retireWholeReloadFiles();
        failReloadAll(std::current_exception());
        return;
    }
    errors->clearFiles();
    loadedNow.clear();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wholeReloadStarted).count();
    LOG_INFO(component, "Reloaded " << demoFile << " (everything) in " << static_cast<int64_t>(ms + 0.5) << " ms");
    watchKnownFiles();
}

void LiveReloader::buildWholeReloadPieces(IWindowOpengl& window, DemoFileLoad& load)
{
    DemoPlayerSettings& loaded = load.loaded;
    recordBuild(
        &ownerScenes, [&] { load.scenes.populate(window, loaded.cameras, loaded.scenes); }, load.scenesReads);
    recordBuild(
        &ownerPostFx, [&] { load.postFx.create(window, loaded.postfx, &loaded.paths); }, load.postFxReads);
    load.piecesBuilt = true;
}

void LiveReloader::prepareWholeReloadFiles()
{
    if (wholeReloadFiles) {
        wholeReloadFiles->restart();
        return;
    }
    std::vector<WholeReloadFiles::File> files;
    for (const Dependency& dependency : dependencies) {
        const UString& file = dependency.file;
        if (file == demoFile || std::any_of(files.begin(), files.end(),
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
    wholeReloadFiles = std::make_unique<WholeReloadFiles>(std::move(files), std::thread::hardware_concurrency());
}

bool LiveReloader::arePreparedFor(const DemoPart& part) const
{
    if (!wholeReloadFiles) {
        return true;
    }
    // The files of the part it takes the place of: those it is likely to read.
    for (const Dependency& dependency : dependencies) {
        if (!wholeReloadFiles->isPrepared(dependency.file) && isPart(dependency.owner)) {
            const auto* old = static_cast<const DemoPart*>(dependency.owner);
            if (old->getName() == part.getName() && old->getSettings().type == part.getSettings().type) {
                return false;
            }
        }
    }
    return true;
}

void LiveReloader::retireWholeReloadFiles()
{
    if (wholeReloadFiles) {
        retiredWholeReloadFiles.push_back(std::move(wholeReloadFiles));
    }
}

void LiveReloader::dropRetiredWholeReloadFiles(bool wait)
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

void LiveReloader::failReloadAll(const std::exception_ptr& failure)
{
    // Not tied to a save of the demo file: it stays until the file it names loads again.
    errors->set(demoFile, ReloadErrors::failureText(demoFile, failure), UString());
    watchKnownFiles();
}

void LiveReloader::finishReloadAll(IWindowOpengl& window)
{
    continueReloadAll(window, -1.0);
}

void LiveReloader::setReloadAllSecondsPerFrame(double seconds)
{
    reloadAllSecondsPerFrame = seconds;
}

bool LiveReloader::isReloadingAll() const
{
    return wholeReload != nullptr;
}

void LiveReloader::rebuildFor(IWindowOpengl& window, const UString& file, UString& what)
{
    const auto note = [&what](const UString& piece) {
        if (!what.isEmpty()) {
            what.append(", ");
        }
        what.append(piece);
    };
    if (file == demoFile) {
        note("demo file: " + loadDemoFileOrThrow(window, player.sourceFileName, false));
        return;
    }

    int programs = 0;
    for (ShaderProgram* program : std::vector<ShaderProgram*>(LiveShaderPrograms::get())) {
        if (program->isLinked() &&
            (canonical(program->getVertexFileName()) == file || canonical(program->getFragmentFileName()) == file)) {
            program->reloadFromFiles();
            loadedNow.push_back(canonical(program->getVertexFileName()));
            loadedNow.push_back(canonical(program->getFragmentFileName()));
            ++programs;
        }
    }
    if (programs > 0) {
        UString text;
        text.append2(programs);
        text.append(programs == 1 ? " shader program" : " shader programs");
        note(text);
    }

    std::vector<Owner> owners;
    for (const Dependency& dependency : dependencies) {
        if (dependency.file == file && std::find(owners.begin(), owners.end(), dependency.owner) == owners.end()) {
            owners.push_back(dependency.owner);
        }
    }
    const DemoPaths& paths = player.paths;
    if (!player.general.musicFileName.isEmpty() && canonical(paths.pathMusic() + player.general.musicFileName) == file) {
        owners.push_back(&ownerMusic);
    }
    if (!player.general.beatsFileName.isEmpty() && canonical(paths.pathMusic() + player.general.beatsFileName) == file) {
        owners.push_back(&ownerBeats);
    }
    if (owners.empty()) {
        return;
    }
    window.getResourceManager().unshareTextures([&file](const UString& path) { return canonical(path) == file; });
    if (std::find(owners.begin(), owners.end(), &ownerDemo) != owners.end()) {
        // Read outside every piece the reloader knows: everything is built again.
        loadDemoFileOrThrow(window, player.sourceFileName, true);
        rebuildScenes(window);
        rebuildPostFx(window);
        note("everything");
        return;
    }
    for (Owner owner : owners) {
        if (owner == &ownerScenes) {
            rebuildScenes(window);
            note("scenes");
        } else if (owner == &ownerPostFx) {
            rebuildPostFx(window);
            note("post-processing");
        } else if (owner == &ownerOverlay) {
            rebuildOverlay(window);
            note("overlay");
        } else if (owner == &ownerMusic) {
            reloadMusic();
            note("music");
        } else if (owner == &ownerBeats) {
            reloadBeats();
            note("beats");
        } else if (isPart(owner)) {
            DemoPart* part = const_cast<DemoPart*>(static_cast<const DemoPart*>(owner));
            const UString name = part->getName();
            const std::unique_ptr<JSONValue> entry(part->getSettings().exportJson());
            recreatePartOrThrow(window, part, *entry);
            note("part \"" + name + "\"");
        }
    }
}

bool LiveReloader::isPart(Owner owner) const
{
    return std::find(player.demoParts.begin(), player.demoParts.end(), owner) != player.demoParts.end();
}

// [SECTION] parts

std::unique_ptr<DemoPart> LiveReloader::makePart(IWindowOpengl& window, const JsonPath& entry, int jsonOrder,
                                                 std::vector<Dependency>& reads)
{
    std::unique_ptr<DemoPart> part(DemoPartFactory::instance().create(&player.paths, entry, jsonOrder, 0.0, 0));
    createRecorded(window, *part, reads);
    return part;
}

void LiveReloader::createRecorded(IWindowOpengl& window, DemoPart& part, std::vector<Dependency>& reads)
{
    try {
        recordBuild(&part, [&window, &part] { part.create(window); }, reads);
    } catch (...) {
        part.destroy();
        throw;
    }
}

void LiveReloader::recordBuild(Owner owner, const std::function<void()>& build, std::vector<Dependency>& reads)
{
    FileReadRecorder recording;
    recording.setNotesFailures(true);
    {
        const FileReadRecorder::OwnerScope scope(owner);
        build();
    }
    throwFirstFailure(recording);
    keepReads(recording, reads);
}

void LiveReloader::keepReads(const FileReadRecorder& recording, std::vector<Dependency>& reads)
{
    for (const FileReadRecorder::Read& read : recording.getReads()) {
        reads.push_back(Dependency{read.owner, canonical(read.path)});
        errors->noteSpelling(read.path, reads.back().file);
        loadedNow.push_back(reads.back().file);
    }
}

DemoPart* LiveReloader::recreatePart(IWindowOpengl& window, DemoPart* part, const JSONValue& entry)
{
    if (wholeReload) {
        // The part is made again from the entry as the whole reload left it.
        followed = part;
        finishReloadAll(window);
        part = followed;
        followed = nullptr;
        if (part == nullptr) {
            return nullptr;
        }
    }
    try {
        DemoPart* fresh = recreatePartOrThrow(window, part, entry);
        errors->clear(demoFile);
        return fresh;
    } catch (...) {
        errors->set(demoFile, ReloadErrors::failureText(demoFile, std::current_exception()), demoFile);
    }
    return nullptr;
}

DemoPart* LiveReloader::recreatePartOrThrow(IWindowOpengl& window, DemoPart* old, const JSONValue& entry)
{
    const int index = player.findDemoPart(old);
    if (index < 0) {
        return nullptr;
    }
    JSONValue document(entry);
    UString where("demoparts[");
    where.append2(index);
    where.append("]");
    const JsonPath path(&document, where, player.sourceFileName);
    const DemoPartSettings& before = old->getSettings();
    const uint64_t instanceId = old->instanceId;
    std::vector<Dependency> reads;
    std::unique_ptr<DemoPart> made(DemoPartFactory::instance().create(&player.paths, path, before.jsonOrder, 0.0, 0));
    made->instanceId = instanceId;
    createRecorded(window, *made, reads);

    DemoPartSettings& after = made->getSettings();
    const bool sameTiming =
        after.start == before.start && after.duration == before.duration && after.priority == before.priority;
    after.subsequentPriority = before.subsequentPriority;
    after.overlapRow = before.overlapRow;
    forgetOwner(old);
    dependencies.insert(dependencies.end(), reads.begin(), reads.end());
    DemoPart* fresh = made.release();
    replacePart(window, old, fresh);
    if (!sameTiming) {
        player.updateSubsequentPriorities();
        player.gotoAbsolute(window, player.currentSeconds);
    }
    return fresh;
}

void LiveReloader::replacePart(IWindowOpengl& window, DemoPart* old, DemoPart* fresh)
{
    std::replace(player.demoParts.begin(), player.demoParts.end(), old, fresh);
    std::replace(player.futureDemoParts.begin(), player.futureDemoParts.end(), old, fresh);
    std::replace(player.currentDemoParts.begin(), player.currentDemoParts.end(), old, fresh);
    std::replace(player.pastDemoParts.begin(), player.pastDemoParts.end(), old, fresh);
    if (ui != nullptr && ui->getSelectedDemoPart() == old) {
        ui->setSelectedDemoPart(fresh);
    }
    forgetPart(old);
    old->destroy();
    delete old;
    if (std::find(player.currentDemoParts.begin(), player.currentDemoParts.end(), fresh) !=
        player.currentDemoParts.end()) {
        // Brought to the demo time as a part that becomes current in a seek is.
        fresh->setElapsedSeconds(0.0);
        fresh->addSurplusSeconds(std::max(player.currentSeconds - fresh->getStartSeconds(), 0.0));
        fresh->reset(window);
        FrameTimestamp time;
        fresh->update(window, time);
    }
}

// [SECTION] the demo file

bool LiveReloader::loadDemoFile(IWindowOpengl& window, const UString& fileName, bool remakeEveryPart)
{
    finishReloadAll(window);
    try {
        loadDemoFileOrThrow(window, fileName, remakeEveryPart);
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
    const UString file = canonical(fileName);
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

UString LiveReloader::loadDemoFileOrThrow(IWindowOpengl& window, const UString& fileName, bool remakeEveryPart)
{
    const std::unique_ptr<DemoFileLoad> load = startDemoFileLoad(fileName, remakeEveryPart);
    makeParts(window, *load, -1.0);
    return takeDemoFile(window, *load);
}

std::unique_ptr<LiveReloader::DemoFileLoad> LiveReloader::startDemoFileLoad(const UString& fileName,
                                                                            bool remakeEveryPart)
{
    auto load = std::make_unique<DemoFileLoad>();
    load->loaded.createFromFile(fileName);
    load->incoming.swap(load->loaded.demoParts);
    const std::vector<DemoPart*>& incoming = load->incoming;
    const std::vector<DemoPart*>& old = player.demoParts;
    load->result.assign(incoming.size(), nullptr);
    load->fate.assign(old.size(), 0);
    load->takesPlaceOf.assign(incoming.size(), -1);
    if (!remakeEveryPart) {
        // Each entry keeps the first old part of the same entry not kept yet.
        struct Unkept
        {
            std::vector<size_t> parts;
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

bool LiveReloader::makeParts(IWindowOpengl& window, DemoFileLoad& load, double seconds)
{
    const auto started = std::chrono::steady_clock::now();
    const std::vector<DemoPart*>& old = player.demoParts;
    while (load.next < load.incoming.size()) {
        const size_t i = load.next++;
        if (load.result[i] != nullptr) {
            continue;
        }
        if (!arePreparedFor(*load.incoming[i])) {
            // Made in a later frame, once the workers have read its files.
            load.next = i;
            return false;
        }
        ++load.made;
        DemoPart* part = load.incoming[i];
        for (size_t j = 0; j < old.size(); ++j) {
            if (load.fate[j] == 0 && old[j]->getName() == part->getName() &&
                old[j]->getSettings().type == part->getSettings().type) {
                load.fate[j] = 2;
                load.takesPlaceOf[i] = static_cast<int>(j);
                part->instanceId = old[j]->instanceId;
                break;
            }
        }
        createRecorded(window, *part, load.reads);
        if (seconds >= 0.0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= seconds) {
            return load.next >= load.incoming.size();
        }
    }
    return true;
}

UString LiveReloader::takeDemoFile(IWindowOpengl& window, DemoFileLoad& load)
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
        recordBuild(
            &ownerScenes, [&] { scenes.populate(window, loaded.cameras, loaded.scenes); }, scenesReads);
    }
    if (postFxChanged && !load.piecesBuilt) {
        recordBuild(
            &ownerPostFx, [&] { postFx.create(window, loaded.postfx, &loaded.paths); }, postFxReads);
    }

    // Nothing below throws: the playing demo becomes the file's.
    for (size_t i = 0; i < incoming.size(); ++i) {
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
    if (ui != nullptr && ui->getSelectedDemoPart() != nullptr) {
        ui->setSelectedDemoPart(successor(ui->getSelectedDemoPart()));
    }
    if (followed != nullptr) {
        followed = successor(followed);
    }
    player.futureDemoParts.clear();
    player.currentDemoParts.clear();
    player.pastDemoParts.clear();
    std::vector<DemoPart*> previous;
    previous.swap(player.demoParts);
    player.demoParts = result;
    size_t removed = 0;
    for (size_t j = 0; j < previous.size(); ++j) {
        removed += fate[j] == 0 ? 1 : 0;
        if (fate[j] != 1) {
            forgetOwner(previous[j]);
            forgetPart(previous[j]);
            previous[j]->destroy();
            delete previous[j];
        }
    }
    dependencies.insert(dependencies.end(), reads.begin(), reads.end());

    if (scenesChanged && !load.piecesBuilt) {
        takeScenes(scenes, scenesReads);
    }
    if (postFxChanged && !load.piecesBuilt) {
        takePostFx(postFx, postFxReads);
    }
    const bool musicChanged = !(player.general.musicFileName == loaded.general.musicFileName) ||
                              !(player.paths.pathMusic() == loaded.paths.pathMusic());
    const bool beatsChanged = !(player.general.beatsFileName == loaded.general.beatsFileName) || musicChanged;

    player.format = loaded.format;
    player.general = std::move(loaded.general);
    player.paths = std::move(loaded.paths);
    player.setupDialog = std::move(loaded.setupDialog);
    player.cameras = std::move(loaded.cameras);
    player.scenes = std::move(loaded.scenes);
    player.postfx = loaded.postfx;
    std::swap(player.json, loaded.json);
    for (DemoPart* part : player.demoParts) {
        part->paths = &player.paths;
    }
    player.updateSubsequentPriorities();
    if (player.general.targetFps > 0.0) {
        player.maxStepSeconds = 1.0 / player.general.targetFps;
    }
    for (DemoPart* part : player.demoParts) {
        player.futureDemoParts.push_back(part);
    }
    player.sortFutureDemoParts();
    const double duration = player.general.duration;
    double time = player.currentSeconds;
    if (duration >= 0.0 && time > duration) {
        time = duration;
    }
    player.gotoAbsolute(window, time);

    if (musicChanged) {
        reloadMusic();
    }
    if (beatsChanged) {
        reloadBeats();
    }
    UString summary;
    summary.append2(made);
    summary.append(made == 1 ? " part made, " : " parts made, ");
    summary.append2(result.size() - made);
    summary.append(" kept, ");
    summary.append2(removed);
    summary.append(" removed");
    return summary;
}

// [SECTION] the other pieces

void LiveReloader::rebuildScenes(IWindowOpengl& window)
{
    SceneRegistry built;
    std::vector<Dependency> reads;
    recordBuild(
        &ownerScenes, [&] { built.populate(window, player.cameras, player.scenes); }, reads);
    takeScenes(built, reads);
}

void LiveReloader::takeScenes(SceneRegistry& built, std::vector<Dependency>& reads)
{
    SceneRegistry::instance().swap(built);
    forgetOwner(&ownerScenes);
    dependencies.insert(dependencies.end(), reads.begin(), reads.end());
}

void LiveReloader::rebuildPostFx(IWindowOpengl& window)
{
    PostProcessGraph built;
    std::vector<Dependency> reads;
    recordBuild(
        &ownerPostFx, [&] { built.create(window, player.postfx, &player.paths); }, reads);
    takePostFx(built, reads);
}

void LiveReloader::takePostFx(PostProcessGraph& built, std::vector<Dependency>& reads)
{
    graph.swap(built);
    forgetOwner(&ownerPostFx);
    dependencies.insert(dependencies.end(), reads.begin(), reads.end());
}

void LiveReloader::rebuildOverlay(IWindowOpengl& window)
{
    if (ui == nullptr || !ui->isCreated()) {
        return;
    }
    FileReadRecorder recording;
    recording.setNotesFailures(true);
    {
        const FileReadRecorder::OwnerScope scope(&ownerOverlay);
        // An icon picture or font that cannot be used keeps the overlay that has it.
        ui->recreate(window, [&recording] { throwFirstFailure(recording); });
    }
    std::vector<Dependency> reads;
    keepReads(recording, reads);
    forgetOwner(&ownerOverlay);
    dependencies.insert(dependencies.end(), reads.begin(), reads.end());
}

void LiveReloader::reloadMusic()
{
    if (player.audioManager == nullptr) {
        return;
    }
    player.audioManager->loadAudio("main", player.paths.pathMusic() + player.general.musicFileName);
    if (player.playState == PlayState::Playing) {
        player.audioManager->playAudio("main", 1.0);
    }
    player.rewindAudio(player.currentSeconds);
}

void LiveReloader::reloadBeats()
{
    BeatClock& clock = BeatClock::instance();
    if (player.general.beatsFileName.isEmpty()) {
        clock.clear();
        return;
    }
    clock.load(player.paths.pathMusic() + player.general.beatsFileName);
}

// [SECTION] errors

void LiveReloader::setPartAside(const DemoPart& part, const std::exception_ptr& failure)
{
    errors->setPartAside(part, failure);
}

void LiveReloader::forgetPart(const DemoPart* part)
{
    player.forgetFailedPart(part);
    errors->forgetPart(part);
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
