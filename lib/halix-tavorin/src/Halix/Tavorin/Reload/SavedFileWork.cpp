#include "SavedFileWork.h"

#include <Halix/Font/PreparedFonts.h>
#include <Halix/Gpu/GlWorker.h>
#include <Halix/Gpu/PreparedPictures.h>
#include <Halix/Gpu/PreparedTextures.h>
#include <Halix/Model/PreparedModels.h>
#include <Halix/System/FileIdentity.h>
#include <Halix/System/FileWatcher.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/PreparedDocuments.h>
#include <Halix/Window/IWindowOpengl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace Halix {

namespace {

// The largest demo file parsed in the frame that sees it saved (a millisecond or two); a longer
// one is parsed on a worker and taken in a frame after.
constexpr int64_t demoFileParsedInTheFrame = 256 * 1024;

// The largest side of a picture decoded ahead: the largest texture side drivers give.
constexpr int largestPreparedSide = 16384;

// The file's extension in lower case, empty when it has none.
std::string extensionOf(const UString& file)
{
    const std::string name(file.c_str());
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) {
        return std::string();
    }
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool isOneOf(const std::string& extension, std::initializer_list<const char*> known)
{
    return std::any_of(known.begin(), known.end(), [&extension](const char* k) { return extension == k; });
}

bool isPicture(const UString& file)
{
    return isOneOf(extensionOf(file), {"png", "jpg", "jpeg", "bmp", "gif", "tga", "psd", "pic", "pnm", "ppm", "pgm", "hdr"});
}

bool isModel(const UString& file)
{
    return isOneOf(extensionOf(file), {"obj", "gltf", "glb"});
}

// The kinds of file the demo's own parts prepare (addPreparation).
struct AddedPreparation
{
    std::string extension;
    SavedFileWork::FileTask prepare;
    SavedFileWork::FileTask forget;
};

std::vector<AddedPreparation>& addedPreparations()
{
    static std::vector<AddedPreparation> added;
    return added;
}

} // namespace


void SavedFileWork::addPreparation(const char* extension, FileTask prepare, FileTask forget)
{
    addedPreparations().push_back(AddedPreparation{extension, prepare, forget});
}

SavedFileWork::Task SavedFileWork::preparationFor(const UString& file)
{
    const std::string extension = extensionOf(file);
    for (const AddedPreparation& added : addedPreparations()) {
        if (added.extension == extension) {
            const FileTask prepare = added.prepare;
            return [prepare](const UString& name) {
                prepare(name);
                return true;
            };
        }
    }
    if (isPicture(file)) {
        return [](const UString& picture) { return PreparedPictures::prepare(picture, largestPreparedSide); };
    }
    if (isOneOf(extension, {"ttf", "otf", "ttc"})) {
        return [](const UString& font) { return PreparedFonts::prepare(font); };
    }
    if (isModel(file)) {
        return [](const UString& model) { return PreparedModels::prepare(model); };
    }
    return Task();
}

SavedFileWork::Task SavedFileWork::preparationForDemoFile(const UString& file)
{
    // One that parses in a moment is taken in this frame rather than the next.
    FileIdentity identity;
    const bool small =
        FileIdentity::read(file, identity) && identity.size >= 0 && identity.size <= demoFileParsedInTheFrame;
    if (small) {
        return Task();
    }
    return [](const UString& demo) { return PreparedDocuments::prepare(demo); };
}

SavedFileWork::Task SavedFileWork::preparationForDocument()
{
    return [](const UString& document) {
        if (PreparedDocuments::prepare(document)) {
            return true;
        }
        // Why it cannot be used, found here rather than by a load in the frame.
        JsonHelper::free(JsonHelper::loadAndParse(document));
        return false;
    };
}

bool SavedFileWork::isFont(const UString& file)
{
    return isOneOf(extensionOf(file), {"ttf", "otf", "ttc"});
}

bool SavedFileWork::isModel(const UString& file)
{
    return Halix::isModel(file);
}

void SavedFileWork::forgetPrepared(const UString& file)
{
    PreparedTextures::forget(file);
    PreparedPictures::forget(file);
    PreparedFonts::forget(file);
    PreparedModels::forget(file);
    PreparedDocuments::forget(file);
    for (const AddedPreparation& added : addedPreparations()) {
        added.forget(file);
    }
}

void SavedFileWork::forgetPrepared(const UString& file, const std::vector<UString>& models)
{
    forgetPrepared(file);
    for (const UString& model : models) {
        PreparedModels::forget(model);
    }
}

SavedFileWork::~SavedFileWork()
{
    // The worker's job under way ends first.
    glWorker.reset();
    for (const Preparing& started : preparing) {
        if (started.uploading) {
            PreparedTextures::forget(started.job.getFile());
            PreparedFonts::forget(started.job.getFile());
            for (const UString& model : started.models) {
                PreparedModels::forget(model);
            }
        }
    }
}

void SavedFileWork::startGlWorker(IWindowOpengl& window)
{
    if (!glWorkerAsked) {
        // Made at the start, when it costs a frame nobody waits for.
        glWorkerAsked = true;
        glWorker = window.createGlWorker();
    }
}

GlWorker* SavedFileWork::getGlWorker() const
{
    return glWorker.get();
}

void SavedFileWork::setUploadSecondsPerFrame(double seconds)
{
    uploadSecondsPerFrame = seconds;
}

void SavedFileWork::setUploadsOnWorker(bool onWorker)
{
    uploadsOnWorker = onWorker;
}

void SavedFileWork::prepare(const UString& file, const Task& preparation, const std::vector<UString>& models)
{
    // A texture being uploaded is of the file as it was: it is read again. A job still reading it
    // is started again once done; its result is not taken.
    const auto found =
        std::find_if(preparing.begin(), preparing.end(), [&file](const Preparing& p) { return p.job.getFile() == file; });
    if (found != preparing.end() && found->uploading) {
        PreparedTextures::forget(file);
        PreparedFonts::forget(file);
        for (const UString& model : found->models) {
            PreparedModels::forget(model);
        }
        preparing.erase(found);
    } else if (found != preparing.end()) {
        found->job.setStale();
        return;
    }
    Task task = preparation;
    if (!models.empty()) {
        // The models are parsed after the file's own preparation, with the file as it is now.
        task = [preparation, models](const UString& name) {
            const bool prepared = !preparation || preparation(name);
            for (const UString& model : models) {
                PreparedModels::prepare(model);
            }
            return prepared;
        };
    }
    preparing.push_back(Preparing{SavedFileJob(file, task, isPicture(file))});
    preparing.back().models = models;
    if (isModel(file)) {
        preparing.back().models.push_back(file);
    }
}

void SavedFileWork::update(IWindowOpengl& window, const FileWatcher& watcher, Outcomes& outcomes)
{
    if (!preparing.empty()) {
        reloadPrepared(window, watcher, outcomes);
    }
}



void SavedFileWork::reloadPrepared(IWindowOpengl& window, const FileWatcher& watcher, Outcomes& outcomes)
{
    for (size_t i = 0; i < preparing.size();) {
        Preparing& started = preparing[i];
        // Copied only where the entry goes: a frame that waits for a job allocates nothing.
        const UString& file = started.job.getFile();
        if (!started.uploading) {
            if (!started.job.isDone()) {
                ++i;
                continue;
            }
            if (started.job.isChanged()) {
                // Read while it was written, or saved again since: read again as it is now.
                forgetPrepared(file, started.models);
                started.job.restart();
                ++i;
                continue;
            }
            const std::exception_ptr failure = started.job.getFailure();
            if (failure || watcher.hasPendingChange(file)) {
                // A change not handed out yet starts a new job when it is; what failed before it
                // is not reported (a writer may still be at work).
                const UString gone = file;
                forgetPrepared(gone, started.models);
                preparing.erase(preparing.begin() + static_cast<std::ptrdiff_t>(i));
                if (failure && !watcher.hasPendingChange(gone)) {
                    outcomes.fail(gone, failure);
                }
                continue;
            }
            if (started.job.isPicture() && glWorker && uploadsOnWorker) {
                // Allocated and uploaded on the worker's context (with the arrays of the models
                // that read it); the frames go on meanwhile.
                started.upload = glWorker->run([file, models = started.models] {
                    PreparedTextures::uploadWhole(file);
                    for (const UString& model : models) {
                        PreparedModels::uploadArrays(model);
                    }
                });
                started.uploading = true;
                ++i;
                continue;
            }
            const bool font = isFont(file);
            if ((font || !started.models.empty()) && !started.job.isPicture() && glWorker) {
                // A font's atlas textures and the models' vertex arrays are made on the worker's
                // context; the frames go on meanwhile.
                started.upload = glWorker->run([&window, file, font, models = started.models] {
                    if (font) {
                        PreparedFonts::uploadTextures(file, window);
                    }
                    for (const UString& model : models) {
                        PreparedModels::uploadArrays(model);
                    }
                });
                started.uploading = true;
                ++i;
                continue;
            }
            started.uploading = PreparedTextures::startUpload(file);
        }
        if (started.upload.valid() && started.upload.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++i;
            continue;
        }
        // Done once its fence has signalled (after the worker's upload) or its last slice is uploaded.
        if (started.uploading && !PreparedTextures::continueUpload(file, uploadSecondsPerFrame)) {
            ++i;
            continue;
        }
        if (started.uploading && (!PreparedFonts::isUploadComplete(file) ||
                                  !std::all_of(started.models.begin(), started.models.end(),
                                               PreparedModels::isUploadComplete))) {
            ++i;
            continue;
        }
        const std::vector<UString> taken{file};
        const std::vector<UString> models = std::move(started.models);
        preparing.erase(preparing.begin() + static_cast<std::ptrdiff_t>(i));
        outcomes.reload(window, taken);
        // What the rebuild did not take (a model decodes its pictures from bytes) is not kept.
        forgetPrepared(taken.front(), models);
    }
}

} // namespace Halix
