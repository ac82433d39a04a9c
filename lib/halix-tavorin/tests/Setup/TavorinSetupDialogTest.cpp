// The setup dialog's command line on the headless video driver (one display) and the dummy
// audio driver.

#include "support/DemoFiles.h"

#include <Halix/System/File.h>
#include <Halix/Tavorin/Setup/TavorinSetupDialog.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Halix {

// Fixture that drives only the command-line half of the dialog: a dialog built with the bundled
// demo path and the name "Tavorin", plus one-line accessors to its lists and lookups so tests can
// compare the chosen pointers against the list entries themselves.
class TavorinSetupDialogTest : public ::testing::Test {
protected:
    // Tests that loop over cases swap in a fresh dialog each time, so no choice from an earlier
    // case carries into the next one.
    TavorinSetupDialog dialog{"data/tavorin.json", "Tavorin"};
    std::string printed;

    // Runs init() and then processArgs() on the given options, keeping whatever processArgs prints
    // in `printed`; the lists behind the accessors below are read only after this call.
    bool process(const std::vector<std::string>& options)
    {
        // The program name goes first, so the options begin at the second argument, as on a real
        // command line.
        std::vector<UString> args{"halixdemo"};
        for (const std::string& option : options) {
            args.emplace_back(option.c_str());
        }
        dialog.init();
        // The capture covers only processArgs, so `printed` holds just the usage text, listings
        // and error lines that the tests search.
        HalixTest::CoutCapture capture;
        const bool result = dialog.processArgs(args);
        printed = capture.text();
        return result;
    }

    // The returned references point into the dialog's own vectors, so `&displays()[0]` can be
    // compared directly with the dialog's selection pointers.
    std::vector<Display>& displays() { return dialog.displays; }
    std::vector<DisplayMode>& fullscreenModes() { return dialog.displayModesFullscreen; }
    std::vector<DisplayMode>& windowedModes() { return dialog.displayModesWindowed; }
    std::vector<AudioDevice>& audioDevices() { return dialog.audioDevices; }
    std::vector<RefreshRate>& refreshRates() { return dialog.refreshRates; }
    RefreshRate* selectedRefreshRate() { return dialog.selectedRefreshRate; }
    // The second argument is always false here; the outcome is read back through
    // dialog.displayMode.
    bool findDisplayMode(const DisplayMode& mode) { return dialog.findDisplayMode(mode, false); }
    // The result is not returned; selectedRefreshRate() shows whether an entry matched.
    void findRefreshRate(float value) { dialog.findRefreshRate(RefreshRate(value)); }
};

namespace {

TEST_F(TavorinSetupDialogTest, NoArgumentsGiveTheDefaults)
{
    ASSERT_TRUE(process({})) << printed;
    EXPECT_EQ(printed.find("usage:"), std::string::npos);
    // The bundled demo, named absolutely: the program's folder holds it.
    EXPECT_EQ(dialog.inputFile, File::getBasePath() + "data/tavorin.json");
    ASSERT_FALSE(displays().empty());
    // With no -d, the first display in the list is chosen.
    EXPECT_EQ(dialog.display, &displays()[0]);
    EXPECT_TRUE(dialog.fullscreen);
    ASSERT_NE(dialog.displayMode, nullptr);
    // Fullscreen by default, so the chosen mode has the desktop mode's width.
    const DisplayMode desktop = DisplayMode::getDesktopMode(displays()[0].index);
    EXPECT_EQ(dialog.displayMode->resolution.x, desktop.resolution.x);
    ASSERT_NE(selectedRefreshRate(), nullptr);
    // The selected refresh rate is the entry that equals the chosen mode's own rate.
    EXPECT_EQ(selectedRefreshRate()->value, dialog.displayMode->refreshRate);
    ASSERT_NE(dialog.downscaleRatio, nullptr);
    EXPECT_EQ(dialog.downscaleRatio->toString(), UString("1:1"));
    ASSERT_NE(dialog.audioDevice, nullptr);
    EXPECT_TRUE(dialog.audioDevice->isDefault);
    EXPECT_TRUE(dialog.vsync);
    EXPECT_FALSE(dialog.unrestrictedFps);
    EXPECT_FALSE(dialog.muteAudio);
    EXPECT_TRUE(dialog.showDialog);
    EXPECT_FALSE(dialog.record);
    EXPECT_EQ(dialog.recordFormat, ImageSaveFormat::Png);
    EXPECT_EQ(dialog.recordPath, UString("record/"));
    EXPECT_EQ(dialog.playModeOverride, PlayMode::Unset);
    EXPECT_EQ(dialog.debugModeOverride, DebugMode::Unset);
    EXPECT_EQ(dialog.playbackRangeStart, -1.0);
    EXPECT_EQ(dialog.playbackRangeEnd, -1.0);
}

TEST_F(TavorinSetupDialogTest, RecordingImpliesNoVsyncMuteAndNoDialog)
{
    // Only -e asks for recording; vsync off, muted audio and a hidden dialog all follow from it
    // without their own options.
    ASSERT_TRUE(process({"-e", "1920", "1080", "-E", "Bmp", "-O", "out", "-p", "Production", "-b", "Editor"}))
        << printed;
    EXPECT_TRUE(dialog.record);
    EXPECT_EQ(dialog.recordResolution.x, 1920);
    EXPECT_EQ(dialog.recordResolution.y, 1080);
    EXPECT_FALSE(dialog.vsync);
    EXPECT_TRUE(dialog.muteAudio);
    EXPECT_FALSE(dialog.showDialog);
    EXPECT_FALSE(dialog.unrestrictedFps);
    EXPECT_EQ(dialog.recordFormat, ImageSaveFormat::Bmp);
    // The output folder gains a trailing slash: "out" becomes "out/".
    EXPECT_EQ(dialog.recordPath, UString("out/"));
    EXPECT_EQ(dialog.playModeOverride, PlayMode::Production);
    EXPECT_EQ(dialog.debugModeOverride, DebugMode::Editor);
}

// A video format makes the recording one file; Mkv keeps RGB and takes odd sizes, Mp4's yuv420p
// needs even sides. Mp4 takes an encoding preset.
TEST_F(TavorinSetupDialogTest, VideoFormatsAndTheirSizes)
{
    struct Case {
        std::vector<std::string> args;
        VideoFileFormat format;
        VideoPreset preset;
    };
    const std::vector<Case> cases = {
        {{"-e", "320", "180", "-E", "Mp4"}, VideoFileFormat::Mp4, VideoPreset::Normal},
        {{"-e", "320", "180", "-E", "Mp4", "--videopreset", "Draft"}, VideoFileFormat::Mp4, VideoPreset::Draft},
        {{"-e", "320", "180", "-P", "Normal", "-E", "Mp4"}, VideoFileFormat::Mp4, VideoPreset::Normal},
        {{"-e", "321", "181", "-E", "Mkv"}, VideoFileFormat::Mkv, VideoPreset::Normal},
        {{"-e", "321", "181", "-E", "Png"}, VideoFileFormat::Unset, VideoPreset::Normal},
    };
    // The trace is the last argument, so the first and third cases both show as "Mp4"; the third
    // also shows that -P is accepted before -E.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        TavorinSetupDialog fresh("data/tavorin.json", "Tavorin");
        // After the swap, the previous case's dialog sits in `fresh` and is destroyed at the end
        // of the iteration.
        std::swap(dialog, fresh);
        ASSERT_TRUE(process(c.args)) << printed;
        EXPECT_EQ(dialog.recordVideoFormat, c.format);
        EXPECT_EQ(dialog.recordVideoPreset, c.preset);
    }
}

TEST_F(TavorinSetupDialogTest, PlaybackRanges)
{
    struct Case {
        const char* value;
        bool accepted;
        double start;
        double end;
    };
    const std::vector<Case> cases = {
        // A reversed or empty range is ignored (with a WARNING) when nothing is recorded.
        {"10", true, 10, -1},    {"10:20", true, 10, 20}, {"10:", true, 10, -1},
        {"2.5:1", true, -1, -1}, {"3:3", true, -1, -1},   {"10:x", false, -1, -1},
        {"1.5s", false, -1, -1}, {":20", false, -1, -1},  {"0:-1", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TavorinSetupDialog fresh("data/tavorin.json", "Tavorin");
        std::swap(dialog, fresh);
        // A reversed range such as "2.5:1" or an empty one such as "3:3" still returns true but
        // leaves both ends at -1; a malformed value returns false.
        EXPECT_EQ(process({"-r", c.value}), c.accepted);
        EXPECT_EQ(dialog.playbackRangeStart, c.start);
        // The end is compared only for accepted values; a rejected value must instead print the
        // error line that quotes it.
        if (c.accepted) {
            EXPECT_EQ(dialog.playbackRangeEnd, c.end);
        } else {
            EXPECT_NE(printed.find(std::string("Error: Invalid argument for --playbackrange: ") + c.value +
                                   " (use START or START:END in seconds)\n"),
                      std::string::npos)
                << printed;
        }
    }
}

TEST_F(TavorinSetupDialogTest, BadValuesFailWithTheHelpAndOneLine)
{
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"-d", "No such display"}, "Error: Invalid argument for --display: No such display"},
        {{"-w", "-m", "7x7"}, "Error: Invalid argument for --displaymode: 7x7"},
        {{"-s", "1:7"}, "Error: Invalid argument for --downscale: 1:7"},
        {{"-s", "half"}, "Error: Invalid argument for --downscale: half"},
        {{"-a", "nO sOUND"}, "Error: Invalid argument for --audio: nO sOUND"},
        {{"-e", "x", "1080"}, "Error: invalid --record size 'x 1080'"},
        {{"-E", "png"}, "Error: Invalid argument for --recordformat: png"},
        {{"-E", "mp4"}, "Error: Invalid argument for --recordformat: mp4"},
        {{"-e", "321", "1", "-E", "Mp4"},
         "Error: invalid --record size '321 1' for Mp4 (H.264 in yuv420p needs even sides: use '320 2' or '322 2')"},
        {{"-E", "Mp4", "-P", "draft"}, "Error: Invalid argument for --videopreset: draft (use Normal or Draft)"},
        {{"-E", "Mkv", "-P", "Draft"}, "Error: --videopreset applies to Mp4 recordings only (add -E Mp4)"},
        {{"-P", "Draft"}, "Error: --videopreset applies to Mp4 recordings only (add -E Mp4)"},
        {{"-p", "production"}, "Error: Invalid argument for --playmode: production (use Production or Development)"},
        {{"-b", "Full"}, "Error: Invalid argument for --debugmode: Full (use Editor, TimeControls or Fullscreen)"},
        {{"-x"}, "Error: "},
        {{"-i", "\xc3("}, "Error: "},
    };
    // Rejected values include lowercase spellings ("png", "mp4", "draft", "production") and "nO
    // sOUND", while later tests accept "No sound" and "Mp4", so the names are matched exactly as
    // written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TavorinSetupDialog fresh("data/tavorin.json", "Tavorin");
        std::swap(dialog, fresh);
        EXPECT_FALSE(process(c.args));
        EXPECT_TRUE(dialog.commandLineError);
        const std::size_t help = printed.find("usage: Tavorin");
        ASSERT_NE(help, std::string::npos) << printed;
        const std::size_t line = printed.find(c.line);
        ASSERT_NE(line, std::string::npos) << printed;
        // The usage text is printed first and the single error line follows it; the last two cases
        // check only the "Error: " prefix.
        EXPECT_GT(line, help);
        // Whatever the error, the output ends with a newline.
        EXPECT_EQ(printed.back(), '\n');
    }
}

TEST_F(TavorinSetupDialogTest, IndexesAndNamesPickListEntries)
{
    // Every list is picked by index 0: the first display, the first windowed mode (because of -w)
    // and the first audio device.
    ASSERT_TRUE(process({"-d", "0", "-w", "-m", "0", "-a", "0"})) << printed;
    EXPECT_EQ(dialog.display, &displays()[0]);
    EXPECT_FALSE(dialog.fullscreen);
    ASSERT_FALSE(windowedModes().empty());
    EXPECT_EQ(dialog.displayMode, &windowedModes()[0]);
    EXPECT_EQ(dialog.audioDevice, &audioDevices()[0]);

    TavorinSetupDialog byName("data/tavorin.json", "Tavorin");
    std::swap(dialog, byName);
    // A mode named by its text (which reads as the integer of its width, beyond the list).
    uint8_t filter = 3;
    // The last mode of the windowed list, picked by its text rather than by an index, because its
    // width read as an integer would fall beyond the list.
    const DisplayMode wanted = DisplayMode::getWindowedModes(0, filter).back();
    ASSERT_TRUE(process({"-a", "No sound", "-w", "-m", wanted.toString().c_str()})) << printed;
    ASSERT_NE(dialog.audioDevice, nullptr);
    EXPECT_EQ(dialog.audioDevice->name, UString("No sound"));
    ASSERT_NE(dialog.displayMode, nullptr);
    // Compared by resolution, not by pointer, since `wanted` is a separate copy and not an entry
    // of the dialog's list.
    EXPECT_EQ(dialog.displayMode->resolution.x, wanted.resolution.x);
    EXPECT_EQ(dialog.displayMode->resolution.y, wanted.resolution.y);
}

TEST_F(TavorinSetupDialogTest, ADisplayModeIsIgnoredInFullscreen)
{
    // Without -w the dialog stays fullscreen, and "-m 0" leaves the desktop mode in place.
    ASSERT_TRUE(process({"-m", "0"})) << printed;
    ASSERT_NE(dialog.displayMode, nullptr);
    const DisplayMode desktop = DisplayMode::getDesktopMode(displays()[0].index);
    EXPECT_EQ(dialog.displayMode->resolution.x, desktop.resolution.x);
    EXPECT_EQ(dialog.displayMode->resolution.y, desktop.resolution.y);
}

TEST_F(TavorinSetupDialogTest, ListingsAndHelpEndTheRun)
{
    // Listings and help make processArgs return false without setting commandLineError, so the run
    // ends without counting as a bad command line.
    EXPECT_FALSE(process({"-D", "-A", "-h"}));
    EXPECT_FALSE(dialog.commandLineError);
    const std::size_t displaysLine = printed.find(" displays!");
    const std::size_t audioLine = printed.find(" audio devices");
    const std::size_t help = printed.find("usage: Tavorin");
    ASSERT_NE(displaysLine, std::string::npos) << printed;
    ASSERT_NE(audioLine, std::string::npos) << printed;
    ASSERT_NE(help, std::string::npos) << printed;
    EXPECT_LT(displaysLine, audioLine);
    EXPECT_LT(audioLine, help);
    // The dummy audio driver's "No sound" device appears in the audio listing.
    EXPECT_NE(printed.find(": No sound\n"), std::string::npos) << printed;
}

TEST_F(TavorinSetupDialogTest, LookupsOfModesAndRates)
{
    ASSERT_TRUE(process({})) << printed;
    const DisplayMode mode = fullscreenModes().front();
    // A mode copied from the fullscreen list is found, and the selection points at the list's own
    // entry rather than at the copy.
    EXPECT_TRUE(findDisplayMode(mode));
    EXPECT_EQ(dialog.displayMode, &fullscreenModes().front());

    // Seen through the windowed list, a mode of a size no list holds is not found.
    DisplayMode odd = mode;
    odd.resolution = Vector2i(17, 13);
    dialog.fullscreen = false;
    // A failed lookup does not keep the previous choice: displayMode becomes nullptr.
    EXPECT_FALSE(findDisplayMode(odd));
    EXPECT_EQ(dialog.displayMode, nullptr);

    ASSERT_FALSE(refreshRates().empty());
    findRefreshRate(refreshRates().front().value);
    EXPECT_EQ(selectedRefreshRate(), &refreshRates().front());
    // Refresh rates must match exactly; a rate off by 0.001 finds nothing and clears the
    // selection.
    findRefreshRate(refreshRates().front().value + 0.001f);
    EXPECT_EQ(selectedRefreshRate(), nullptr);
}

TEST_F(TavorinSetupDialogTest, AMovedDialogKeepsItsChoices)
{
    ASSERT_TRUE(process({"-a", "0"})) << printed;
    const Display* display = dialog.display;
    const AudioDevice* device = dialog.audioDevice;
    // The pointers taken before the move must equal the moved dialog's, so moving carries the
    // lists' storage along with it.
    TavorinSetupDialog moved(std::move(dialog));
    EXPECT_EQ(moved.display, display);
    EXPECT_EQ(moved.audioDevice, device);
    EXPECT_EQ(moved.audioDevice->name, device->name);
}

TEST_F(TavorinSetupDialogTest, SkipDialogStartsWithTheCommandLineChoices)
{
    std::string input = HalixTest::demoFile("minimal.json");
    // --skipdialog makes run() go straight to the demo with the command-line choices; -U gives the
    // "Mute audio: 1" checked below.
    std::vector<std::string> options{"halixdemo", "--skipdialog", "-i", input, "-U"};
    std::vector<char*> argv;
    // The char pointers point into `options`, which stays unchanged until run() returns.
    for (std::string& option : options) {
        argv.push_back(option.data());
    }
    HalixTest::CoutCapture capture;
    const bool result = dialog.run(static_cast<int>(argv.size()), argv.data());
    const std::string text = capture.text();
    EXPECT_TRUE(result) << text;
    const std::size_t heading = text.find("Selected options (command-line):");
    ASSERT_NE(heading, std::string::npos) << text;
    // The file that plays, absolute and without the ".." of the name given.
    const std::string playing =
        std::filesystem::path(HALIX_TEST_DATA_DIR "/demofiles/minimal.json").lexically_normal().string();
    // The input is printed as an absolute, normalised path, and it must appear after the
    // command-line heading.
    EXPECT_NE(text.find("  Input: " + playing + "\n", heading), std::string::npos) << text;
    EXPECT_NE(text.find("  Mute audio: 1\n", heading), std::string::npos) << text;
    // No setup window, so no second block.
    EXPECT_EQ(text.find("Selected options:"), std::string::npos) << text;
}

} // namespace
} // namespace Halix
