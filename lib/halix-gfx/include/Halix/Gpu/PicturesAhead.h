#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

#include <vector>

namespace Halix {

// Pictures decoded on other threads ahead of their use, while a demo is made, so that the thread
// making it finds them decoded (ImageDecoder::decode takes them through PreparedPictures) instead
// of decoding one after the other. At most `held` pictures are decoded or waiting to be asked for
// at once. They share PictureDecoder's budget: a picture that does not fit beside them ends the
// decoding ahead, which drops what it holds. Thread-safe; one decoding ahead at a time.
class HALIX_GFX_API PicturesAhead
{
public:
    // Starts decoding `paths` (in this order, each file once; a name that is no regular file is
    // left out) on `threads` threads, sides up to `maxSide`. Ends a decoding ahead still running.
    static void start(const std::vector<UString>& paths, int maxSide, int threads, int held);
    // Called before `path` is decoded where it is used: waits while it is being decoded ahead. A
    // picture not yet begun is left to the caller. Costs one atomic load when nothing runs.
    static void waitFor(const UString& path);
    // Ends the decoding ahead: no picture is begun any more, those begun are finished, and the
    // pictures nobody asked for are dropped. False when nothing ran.
    static bool stop();

    // The threads to decode on beside the calling one: the processors this process may use that
    // are free beside it, each by its own load (UsableCores::getIdle), and the calling one's own
    // once one beside it is free (it mostly waits for the picture it needs next); at most 3 (the
    // thread making the demo uploads about as fast as three decode; each thread takes address
    // space for its stack and its allocator's arena). 0 on one processor or where those
    // processors are busy: a thread beside would only take turns with the one making the demo.
    // Busy processors it may not use do not count.
    static int getThreadsBeside();
};

} // namespace Halix
