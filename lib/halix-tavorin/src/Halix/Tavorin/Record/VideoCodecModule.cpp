#include "Halix/Tavorin/Record/VideoCodecModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace Halix {

namespace {

constexpr const char* moduleName = "libhalix-ffmpeg.so";
constexpr const char* entrySymbol = "halixVideoCodecEntries";

struct Loaded
{
    const VideoCodecEntries* entries = nullptr;
    std::string error;
};

Loaded open()
{
    Loaded loaded;
    const std::string file = VideoCodecModule::getFileName();
    const auto describe = [&file](const char* reason) {
        return "cannot load the video module \"" + file + "\": " + (reason != nullptr ? reason : "unknown reason");
    };
    // Never closed: encoders and their threads may outlive any one recording's objects.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        loaded.error = describe(dlerror());
        return loaded;
    }
    using EntryFunction = const VideoCodecEntries* (*)();
    const auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, entrySymbol));
    if (entry == nullptr) {
        loaded.error = describe(dlerror());
        return loaded;
    }
    loaded.entries = entry();
    return loaded;
}

} // namespace

std::string VideoCodecModule::getFileName()
{
    // The folder of the file that holds this code: its location came from the program's own
    // search path, never from a name given at run time.
    Dl_info info{};
    std::filesystem::path folder;
    if (dladdr(reinterpret_cast<const void*>(&VideoCodecModule::getFileName), &info) != 0 &&
        info.dli_fname != nullptr) {
        folder = std::filesystem::path(info.dli_fname).parent_path();
    }
    return (folder / moduleName).string();
}

const VideoCodecEntries* VideoCodecModule::load(std::string& error)
{
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = open(); });
    error = loaded.error;
    return loaded.entries;
}

} // namespace Halix
