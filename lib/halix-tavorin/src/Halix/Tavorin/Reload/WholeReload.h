#pragma once
// Internal to libhalix-tavorin.

#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/UString.h>

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

namespace Halix {

class DemoFileLoader;
class DemoPieces;
class DemoPart;
class DemoPlayer;
class FilesRead;
class IWindowOpengl;
class ReloadErrors;
class WholeReloadFiles;
struct DemoFileLoad;
struct FileDependency;

// A whole reload (F5) carried out over frames while the old demo plays on: the programs' files
// and the demo file read at once, the files the demo's parts read prepared on workers, the new
// scenes and post-processing built in the first frame, the new parts made a slice of each frame
// (each once the files its predecessor read are ready), then the overlay built again and the new
// demo, scenes, post-processing, music and beats taken in a frame of their own. A failure keeps
// the old demo and its error.
class WholeReload {
public:
    // What it needs of the rest: the demo file's canonical name, the files watched again once it
    // is over, and whether an owner is one of the playing demo's parts.
    class Host {
    public:
        virtual const UString& getDemoFile() const = 0;
        virtual void watchKnownFiles() = 0;
        virtual bool isPart(FileReadRecorder::Owner owner) const = 0;

    protected:
        ~Host() = default;
    };

    WholeReload(DemoPlayer& player, FilesRead& filesRead, DemoFileLoader& demoFiles, DemoPieces& pieces,
                ReloadErrors& errors, Host& host);
    // Drops what is under way, waiting for its workers.
    ~WholeReload();
    WholeReload(const WholeReload&) = delete;
    WholeReload& operator=(const WholeReload&) = delete;

    // The whole reload: started (what reloadAll does before the parts), carried on for `seconds`
    // of part making (to the end when negative) and taken when complete, or completed at once.
    void startReloadAll();
    void continueReloadAll(IWindowOpengl& window, double seconds);
    void finishReloadAll(IWindowOpengl& window);
    bool isReloadingAll() const;
    // Whether the files read by the part `part` takes the place of are prepared.
    bool arePreparedFor(const DemoPart& part) const;
    // Drops what the retired workers prepared, once they are done (all of them, waiting, when
    // `wait`).
    void dropRetiredWholeReloadFiles(bool wait);

private:
    using Dependency = FileDependency;

    void failReloadAll(const std::exception_ptr& failure);
    // The new scenes and post-processing, built beside those in use in the first frame after F5.
    void buildWholeReloadPieces(IWindowOpengl& window, DemoFileLoad& load);
    void prepareWholeReloadFiles();
    void retireWholeReloadFiles();

    DemoPlayer& player;
    FilesRead& filesRead;
    DemoFileLoader& demoFiles;
    DemoPieces& pieces;
    ReloadErrors& errors;
    Host& host;
    // The whole reload under way, if any, since when, and whether the textures in use are no
    // longer shared with the new parts.
    std::unique_ptr<DemoFileLoad> wholeReload;
    std::chrono::steady_clock::time_point wholeReloadStarted;
    bool wholeReloadTexturesUnshared = false;
    // The files the demo's pieces read, prepared on workers for the whole reload under way: a new
    // part is made once those its predecessor read are, the swap waits for all. Started once the
    // demo file is read, started over by a newer F5 or save.
    std::unique_ptr<WholeReloadFiles> wholeReloadFiles;
    // Those of whole reloads over, whose workers may still run: what they prepared and no part
    // took is dropped once they are done.
    std::vector<std::unique_ptr<WholeReloadFiles>> retiredWholeReloadFiles;
};

} // namespace Halix
