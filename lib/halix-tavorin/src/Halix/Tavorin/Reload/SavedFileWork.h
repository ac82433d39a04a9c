#pragma once
// Internal to libhalix-tavorin.

#include "Halix/Tavorin/Reload/SavedFileJob.h"

#include <Halix/System/UString.h>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <vector>

namespace Halix {

class FileWatcher;
class GlWorker;
class IWindowOpengl;

// The work live reload does on other threads ahead of a saved file's rebuild: the file read on a
// worker (a picture decoded with its mipmap levels, a font's atlases built, a model or a long demo
// file parsed, the models that read a saved material library, buffer or picture parsed again, a
// kind of file a demo's parts added prepared), then a picture's texture or a
// model's vertex arrays uploaded on the GL worker (or a picture a slice a frame, where there is no
// worker or uploads on it are off); and the programs made from a saved shader file compiled and
// linked on the GL worker, taking the place of the old ones once done. The frame only looks at
// what is under way, and allocates nothing while it waits.
class SavedFileWork {
public:
    using FileTask = void (*)(const UString& file);
    using Task = SavedFileJob::Task;

    // What the owner does with what is done: rebuild what uses files prepared (their preparations
    // are dropped after), keep a file's failure, or clear the errors of a file loaded again.
    class Outcomes {
    public:
        virtual void reload(IWindowOpengl& window, const std::vector<UString>& files) = 0;
        virtual void fail(const UString& file, const std::exception_ptr& failure) = 0;
        virtual void loaded(const UString& file) = 0;

    protected:
        ~Outcomes() = default;
    };

    // A kind of file prepared by `prepare` and dropped by `forget`, by its extension (lower case,
    // without the dot).
    static void addPreparation(const char* extension, FileTask prepare, FileTask forget);
    // What a worker does with `file` ahead of its rebuild, empty for none. The demo file, whatever
    // its name, is parsed ahead unless it is short enough to parse in the frame.
    static Task preparationFor(const UString& file);
    static Task preparationForDemoFile(const UString& file);
    // A JSON file parsed ahead whatever its length; one that cannot be read or parsed fails with
    // the load's error.
    static Task preparationForDocument();
    static bool isFont(const UString& file);
    static bool isModel(const UString& file);
    // Drops what was prepared for `file` and not taken.
    static void forgetPrepared(const UString& file);

    SavedFileWork() = default;
    // Waits for the GL worker's job under way; a texture still uploading, and programs compiled
    // there, go while their context is there.
    ~SavedFileWork();
    SavedFileWork(const SavedFileWork&) = delete;
    SavedFileWork& operator=(const SavedFileWork&) = delete;

    // The window's GL worker, asked for once (at the first frame, which nobody waits for).
    void startGlWorker(IWindowOpengl& window);
    void setUploadSecondsPerFrame(double seconds);
    void setUploadsOnWorker(bool onWorker);

    // Starts the compiling of the programs made from `file` on the GL worker; false when it cannot
    // run there (no worker, or no linked program is made from it).
    bool startCompiling(const UString& file);
    // Starts `preparation` (may be empty) on `file` (a job still reading it is started again once
    // done); with `models`, the model files that read `file` (its material library, buffer or
    // picture), which the job parses again, as it does a saved model, and whose arrays are uploaded
    // before the rebuild.
    void prepare(const UString& file, const Task& preparation, const std::vector<UString>& models = {});
    // Once a frame: what is done goes to `outcomes`; `watcher` tells of changes not handed out yet.
    void update(IWindowOpengl& window, const FileWatcher& watcher, Outcomes& outcomes);

private:
    struct Preparing {
        SavedFileJob job;
        // The upload on the GL worker (a picture's texture, a font's atlas textures, models' arrays),
        // once the job is done.
        std::future<void> upload;
        bool uploading = false;
        // The model files parsed by the job (the file itself when it is one), their arrays
        // uploaded on the GL worker.
        std::vector<UString> models;
    };
    struct Compiled;
    struct Compiling {
        UString file;
        std::chrono::steady_clock::time_point started;
        std::shared_ptr<Compiled> compiled;
        std::future<void> done;
    };

    void reloadPrepared(IWindowOpengl& window, const FileWatcher& watcher, Outcomes& outcomes);
    static void forgetPrepared(const UString& file, const std::vector<UString>& models);
    void takeCompiled(Outcomes& outcomes);

    double uploadSecondsPerFrame = 0.008;
    bool uploadsOnWorker = true;
    bool glWorkerAsked = false;
    std::unique_ptr<GlWorker> glWorker;
    // Saved files being read on workers, then (pictures, models) uploaded.
    std::vector<Preparing> preparing;
    // Saved shader files whose programs are compiled and linked on the GL worker.
    std::vector<Compiling> compiling;
};

} // namespace Halix
