#include <Halix/Gpu/PreparedPictures.h>

#include <Halix/System/FileIdentity.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/PreparedFiles.h>

#include <string>
#include <utility>
#include <vector>

namespace Halix {

namespace {

PreparedFiles<PictureDecoder::Picture>& kept()
{
    static PreparedFiles<PictureDecoder::Picture> pictures;
    return pictures;
}

} // namespace

bool PreparedPictures::prepare(const UString& path, int maxSide)
{
    FileIdentity before;
    if (!FileIdentity::read(path, before)) {
        return false;
    }
    std::vector<uint8_t> encoded;
    std::string reason;
    PictureDecoder::Picture picture;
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
    kept().keep(path, after, std::move(picture));
    return true;
}

bool PreparedPictures::take(const UString& path, int channels, int maxSide, PictureDecoder::Picture& picture)
{
    return kept().take(path, [&](PictureDecoder::Picture& ready, bool& emptied) {
        if ((channels != 0 && channels != ready.channels) || ready.width > maxSide || ready.height > maxSide) {
            return false;
        }
        picture = std::move(ready);
        emptied = true;
        return true;
    });
}

void PreparedPictures::forget(const UString& path)
{
    kept().forget(path);
}

} // namespace Halix
