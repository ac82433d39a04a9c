// The music under the overlay's timeline: the waveform and the beat grid drawn at the times the
// music and the beats file give, and the ruler seeking.

#include <Halix/Tavorin/Editor/ImGuiTimeLine.h>

#include "support/SyncOverlay.h"

#include <AudioFixtures.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace Halix;

namespace {

class TimeLineLayersTest : public HalixTest::SyncOverlayTest
{
protected:
    // 8 s of stereo silence at 8 kHz with a full-scale square wave from 5 to 6 s.
    static DecodedAudio burst()
    {
        DecodedAudio audio;
        audio.sampleRate = 8000;
        audio.channels = 2;
        audio.samples.assign(8 * 8000 * 2, 0.0f);
        for (std::size_t i = 5 * 8000 * 2; i < 6 * 8000 * 2; ++i) {
            audio.samples[i] = (i / 2) % 2 == 0 ? 1.0f : -1.0f;
        }
        return audio;
    }

    // The row of pixels between the part's row and the lanes: only the music is drawn there.
    int gapY() const { return static_cast<int>(lane().y) - 2; }

    HalixTest::Pixel at(double seconds) { return harness().readPixel(static_cast<int>(xOf(seconds)), gapY()); }
};

TEST_F(TimeLineLayersTest, TheWaveformAndTheBeatGridLieWhereTheMusicAndTheBeatsSay)
{
    ui->getWaveform()->load(burst());
    ui->getWaveform()->waitUntilIdle();
    // The first frame asks for the zoom level's columns, a later one draws them.
    renderFrame();
    ui->getWaveform()->waitUntilIdle();
    renderFrame();
    harness().savePng(::testing::TempDir() + "TimeLineLayersTest.music.png");

    const HalixTest::Pixel silence = at(7.25);
    EXPECT_TRUE(harness().expectPixel(static_cast<int>(xOf(5.25)), gapY(), HalixTest::Pixel{70, 150, 170, 255}, 2));
    EXPECT_NEAR(silence.r, silence.b, 10) << "nothing but the background where the music is silent";

    // 120 bpm: a beat every half second, a bar every 2 s. Bar lines are yellow and two pixels
    // wide, beat lines a faint yellow, and nothing lies between them.
    struct Case
    {
        const char* name;
        double seconds;
        int pixelsRight;
        int minimumYellow;
    };
    const Case cases[] = {
        {"bar", 6.0, 0, 100}, {"bar's second pixel", 6.0, 1, 100}, {"beat", 6.5, 0, 30}, {"between", 6.25, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int x = static_cast<int>(std::floor(xOf(c.seconds))) + c.pixelsRight;
        const HalixTest::Pixel pixel = harness().readPixel(x, gapY());
        const int yellow = pixel.r - pixel.b;
        if (c.minimumYellow > 0) {
            EXPECT_GE(yellow, c.minimumYellow);
        } else {
            EXPECT_LT(yellow, 10);
        }
    }
}

TEST_F(TimeLineLayersTest, TheDemosCompressedMusicIsDrawnWhereItSounds)
{
    // 8 s of silence at 48 kHz around a full-scale square wave of 400 Hz from 5 to 6 s, in each
    // compressed form the music reader takes; the demo names the file, the overlay decodes it.
    const int rate = 48000;
    std::vector<float> samples(8 * rate * 2, 0.0f);
    for (std::size_t frame = 5 * rate; frame < 6 * rate; ++frame) {
        const float value = (frame / 60) % 2 == 0 ? 1.0f : -1.0f;
        samples[frame * 2] = value;
        samples[frame * 2 + 1] = value;
    }
    player.paths.music = UString((folder.getFolder() + "/").c_str());
    struct Case
    {
        const char* name;
        const char* fileName;
        int format;
    };
    const Case cases[] = {{"Ogg Vorbis", "song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                          {"Ogg Opus", "song.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
                          {"MP3", "song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(AudioFixtures::writeAudio(folder.path(c.fileName), samples, 2, rate, c.format));
        player.general.musicFileName = UString(c.fileName);
        // A frame starts the decoding, one after it asks for the zoom level, a third draws it.
        renderFrame();
        ui->getWaveform()->waitUntilIdle();
        ASSERT_TRUE(ui->getWaveform()->isReady()) << ui->getWaveform()->getError().c_str();
        renderFrame();
        ui->getWaveform()->waitUntilIdle();
        renderFrame();
        harness().savePng(::testing::TempDir() + "TimeLineLayersTest." + c.fileName + ".png");

        // A pixel column is 26 ms: the coders' delays and the spread of the edges stay within 150 ms.
        struct Time
        {
            const char* name;
            double seconds;
            bool loud;
        };
        const Time times[] = {{"before", 4.85, false},        {"just in", 5.15, true}, {"middle", 5.25, true},
                              {"before the end", 5.85, true}, {"after", 6.15, false},  {"later", 7.25, false}};
        for (const Time& t : times) {
            SCOPED_TRACE(t.name);
            const HalixTest::Pixel pixel = at(t.seconds);
            if (t.loud) {
                EXPECT_TRUE(harness().expectPixel(static_cast<int>(xOf(t.seconds)), gapY(),
                                                  HalixTest::Pixel{70, 150, 170, 255}, 2));
            } else {
                EXPECT_NEAR(pixel.r, pixel.b, 10) << "nothing but the background where the music is silent";
            }
        }
    }
}

TEST_F(TimeLineLayersTest, PressingAndDraggingOnTheRulerSeeks)
{
    // The ruler is the timeline's top row: a row above the part's bar, which lies above the lanes.
    const float row = ui->getFontSmaller()->LegacySize * 1.3f;
    const float rulerY = lane().y - 4.0f - row * 1.5f;
    io().AddMousePosEvent(xOf(3.0), rulerY);
    renderFrame();
    io().AddMouseButtonEvent(0, true);
    renderFrame();
    EXPECT_NEAR(player.currentSeconds, 3.0, 0.05);
    io().AddMousePosEvent(xOf(5.0), rulerY);
    renderFrame();
    EXPECT_NEAR(player.currentSeconds, 5.0, 0.05);
    io().AddMouseButtonEvent(0, false);
    renderFrame();
    io().AddMousePosEvent(xOf(8.0), rulerY);
    renderFrame();
    EXPECT_NEAR(player.currentSeconds, 5.0, 0.05) << "moving without the button does not seek";
}

} // namespace

namespace {

// How far apart two pixels are: the largest difference of a channel.
int contrast(const HalixTest::Pixel& a, const HalixTest::Pixel& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The beat lines stand out from what lies around them, in the overlay's theme and in the dark one,
// between the rows (on the timeline's background) and over the colour lane; the ruler counts bars.
TEST_F(TimeLineLayersTest, BeatLinesStandOutInBothThemesOverTheBackgroundAndTheLanes)
{
    struct Theme
    {
        const char* name;
        bool dark;
    };
    for (const Theme& theme : {Theme{"light", false}, Theme{"dark", true}}) {
        SCOPED_TRACE(theme.name);
        if (theme.dark) {
            ImGui::SetCurrentContext(ui->getImGuiContext());
            ImGui::StyleColorsDark();
        }
        renderFrame();
        renderFrame();
        harness().savePng(::testing::TempDir() + "TimeLineLayersTest.grid." + theme.name + ".png");
        struct Place
        {
            const char* name;
            int y;
        };
        // Bars every 2 s, beats every 0.5 s; 0.25 s away lies nothing but what the lines cross.
        const Place places[] = {{"between the rows", gapY()}, {"over the colour lane", static_cast<int>(lane().y) + 3}};
        for (const Place& place : places) {
            SCOPED_TRACE(place.name);
            const HalixTest::Pixel around = harness().readPixel(static_cast<int>(xOf(2.25)), place.y);
            const HalixTest::Pixel bar = harness().readPixel(static_cast<int>(std::floor(xOf(2.0))), place.y);
            const HalixTest::Pixel beat = harness().readPixel(static_cast<int>(std::floor(xOf(2.5))), place.y);
            EXPECT_GE(contrast(bar, around), 100);
            EXPECT_GE(contrast(beat, around), 60);
        }
    }
}

} // namespace
