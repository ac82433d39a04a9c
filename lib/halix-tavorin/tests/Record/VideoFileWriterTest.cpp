// The video file sink without a window: frames are filled on the calling thread as the read-back
// fills them, encoded on the writer's thread and read back through libavformat and libavcodec.

#include "support/AllocationCounter.h"
#include "support/DemoFiles.h"
#include "support/FailingThreadStarts.h"
#include "support/MeasuredChild.h"
#include "support/VideoReadBack.h"

#include <Halix/Image/Image.h>
#include <Halix/Tavorin/Record/VideoFileWriter.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Halix;

namespace {

constexpr int width = 64;
constexpr int height = 36;
constexpr double fps = 30.0;
constexpr int musicRate = 44100;

// A smooth picture that moves a good way from one frame to the next, so that a frame out of place
// shows in the comparison while the lossy codec keeps each one well above 40 dB. With `alpha`, RGBA
// pixels whose alpha the video drops.
void fillFrame(Image& image, uint64_t frame, bool alpha = false)
{
    if (!image.isCreated()) {
        image.create(width, height, alpha, AspectRatio(), RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f));
    }
    uint8_t* pixels = image.getPixelData();
    const size_t bytesPerPixel = static_cast<size_t>(image.getBytesPerPixel());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = pixels + (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * bytesPerPixel;
            if (bytesPerPixel == 4) {
                pixel[3] = static_cast<uint8_t>(x * 3);
            }
            const double phase = (x + 5.0 * static_cast<double>(frame)) / 9.0;
            pixel[0] = static_cast<uint8_t>(128.0 + 100.0 * std::sin(phase));
            pixel[1] = static_cast<uint8_t>(40 + y * 4);
            pixel[2] = static_cast<uint8_t>(128.0 + 100.0 * std::cos(phase + y / 7.0));
        }
    }
}

std::vector<uint8_t> framePixels(uint64_t frame)
{
    Image image;
    fillFrame(image, frame);
    return std::vector<uint8_t>(image.getPixelData(), image.getPixelData() + width * height * 3);
}

// A picture converted already, as the recorder's read-back hands it over: packed yuv420p planes
// in an RGB image of half the width.
void fillYuv420Frame(Image& image, const std::vector<uint8_t>& planes)
{
    if (!image.isCreated()) {
        image.create(width / 2, height, false, AspectRatio(), RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f));
    }
    std::copy(planes.begin(), planes.end(), image.getPixelData());
}

// 16-bit PCM (stereo unless `channels` says otherwise), silent but for 50 ms bursts of 1 kHz (every
// channel alike) at `bursts` s.
void writeMusic(const std::string& path, double seconds, const std::vector<double>& bursts, uint16_t channels = 2)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * musicRate);
    std::vector<int16_t> samples(static_cast<size_t>(frames) * channels, 0);
    for (double start : bursts) {
        const uint32_t first = static_cast<uint32_t>(std::lround(start * musicRate));
        for (uint32_t n = 0; n < musicRate / 20 && first + n < frames; ++n) {
            const auto value = static_cast<int16_t>(16000.0 * std::sin(2.0 * M_PI * 1000.0 * n / musicRate));
            for (uint16_t channel = 0; channel < channels; ++channel) {
                samples[static_cast<size_t>(first + n) * channels + channel] = value;
            }
        }
    }
    const uint32_t bytes = frames * 2u * channels;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const auto put32 = [file](uint32_t value) { std::fwrite(&value, 4, 1, file); };
    const auto put16 = [file](uint16_t value) { std::fwrite(&value, 2, 1, file); };
    std::fputs("RIFF", file);
    put32(36 + bytes);
    std::fputs("WAVEfmt ", file);
    put32(16);
    put16(1);
    put16(channels);
    put32(musicRate);
    put32(musicRate * 2u * channels);
    put16(static_cast<uint16_t>(2u * channels));
    put16(16);
    std::fputs("data", file);
    put32(bytes);
    std::fwrite(samples.data(), 2, samples.size(), file);
    std::fclose(file);
}

// The first time at which the left channel gets loud: a burst's start.
double firstBurst(const HalixTest::ReadBackVideo& video, double after = 0.0)
{
    const size_t start = static_cast<size_t>(after * video.sampleRate);
    for (size_t n = start; n * video.channels < video.audio.size(); ++n) {
        if (std::fabs(video.audio[n * video.channels]) > 0.1f) {
            return video.audioStart + static_cast<double>(n) / video.sampleRate;
        }
    }
    return -1.0;
}

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class VideoFileWriterTest : public ::testing::Test {
protected:
    HalixTest::TempFolder temp;
    std::string folder = temp.getFolder() + "/";

    VideoFileSettings settings(VideoFileFormat format, const std::string& name, const std::string& music = "")
    {
        VideoFileSettings video;
        video.format = format;
        video.fileName = (folder + name).c_str();
        video.size = Vector2i(width, height);
        video.fps = fps;
        video.musicFile = music.c_str();
        return video;
    }

    // Writes `frames` frames through `writer` (opened), returning the render thread's
    // allocations once every buffer had its size.
    static size_t writeFrames(VideoFileWriter& writer, uint64_t frames, bool alpha = false, bool yuv420 = false)
    {
        size_t allocations = 0;
        for (uint64_t frame = 1; frame <= frames; ++frame) {
            const std::vector<uint8_t> planes =
                yuv420 ? HalixTest::toYuv420(framePixels(frame).data(), 3, width, height) : std::vector<uint8_t>();
            HalixTest::AllocationCounter counter;
            Image& buffer = writer.acquire();
            const bool sized = buffer.isCreated();
            if (yuv420) {
                fillYuv420Frame(buffer, planes);
            } else {
                fillFrame(buffer, frame, alpha);
            }
            writer.submit(frame);
            if (sized) {
                allocations += counter.countOnThisThread();
            }
        }
        return allocations;
    }
};

} // namespace

// Frame k is presented at (k - 1) / fps, the file lasts the frames exactly, the sound starts at 0
// with the music at `musicStart` and is as long as the picture; the picture needs no edit list for
// that (read both ways; AAC's own priming and padding are trimmed by one, so its sound is read
// with edit lists applied and decodes up to the rest of its last 1024-sample frame beyond the
// picture). Mkv keeps every pixel; Mp4 stays above 40 dB, and above 48 dB in its own yuv420p.
TEST_F(VideoFileWriterTest, WritesFramesAndTheMusicInStep)
{
    struct Case {
        const char* name;
        VideoFileFormat format;
        const char* videoCodec;
        const char* audioCodec;
        bool lossless;
        // How far the decoded sound may run on past the picture.
        double soundBeyond;
        // RGBA frames in place of RGB.
        bool alpha;
        // Frames converted to yuv420p already, and the encoder's preset.
        bool yuv420 = false;
        VideoPreset preset = VideoPreset::Normal;
    };
    const std::vector<Case> cases = {
        {"Mp4", VideoFileFormat::Mp4, "h264", "aac", false, 1024.0 / musicRate, false},
        {"Mkv", VideoFileFormat::Mkv, "ffv1", "flac", true, 0.0, false},
        {"Mp4 from RGBA", VideoFileFormat::Mp4, "h264", "aac", false, 1024.0 / musicRate, true},
        {"Mkv from RGBA", VideoFileFormat::Mkv, "ffv1", "flac", true, 0.0, true},
        {"Mp4 from yuv420p", VideoFileFormat::Mp4, "h264", "aac", false, 1024.0 / musicRate, false, true},
        {"Mp4 draft", VideoFileFormat::Mp4, "h264", "aac", false, 1024.0 / musicRate, false, true, VideoPreset::Draft},
    };
    const std::string music = folder + "music.wav";
    // The recording covers music time 0.5 + 1/30 s on: the burst at 1 s is heard at 0.4667 s.
    writeMusic(music, 3.0, {1.0});
    const uint64_t frames = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("demo.") + videoFileExtension(c.format);
        // An earlier recording stays whole until the new one is complete.
        HalixTest::writeBytes(folder + name, "earlier");
        VideoFileSettings video = settings(c.format, name, music);
        video.musicStart = 0.5 + 1.0 / fps;
        video.yuv420Frames = c.yuv420;
        video.preset = c.preset;
        size_t allocations = 0;
        {
            VideoFileWriter writer;
            ASSERT_TRUE(writer.open(video)) << writer.getFailure();
            EXPECT_TRUE(writer.hasAudio());
            allocations = writeFrames(writer, frames, c.alpha, c.yuv420);
            EXPECT_EQ(HalixTest::readBytes(folder + name), "earlier");
            writer.finish();
            EXPECT_FALSE(writer.hasFailed()) << writer.getFailure();
            EXPECT_EQ(writer.getSavedFrames(), frames);
        }
        EXPECT_EQ(allocations, 0u);

        for (bool ignoreEditList : {false, true}) {
            SCOPED_TRACE(ignoreEditList ? "edit lists ignored" : "edit lists applied");
            const HalixTest::ReadBackVideo back = HalixTest::readVideo(folder + name, ignoreEditList);
            ASSERT_TRUE(back.opened);
            EXPECT_EQ(back.videoCodec, c.videoCodec);
            EXPECT_EQ(back.width, width);
            EXPECT_EQ(back.height, height);
            EXPECT_EQ(back.frameRate.num, 30);
            EXPECT_EQ(back.frameRate.den, 1);
            EXPECT_NEAR(back.duration, 1.0, 0.002);
            ASSERT_EQ(back.frames.size(), frames);
            for (uint64_t frame = 1; frame <= frames; ++frame) {
                EXPECT_NEAR(back.frameTimes[frame - 1], (frame - 1) / fps, 0.001) << frame;
                const std::vector<uint8_t> expected = framePixels(frame);
                if (c.lossless) {
                    EXPECT_TRUE(back.frames[frame - 1] == expected) << frame;
                } else {
                    EXPECT_GE(HalixTest::psnr(back.frames[frame - 1], expected), 40.0) << frame;
                    // What the encoder was handed, in the file's own colour format.
                    ASSERT_EQ(back.yuvFrames.size(), frames);
                    EXPECT_GE(HalixTest::psnr(back.yuvFrames[frame - 1],
                                              HalixTest::toYuv420(expected.data(), 3, width, height)),
                              48.0)
                        << frame;
                }
            }
            ASSERT_TRUE(back.hasAudio);
            EXPECT_EQ(back.audioCodec, c.audioCodec);
            EXPECT_EQ(back.sampleRate, musicRate);
            EXPECT_EQ(back.channels, 2);
            if (!ignoreEditList) {
                EXPECT_NEAR(back.audioStart, 0.0, 1e-6);
                EXPECT_GE(back.audioSeconds(), 1.0 - 1e-6);
                EXPECT_LE(back.audioSeconds(), 1.0 + c.soundBeyond + 1e-6);
                EXPECT_NEAR(firstBurst(back), 1.0 - video.musicStart, 0.003);
            }
        }
        EXPECT_EQ(filesIn(folder), (std::vector<std::string>{name, "music.wav"}));
        std::filesystem::remove(folder + name);
    }
}

// A recording stopped early is a complete file of the frames written; music shorter than the
// picture is followed by silence to the picture's end. At 124 frames the sound's last AAC frame
// holds 8 samples: the Mp4 index must still reach it (a millisecond clock ends the sound before it).
TEST_F(VideoFileWriterTest, EndsTheSoundWithThePicture)
{
    const std::string music = folder + "short.wav";
    writeMusic(music, 0.25, {0.1});
    for (VideoFileFormat format : {VideoFileFormat::Mp4, VideoFileFormat::Mkv}) {
        for (uint64_t frames : {17u, 124u}) {
            SCOPED_TRACE(std::string(videoFileFormatToString(format).c_str()) + " " + std::to_string(frames) + " frames");
            const std::string name = std::string("stopped.") + videoFileExtension(format);
            {
                VideoFileWriter writer;
                ASSERT_TRUE(writer.open(settings(format, name, music))) << writer.getFailure();
                writeFrames(writer, frames);
            }
            const HalixTest::ReadBackVideo back = HalixTest::readVideo(folder + name);
            const double seconds = static_cast<double>(frames) / fps;
            EXPECT_EQ(back.frames.size(), frames);
            EXPECT_NEAR(back.duration, seconds, 0.002);
            ASSERT_TRUE(back.hasAudio);
            EXPECT_GE(back.audioSeconds(), seconds - 1e-6);
            EXPECT_LE(back.audioSeconds(),
                      seconds + (format == VideoFileFormat::Mp4 ? 1024.0 / musicRate : 0.0) + 1e-6);
            EXPECT_NEAR(firstBurst(back), 0.1, 0.003);
            EXPECT_LT(firstBurst(back, 0.2), 0.0) << "the music ended at 0.25 s";
            std::filesystem::remove(folder + name);
        }
    }
}

// Music of more channels than two is mixed down alike for both formats and never past full scale
// (each channel alone is at half of it, so a plain sum would clip).
TEST_F(VideoFileWriterTest, MixesManyChannelsDownWithoutClipping)
{
    const std::string music = folder + "eight.wav";
    writeMusic(music, 0.5, {0.1}, 8);
    std::vector<float> peaks;
    for (VideoFileFormat format : {VideoFileFormat::Mp4, VideoFileFormat::Mkv}) {
        SCOPED_TRACE(videoFileFormatToString(format).c_str());
        const std::string name = std::string("eight.") + videoFileExtension(format);
        {
            VideoFileWriter writer;
            ASSERT_TRUE(writer.open(settings(format, name, music))) << writer.getFailure();
            writeFrames(writer, 12);
        }
        const HalixTest::ReadBackVideo back = HalixTest::readVideo(folder + name);
        ASSERT_TRUE(back.hasAudio);
        EXPECT_EQ(back.channels, 2);
        float peak = 0.0f;
        for (float sample : back.audio) {
            peak = std::max(peak, std::fabs(sample));
        }
        EXPECT_LT(peak, 0.95f);
        EXPECT_GT(peak, 0.2f);
        peaks.push_back(peak);
    }
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0], peaks[1], 0.05f);
}

// No music: no audio stream. Music the decoder refuses: no audio stream either, and a WARNING.
TEST_F(VideoFileWriterTest, RecordsWithoutSoundWhenThereIsNoMusic)
{
    const std::string noise = folder + "noise.wav";
    HalixTest::writeBytes(noise, std::string(4096, 'x'));
    struct Case {
        const char* name;
        std::string music;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"no music", "", nullptr},
        {"undecodable music", noise, "WARNING [demo] Cannot decode music \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".mp4";
        HalixTest::CoutCapture log;
        {
            VideoFileWriter writer;
            ASSERT_TRUE(writer.open(settings(VideoFileFormat::Mp4, name, c.music))) << writer.getFailure();
            EXPECT_FALSE(writer.hasAudio());
            writeFrames(writer, 3);
        }
        if (c.warning != nullptr) {
            EXPECT_NE(log.text().find(c.warning + noise + "\": "), std::string::npos) << log.text();
            EXPECT_NE(log.text().find("; the video has no sound"), std::string::npos) << log.text();
        } else {
            EXPECT_EQ(log.text().find("WARNING"), std::string::npos) << log.text();
        }
        const HalixTest::ReadBackVideo back = HalixTest::readVideo(folder + name);
        EXPECT_EQ(back.frames.size(), 3u);
        EXPECT_FALSE(back.hasAudio);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// (The address sanitizer keeps freed blocks in its quarantine, resident: its figure tells nothing.)
// An Mkv recording holds the frames in flight, never those it has written: 5 s of 640x360 noise
// with music (over 100 MB of FFV1 frames), handed over as fast as the writer takes them, raise a
// process's peak by less than 128 MB, FFmpeg's libraries included (about 70 MB in all). FFmpeg
// 5.1's FFV1 encoder keeps a packet buffer for its worst case, about 157 bytes a pixel, zeroed
// once: 36 MB of that here.
TEST_F(VideoFileWriterTest, MkvHoldsOnlyTheFramesInFlight)
{
    const int noiseWidth = 640;
    const int noiseHeight = 360;
    const uint64_t frames = 150;
    writeMusic(folder + "music.wav", 2.0, {0.5});
    VideoFileSettings video = settings(VideoFileFormat::Mkv, "noise.mkv", folder + "music.wav");
    video.size = Vector2i(noiseWidth, noiseHeight);
    const HalixTest::MeasuredRun run = HalixTest::runMeasured([&] {
        VideoFileWriter writer;
        if (!writer.open(video)) {
            return std::string(writer.getFailure().c_str());
        }
        uint32_t seed = 1;
        for (uint64_t frame = 1; frame <= frames; ++frame) {
            Image& buffer = writer.acquire();
            if (!buffer.isCreated()) {
                buffer.create(noiseWidth, noiseHeight, false, AspectRatio(), RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f));
            }
            uint8_t* pixels = buffer.getPixelData();
            for (size_t byte = 0; byte < static_cast<size_t>(noiseWidth) * noiseHeight * 3; ++byte) {
                seed = seed * 1664525u + 1013904223u;
                pixels[byte] = static_cast<uint8_t>(seed >> 24);
            }
            writer.submit(frame);
        }
        writer.finish();
        return writer.hasFailed() ? std::string(writer.getFailure().c_str())
                                  : std::to_string(writer.getSavedFrames()) + " frames";
    });
    EXPECT_EQ(run.outcome, std::to_string(frames) + " frames");
    EXPECT_GE(run.peakGrowthKb, 0);
    EXPECT_LT(run.peakGrowthKb, 128 * 1024);
}
#endif

// What cannot work is told before any frame, with the system's or the library's reason, and
// nothing is left behind.
TEST_F(VideoFileWriterTest, RefusesWhatCannotBeWritten)
{
    struct Case {
        const char* name;
        VideoFileSettings video;
        std::string failure;
    };
    VideoFileSettings oddSize = settings(VideoFileFormat::Mp4, "odd.mp4");
    oddSize.size = Vector2i(63, 36);
    VideoFileSettings tinyMaster = settings(VideoFileFormat::Mkv, "tiny.mkv");
    tinyMaster.size = Vector2i(5, 4);
    VideoFileSettings oddMaster = settings(VideoFileFormat::Mkv, "odd.mkv");
    oddMaster.size = Vector2i(63, 35);
    const std::vector<Case> cases = {
        {"missing folder", settings(VideoFileFormat::Mp4, "missing/demo.mp4"),
         "Cannot write video file \"" + folder + "missing/demo.mp4\": No such file or directory"},
        {"odd size", oddSize, "Cannot write video file \"" + folder + "odd.mp4\": invalid frame size or rate"},
        {"below FFV1's smallest", tinyMaster,
         "Cannot write video file \"" + folder + "tiny.mkv\": invalid frame size or rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFileWriter writer;
        EXPECT_FALSE(writer.open(c.video));
        EXPECT_TRUE(writer.hasFailed());
        EXPECT_EQ(writer.getFailure().c_str(), c.failure);
        EXPECT_TRUE(filesIn(folder).empty());
    }
    // FFV1 keeps RGB whole: odd sides are fine there, down to its smallest frame.
    for (const Vector2i& size : {Vector2i(63, 35), Vector2i(7, 5)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        oddMaster.size = size;
        {
            VideoFileWriter writer;
            ASSERT_TRUE(writer.open(oddMaster)) << writer.getFailure();
            for (uint64_t frame = 1; frame <= 2; ++frame) {
                writer.acquire().create(size.x, size.y, false, AspectRatio(),
                                        RgbaColorf(0.2f * static_cast<float>(frame), 0.6f, 1.0f, 1.0f));
                writer.submit(frame);
            }
            writer.finish();
            EXPECT_FALSE(writer.hasFailed()) << writer.getFailure();
        }
        const HalixTest::ReadBackVideo back = HalixTest::readVideo(folder + "odd.mkv");
        ASSERT_EQ(back.frames.size(), 2u);
        EXPECT_EQ(back.width, size.x);
        EXPECT_EQ(back.frames[1][0], 102) << "red of frame 2";
        std::filesystem::remove(folder + "odd.mkv");
    }
}

// While it records, the video is only its unfinished file; the final name is taken at the end and
// never from a file that appeared there meanwhile (another recording's): that is refused as the
// record folder refuses it, and the unfinished file stays; nor from one there at open when the
// caller says it dealt with earlier files. Nor is an unfinished file that is there already ever
// written: the writer refuses to start.
TEST_F(VideoFileWriterTest, NeverReplacesAnotherRecordingsFile)
{
    for (const auto& [format, name, partial] : {std::tuple{VideoFileFormat::Mp4, "demo.mp4", "demo.partial.mp4"},
                                                std::tuple{VideoFileFormat::Mkv, "demo.mkv", "demo.partial.mkv"}}) {
        SCOPED_TRACE(name);
        {
            // The caller dealt with earlier files before: one there at open appeared since.
            HalixTest::writeBytes(folder + name, "another recording");
            VideoFileSettings video = settings(format, name);
            video.replaceEarlier = false;
            VideoFileWriter writer;
            ASSERT_TRUE(writer.open(video)) << writer.getFailure();
            writeFrames(writer, 3);
            writer.finish();
            EXPECT_TRUE(writer.wasRefused());
            EXPECT_EQ(HalixTest::readBytes(folder + name), "another recording");
            EXPECT_EQ(HalixTest::readVideo(folder + partial).frames.size(), 3u);
        }
        std::filesystem::remove(folder + name);
        std::filesystem::remove(folder + partial);
        {
            VideoFileWriter writer;
            ASSERT_TRUE(writer.open(settings(format, name))) << writer.getFailure();
            writeFrames(writer, 3);
            EXPECT_EQ(filesIn(folder), std::vector<std::string>{partial});
            HalixTest::writeBytes(folder + name, "another recording");
            writer.finish();
            EXPECT_TRUE(writer.wasRefused());
            EXPECT_EQ(writer.getFailure().c_str(), "record folder \"" + folder + "\" already holds the video file \"" +
                                                       name +
                                                       "\"; remove it or give --overwrite (-y) to have it removed");
            EXPECT_EQ(HalixTest::readBytes(folder + name), "another recording");
            EXPECT_EQ(filesIn(folder), (std::vector<std::string>{name, partial}));
            EXPECT_EQ(HalixTest::readVideo(folder + partial).frames.size(), 3u);
        }
        std::filesystem::remove(folder + name);
        HalixTest::writeBytes(folder + partial, "another recording");
        VideoFileWriter writer;
        EXPECT_FALSE(writer.open(settings(format, name)));
        EXPECT_TRUE(writer.wasRefused());
        EXPECT_EQ(writer.getFailure().c_str(), "record folder \"" + folder +
                                                   "\" already holds the unfinished recording \"" + partial +
                                                   "\"; remove it or give --overwrite (-y) to have it removed");
        writer.finish();
        EXPECT_EQ(HalixTest::readBytes(folder + partial), "another recording");
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{partial});
        std::filesystem::remove(folder + partial);
    }
}

// A frame of another size than the video's fails the file; the two before it fill no cluster, so
// nothing is kept.
TEST_F(VideoFileWriterTest, AFrameOfAnotherSizeFailsTheFile)
{
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(settings(VideoFileFormat::Mkv, "demo.mkv")));
    writeFrames(writer, 2);
    Image& buffer = writer.acquire();
    buffer.create(32, 18, false, AspectRatio(), RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f));
    writer.submit(3);
    writer.finish();
    EXPECT_TRUE(writer.hasFailed());
    EXPECT_EQ(writer.getFailure().c_str(),
              "Cannot write video file \"" + folder +
                  "demo.mkv\": frame 3 is 32x18, not the video's 64x36; no frame was kept");
    EXPECT_EQ(writer.getStopReason().c_str(), std::string("frame 3 is 32x18, not the video's 64x36"));
    EXPECT_EQ(writer.getSavedFrames(), 0u);
    EXPECT_TRUE(filesIn(folder).empty());
}

// What a failed recording (`outcome`: "<frames kept>|<stop reason>|<failure>") left in `folder`:
// one file, named by the failure after `failure` and one of `names`, which plays exactly the frames
// kept from the first on; a completed one (not ".partial.") has its sound cut to them. Gives the
// frames kept.
uint64_t expectFramesKept(const std::string& outcome, const std::string& folder, const std::vector<std::string>& names,
                          const std::string& reason, const std::string& failure)
{
    const size_t bar = outcome.find('|');
    const size_t secondBar = outcome.find('|', bar + 1);
    if (secondBar == std::string::npos) {
        ADD_FAILURE() << "the child ended without an outcome: " << outcome;
        return 0;
    }
    const uint64_t frames = std::stoull(outcome.substr(0, bar));
    EXPECT_EQ(outcome.substr(bar + 1, secondBar - bar - 1), reason);
    const std::string said = outcome.substr(secondBar + 1);
    const std::string where = failure + "; the " + std::to_string(frames) + " frames recorded are in \"" + folder;
    EXPECT_EQ(said.substr(0, where.size()), where);
    const std::string kept =
        said.size() > where.size() + 1 ? said.substr(where.size(), said.size() - where.size() - 1) : std::string();
    EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << said;
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{kept});
    // Counted by the demuxer, which stops at a packet the file ends inside of: every frame kept plays.
    size_t packets = 0;
    EXPECT_TRUE(HalixTest::countVideoPackets(folder + kept, packets));
    EXPECT_EQ(packets, frames);
    const HalixTest::ReadBackVideo video = HalixTest::readVideo(folder + kept);
    EXPECT_EQ(video.frames.size(), frames);
    EXPECT_GT(frames, 0u);
    for (uint64_t frame = 1; frame <= video.frames.size(); ++frame) {
        EXPECT_GE(HalixTest::psnr(video.frames[frame - 1], framePixels(frame)), 40.0) << "frame " << frame;
    }
    if (video.hasAudio && kept.find(".partial.") == std::string::npos) {
        EXPECT_LE(video.audioSeconds(), static_cast<double>(frames) / fps + 1024.0 / musicRate + 1e-6);
    }
    std::filesystem::remove(folder + kept);
    return frames;
}

std::string outcomeOf(const VideoFileWriter& writer)
{
    return std::to_string(writer.getSavedFrames()) + "|" + writer.getStopReason().c_str() + "|" +
           writer.getFailure().c_str();
}

// A name whose unfinished file can be made but not the temporary of the final copy
// ("<name>.tmp-XXXXXX" is past the system's 255 bytes a name): the copy fails.
const std::string uncopiedStem(242, 'd');

// A recording whose writes fail once frames are in its file (here a limit on the file size, which
// fails them as a full disk does) takes no frame more and keeps every frame that plays: an Mp4 cut
// back to its last whole fragment and completed into its name where the room is there (else
// unfinished, also where its copy fails), an Mkv (which would need its index) under its unfinished
// name, its last cluster's whole blocks included. The failure names the file and its frames.
TEST_F(VideoFileWriterTest, AFailedWriteKeepsTheFramesWrittenBefore)
{
    struct Case
    {
        VideoFileFormat format;
        std::string name;
        std::vector<std::string> kept;
    };
    const uint64_t frames = 120;
    // Beside the record folder, which is to hold only what the recording leaves.
    HalixTest::TempFolder musicFolder;
    const std::string music = musicFolder.getFolder() + "/music.wav";
    writeMusic(music, 5.0, {0.5, 3.0});
    for (const Case& c : {Case{VideoFileFormat::Mp4, "demo.mp4", {"demo.mp4"}},
                          Case{VideoFileFormat::Mkv, "demo.mkv", {"demo.partial.mkv"}},
                          Case{VideoFileFormat::Mp4, uncopiedStem + ".mp4", {uncopiedStem + ".partial.mp4"}}}) {
        SCOPED_TRACE(c.name.substr(c.name.size() - 8));
        const VideoFileSettings video = settings(c.format, c.name, music);
        {
            VideoFileWriter writer;
            ASSERT_TRUE(writer.open(video)) << writer.getFailure();
            writeFrames(writer, frames);
            writer.finish();
            // The file as it was before its copy failed.
            const std::string recorded = writer.hasFailed() ? c.kept.front() : c.name;
            std::filesystem::rename(folder + recorded, folder + "whole");
        }
        // Cut at about half of the whole recording.
        const rlim_t half = std::filesystem::file_size(folder + "whole") / 2;
        std::filesystem::remove(folder + "whole");
        const HalixTest::MeasuredRun run = HalixTest::runMeasured([&] {
            const rlimit limit{half, half};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
            VideoFileWriter writer;
            if (!writer.open(video)) {
                return std::string(writer.getFailure().c_str());
            }
            writeFrames(writer, frames);
            writer.finish();
            return outcomeOf(writer);
        });
        const uint64_t kept = expectFramesKept(run.outcome, folder, c.kept, "file too large",
                                               "Cannot write video file \"" + folder + c.name + "\": File too large");
        EXPECT_LT(kept, frames);
    }
}

// A final copy that fails (here its temporary cannot be made) leaves the recording under its
// unfinished name, every frame in it, and the failure names that file.
TEST_F(VideoFileWriterTest, AFinalCopyThatFailsKeepsTheUnfinishedFile)
{
    const std::string name = uncopiedStem + ".mp4";
    const std::string partial = uncopiedStem + ".partial.mp4";
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(settings(VideoFileFormat::Mp4, name))) << writer.getFailure();
    writeFrames(writer, 20);
    writer.finish();
    EXPECT_EQ(writer.getFailure().c_str(), "Cannot write video file \"" + folder + name +
                                               "\": File name too long; the 20 frames recorded are in \"" + folder +
                                               partial + "\"");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{partial});
    size_t packets = 0;
    EXPECT_TRUE(HalixTest::countVideoPackets(folder + partial, packets));
    EXPECT_EQ(packets, 20u);
}

// While it records, an Mp4 is written out a frame at a time: once the encoder has handed a frame
// on, the unfinished file holds every frame before it. A file that a killed run leaves then loses
// at most the frames the encoder held.
TEST_F(VideoFileWriterTest, AnMp4InProgressHoldsEveryFrameTheEncoderGaveOut)
{
    VideoFileWriter writer;
    ASSERT_TRUE(writer.open(settings(VideoFileFormat::Mp4, "demo.mp4"))) << writer.getFailure();
    std::vector<size_t> held;
    for (uint64_t frame = 1; frame <= 45; ++frame) {
        Image& buffer = writer.acquire();
        fillFrame(buffer, frame);
        writer.submit(frame);
        // The frame is encoded and what the muxer wrote out is in the file.
        while (writer.getSavedFrames() < frame && !writer.hasFailed()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(writer.hasFailed()) << writer.getFailure();
        size_t packets = 0;
        if (std::filesystem::file_size(folder + "demo.partial.mp4") > 0) {
            EXPECT_TRUE(HalixTest::countVideoPackets(folder + "demo.partial.mp4", packets));
        }
        held.push_back(packets);
    }
    writer.finish();
    // From the first frame the file holds on, each frame encoded adds one: the encoder's delay is
    // the same for every frame.
    const auto first = std::find_if(held.begin(), held.end(), [](size_t packets) { return packets > 0; });
    ASSERT_NE(first, held.end());
    EXPECT_EQ(*first, 1u);
    for (auto at = first + 1; at != held.end(); ++at) {
        EXPECT_EQ(*at, *(at - 1) + 1) << "after frame " << (at - held.begin()) + 1;
    }
}

// Memory that runs out on the writer's threads is a failure as a full disk is, never a crash: the
// encoding thread that cannot start fails the open and leaves nothing; the frame conversion's
// threads that cannot start, or an allocation on the encoding thread, end the recording with the
// frames made before kept. The conversion is made again when the frames' format changes: RGB
// frames, then one RGBA frame.
TEST_F(VideoFileWriterTest, MemoryRunningOutOnItsThreadsKeepsTheFramesMadeBefore)
{
    enum class Failing
    {
        ThreadStarts,
        AllocationsOnTheEncodingThread
    };
    struct Case
    {
        const char* name;
        VideoFileFormat format;
        Failing failing;
        // 0: in open.
        uint64_t atFrame;
        std::string failure;
    };
    const std::string mp4 = folder + "demo.mp4";
    const std::string mkv = folder + "demo.mkv";
    const std::vector<Case> cases = {
        {"the encoding thread cannot start, Mp4", VideoFileFormat::Mp4, Failing::ThreadStarts, 0,
         "Not enough memory to start the encoding thread of video file \"" + mp4 + "\""},
        {"the encoding thread cannot start, Mkv", VideoFileFormat::Mkv, Failing::ThreadStarts, 0,
         "Not enough memory to start the encoding thread of video file \"" + mkv + "\""},
        {"the conversion's threads cannot start", VideoFileFormat::Mp4, Failing::ThreadStarts, 61,
         "Not enough memory to encode frame 61 of video file \"" + mp4 + "\""},
        {"an allocation on the encoding thread fails", VideoFileFormat::Mp4, Failing::AllocationsOnTheEncodingThread,
         61, "Not enough memory to encode frame 61 of video file \"" + mp4 + "\""},
    };
    // Two bands at least (each of 32 rows or more), and a core for the second one's thread.
    const int tall = 128;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const bool severalCores = sched_getaffinity(0, sizeof(cores), &cores) == 0 && CPU_COUNT(&cores) > 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failing == Failing::ThreadStarts && c.atFrame > 0 && !severalCores) {
            continue;
        }
        VideoFileSettings video = settings(c.format, c.format == VideoFileFormat::Mp4 ? "demo.mp4" : "demo.mkv");
        video.size = Vector2i(width, tall);
        VideoFileWriter writer;
        if (c.atFrame == 0) {
            const HalixTest::FailingThreadStarts failing;
            EXPECT_FALSE(writer.open(video));
            EXPECT_EQ(writer.getFailure().c_str(), c.failure);
            EXPECT_TRUE(filesIn(folder).empty());
            continue;
        }
        ASSERT_TRUE(writer.open(video)) << writer.getFailure();
        const auto fill = [&writer, tall](uint64_t frame, bool alpha) {
            Image& buffer = writer.acquire();
            if (!buffer.isCreated() || buffer.getBytesPerPixel() != (alpha ? 4 : 3)) {
                buffer.destroy();
                buffer.create(width, tall, alpha, AspectRatio(), RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f));
            }
            const std::vector<uint8_t> picture = framePixels(frame);
            uint8_t* pixels = buffer.getPixelData();
            const size_t bytesPerPixel = alpha ? 4 : 3;
            for (size_t pixel = 0; pixel < static_cast<size_t>(width) * tall; ++pixel) {
                std::copy_n(picture.data() + (pixel % (static_cast<size_t>(width) * height)) * 3, 3,
                            pixels + pixel * bytesPerPixel);
            }
            writer.submit(frame);
        };
        for (uint64_t frame = 1; frame < c.atFrame; ++frame) {
            fill(frame, false);
        }
        {
            std::unique_ptr<HalixTest::FailingThreadStarts> threadStarts;
            std::unique_ptr<HalixTest::FailingAllocations> allocations;
            if (c.failing == Failing::ThreadStarts) {
                threadStarts = std::make_unique<HalixTest::FailingThreadStarts>();
            } else {
                allocations = std::make_unique<HalixTest::FailingAllocations>("halix-video");
            }
            fill(c.atFrame, true);
            for (uint64_t frame = c.atFrame + 1; frame < c.atFrame + 10; ++frame) {
                fill(frame, true);
            }
            // Every frame queued is taken, or dropped, before the failure stops.
            writer.finish();
        }
        EXPECT_EQ(writer.getStopReason().c_str(), std::string("not enough memory"));
        const std::string failure = writer.getFailure().c_str();
        EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure);
        const HalixTest::ReadBackVideo back = HalixTest::readVideo(mp4);
        EXPECT_EQ(back.frames.size(), writer.getSavedFrames());
        EXPECT_GT(writer.getSavedFrames(), 0u);
        EXPECT_LT(writer.getSavedFrames(), c.atFrame);
        EXPECT_EQ(failure, c.failure + "; the " + std::to_string(writer.getSavedFrames()) +
                               " frames recorded are in \"" + mp4 + "\"");
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"demo.mp4"});
        std::filesystem::remove(mp4);
    }
}

// x264 gets the cores left beside the render thread and its GL driver, never fewer than one thread,
// and no more than its cap: six, or fewer where the caller says more would only hold memory.
TEST_F(VideoFileWriterTest, H264ThreadsFollowTheCoresWithinTheCap)
{
    struct Case {
        const char* name;
        int cores;
        int maxThreads;
        int threads;
    };
    const std::vector<Case> cases = {
        {"one core", 1, 0, 1},
        {"three cores", 3, 0, 1},
        {"four cores", 4, 0, 2},
        {"eight cores", 8, 0, 6},
        {"many cores", 64, 0, 6},
        {"capped at two, eight cores", 8, 2, 2},
        {"capped at two, six cores", 6, 2, 2},
        {"capped at two, three cores", 3, 2, 1},
        {"a cap above six", 64, 10, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoFileWriter::getH264Threads(c.cores, c.maxThreads), c.threads);
    }
}
