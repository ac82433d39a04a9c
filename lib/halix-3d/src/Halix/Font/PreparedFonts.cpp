#include <Halix/Font/PreparedFonts.h>

#include <Halix/Font/FontFile.h>
#include <Halix/Gpu/GlContext.h>
#include <Halix/Gpu/GlFence.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileIdentity.h>
#include <Halix/System/PreparedFiles.h>
#include <Halix/System/UsableCores.h>

#include "Halix/Font/AtlasTexture.h"
#include "Halix/Font/SdfAtlas.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Halix {

namespace {

struct Prepared
{
    PreparedFonts::Settings settings;
    sdf::Atlas atlas;
    // Made on a GlWorker (uploadTextures), or not created.
    Texture texture;
};

struct Atlases
{
    // Shared with a GlWorker while it makes their textures.
    std::shared_ptr<std::vector<Prepared>> prepared = std::make_shared<std::vector<Prepared>>();
    // Set while a GlWorker makes the textures: nothing is handed out meanwhile.
    bool uploading = false;
    bool uploaded = false;
    // Set after the textures were made: the window's thread uses them once it has signalled.
    GlFence fence;
    // The context generation the textures belong to.
    uint64_t generation = GlContext::None;
};

PreparedFiles<Atlases>& kept()
{
    static PreparedFiles<Atlases> atlases;
    return atlases;
}

std::mutex rememberedLock;
// By real name: the settings of every atlas the file gave.
std::map<std::string, std::vector<PreparedFonts::Settings>> remembered;

// The threads that build a saved font's atlases while the frames go on: about one core's worth of
// the machine as busy as it is now. With cores to spare, the calling thread alone: spread over
// every core, the build would take a slice of each from a software renderer's threads, and every
// frame drawn meanwhile waits for the slowest of them. Where every core already runs L threads,
// L of them: each gets about 1/L of a core, so the build still takes about one core (one thread
// alone would take L times as long), and the frame, one of many there, loses no more than one
// thread's share would take on a free machine. The load is the machine's (its running threads over
// its processors); the threads never outnumber the processors this process may use.
unsigned buildThreadsForTheLoad()
{
    const unsigned cores = unsigned(UsableCores::getMachine());
    const unsigned running = unsigned(UsableCores::getRunningThreads());
    return std::clamp(running / cores, 1u, std::min(8u, unsigned(UsableCores::get())));
}

// A failure as the font's users report it.
[[noreturn]] void throwFailure(const char* what, const UString& path, const std::string& reason)
{
    throw ErrorException("halix-3d", FontFile::getFailureText(what, path, reason).c_str(), __PRETTY_FUNCTION__,
                         __FILE__, __LINE__, "");
}

} // namespace

bool PreparedFonts::Settings::operator==(const Settings& other) const
{
    return pixelHeight == other.pixelHeight && firstCodepoint == other.firstCodepoint && count == other.count &&
           padding == other.padding && onedgeValue == other.onedgeValue && pixelDistScale == other.pixelDistScale &&
           atlasWidth == other.atlasWidth;
}

bool PreparedFonts::prepare(const UString& path)
{
    FileIdentity before;
    if (!FileIdentity::read(path, before)) {
        return false;
    }
    std::vector<Settings> wanted;
    {
        const std::lock_guard<std::mutex> guard(rememberedLock);
        const auto found = remembered.find(before.realName);
        if (found == remembered.end()) {
            return false;
        }
        wanted = found->second;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // A failure of a version written meanwhile is not the file's: nothing is prepared.
    const auto fail = [&](const char* what) {
        FileIdentity now;
        if (FileIdentity::read(path, now) && now == before) {
            throwFailure(what, path, error);
        }
        return false;
    };
    if (!FontFile::read(UString(before.realName.c_str()), bytes, error)) {
        return fail("Cannot read font file");
    }
    Atlases atlases;
    // Built while the frames go on: about one core's worth, whatever the load.
    const unsigned threads = buildThreadsForTheLoad();
    for (const Settings& settings : wanted) {
        sdf::Atlas atlas;
        if (!sdf::buildAtlas(bytes, settings.pixelHeight, settings.firstCodepoint, settings.count, settings.padding,
                             settings.onedgeValue, settings.pixelDistScale, settings.atlasWidth, atlas, error,
                             threads)) {
            return fail("Cannot use font file");
        }
        atlases.prepared->push_back(Prepared{settings, std::move(atlas), Texture()});
    }
    FileIdentity after;
    if (!FileIdentity::read(path, after) || !(after == before)) {
        // Written again while it was read: what was built may be neither version.
        return false;
    }
    kept().keep(path, after, std::move(atlases));
    return true;
}

void PreparedFonts::forget(const UString& path)
{
    kept().forget(path);
}

void PreparedFonts::remember(const UString& path, const Settings& settings)
{
    FileIdentity now;
    if (!FileIdentity::read(path, now)) {
        return;
    }
    const std::lock_guard<std::mutex> guard(rememberedLock);
    std::vector<Settings>& known = remembered[now.realName];
    if (std::find(known.begin(), known.end(), settings) == known.end()) {
        known.push_back(settings);
    }
}

bool PreparedFonts::uploadTextures(const UString& path, IWindowOpengl& window)
{
    std::shared_ptr<std::vector<Prepared>> prepared;
    const bool found = kept().take(path, [&prepared](Atlases& atlases, bool&) {
        if (atlases.uploading || atlases.uploaded) {
            return false;
        }
        atlases.uploading = true;
        prepared = atlases.prepared;
        return true;
    });
    if (!found) {
        return false;
    }
    // Only this thread touches the atlases while the store says they are uploading.
    GlFence fence;
    try {
        for (Prepared& atlas : *prepared) {
            sdf::makeTexture(window, atlas.atlas, atlas.texture);
        }
        fence.set();
    } catch (...) {
        for (Prepared& atlas : *prepared) {
            atlas.texture.destroy();
        }
        // Handed out without textures: the fonts make them, and say what is wrong.
        kept().take(path, [&prepared](Atlases& atlases, bool&) {
            if (atlases.prepared == prepared) {
                atlases.uploading = false;
            }
            return true;
        });
        throw;
    }
    // Kept unless the file was written, or the atlases replaced or dropped, meanwhile.
    return kept().take(path, [&](Atlases& atlases, bool&) {
        if (atlases.prepared != prepared) {
            return false;
        }
        atlases.uploading = false;
        atlases.uploaded = true;
        atlases.fence = std::move(fence);
        atlases.generation = GlContext::getCurrent();
        return true;
    });
}

bool PreparedFonts::isUploadComplete(const UString& path)
{
    bool complete = true;
    kept().take(path, [&complete](Atlases& atlases, bool&) {
        complete = !atlases.uploading && (!atlases.fence.isPending() || atlases.fence.hasSignalled());
        return true;
    });
    return complete;
}

bool PreparedFonts::take(const UString& path, const Settings& settings, sdf::Atlas& atlas, Texture& texture)
{
    return kept().take(path, [&](Atlases& atlases, bool& emptied) {
        if (atlases.uploading) {
            return false;
        }
        std::vector<Prepared>& prepared = *atlases.prepared;
        const auto match = std::find_if(prepared.begin(), prepared.end(),
                                        [&settings](const Prepared& p) { return p.settings == settings; });
        if (match == prepared.end()) {
            return false;
        }
        atlas = std::move(match->atlas);
        const bool ready = !atlases.fence.isPending() || atlases.fence.hasSignalled();
        if (match->texture.isCreated() && ready && GlContext::isAliveAndCurrent(atlases.generation)) {
            texture = std::move(match->texture);
        }
        prepared.erase(match);
        emptied = prepared.empty();
        return true;
    });
}

uint64_t PreparedFonts::getAtlasBuildsOnThisThread()
{
    return sdf::getBuildsOnThisThread();
}

uint64_t PreparedFonts::getAtlasTexturesMadeOnThisThread()
{
    return sdf::getTexturesMadeOnThisThread();
}

} // namespace Halix
