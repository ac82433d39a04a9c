/*
 * Uploads prepared pictures into GL textures ahead of use and keeps each upload in a process-wide
 * store, keyed by path and file identity. beginUpload takes a picture and its levels from
 * PreparedPictures and allocates the texture's whole mipmap chain. startUpload keeps that upload
 * so continueUpload can finish it piece by piece within a time budget. uploadWhole finishes it at
 * once and sets a fence before keeping it. uploadSlice moves a level-and-row cursor through the
 * picture and then through each level below it, and take hands the texture and picture to a caller
 * only once the upload is complete and has no pending fence.
 */
#include <Halix/Gpu/PreparedTextures.h>

#include "Halix/Gpu/MipmapLevels.h"

#include <Halix/Gpu/GlContext.h>
#include <Halix/Gpu/GlFence.h>
#include <Halix/Gpu/PreparedPictures.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/System/FileIdentity.h>
#include <Halix/System/PreparedFiles.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace Halix {

namespace {

struct Upload
{
    Texture texture;
    // Set by an upload made whole on a GlWorker: complete for the window's thread once signalled.
    GlFence fence;
    PictureDecoder::Picture picture;
    PreparedPictures::Levels levels;
    // The next slice: its level (0 the picture itself) and first row.
    int level = 0;
    int row = 0;
    // Set once the cursor has passed the last level; from then on levels are freed and only the
    // texture and picture remain.
    bool complete = false;
};

PreparedFiles<Upload>& kept()
{
    static PreparedFiles<Upload> uploads;
    return uploads;
}

// A query that yields nothing positive becomes 1, so callers always compare sizes against a
// positive limit.
int maxTextureSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 1;
}

} // namespace

// started points to an Upload owned by the caller. The picture is taken out of PreparedPictures
// before the texture is allocated, so a failure after the take leaves nothing kept for the path.
bool PreparedTextures::beginUpload(const UString& path, FileIdentity& identity, void* started)
{
    Upload& upload = *static_cast<Upload*>(started);
    const int maxSide = maxTextureSize();
    if (!FileIdentity::read(path, identity) || !PreparedPictures::take(path, maxSide, upload.picture, upload.levels)) {
        return false;
    }
    // A picture with 3 channels becomes an Rgb texture; any other channel count becomes Rgba.
    const TexturePixelFormat format = upload.picture.channels == 3 ? TexturePixelFormat::Rgb : TexturePixelFormat::Rgba;
    try {
        // The texture is begun with no window and default TextureParameters. Texture::loadFile
        // applies the caller's own when it takes the texture.
        upload.texture.begin(nullptr, Vector2i(upload.picture.width, upload.picture.height), TextureParameters(),
                             format, AspectRatio(), path);
        upload.texture.allocateLevels();
    } catch (const std::exception&) {
        // Storage the driver refuses too: the picture's user makes the texture and tells why not.
        return false;
    }
    return true;
}

bool PreparedTextures::startUpload(const UString& path)
{
    FileIdentity identity;
    Upload upload;
    if (!beginUpload(path, identity, &upload)) {
        return false;
    }
    // Kept under the identity read in beginUpload, just before the picture was taken.
    kept().keep(path, identity, std::move(upload));
    return true;
}

bool PreparedTextures::uploadWhole(const UString& path)
{
    FileIdentity identity;
    Upload upload;
    if (!beginUpload(path, identity, &upload)) {
        return false;
    }
    // Kept only once uploaded: the store's lock is not held while the driver works.
    while (!upload.complete) {
        uploadSlice(&upload, true);
    }
    upload.fence.set();
    kept().keep(path, identity, std::move(upload));
    return true;
}

// Each call sends one run of rows from the cursor's level and advances the cursor. Level 0 reads
// the picture itself, and level n reads levels[n - 1].
void PreparedTextures::uploadSlice(void* started, bool wholeLevel)
{
    Upload& upload = *static_cast<Upload*>(started);
    const int width = MipmapLevels::side(upload.picture.width, upload.level);
    const int height = MipmapLevels::side(upload.picture.height, upload.level);
    const size_t rowBytes = static_cast<size_t>(width) * upload.picture.channels;
    const uint8_t* pixels =
        upload.level == 0 ? upload.picture.pixels.get() : upload.levels[static_cast<size_t>(upload.level - 1)].data();
    // With wholeLevel, every remaining row of the level goes in one call. Otherwise about
    // sliceBytes worth of rows go, but at least one row even when a row is larger than sliceBytes,
    // and never more than the rows left.
    const int rows = wholeLevel ? height - upload.row
                                : std::min(height - upload.row, std::max(1, static_cast<int>(sliceBytes / rowBytes)));
    upload.texture.uploadRows(upload.level, upload.row, rows, pixels + rowBytes * static_cast<size_t>(upload.row));
    upload.row += rows;
    if (upload.row == height) {
        upload.row = 0;
        ++upload.level;
        // For example, with 3 levels below the picture the cursor visits levels 0 to 3; after
        // level 3 it reaches 4, which is greater than 3, so the upload is complete. The CPU copies
        // of the levels are then released.
        if (upload.level > static_cast<int>(upload.levels.size())) {
            upload.complete = true;
            upload.levels.clear();
            upload.levels.shrink_to_fit();
        }
    }
}

bool PreparedTextures::continueUpload(const UString& path, double seconds)
{
    bool complete = true;
    // The callback never sets emptied, so the upload stays kept. If the store runs no callback for
    // the path, complete stays true.
    kept().take(path, [&](Upload& upload, bool&) {
        // An upload finished by uploadWhole is not sliced again; only its fence's state is
        // reported.
        if (upload.fence.isPending()) {
            complete = upload.fence.hasSignalled();
            return true;
        }
        // The time is checked after each slice, so at least one slice goes per call even when
        // seconds is zero or negative.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!upload.complete) {
            uploadSlice(&upload, false);
            if (std::chrono::steady_clock::now() >= end) {
                break;
            }
        }
        complete = upload.complete;
        return true;
    });
    return complete;
}

bool PreparedTextures::take(const UString& path, int channels, int maxSide, Texture& texture,
                            PictureDecoder::Picture& pixels)
{
    return kept().take(path, [&](Upload& upload, bool& emptied) {
        const PictureDecoder::Picture& picture = upload.picture;
        // An upload stays kept if it is unfinished, still fenced, the wrong channel count or too
        // large, or if it was made in a context that isn't alive and current.
        if (!upload.complete || upload.fence.isPending() || (channels != 0 && channels != picture.channels) || picture.width > maxSide ||
            picture.height > maxSide || !GlContext::isAliveAndCurrent(upload.texture.contextGeneration)) {
            return false;
        }
        texture = std::move(upload.texture);
        pixels = std::move(upload.picture);
        emptied = true;
        return true;
    });
}

void PreparedTextures::forget(const UString& path)
{
    kept().forget(path);
}

} // namespace Halix
