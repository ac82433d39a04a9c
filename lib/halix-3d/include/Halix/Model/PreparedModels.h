#pragma once

#include <Halix/Render/Halix3dExport.h>
#include <Halix/System/UString.h>

#include <cstdint>

namespace Halix {

// Model files (OBJ, glTF, GLB with the material libraries and buffers they name) parsed ahead on
// another thread, so that a model made from one only makes its textures and vertex arrays: live
// reload parses a saved model on a worker (and uploads its arrays on a GlWorker) while the demo
// plays on, then makes again what uses it.
// A parsed model is handed out once, to a model made from the same file (any spelling, links
// followed) while it has the size and modification time it had when it was read, and counts as
// reading every file its parse read; every other model reads its file as usual. Thread-safe.
class HALIX_3D_API PreparedModels
{
public:
    // Parses the file `path` on the calling thread and keeps the result, replacing one kept for
    // the file. False, keeping nothing, when it cannot be parsed or a file it names cannot be
    // read: the load at use then says why.
    static bool prepare(const UString& path);
    // Drops what is kept for `path`, if any.
    static void forget(const UString& path);
    // On a GlWorker of the window: the vertex arrays of the model prepared for `path`, their
    // buffers made and filled, then a fence set; a model made from the file then only points
    // vertex arrays of its own at them. False when none is prepared for the file as it is now;
    // an upload that throws leaves the model to be handed out without arrays.
    static bool uploadArrays(const UString& path);
    // On the window's thread: the arrays uploaded for `path` may be used (the fence signalled), or
    // there are none to wait for.
    static bool isUploadComplete(const UString& path);

    // How many model files the calling thread parsed itself (prepared ones or not), for checks
    // that a thread (a frame's) parses none.
    static uint64_t getFileParsesOnThisThread();
};

} // namespace Halix
