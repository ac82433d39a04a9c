#include <Halix/Model/PreparedModels.h>

#include "Halix/Model/ModelFiles.h"
#include "Halix/Model/ModelUpload.h"

#include <Halix/Gpu/GlFence.h>
#include <Halix/Gpu/ImageDecoder.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileIdentity.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/MessageText.h>
#include <Halix/System/PreparedFiles.h>

#include <exception>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace Halix {

namespace {

// The vertex arrays' buffers of a parsed model, made on a GlWorker: for each mesh, one upload per
// primitive (null for one without indices). The window's thread uses them once the fence signalled.
struct Arrays
{
    modelfiles::Uploads meshes;
    GlFence fence;
};

struct Parsed
{
    // Shared with a GlWorker while it uploads the arrays.
    std::shared_ptr<loaders::ModelData> data;
    // Every file the parse read, the model file first.
    std::vector<UString> reads;
    // Set while a GlWorker uploads the arrays: the model is not handed out meanwhile.
    bool uploading = false;
    std::shared_ptr<Arrays> arrays;
};

// As the model's load decodes its pictures.
constexpr int largestPictureSide = 16384;

PreparedFiles<Parsed>& kept()
{
    static PreparedFiles<Parsed> models;
    return models;
}

// Decodes the pictures the model names or embeds, so that its load only uploads them. Returns the
// line the load would report for the first base colour image a material uses that cannot be read
// or decoded (empty when there is none); one no material uses is left undecoded.
UString decodeImages(const UString& path, loaders::ModelData& data)
{
    for (const loaders::ModelMaterial& material : data.materials) {
        const int index = material.baseColorImage;
        if (index < 0) {
            continue;
        }
        loaders::ModelImage& image = data.images[size_t(index)];
        if (image.decoded) {
            continue;
        }
        if (!image.error.empty()) {
            return modelfiles::getImageFailureText("Cannot read", path, image, image.error);
        }
        try {
            image.decoded = std::make_shared<const ImageDecoder::Decoded>(
                ImageDecoder::decode(image.encoded, image.name.c_str(), 4, largestPictureSide));
        } catch (const IllegalFormatException& e) {
            return modelfiles::getImageFailureText("Cannot decode", path, image, e.getMessage());
        }
    }
    return UString();
}

} // namespace

bool PreparedModels::prepare(const UString& path)
{
    FileIdentity before;
    if (!FileIdentity::read(path, before)) {
        return false;
    }
    Parsed parsed;
    parsed.data = std::make_shared<loaders::ModelData>();
    // The first line the model's load would report, as its users report it.
    UString failure;
    {
        FileReadRecorder recording;
        recording.setNotesFailures(true);
        try {
            *parsed.data = loaders::loadModelFile(path);
        } catch (const ExceptionInterface& e) {
            failure = modelfiles::getLoadFailureText(path, e.getMessage());
        } catch (const std::exception& e) {
            failure = modelfiles::getLoadFailureText(path, e.what());
        }
        if (failure.isEmpty() && !recording.getFailures().empty()) {
            failure = recording.getFailures().front().message;
        }
        for (const FileReadRecorder::Read& read : recording.getReads()) {
            parsed.reads.push_back(read.path);
        }
    }
    if (failure.isEmpty()) {
        failure = decodeImages(path, *parsed.data);
    }
    FileIdentity after;
    if (!FileIdentity::read(path, after) || !(after == before)) {
        // Written again while it was read: what was parsed may be neither version.
        return false;
    }
    if (!failure.isEmpty()) {
        throw ErrorException("halix-3d", failure.c_str(), __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
    }
    kept().keep(path, after, std::move(parsed));
    return true;
}

void PreparedModels::forget(const UString& path)
{
    kept().forget(path);
}

bool PreparedModels::uploadArrays(const UString& path)
{
    std::shared_ptr<const loaders::ModelData> data;
    const bool found = kept().take(path, [&data](Parsed& parsed, bool&) {
        if (parsed.uploading || parsed.arrays) {
            return false;
        }
        parsed.uploading = true;
        data = parsed.data;
        return true;
    });
    if (!found) {
        return false;
    }
    // The parse is only read here, while the store holds it: nobody takes it until it is uploading
    // no longer.
    auto arrays = std::make_shared<Arrays>();
    try {
        for (const loaders::ModelMesh& mesh : data->meshes) {
            arrays->meshes.emplace_back();
            for (const loaders::MeshPrimitive& primitive : mesh.primitives) {
                std::shared_ptr<const VaoUpload> upload;
                if (!primitive.indices.empty()) {
                    // The vertex array itself belongs to this context and goes with it; its
                    // buffers are shared.
                    Vao vao("halix.preparedmodels/primitive");
                    modelupload::upload(primitive, vao);
                    upload = vao.getUpload();
                }
                arrays->meshes.back().push_back(std::move(upload));
            }
        }
        arrays->fence.set();
    } catch (...) {
        // Handed out without arrays: the model's load makes them, and says what is wrong.
        kept().take(path, [&data](Parsed& parsed, bool&) {
            if (parsed.data == data) {
                parsed.uploading = false;
            }
            return true;
        });
        throw;
    }
    // Kept unless the file was written, or the parse replaced or dropped, meanwhile.
    return kept().take(path, [&](Parsed& parsed, bool&) {
        if (parsed.data != data) {
            return false;
        }
        parsed.uploading = false;
        parsed.arrays = std::move(arrays);
        return true;
    });
}

bool PreparedModels::isUploadComplete(const UString& path)
{
    bool complete = true;
    kept().take(path, [&complete](Parsed& parsed, bool&) {
        complete = !parsed.uploading && (!parsed.arrays || !parsed.arrays->fence.isPending() ||
                                         parsed.arrays->fence.hasSignalled());
        return true;
    });
    return complete;
}

uint64_t PreparedModels::getFileParsesOnThisThread()
{
    return loaders::getModelFileLoadsOnThisThread();
}

UString modelfiles::getLoadFailureText(const UString& path, const std::string& message)
{
    return UString("Cannot load model \"") + path + "\": " + message.c_str();
}

UString modelfiles::getImageFailureText(const char* what, const UString& path, const loaders::ModelImage& source,
                                        const std::string& reason)
{
    std::ostringstream text;
    text << what << " base colour image " << MessageText::quote(source.name) << " of model "
         << MessageText::quote(path.c_str()) << ": " << reason;
    return UString(text.str().c_str());
}

loaders::ModelData modelfiles::read(const UString& path, Uploads* uploads)
{
    loaders::ModelData data;
    const bool prepared = kept().take(path, [&](Parsed& parsed, bool& emptied) {
        if (parsed.uploading) {
            return false;
        }
        data = std::move(*parsed.data);
        for (const UString& file : parsed.reads) {
            FileReadRecorder::noteRead(file);
        }
        Arrays* arrays = parsed.arrays.get();
        if (uploads != nullptr && arrays != nullptr && (!arrays->fence.isPending() || arrays->fence.hasSignalled())) {
            *uploads = std::move(arrays->meshes);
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
