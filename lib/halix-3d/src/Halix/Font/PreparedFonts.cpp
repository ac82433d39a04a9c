#include <Halix/Font/PreparedFonts.h>

#include <Halix/Font/FontFile.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileIdentity.h>
#include <Halix/System/PreparedFiles.h>

#include "Halix/Font/SdfAtlas.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Halix {

namespace {

using Atlases = std::vector<std::pair<PreparedFonts::Settings, sdf::Atlas>>;

PreparedFiles<Atlases>& kept()
{
    static PreparedFiles<Atlases> atlases;
    return atlases;
}

std::mutex rememberedLock;
// By real name: the settings of every atlas the file gave.
std::map<std::string, std::vector<PreparedFonts::Settings>> remembered;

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
    for (const Settings& settings : wanted) {
        sdf::Atlas atlas;
        if (!sdf::buildAtlas(bytes, settings.pixelHeight, settings.firstCodepoint, settings.count, settings.padding,
                             settings.onedgeValue, settings.pixelDistScale, settings.atlasWidth, atlas, error)) {
            return fail("Cannot use font file");
        }
        atlases.emplace_back(settings, std::move(atlas));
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

bool PreparedFonts::take(const UString& path, const Settings& settings, sdf::Atlas& atlas)
{
    return kept().take(path, [&](Atlases& atlases, bool& emptied) {
        const auto match = std::find_if(atlases.begin(), atlases.end(),
                                        [&settings](const auto& prepared) { return prepared.first == settings; });
        if (match == atlases.end()) {
            return false;
        }
        atlas = std::move(match->second);
        atlases.erase(match);
        emptied = atlases.empty();
        return true;
    });
}

uint64_t PreparedFonts::getAtlasBuildsOnThisThread()
{
    return sdf::getBuildsOnThisThread();
}

} // namespace Halix
