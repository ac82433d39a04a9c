#pragma once

#include <Halix/Image/Image.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>

namespace Halix {

// Where recorded frames leave the recorder: image files (RecordFrameSaver) or one video file
// (VideoFileWriter). The render thread only fills buffers and hands them over; the writing happens
// on the sink's own threads, so the render thread waits only while every buffer is in use.
//
// acquire, submit and finish belong to one thread (the render thread); the getters may be called
// from it at any time, and are final after finish.
class HALIX_TAVORIN_API RecordFrameSink {
public:
    virtual ~RecordFrameSink() = default;

    // A free buffer for the next frame; waits while every buffer is queued or being written. Its
    // content is the frame it last carried: fill the whole of it (RGB or RGBA, top row first, or
    // the packed yuv420p planes of RecordFramePixels::Yuv420 where the sink asked for those).
    // Not after finish.
    virtual Image& acquire() = 0;
    // Queues the buffer of the last acquire as frame `frame` (counted from 1, in order) and
    // returns at once.
    virtual void submit(uint64_t frame) = 0;
    // Waits until every queued frame is written or has failed and closes what the sink writes.
    // Later calls do nothing.
    virtual void finish() = 0;

    virtual bool hasFailed() const = 0;
    // Frames written completely so far.
    virtual uint64_t getSavedFrames() const = 0;
    // What went wrong, for the one ERROR line of the run ("Cannot save recorded frame "<file>":
    // <reason>"); empty when nothing failed.
    virtual UString getFailure() const = 0;
};

} // namespace Halix
