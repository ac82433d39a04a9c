// A test build of the player with one more effect, "test.slow", whose steps take as long as its
// params say: "createMs" in its create (which first makes the file "creating" in the working
// folder, so that a test knows the demo is being made), "frameMs" in each frame it draws after
// the first (each first writes its number, from 1, to the file "drawing", so that a test knows
// which frame is in hand). It stands for the parts and the frame sizes that take seconds on a
// software rasteriser or a busy machine.
//
// "finishMs" with "finishStep" slows one step of a video file's finishing, a library call that
// cannot say it goes on, as a busy machine does: "flush" (the video encoder's flush), "trailer"
// (the muxer's index, the copy's as well) or "copy" (the Mp4 copy's read of the streams, which
// decodes a frame). The probe exports FFmpeg's functions of those names, which the video module
// then calls in place of FFmpeg's own.
//
// "outOfMemoryAt" makes an allocation of the part fail (std::bad_alloc): 0 in its create, N in its
// N-th frame, as memory running out there would. "encodeOutOfMemoryAt" N does the same on a video
// recording's encoding thread, as video frame N is handed to the encoder (the probe's
// avcodec_send_frame).
//
// "threadRefusedAt" N refuses the part's start of a thread (as a limit on the user's threads
// does: EAGAIN) in its N-th frame, 0 in its create. "teardownWaits" true makes the GL context's
// end (the probe's SDL_GL_DestroyContext) wait for ever, as a driver that lost one of its threads
// does; it first makes the file "tearing-down" in the working folder.
//
// With HALIX_SLOW_PROBE_VIDEO_START_MS in the environment, starting SDL's video (before the demo
// file is read) takes that long more, as on a busy machine; it first makes the file
// "starting-video" in the working folder.
//
//   halixdemo-slow-probe [player options]

#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/TavorinMain.h>
#include <Halix/System/ThreadStart.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <thread>

namespace {

// The finishing step to slow and by how long; set by the part, read by the module's thread.
std::atomic<int> slowedStep{0};
std::atomic<int> slowMs{0};
constexpr int slowFlush = 1;
constexpr int slowTrailer = 2;
constexpr int slowCopy = 3;
// The video frame (from 1) whose encoding runs out of memory, -1 for none.
std::atomic<int64_t> encodeOutOfMemoryAt{-1};
// Set while the part starts the thread that is refused.
std::atomic<bool> refuseThreadStart{false};
std::atomic<bool> teardownWaits{false};

void slowDown(int step)
{
    if (slowedStep.load() == step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(slowMs.load()));
    }
}

// The library's own function of this name (FFmpeg and SDL come after the probe in the search order).
template <typename Function>
Function libraryOwn(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool SDL_InitSubSystem(uint32_t flags)
{
    static const auto real = libraryOwn<bool (*)(uint32_t)>("SDL_InitSubSystem");
    constexpr uint32_t video = 0x20;
    const char* slow = std::getenv("HALIX_SLOW_PROBE_VIDEO_START_MS");
    if ((flags & video) != 0 && slow != nullptr) {
        std::ofstream("starting-video") << "starting\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(slow)));
    }
    return real(flags);
}

extern "C" __attribute__((visibility("default"))) int avcodec_send_frame(AVCodecContext* codec, const AVFrame* frame)
{
    static const auto real = libraryOwn<int (*)(AVCodecContext*, const AVFrame*)>("avcodec_send_frame");
    if (frame == nullptr && codec->codec_type == AVMEDIA_TYPE_VIDEO) {
        slowDown(slowFlush);
    }
    if (frame != nullptr && codec->codec_type == AVMEDIA_TYPE_VIDEO && frame->pts + 1 == encodeOutOfMemoryAt.load()) {
        throw std::bad_alloc();
    }
    return real(codec, frame);
}

extern "C" __attribute__((visibility("default"))) int av_write_trailer(AVFormatContext* output)
{
    static const auto real = libraryOwn<int (*)(AVFormatContext*)>("av_write_trailer");
    slowDown(slowTrailer);
    return real(output);
}

extern "C" __attribute__((visibility("default"))) int avformat_find_stream_info(AVFormatContext* input,
                                                                                 AVDictionary** options)
{
    static const auto real = libraryOwn<int (*)(AVFormatContext*, AVDictionary**)>("avformat_find_stream_info");
    slowDown(slowCopy);
    return real(input, options);
}

extern "C" __attribute__((visibility("default"))) int
pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = libraryOwn<Create>("pthread_create");
    if (refuseThreadStart.load()) {
        return EAGAIN;
    }
    return real(thread, attributes, start, argument);
}

extern "C" __attribute__((visibility("default"))) bool SDL_GL_DestroyContext(void* context)
{
    static const auto real = libraryOwn<bool (*)(void*)>("SDL_GL_DestroyContext");
    if (teardownWaits.load()) {
        std::ofstream("tearing-down") << "tearing down\n";
        for (;;) {
            pause();
        }
    }
    return real(context);
}

namespace Halix {

class SlowPart : public DemoPart {
public:
    SlowPart(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
    {
        const JsonPath params = partJson.getAttribute("params", false);
        createTime = std::chrono::milliseconds(params.readInt("createMs", false, 0));
        frameTime = std::chrono::milliseconds(params.readInt("frameMs", false, 0));
        outOfMemoryAt = params.readInt("outOfMemoryAt", false, -1);
        threadRefusedAt = params.readInt("threadRefusedAt", false, -1);
        if (params.readBool("teardownWaits", false, false)) {
            teardownWaits = true;
        }
        const int encodeFailure = params.readInt("encodeOutOfMemoryAt", false, -1);
        if (encodeFailure > 0) {
            encodeOutOfMemoryAt = encodeFailure;
        }
        // The one part that names a step sets it (the demo may hold others).
        const std::string step = params.readString("finishStep", false, "").c_str();
        const int ms = params.readInt("finishMs", false, 0);
        if (!step.empty()) {
            slowedStep = step == "flush" ? slowFlush : step == "trailer" ? slowTrailer : step == "copy" ? slowCopy : 0;
            slowMs = ms;
        }
    }

    ~SlowPart() override { SlowPart::destroy(); }

    void create(IWindowOpengl&) override
    {
        std::ofstream("creating") << "creating\n";
        if (outOfMemoryAt == 0) {
            throw std::bad_alloc();
        }
        if (threadRefusedAt == 0) {
            startRefusedThread();
        }
        std::this_thread::sleep_for(createTime);
        created = true;
    }

    void reset(IWindowOpengl&) override {}

    void destroy() override { created = false; }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl&, const FrameTimestamp&) override
    {
        ++drawn;
        if (drawn == outOfMemoryAt) {
            throw std::bad_alloc();
        }
        if (drawn == threadRefusedAt) {
            startRefusedThread();
        }
        if (drawn > 1) {
            std::ofstream("drawing") << drawn << "\n";
            std::this_thread::sleep_for(frameTime);
        }
    }

private:
    static void startRefusedThread()
    {
        refuseThreadStart = true;
        try {
            startThread("demo", "the probe's thread", [] {}).join();
        } catch (...) {
            refuseThreadStart = false;
            throw;
        }
        refuseThreadStart = false;
    }

    std::chrono::milliseconds createTime{0};
    std::chrono::milliseconds frameTime{0};
    int outOfMemoryAt = -1;
    int threadRefusedAt = -1;
    bool created = false;
    int drawn = 0;
};

} // namespace Halix

int main(int argc, char** argv)
{
    Halix::DemoPartFactory::instance().creators["test.slow"] =
        [](const Halix::DemoPaths* paths, const Halix::JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> Halix::DemoPart* {
        return new Halix::SlowPart(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    return Halix::tavorin_main(argc, argv, "data/tavorin.json", "Tavorin", "Tessul Tavorin");
}
