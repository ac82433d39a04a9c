#pragma once

#include <Halix/Image/Image.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cctype>
#include <cstdint>
#include <string>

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
    // Hands the buffer of the last acquire back without a frame (none could be read into it), so
    // that finish or a later acquire never finds it still taken.
    virtual void giveBack() = 0;
    // Waits until every queued frame is written or has failed and closes what the sink writes.
    // Later calls do nothing.
    virtual void finish() = 0;

    virtual bool hasFailed() const = 0;
    // Frames written completely so far.
    virtual uint64_t getSavedFrames() const = 0;
    // What went wrong, for the one "Error:" line of the run ("Cannot save recorded frame "<file>":
    // <reason>"); empty when nothing failed.
    virtual UString getFailure() const = 0;
    // Why a sink that failed once it took frames stopped, for the line that tells the frames kept:
    // the system's reason in lower case ("no space left on device", "not enough memory"). Empty when
    // nothing failed, or the sink failed before it could take a frame.
    virtual UString getStopReason() const = 0;

protected:
    // A system's or library's reason as a stop reason: "No space left on device" gives "no space
    // left on device"; a word in capitals ("EOF") stays.
    static UString toStopReason(std::string reason)
    {
        if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
            std::islower(static_cast<unsigned char>(reason[1]))) {
            reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        }
        return UString(reason.c_str());
    }
};

} // namespace Halix
