/*
 * Decodes picture files for textures. It first checks that the file exists, then takes a picture
 * already decoded ahead on another thread when one is available, and otherwise reads the file
 * under a size limit and decodes it here. Failures become exceptions naming the file: a missing
 * file throws FileNotFoundException, while an unreadable or undecodable file or a side over
 * maxSide throws IllegalFormatException. A per-thread counter counts only the decodes that read
 * the file on this thread.
 */
#include <Halix/Gpu/ImageDecoder.h>

#include <Halix/Gpu/PicturesAhead.h>
#include <Halix/Gpu/PreparedPictures.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/File.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/MessageText.h>

#include <string>
#include <vector>

namespace Halix {

namespace {

// Counts decodes that read their file on this thread; pictures taken from PreparedPictures are not
// counted.
thread_local uint64_t fileDecodes = 0;

// A picture embedded in a model is named by its URI, which for a data: URI is the whole file.
std::string resourcesOf(const UString& name)
{
    return MessageText::cut(name.c_str());
}

[[noreturn]] void cannotDecode(const std::string& reason, const UString& name)
{
    throw IllegalFormatException("halix-3d", "Cannot decode texture file. Reason: " + reason, __PRETTY_FUNCTION__,
                                 __FILE__, __LINE__, resourcesOf(name));
}

[[noreturn]] void outOfRange(int width, int height, int maxSide, const UString& name)
{
    throw IllegalFormatException("halix-3d",
                                 "Texture file size out of range: " + std::to_string(width) + "x" +
                                     std::to_string(height) + " (largest side " + std::to_string(maxSide) + ")",
                                 __PRETTY_FUNCTION__, __FILE__, __LINE__, resourcesOf(name));
}

// Only a missing file goes without a reason; one that cannot be read says why.
void refuseMissing(const UString& path)
{
    // Any other kind, including a file that cannot be read, goes on to the read, whose reason is
    // then reported.
    if (FileReader::getKind(path) == FileReader::Kind::Missing) {
        throw FileNotFoundException("halix-3d", "Cannot load texture file", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                    resourcesOf(path));
    }
}

void readPictureFile(const UString& path, std::vector<uint8_t>& encoded)
{
    std::string reason;
    // The read is capped by the decoder's file limit, and a refusal or failure supplies its reason
    // for the message.
    if (!FileReader::read(path, encoded, reason, PictureDecoder::getFileLimit())) {
        cannotDecode(reason, path);
    }
}

} // namespace

ImageDecoder::Decoded ImageDecoder::decode(const UString& path, int channels, int maxSide)
{
    refuseMissing(path);
    // Waits first, so a picture being decoded ahead for this file finishes and can be taken below
    // instead of being decoded twice.
    PicturesAhead::waitFor(path);
    Decoded prepared;
    // take is given the requested channels and maxSide; when it returns false the file is read and
    // decoded here.
    if (PreparedPictures::take(path, channels, maxSide, prepared)) {
        // Read on another thread, for this file's users as much as a read here would be.
        FileReadRecorder::noteRead(path);
        return prepared;
    }
    ++fileDecodes;
    std::vector<uint8_t> encoded;
    readPictureFile(path, encoded);
    return decode(encoded, path, channels, maxSide);
}

void ImageDecoder::verify(const UString& path, int maxSide)
{
    refuseMissing(path);
    std::vector<uint8_t> encoded;
    readPictureFile(path, encoded);
    int width = 0;
    int height = 0;
    std::string reason;
    // verify reads only the size; the reported width and height go into the out-of-range message.
    switch (PictureDecoder::verify(encoded.data(), encoded.size(), maxSide, width, height, reason)) {
    case PictureDecoder::Result::Decoded:
        return;
    case PictureDecoder::Result::SideOutOfRange:
        // outOfRange and cannotDecode never return, so no case falls through into the next.
        outOfRange(width, height, maxSide, path);
    default:
        cannotDecode(reason, path);
    }
}

// Decodes pictures already in memory, such as one embedded in a model; name is used only in
// messages.
ImageDecoder::Decoded ImageDecoder::decode(const std::vector<uint8_t>& encoded, const UString& name, int channels,
                                           int maxSide)
{
    Decoded result;
    std::string reason;
    // On SideOutOfRange, result carries the sizes read from the header.
    switch (PictureDecoder::decode(encoded.data(), encoded.size(), channels, maxSide, result, reason)) {
    case PictureDecoder::Result::Decoded:
        return result;
    case PictureDecoder::Result::SideOutOfRange:
        outOfRange(result.width, result.height, maxSide, name);
    default:
        cannotDecode(reason, name);
    }
}

uint64_t ImageDecoder::getFileDecodesOnThisThread()
{
    return fileDecodes;
}

} // namespace Halix
