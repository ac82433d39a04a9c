/*
 * Checks the progress lines that RecordProgress prints by reading back what it wrote to an
 * in-memory stream. Each test builds a progress from a stream, a total frame count and a start
 * time, then calls frameDone with the caller's clock, or printSummary, and compares the exact
 * text.
 */
#include <Halix/Tavorin/Record/RecordProgress.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Halix;

namespace {

// What the progress writes to its stream.
class CapturedStream {
public:
    // open_memstream updates buffer and size only when the stream is flushed or closed, so text()
    // flushes before reading them.
    CapturedStream() : stream(open_memstream(&buffer, &size)) {}
    ~CapturedStream()
    {
        // The stream is closed before the buffer is freed, because closing can still write to the
        // buffer.
        std::fclose(stream);
        std::free(buffer);
    }
    // A copy would close the same stream and free the same buffer a second time.
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* get() { return stream; }
    std::string text()
    {
        std::fflush(stream);
        return std::string(buffer, size);
    }

private:
    // These fields are declared before stream so their initializers run first, and
    // open_memstream's writes to them are not overwritten afterwards.
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream;
};

Timestamp at(double seconds)
{
    return Timestamp::secondsRounded(seconds);
}

} // namespace

// Ten frames a second, starting at 5 s on the caller's clock: a line when a whole second has
// passed since the previous one, never more often, with the average speed and the time left.
TEST(RecordProgressTest, ALineAtMostOnceASecond)
{
    CapturedStream out;
    RecordProgress progress(out.get(), 40, at(5.0));
    for (uint64_t frame = 1; frame <= 40; ++frame) {
        // Frame k is done at 5 + 0.1k s. Frame 10, at 6.0 s, is the first a whole second after the
        // start: 10 frames in 1 s, and 30 left at 10 a second give 0:03.
        progress.frameDone(frame, at(5.0 + 0.1 * static_cast<double>(frame)));
    }
    EXPECT_EQ(out.text(), "Recording frame 10 of 40, 10.0 frames a second, 0:03 left\n"
                          "Recording frame 20 of 40, 10.0 frames a second, 0:02 left\n"
                          "Recording frame 30 of 40, 10.0 frames a second, 0:01 left\n"
                          "Recording frame 40 of 40, 10.0 frames a second, 0:00 left\n");
}

TEST(RecordProgressTest, TimeLeftInHoursAndRoundedUp)
{
    struct Case {
        const char* name;
        uint64_t total;
        uint64_t frame;
        double seconds;
        const char* line;
    };
    // At 2 frames in 1 s, the 199998 frames left take 99999 s, shown as 27:46:39. At 99 frames in
    // 1.5 s, one frame left takes about 0.015 s and rounds up to 0:01. A frame past the total
    // shows 0:00.
    const Case cases[] = {
        {"slow and long", 200000, 2, 1.0, "Recording frame 2 of 200000, 2.0 frames a second, 27:46:39 left\n"},
        {"a part of a second left", 100, 99, 1.5, "Recording frame 99 of 100, 66.0 frames a second, 0:01 left\n"},
        {"past the expected end", 10, 12, 1.0, "Recording frame 12 of 10, 12.0 frames a second, 0:00 left\n"},
    };
    for (const Case& c : cases) {
        CapturedStream out;
        RecordProgress progress(out.get(), c.total, at(0.0));
        progress.frameDone(c.frame, at(c.seconds));
        EXPECT_EQ(out.text(), c.line) << c.name;
    }
}

TEST(RecordProgressTest, SummaryGivesTheFrameRate)
{
    struct Case {
        uint64_t frames;
        Vector2i resolution;
        double fps;
        const char* line;
    };
    // The rate appears as given, 60 or 29.97, and one frame is still written as "1 frames".
    const Case cases[] = {
        {960, Vector2i(1280, 720), 60.0, "Recorded 960 frames of 1280x720 at 60 fps to /tmp/rec/\n"},
        {1, Vector2i(320, 180), 29.97, "Recorded 1 frames of 320x180 at 29.97 fps to /tmp/rec/\n"},
    };
    for (const Case& c : cases) {
        CapturedStream out;
        RecordProgress progress(out.get(), c.frames, at(0.0));
        progress.printSummary(c.frames, c.resolution, c.fps, "/tmp/rec/");
        EXPECT_EQ(out.text(), c.line);
    }
}
