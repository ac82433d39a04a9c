#pragma once

#include <Halix/Audio/AudioDevice.h>
#include <Halix/Display/Display.h>
#include <Halix/Display/DisplayMode.h>
#include <Halix/Display/RefreshRate.h>
#include <Halix/Display/RenderDownscaleRatio.h>
#include <Halix/Gui/ImGuiHelper.h>
#include <Halix/Image/Image.h>
#include <Halix/Math/Vector2.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>
#include <Halix/Tavorin/Record/VideoFileFormat.h>
#include <Halix/Tavorin/Settings/DebugMode.h>
#include <Halix/Tavorin/Settings/PlayMode.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ImFont;

namespace Halix {

class Texture;
class TavorinSetupDialogSettings;
class WindowOpengl;

// The start of the player: reads the command line into choices (display, mode, downscale ratio,
// audio device, vsync, recording, overrides), loads the demo file's settings and, for the
// interactive start, lets the user change the choices. tavorin_main reads the public result
// fields once run() returned true.
//
// The choice pointers point into the dialog's own lists; every step that replaces a list sets
// them again at once. Moving keeps them valid (a moved vector keeps its storage).
//
// The setup window (unless --skipdialog or --record) is a small window of its own with its own
// ImGui context, themed and lettered from the demo file's "setupDialog" block; it lets the user
// change display, resolution, window mode, vsync, window size, audio device and mute, and start or
// cancel. Its window, context, fonts and logo exist only while it is open. On a video driver whose
// windows nobody sees (offscreen) it is skipped as with --skipdialog, said in an INFO line.
//
// Bad command-line arguments never escape as exceptions: each prints the help text and one
// "Error: " line naming the argument, sets commandLineError and makes run() return false. This
// covers an unknown option, an option given twice or without its values, a value that belongs to
// no option (a demo file named without -i), a --record side outside 1..16384, a --downscale text
// that is no ratio or not in the list, an --audio name no device has, arguments that are not
// UTF-8, and with --record a --playbackrange that is reversed, empty or starts at or after the
// demo's end (without --record such a range is ignored with a WARNING). The help and the line go
// to standard error; the help asked for with --help to standard output.
//
// -i takes an absolute name as given; a relative one is read from the program's folder, or, when
// it is not there, from the working folder; one starting with "./" from the working folder only.
// inputFile holds the absolute name of the file found (without "." and ".."), or the name as given
// when there is none. A relative name both folders hold gets a WARNING naming the one that plays.
class HALIX_TAVORIN_API TavorinSetupDialog {
public:
    bool showDialog = true;
    UString inputFile;
    DemoPlayerSettings settings;
    Display* display = nullptr;
    DisplayMode* displayMode = nullptr;
    RenderDownscaleRatio* downscaleRatio = nullptr;
    AudioDevice* audioDevice = nullptr;
    bool fullscreen = true;
    bool vsync = false;
    bool unrestrictedFps = false;
    bool muteAudio = false;
    bool record = false;
    Vector2i recordResolution = Vector2i(0, 0);
    // The help text names Png as the default, so the dialog starts with it.
    ImageSaveFormat recordFormat = ImageSaveFormat::Png;
    // --recordformat Mp4 or Mkv: the recording is one video file and recordFormat is not used.
    VideoFileFormat recordVideoFormat = VideoFileFormat::Unset;
    // --videopreset, for Mp4 only.
    VideoPreset recordVideoPreset = VideoPreset::Normal;
    UString recordPath = "record/";
    PlayMode playModeOverride = PlayMode::Unset;
    DebugMode debugModeOverride = DebugMode::Unset;
    double playbackRangeStart = -1.0;
    double playbackRangeEnd = -1.0;
    // --overwrite: frames of an earlier recording in the record folder may be removed.
    bool overwrite = false;
    // --check: the demo is loaded and made offscreen, its mistakes listed, and nothing played or
    // recorded (no setup window, no sound).
    bool check = false;
    // Printed after the help text when not empty (a program's own modes, such as a tool mode).
    UString helpFooter;
    // After run() returned false: true when a bad argument ended it (the program exits 2), false
    // for the help, a listing or the setup window's cancel (exit 0).
    bool commandLineError = false;

    TavorinSetupDialog(const UString& defaultInputFile, const UString& programName);
    ~TavorinSetupDialog();
    TavorinSetupDialog(TavorinSetupDialog&& other);
    TavorinSetupDialog& operator=(TavorinSetupDialog&& other);
    TavorinSetupDialog(const TavorinSetupDialog&) = delete;
    TavorinSetupDialog& operator=(const TavorinSetupDialog&) = delete;

    // Lists, command line, demo settings, choices log, then the setup window unless it is skipped.
    // True: start the demo with the choices. False: end the program (help or a listing printed, a
    // bad argument, the setup window closed without its start button). After the setup window, and
    // before returning true without it, a missing display, display mode or downscale ratio fails
    // its assertion.
    bool run(int argc, char** argv);
    // run() in two steps, so that the caller can act between the command line and the demo load
    // (a recording's folder is made ready before the demo loads). readCommandLine: the lists and the
    // command line; loadAndChoose: the demo file's settings, the checks of the playback range
    // against the demo, the choices log and the setup window. Each returns false as run() does.
    bool readCommandLine(int argc, char** argv);
    bool loadAndChoose();

    // The help without a listing (of displays, display modes or audio devices): the only run that
    // starts no driver, shows no INFO line and prints the help alone.
    static bool asksOnlyForHelp(int argc, char** argv);

private:
    friend class TavorinSetupDialogTest;

    UString defaultInputFile;
    UString programName;
    std::vector<Display> displays;
    std::vector<DisplayMode> displayModesFullscreen;
    std::vector<DisplayMode> displayModesWindowed;
    std::vector<RefreshRate> refreshRates;
    std::vector<RenderDownscaleRatio> downscaleRatios;
    std::vector<AudioDevice> audioDevices;
    RefreshRate* selectedRefreshRate = nullptr;
    // The help text (with the footer) of the last command line read, and the --playbackrange text.
    std::string helpText;
    std::string playbackRangeText;

    // The setup window's state, alive only while it is open.
    ImGuiHelper imguiHelper;
    ImFont* fontDefault = nullptr;
    ImFont* fontLarge = nullptr;
    std::unique_ptr<Texture> logoTexture;
    Vector2f logoSize = Vector2f(0.0f, 0.0f);
    Vector2i windowSize = Vector2i(400, 0);
    float logoInset = 50.0f;
    // Tests drive the setup window on the headless driver, where it is otherwise skipped.
    bool openUnseenWindow = false;
    // Called by the setup window after each frame is drawn, before the buffers are swapped (tests
    // read the frame and queue events for the next one).
    std::function<void(WindowOpengl&)> frameHook;

    // Fills `displays` (asserts there is one) and `downscaleRatios`.
    void init();
    // The command line (element 0 the program path) into the choices; false as run() says.
    bool processArgs(const std::vector<UString>& args);
    // `displayMode` = the entry of the current window mode's list identical to `mode`. When there
    // is none: false (displayMode null), or an ErrorException listing the modes with failIfMissing.
    bool findDisplayMode(const DisplayMode& mode, bool failIfMissing);
    // The three lists of `display` (the windowed one with the mode kinds of the filter); the mode
    // and refresh-rate choices are cleared.
    void queryModeLists(uint8_t windowedFilter);
    // `selectedRefreshRate` = the entry with exactly the rate's value, or null.
    void findRefreshRate(const RefreshRate& rate);
    // With --record: the help and "Error: Invalid argument for --playbackrange: <text><why>", false.
    // Otherwise a WARNING that the range is ignored (and why), the range cleared, true.
    bool checkPlaybackRange(const char* why);
    // The help and `line` on standard error; sets commandLineError.
    void printCommandLineError(const std::string& line);
    // The choices as lines under a logger heading.
    void logChoices(const char* heading, bool withRecording) const;
    // Opens the setup window and runs it until it closes; true when its start button closed it.
    bool runDialog();
    // The widgets of one frame; a button sets `quitted`, the start button also `continueStart`.
    void runSetupGui(bool& quitted, bool& continueStart, const TavorinSetupDialogSettings& look);
};

} // namespace Halix
