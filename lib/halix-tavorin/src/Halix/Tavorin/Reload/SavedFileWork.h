#pragma once
// Internal to libhalix-tavorin.

#include "Halix/Tavorin/Reload/ReloadOutcomes.h"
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

// The reading of saved files on other threads ahead of their rebuild: the file read on a worker (a
// picture decoded with its mipmap levels, a font's atlases built, a model, the beats file or a long
// demo file parsed, the models that read a saved material library, buffer or picture parsed again,
// a kind of file a demo's parts added prepared), then a picture's texture or a model's vertex
// arrays uploaded on the GL worker (or a picture a slice a frame, where there is no worker or
// uploads on it are off). The frame only looks at what is under way, and allocates nothing while
// it waits. It makes the window's GL worker, which ShaderCompiles uses as well.
class SavedFileWork {
public:
    using FileTask = void (*)(const UString& file);
    using Task = SavedFileJob::Task;

    // What the owner does with what is done.
    using Outcomes = ReloadOutcomes;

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
    // Waits for the GL worker's job under way; a texture still uploading goes while its context
    // is there.
    ~SavedFileWork();
    SavedFileWork(const SavedFileWork&) = delete;
    SavedFileWork& operator=(const SavedFileWork&) = delete;

    // The window's GL worker, asked for once (at the first frame, which nobody waits for).
    void startGlWorker(IWindowOpengl& window);
    // Null where the window gives none (or before startGlWorker).
    GlWorker* getGlWorker() const;
    void setUploadSecondsPerFrame(double seconds);
    void setUploadsOnWorker(bool onWorker);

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

    void reloadPrepared(IWindowOpengl& window, const FileWatcher& watcher, Outcomes& outcomes);
    static void forgetPrepared(const UString& file, const std::vector<UString>& models);

    double uploadSecondsPerFrame = 0.008;
    bool uploadsOnWorker = true;
    bool glWorkerAsked = false;
    std::unique_ptr<GlWorker> glWorker;
    // Saved files being read on workers, then (pictures, models) uploaded.
    std::vector<Preparing> preparing;
};

} // namespace Halix
