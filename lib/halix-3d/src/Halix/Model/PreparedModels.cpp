#include <Halix/Model/PreparedModels.h>

#include "Halix/Model/ModelFiles.h"

#include <Halix/System/FileIdentity.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/PreparedFiles.h>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace Halix {

namespace {

struct Parsed
{
    loaders::ModelData data;
    // Every file the parse read, the model file first.
    std::vector<UString> reads;
};

// As the model's load decodes its pictures.
constexpr int largestPictureSide = 16384;

PreparedFiles<Parsed>& kept()
{
    static PreparedFiles<Parsed> models;
    return models;
}

} // namespace

bool PreparedModels::prepare(const UString& path)
{
    FileIdentity before;
    if (!FileIdentity::read(path, before)) {
        return false;
    }
    Parsed parsed;
    {
        FileReadRecorder recording;
        recording.setNotesFailures(true);
        try {
            parsed.data = loaders::loadModelFile(path);
        } catch (const std::exception&) {
            return false;
        }
        if (!recording.getFailures().empty()) {
            return false;
        }
        for (const FileReadRecorder::Read& read : recording.getReads()) {
            parsed.reads.push_back(read.path);
        }
    }
    // The pictures it names or embeds are decoded here too; one that does not decode is left to
    // the model's load, which says why.
    for (loaders::ModelImage& image : parsed.data.images) {
        if (image.error.empty()) {
            try {
                image.decoded = std::make_shared<const ImageDecoder::Decoded>(
                    ImageDecoder::decode(image.encoded, image.name.c_str(), 4, largestPictureSide));
            } catch (const std::exception&) {
            }
        }
    }
    FileIdentity after;
    if (!FileIdentity::read(path, after) || !(after == before)) {
        // Written again while it was read: what was parsed may be neither version.
        return false;
    }
    kept().keep(path, after, std::move(parsed));
    return true;
}

void PreparedModels::forget(const UString& path)
{
    kept().forget(path);
}

loaders::ModelData modelfiles::read(const UString& path)
{
    loaders::ModelData data;
    const bool prepared = kept().take(path, [&](Parsed& parsed, bool& emptied) {
        data = std::move(parsed.data);
        for (const UString& file : parsed.reads) {
            FileReadRecorder::noteRead(file);
        }
        emptied = true;
        return true;
    });
    if (prepared) {
        // Moved out whole: a copy of a large model's arrays would take the frame's time.
        return data;
    }
    return loaders::loadModelFile(path);
}

} // namespace Halix
