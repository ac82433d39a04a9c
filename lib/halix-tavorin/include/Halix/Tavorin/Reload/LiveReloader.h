#pragma once

#include <Halix/Camera/CameraParam.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/FileWatcher.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Window/Event.h>
#include <Halix/Window/IWindowOpengl.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Halix {

class DemoFileLoader;
class DemoPieces;
class DemoPart;
class DemoPlayer;
class FilesRead;
struct FileDependency;
class IReloadableOverlay;
class OwnWrites;
class PartRemaker;
class PostProcessGraph;
class ReloadErrors;
class SavedFileRebuild;
class SavedFileWork;
class ShaderCompiles;
class WholeReload;

// Live reload of a playing demo in development play mode: knows which part, shader program or
// other piece of the demo depends on which file, watches those files and rebuilds what depends on
// a file when it is saved, at the current demo time, without moving the demo time, the play state
// or the music.
//
//   - A shader file of a program made from files (LiveShaderPrograms): the program is compiled
//     and linked again in place; its users keep their other state.
//   - Any other file a part read while it was created: the part is made again from its entry.
//   - The demo file: read again and compared entry by entry (loadDemoFile).
//   - The music and the beats file: loaded again; the music is sought to the demo time.
//   - Files the scenes, the post-processing graph or the overlay read: that piece is built again;
//     a file read outside all of them rebuilds the whole demo as reloadAll does.
//
// A saved file is read once complete: one still open after writing is waited for, however long
// its writer pauses; one whose end the notifications cannot tell is read once it has been quiet
// for the quiet period (setQuietPeriod), and a failure of a file that changed within the quiet
// period is shown only once the file has been quiet that long (a writer may still be at work),
// unless it loads meanwhile.
//
// A rebuild that fails replaces nothing: the last good version goes on playing, and the error
// (file, line and column where the message has them, and the message) is kept for the file it
// names until that file loads again in a rebuild that succeeds, however the rebuild came (its
// own save, another file's, F5), or the change that failed succeeds; getErrorText joins them for
// the overlay's error strip. A part that cannot load a file it needs (a model, its textures, a
// font) fails its rebuild rather than going on with a fallback. Every reload writes one INFO
// line "Reloaded <file> (<what>) in <ms> ms", every failure one WARNING instead.
//
// A part that fails while the demo plays (setPartAside, the player's part failure handler), or
// already while the demo is created, is not drawn; its error stays until the part is made again,
// by a save of a file it read or of its entry, and fails again if the new part does.
//
// The application object drives it on the main thread: a FileReadRecorder alive while the demo is
// created and handed to watchFilesRead after, update once a frame (a non-blocking look at the watcher), handleEvent for
// the F5 key. Nothing it does ends the program.
class HALIX_TAVORIN_API LiveReloader {
public:
    LiveReloader(DemoPlayer& player, PostProcessGraph& graph);
    ~LiveReloader();
    LiveReloader(const LiveReloader&) = delete;
    LiveReloader& operator=(const LiveReloader&) = delete;

    // The owners the application object sets (FileReadRecorder::OwnerScope) while it builds the
    // scenes, the post-processing graph, the overlay and the beat clock; parts are their own.
    static FileReadRecorder::Owner getScenesOwner();
    static FileReadRecorder::Owner getPostFxOwner();
    static FileReadRecorder::Owner getOverlayOwner();
    static FileReadRecorder::Owner getBeatsOwner();

    // A kind of file a demo's own parts read that a worker prepares ahead of the rebuild of a
    // saved one, as it does pictures, fonts and models: `prepare` does the processor-heavy work
    // and keeps what it made for the part made again to take; `forget` drops what was not taken.
    // By the file's extension (lower case, without the dot); set before a demo plays.
    using FileTask = void (*)(const UString& file);
    static void addPreparation(const char* extension, FileTask prepare, FileTask forget);

    // Watches every file `reads` recorded while the demo was created (attributed to parts by the
    // player, to the other pieces by the application object through the owners above), the demo
    // file, the music, the beats file and the files of every program made from files. `ui` (may
    // be null) is the overlay whose selection follows re-created parts.
    void watchFilesRead(const FileReadRecorder& reads, IReloadableOverlay* ui);

    // Once a frame: rebuilds what depends on the files saved since. A saved picture is decoded
    // with its mipmap levels, the atlases a saved font gave are built, a saved model, the beats
    // file or a demo file longer than 256 KB is parsed, and a file of a kind added by addPreparation is
    // prepared, on a worker thread first while the demo plays on (a shorter demo file is parsed
    // in this frame); a picture's texture is then allocated and uploaded on the GL worker (or a
    // slice at a time over the next frames, setUploadSecondsPerFrame), as are a model's vertex
    // arrays and a font's atlas textures (where the window gives a worker; else in the frame of the
    // rebuild); what uses the file is
    // rebuilt in the first frame after, from what was made. The programs of a saved shader file
    // are compiled and linked on the GL worker and take the place of the old ones, which are
    // drawn until then, once done.
    void update(IWindowOpengl& window);
    // How long a saved file whose writer cannot be told to have finished must be quiet before it
    // is read, and a failure found within it before it is shown; 1 s unless set.
    void setQuietPeriod(double seconds);
    // How long a frame spends at most uploading textures ahead (a slice at least); 8 ms unless set.
    void setUploadSecondsPerFrame(double seconds);
    // Whether a picture's texture is allocated and uploaded on a GlWorker (the window's, made at
    // the first update) rather than a slice a frame here; on unless set, and where the window
    // gives no worker the slices are uploaded here all the same.
    void setUploadsOnWorker(bool onWorker);
    // F5 (pressed, not repeated) starts a whole reload (reloadAll) that the next updates carry
    // out while the demo plays on: the programs' files and the demo file are read at once, the
    // pictures, models and scripts the demo read on workers; the next update builds the new scenes
    // and post-processing, and the new parts are made a slice of each frame
    // (reloadAllSecondsPerFrame, at least one part), each once the files its predecessor read are
    // ready; once all are made and every file is read, the overlay is built again and the new demo,
    // scenes, post-processing, music and beats take over, in a frame of their own. A file saved
    // meanwhile starts the whole reload over. While the demo file is held, F5 is kept for
    // takeHeldReloadAll instead.
    void handleEvent(IWindowOpengl& window, const Event& event);
    // Everything as if every watched file had changed: the demo file with every part made again,
    // every program (those whose files hold the texts they were built from are kept), the scenes,
    // the post-processing, the music and the beats. At once, here.
    void reloadAll(IWindowOpengl& window);
    // How long a frame spends at most making the parts of a whole reload (a part at least); 25 ms
    // unless set.
    void setReloadAllSecondsPerFrame(double seconds);
    // A whole reload started by F5 or requestReloadAll is under way (the old demo still plays).
    // reloadFiles, loadDemoFile and recreatePart complete it first.
    bool isReloadingAll() const;
    // Rebuilds what depends on the given files (any spelling of their names).
    void reloadFiles(IWindowOpengl& window, const std::vector<UString>& files);

    // For the editor: makes `part` again from `entry` (an object of the demo file's "demoparts"
    // list: "type", "name", "start", "duration", "priority", "params"; start and priority as
    // absolute values) at the current demo time. The new part keeps the old one's instance id,
    // list position and overlay selection. Returns the new part, or null when the entry cannot be
    // read or the part cannot be created (the old one then stays, and the error is shown).
    DemoPart* recreatePart(IWindowOpengl& window, DemoPart* part, const JSONValue& entry);
    // For the editor and the demo file's own reload: reads `fileName` (as the demo file is named)
    // and brings the playing demo to it. Parts whose entries (type, name, timing, priority,
    // params) did not change keep their objects; the others are made anew (taking the instance id
    // and selection of an old part of the same name and type), removed ones destroyed; general
    // settings, paths, cameras, scenes and post-processing follow the file; the demo time is kept,
    // clamped into the new duration. False when the file cannot be read or a part cannot be
    // created: the demo then plays on as it was. With `remakeEveryPart`, no part is kept. Another
    // file than the demo file becomes the demo file, watched in place of the old one.
    bool loadDemoFile(IWindowOpengl& window, const UString& fileName, bool remakeEveryPart = false);

    // For the editor: `fileName` was just written by the program itself. A change of it reported
    // later is not reloaded while the file still has the size and time of that write.
    void noteOwnWrite(const UString& fileName);

    // For the editor: while held, an outside change of the demo file is not reloaded but kept for
    // takeHeldDemoFileChange, which tells of it once (the editor asks its author first).
    void holdDemoFile(bool hold);
    bool takeHeldDemoFileChange();
    // F5 pressed while the demo file was held, told once.
    bool takeHeldReloadAll();
    // A whole reload as F5 starts it, at the start of the next update (from where a whole reload
    // cannot run: inside the overlay's frame, which it builds anew).
    void requestReloadAll();

    // For the player's part failure handler: `part` was set aside after `failure`.
    void setPartAside(const DemoPart& part, const std::exception_ptr& failure);

    // The errors shown now, one line per failed file or part set aside, or empty.
    const UString& getErrorText() const;
    bool hasErrors() const;
    const FileWatcher& getWatcher() const;
    // Files the named file's dependants read (canonical names), for tests and the overlay.
    size_t getDependencyCount() const;

private:
    using Owner = FileReadRecorder::Owner;
    using Dependency = FileDependency;

    void watchKnownFiles();
    // A failed rebuild for a change of `file`: shown, or held while the file may still be written.
    void reportFailure(const UString& file, const std::exception_ptr& failure);
    // Shows the held failures whose files have been quiet since.
    void releaseHeldFailures();

    DemoPlayer& player;
    PostProcessGraph& graph;
    IReloadableOverlay* ui = nullptr;
    FileWatcher watcher;
    // Canonical demo file name.
    UString demoFile;
    // The strip's errors, and the names the demo gave its files.
    std::unique_ptr<ReloadErrors> errors;
    class ReadNames;
    std::unique_ptr<ReadNames> readNames;
    // Which files each owner read, and those the rebuild under way read.
    std::unique_ptr<FilesRead> filesRead;
    // Parts made again from their entries, and forgotten once gone.
    std::unique_ptr<PartRemaker> parts;
    // The pieces other than parts built again, and a saved demo file brought in.
    std::unique_ptr<DemoPieces> pieces;
    class DemoFileParts;
    std::unique_ptr<DemoFileParts> demoFileParts;
    std::unique_ptr<DemoFileLoader> demoFiles;
    // Files the program wrote itself, with what they were after the write.
    std::unique_ptr<OwnWrites> ownWrites;
    bool demoFileHeld = false;
    bool heldDemoFileChange = false;
    bool heldReloadAll = false;
    bool reloadAllRequested = false;
    // Reused every frame, so that a frame without changes allocates nothing.
    std::vector<UString> changed;
    // Saved files read on workers and uploaded on the GL worker, shader files compiled there.
    std::unique_ptr<SavedFileWork> work;
    std::unique_ptr<ShaderCompiles> compiles;
    // What a saved file rebuilds in the frame.
    std::unique_ptr<SavedFileRebuild> rebuilds;
    class WorkOutcomes;
    // F5 over frames.
    class WholeReloadHost;
    std::unique_ptr<WholeReloadHost> wholeReloadHost;
    std::unique_ptr<WholeReload> reloadingAll;
    // Part making of a whole reload in a frame (at least one part).
    double reloadAllSecondsPerFrame = 0.025;
    // A save seen while a whole reload is under way (not the program's own, nor a held demo file).
    bool hasSaveDuringWholeReload();
};

} // namespace Halix
