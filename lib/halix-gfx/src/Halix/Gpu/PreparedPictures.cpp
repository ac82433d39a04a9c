/*
 * Decodes a picture file ahead of its use and keeps it in a process-wide PreparedFiles store,
 * keyed by path and file identity, optionally with its smaller mipmap levels already computed on
 * the CPU. prepare reads the file's identity before and after reading and decoding it, so a file
 * that changed in between is not kept. The two take overloads move a kept picture out only when it
 * suits the caller, and a picture that doesn't suit stays kept. forget drops whatever is kept for
 * a path.
 */
#include <Halix/Gpu/PreparedPictures.h>

#include "Halix/Gpu/MipmapLevels.h"

#include <Halix/System/FileIdentity.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/PreparedFiles.h>

#include <string>
#include <utility>
#include <vector>

namespace Halix {

namespace {

// A decoded picture paired with the levels below it; levels is empty when the picture was prepared
// without levels.
struct Prepared
{
    PictureDecoder::Picture picture;
    PreparedPictures::Levels levels;
};

// The function-local static is built on first use and shared by every prepare, take and forget in
// this file.
PreparedFiles<Prepared>& kept()
{
    static PreparedFiles<Prepared> pictures;
    return pictures;
}

// Each pass halves the level before it until both sides are 1, so levels[0] is the first level
// below the picture and the last entry is 1x1. A 1x1 picture gets no levels at all.
PreparedPictures::Levels levelsBelow(const PictureDecoder::Picture& picture)
{
    PreparedPictures::Levels levels;
    const uint8_t* above = picture.pixels.get();
    int width = picture.width;
    int height = picture.height;
    while (width > 1 || height > 1) {
        std::vector<uint8_t> level(static_cast<size_t>(MipmapLevels::side(width, 1)) * MipmapLevels::side(height, 1) *
                                   picture.channels);
        MipmapLevels::halve(above, width, height, picture.channels, level.data());
        levels.push_back(std::move(level));
        above = levels.back().data();
        width = MipmapLevels::side(width, 1);
        height = MipmapLevels::side(height, 1);
    }
    return levels;
}

// A channels value of 0 accepts any channel count. The size check keeps a picture within the
// caller's side limit.
bool fits(const PictureDecoder::Picture& picture, int channels, int maxSide)
{
    return (channels == 0 || channels == picture.channels) && picture.width <= maxSide && picture.height <= maxSide;
}

} // namespace

bool PreparedPictures::prepare(const UString& path, int maxSide, bool withLevels)
{
    FileIdentity before;
    if (!FileIdentity::read(path, before)) {
        return false;
    }
    std::vector<uint8_t> encoded;
    std::string reason;
    PictureDecoder::Picture picture;
    // The file is read by the real name the identity resolved, capped at the decoder's file limit.
    // It is decoded with 0 channels, so it keeps its own channel count, and with the caller's side
    // limit.
    if (!FileReader::read(UString(before.realName.c_str()), encoded, reason, PictureDecoder::getFileLimit()) ||
        PictureDecoder::decode(encoded.data(), encoded.size(), 0, maxSide, picture, reason) !=
            PictureDecoder::Result::Decoded) {
        return false;
    }
    FileIdentity after;
    if (!FileIdentity::read(path, after) || !(after == before)) {
        // Written again while it was read: what was decoded may be neither version.
        return false;
    }
    Prepared prepared{std::move(picture), PreparedPictures::Levels()};
    if (withLevels) {
        prepared.levels = levelsBelow(prepared.picture);
    }
    // The entry is kept under the identity read after decoding, which the check above found equal
    // to the one read before.
    kept().keep(path, after, std::move(prepared));
    return true;
}

bool PreparedPictures::take(const UString& path, int channels, int maxSide, PictureDecoder::Picture& picture)
{
    // A picture that doesn't fit stays kept. On success it is moved out and emptied is set, only
    // after the move.
    return kept().take(path, [&](Prepared& ready, bool& emptied) {
        if (!fits(ready.picture, channels, maxSide)) {
            return false;
        }
        picture = std::move(ready.picture);
        emptied = true;
        return true;
    });
}

bool PreparedPictures::take(const UString& path, int maxSide, PictureDecoder::Picture& picture, Levels& levels)
{
    return kept().take(path, [&](Prepared& ready, bool& emptied) {
        // A picture prepared without its levels serves only decodes.
        const bool hasLevels = !ready.levels.empty() || (ready.picture.width == 1 && ready.picture.height == 1);
        // A 1x1 picture has no level below it, so empty levels still count as complete for it.
        if (!fits(ready.picture, 0, maxSide) || !hasLevels) {
            return false;
        }
        picture = std::move(ready.picture);
        levels = std::move(ready.levels);
        emptied = true;
        return true;
    });
}

void PreparedPictures::forget(const UString& path)
{
    kept().forget(path);
}

} // namespace Halix
