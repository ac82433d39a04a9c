/*
 * Owns the textures and framebuffer objects a renderer uses. Textures are shared by path and
 * sampling, with a use count, and once setupDefaultTexture has succeeded a fallback texture stands
 * in for files that fail to load. unshareTextures lets changed files be loaded anew while their
 * current users keep the old textures. releaseTexture drops an entry when its last user lets it
 * go. Entries and Fbos live behind unique_ptr, so the pointers handed out stay valid as the
 * vectors grow; destroyAll, which the destructor also runs, frees everything.
 */
#include <Halix/Gpu/ResourceManager.h>

#include <Halix/Gpu/Fbo.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/System/ExceptionInterface.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/Logger.h>

#include <algorithm>

namespace Halix {

// One loaded texture and the number of loadTexture calls it has served but not yet seen released.
struct ResourceManager::Entry {
    UString path;
    TextureParameters parameters;
    Texture texture;
    int count = 0;
    // Handed out no more to new loads (unshareTextures).
    bool unshared = false;
};

ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager() { destroyAll(); }

// If loading fails, any earlier fallback is dropped as well, so later failed loads rethrow instead
// of falling back.
void ResourceManager::setupDefaultTexture(const UString& path)
{
    std::unique_ptr<Texture> texture(new Texture());
    try {
        texture->loadFile(nullptr, path,
                          TextureParameters("fallback", TexturePixelFormat::Rgba, MinFilter::Linear, MagFilter::Linear,
                                            WrapStyle::Repeat, WrapStyle::Repeat, false),
                          TexturePixelFormat::Auto, false, AspectRatio());
    } catch (const std::exception& e) {
        LOG_ERROR("halix-3d", "Cannot load fallback texture \"" << path << "\": " << e.what());
        fallback.reset();
        return;
    }
    fallback = std::move(texture);
}

Texture* ResourceManager::getDefaultTexture() { return fallback.get(); }

Texture* ResourceManager::loadTexture(const UString& path, const TextureParameters& parameters)
{
    for (const std::unique_ptr<Entry>& entry : textures) {
        // Sharing needs the same sampling as well as the same path, so a file loaded with other
        // filters or wrapping gets its own entry.
        if (!entry->unshared && entry->path == path && entry->parameters.isSameSampling(parameters)) {
            // Its user depends on the file as much as the first one that read it did.
            FileReadRecorder::noteRead(path);
            ++entry->count;
            return &entry->texture;
        }
    }
    // A path that already failed is served the fallback without being read again, but only while a
    // fallback exists.
    if (fallback && std::find(failedPaths.begin(), failedPaths.end(), path) != failedPaths.end()) {
        FileReadRecorder::noteRead(path);
        return fallback.get();
    }
    std::unique_ptr<Entry> entry(new Entry());
    entry->path = path;
    entry->parameters = parameters;
    try {
        entry->texture.loadFile(nullptr, path, parameters, TexturePixelFormat::Auto, false, AspectRatio());
    } catch (const std::exception& e) {
        // Without a fallback, the caller gets the loader's exception.
        if (!fallback) {
            throw;
        }
        // One line: the family's rendered text also has its type, origin and resources (the path).
        const auto* family = dynamic_cast<const ExceptionInterface*>(&e);
        const std::string reason = family != nullptr ? family->getMessage() : std::string(e.what());
        const auto failure = [&](const char* afterPath) {
            return FileReadRecorder::nameFailure(path, UString("Cannot load texture \"") + path + afterPath +
                                                           reason.c_str());
        };
        // Recording the path makes later loads of it return the fallback straight away, until
        // unshareTextures removes the path again.
        failedPaths.push_back(path);
        if (!FileReadRecorder::noteFailure(path, failure("\": "))) {
            LOG_ERROR("halix-3d", failure("\", using the fallback texture: "));
        }
        return fallback.get();
    }
    entry->count = 1;
    textures.push_back(std::move(entry));
    return &textures.back()->texture;
}

void ResourceManager::unshareTextures(const std::function<bool(const UString& path)>& isChanged)
{
    for (const std::unique_ptr<Entry>& entry : textures) {
        // Marked entries keep serving their current users until those release them; only new loads
        // skip them.
        if (isChanged(entry->path)) {
            entry->unshared = true;
        }
    }
    // Failed paths that changed are forgotten, so the next loadTexture tries the file again.
    failedPaths.erase(std::remove_if(failedPaths.begin(), failedPaths.end(), isChanged), failedPaths.end());
}

void ResourceManager::releaseTexture(Texture* texture)
{
    // The fallback and null are never counted, so releasing them does nothing.
    if (texture == nullptr || texture == fallback.get()) {
        return;
    }
    for (auto it = textures.begin(); it != textures.end(); ++it) {
        if (&(*it)->texture == texture) {
            // Erasing destroys the Texture, so the pointer the users held is no longer valid.
            if (--(*it)->count <= 0) {
                textures.erase(it);
            }
            return;
        }
    }
    LOG_ERROR_AT_SOURCE("halix-3d",
                        "releaseTexture: texture not loaded by this resource manager: " << texture->toString(""));
}

Fbo* ResourceManager::createFbo(IWindowOpengl* window, const UString& id)
{
    fbos.push_back(std::unique_ptr<Fbo>(new Fbo(window, id)));
    return fbos.back().get();
}

void ResourceManager::destroyFbo(Fbo* fbo)
{
    // Erasing destroys the Fbo; a pointer this manager didn't create matches nothing and is
    // ignored.
    fbos.erase(std::remove_if(fbos.begin(), fbos.end(), [fbo](const std::unique_ptr<Fbo>& f) { return f.get() == fbo; }),
               fbos.end());
}

void ResourceManager::onResize()
{
    for (const std::unique_ptr<Fbo>& fbo : fbos) {
        fbo->onResize();
    }
}

void ResourceManager::destroyAll()
{
    // Fbos are cleared before the textures they may use, and the fallback goes last of the
    // textures.
    fbos.clear();
    textures.clear();
    fallback.reset();
    failedPaths.clear();
}

int ResourceManager::getTextureReferenceCount(const Texture* texture) const
{
    for (const std::unique_ptr<Entry>& entry : textures) {
        if (&entry->texture == texture) {
            return entry->count;
        }
    }
    // The fallback and any texture this manager doesn't hold both count as 0.
    return 0;
}

size_t ResourceManager::getTextureCount() const { return textures.size(); }

size_t ResourceManager::getFboCount() const { return fbos.size(); }

} // namespace Halix
