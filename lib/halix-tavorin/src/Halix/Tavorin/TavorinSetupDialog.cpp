// [SECTION] index: construction and run; init and lookups; the option set; processArgs; choices log
#include <Halix/Tavorin/TavorinSetupDialog.h>

#include <Halix/Audio/AudioManagerDemoBass.h>
#include <Halix/Input/InputManager.h>
#include <Halix/System/CommandLineParser/CommandLineParser.h>
#include <Halix/System/CommandLineParser/HelpFormatter.h>
#include <Halix/System/CommandLineParser/Options.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/DemoPlayer.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace Halix {

namespace {

// A formatted stream read of an int: blanks, then the longest leading integer; the rest is ignored.
bool readLeadingInt(const UString& text, int& value)
{
    // Going through c_str() hands the stream the raw bytes. `>>` skips leading whitespace and
    // stops at the first character that cannot continue the integer, so "12abc" gives 12, while
    // "abc" or "" gives false.
    std::istringstream stream(text.c_str());
    int read = 0;
    if (!(stream >> read)) {
        return false;
    }
    // value is only written on success, so the caller's variable keeps its earlier content when
    // the read fails.
    value = read;
    return true;
}

// An index into a list of `size` entries, or -1 when the text is to be taken as a name.
int readIndex(const UString& text, std::size_t size)
{
    int value = 0;
    // Both bounds are checked. With size 5, "-1" and "5" fall through to -1 and the caller then
    // tries the text as a name, while "2x" reads as index 2 because trailing text is ignored.
    if (readLeadingInt(text, value) && value >= 0 && static_cast<std::size_t>(value) < size) {
        return value;
    }
    // -1 is also the answer for an empty list (size 0), where no number can be in range.
    return -1;
}

// One bound of a playback range: a whole non-negative number.
bool readRangeSeconds(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno only on failure, so it is cleared first; otherwise a stale ERANGE from
    // earlier code would reject a valid bound.
    errno = 0;
    value = std::strtod(begin, &end);
    // end == begin means no number was read at all, for example for an empty piece before or after
    // the colon.
    if (end == begin || errno == ERANGE) {
        return false;
    }
    // The whole piece must be used up, so "3s" fails because end points at 's'. Negative values
    // are rejected.
    return *end == '\0' && value >= 0.0;
}

// Every argument must be UTF-8: the option lookups count code points.
bool checkUtf8(const std::vector<UString>& args, std::string& error)
{
    // Stops at the first argument whose length cannot be computed and returns the exception text
    // followed by that argument's bytes.
    for (const UString& arg : args) {
        try {
            (void)arg.getLength();
        } catch (const std::exception& e) {
            error = std::string(e.what()) + ": " + arg.c_str();
            return false;
        }
    }
    return true;
}

// Booleans in the choices log print as 1 or 0.
const char* flag(bool value)
{
    return value ? "1" : "0";
}

} // namespace

// [SECTION] construction and run

TavorinSetupDialog::TavorinSetupDialog(const UString& defaultInputFile, const UString& programName)
    : defaultInputFile(defaultInputFile)
    , programName(programName)
{
}

TavorinSetupDialog::~TavorinSetupDialog() = default;
TavorinSetupDialog::TavorinSetupDialog(TavorinSetupDialog&& other) = default;
TavorinSetupDialog& TavorinSetupDialog::operator=(TavorinSetupDialog&& other) = default;

// Every argv entry, argv[0] included, goes to the parser as a UString. Returns false after a parse
// error, an invalid value, a listing or --help, so the caller stops. It returns true only after a
// DemoPlayer has loaded the input file.
bool TavorinSetupDialog::run(int argc, char** argv)
{
    std::vector<UString> args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    // init must come first, because processArgs indexes displays and downscaleRatios and builds
    // the help text from the ratios.
    init();
    if (!processArgs(args)) {
        return false;
    }
    {
        // The player exists only in this block. It loads inputFile, and its DemoPlayerSettings
        // part is moved into settings before the player is destroyed.
        DemoPlayer player;
        player.createFromFile(inputFile);
        // The cast selects the DemoPlayerSettings base of the player, so only that part is moved.
        settings = std::move(static_cast<DemoPlayerSettings&>(player));
    }
    // true adds the recording lines when record is set.
    logChoices("Selected options (command-line):", true);
    // Until the setup window exists the start is always the one of --skipdialog.
    HALIX_ASSERT_MSG("halix-tavorin", display != nullptr, "Display was not chosen for some reason!");
    // displayMode can still be null here when neither --displaymode nor the desktop mode matched
    // and the display has no fullscreen modes.
    HALIX_ASSERT_MSG("halix-tavorin", displayMode != nullptr, "DisplayMode was not chosen for some reason!");
    // processArgs already returns false when no ratio matches, so with a true result this holds.
    HALIX_ASSERT_MSG("halix-tavorin", downscaleRatio != nullptr, "Downscale ratio was not chosen for some reason!");
    return true;
}

// [SECTION] init and lookups

void TavorinSetupDialog::init()
{
    // processArgs stores pointers into this vector, so it must not be refilled after display has
    // been chosen.
    displays = Display::getDisplays();
    HALIX_ASSERT_MSG("halix-tavorin", displays.size() > 0, "Could not find any displays!");
    downscaleRatios = RenderDownscaleRatio::getRenderDownscaleRatios();
}

// Searches the list that matches the current fullscreen flag, so fullscreen must be set first. On
// a match displayMode points into that list. On a miss it stays null: with failIfMissing false
// that is the whole result, and with true an ErrorException is thrown.
bool TavorinSetupDialog::findDisplayMode(const DisplayMode& mode, bool failIfMissing)
{
    std::vector<DisplayMode>& list = fullscreen ? displayModesFullscreen : displayModesWindowed;
    displayMode = DisplayMode::findIdenticalFromList(mode, list);
    if (displayMode != nullptr) {
        return true;
    }
    if (!failIfMissing) {
        return false;
    }
    // The resources text holds the wanted mode, then a heading naming the list, then one indented
    // line for each candidate.
    std::string resources = mode.toString().c_str();
    resources += fullscreen ? "\ndisplayModesFullscreen:\n" : "\ndisplayModesWindowed:\n";
    for (const DisplayMode& entry : list) {
        resources += std::string("  ") + entry.toString().c_str() + "\n";
    }
    throw ErrorException("halix-tavorin",
                         fullscreen ? "Internal error: cannot find fullscreen display mode that should be found. "
                                      "Tried to find desktop mode:"
                                    : "Internal error: cannot find windowed display mode that should be found. "
                                      "Tried to find desktop mode:",
                         __PRETTY_FUNCTION__, __FILE__, __LINE__, resources);
}

// Linear search by value where the first equal entry wins. The pointer refers into refreshRates,
// so it lasts only until that vector is reassigned.
void TavorinSetupDialog::findRefreshRate(const RefreshRate& rate)
{
    // Reset first, so a miss never leaves a pointer from an earlier call.
    selectedRefreshRate = nullptr;
    for (RefreshRate& entry : refreshRates) {
        if (entry.value == rate.value) {
            selectedRefreshRate = &entry;
            return;
        }
    }
}

// [SECTION] processArgs

bool TavorinSetupDialog::processArgs(const std::vector<UString>& args)
{
    // [the option set]
    std::string ratioTexts;
    // Builds "a, b, c" from the ratios for the --downscale help; an empty list gives an empty
    // suffix.
    for (const RenderDownscaleRatio& ratio : downscaleRatios) {
        if (!ratioTexts.empty()) {
            ratioTexts += ", ";
        }
        ratioTexts += ratio.toString().c_str();
    }
    // The display under the mouse pointer becomes the default for --display.
    const int mouseDisplay = InputManager::instance().getMouseActiveDisplayIndex(displays);

    Options options;
    // An option gets argument names only when some are given, and a default only when it is not
    // empty. So the ones added without names are plain switches, read only through hasOption.
    auto add = [&options](const char* opt, const char* longOpt, const char* description,
                          std::vector<UString> argNames = {}, const UString& defaultValue = UString()) {
        Option option(opt, longOpt, description);
        if (!argNames.empty()) {
            option.setArgNames(argNames);
        }
        if (!defaultValue.isEmpty()) {
            option.setArgDefaultValues(defaultValue);
        }
        options.addOption(option);
    };
    // The constructor's defaultInputFile becomes the default, so value("input") has a value
    // without -i as long as that default is not empty.
    add("i", "input", "Input file", {"FILE"}, defaultInputFile);
    // The default is the mouse display's index as text, so without -d the index path below picks
    // that display.
    add("d", "display", "Display index or name, e.g. 0 or \"LG\"", {"DISPLAY"},
        std::to_string(mouseDisplay).c_str());
    add("D", "displays", "List displays (and exit)");
    // Without -s the ratio is "1:1", so value("downscale") always has a value.
    add("s", "downscale", (std::string("Resolution downscale ratio: ") + ratioTexts).c_str(), {"RATIO"}, "1:1");
    add("f", "fullscreen-desktop", "Fullscreen with desktop resolution (default)");
    add("w", "window", "Windowed mode");
    add("m", "displaymode", "Display mode, e.g. 0 or \"1920x1080 @ 60hz\" (not applied for --fullscreen-desktop)",
        {"MODE"});
    add("M", "displaymodes", "List display modes for selected display & windowed/fullscreen option (and exit)");
    add("a", "audio", "Audio device, e.g. 0 or \"Built-in output\" (default: PulseAudio or system default)",
        {"DEVICE"});
    add("A", "listaudio", "List audio devices (and exit)");
    add("U", "muteaudio", "Mute audio");
    add("V", "novsync", "Disable vsync");
    add("R", "unrestrictedfps", "Unrestricted FPS");
    add("k", "skipdialog", "No setup dialog (use defaults & given options)");
    // --record takes two values, read below in the order RESW, RESH.
    add("e", "record", "Record demo to images (also mute audio, disable vsync, skip dialog)", {"RESW", "RESH"});
    add("E", "recordformat", "Record image format: \"Png\", \"Bmp\", \"Tga\" (default: \"Png\")", {"FORMAT"});
    add("p", "playmode", "Override debug play mode: \"Production\" or \"Development\"", {"MODE"});
    add("b", "debugmode", "Override debug mode: \"Editor\", \"TimeControls\" or \"Fullscreen\"", {"MODE"});
    add("r", "playbackrange",
        "Override playback range in seconds: \"START\" or \"START:END\" (END defaults to the demo end)",
        {"START[:END]"});
    add("O", "recorddir",
        "Directory to write recorded frames to (default: \"record/\", relative to the working dir). Lets the "
        "frames go elsewhere than the CWD the app reads data/ from.",
        {"DIR"});
    add("h", "help", "This help (and exit)");

    // Every error prints the full help and then the error line to stdout, and returns false so
    // processArgs can return it directly.
    const auto fail = [this, &options](const std::string& line) {
        HelpFormatter().printHelp(programName, options);
        std::cout << line << '\n' << std::flush;
        return false;
    };
    // Builds lines such as "Error: Invalid argument for --display: LG", with an optional hint
    // appended.
    const auto invalid = [&fail](const char* longOpt, const UString& value, const char* hint = "") {
        return fail(std::string("Error: Invalid argument for --") + longOpt + ": " + value.c_str() + hint);
    };

    // [parse]
    std::string utf8Error;
    // Checked before parsing, so a bad encoding becomes an error line and not an exception from
    // the parser or the lookups.
    if (!checkUtf8(args, utf8Error)) {
        return fail("Error: " + utf8Error);
    }
    CommandLineParser parser;
    try {
        parser.parse(options, args);
    } catch (const IllegalFormatException& e) {
        return fail("Error: " + e.getMessage());
    }
    // at(0) throws std::out_of_range for an option without values. It is used here for options
    // that have a default or after hasOption has been checked.
    const auto value = [&parser](const char* longOpt) { return parser.getOptionValues(longOpt).at(0); };

    // [input, display, window mode]
    inputFile = value("input");

    const UString displayText = value("display");
    // A number in range picks by index, so "-d 1" gives displays[1]. Anything else, such as "LG",
    // goes to Display::getDisplay as a name.
    const int displayIndex = readIndex(displayText, displays.size());
    if (displayIndex >= 0) {
        display = &displays[static_cast<std::size_t>(displayIndex)];
    } else {
        const std::vector<Display> found = Display::getDisplay(displayText);
        // The reported index is checked against this list before use, so a match this list cannot
        // hold becomes an invalid-argument error.
        if (found.empty() || found.front().index >= displays.size()) {
            return invalid("display", displayText);
        }
        // The pointer refers into displays and not into found, which is destroyed at the end of
        // this block.
        display = &displays[found.front().index];
    }

    // Fullscreen is the default; only -w turns it off.
    fullscreen = !parser.hasOption("window");

    // Every list below is for the chosen display. Refilling the lists makes earlier pointers into
    // them stale, hence the two resets after.
    const uint32_t n = display->index;
    displayModesFullscreen = DisplayMode::getFullscreenModes(n);
    uint8_t windowedFilter = 3;
    displayModesWindowed = DisplayMode::getWindowedModes(n, windowedFilter);
    refreshRates = DisplayMode::getFullscreenRefreshRates(n);
    displayMode = nullptr;
    selectedRefreshRate = nullptr;

    // [display mode, refresh rate, downscale ratio]
    if (parser.hasOption("displaymode") && !fullscreen) {
        // --displaymode is read only in windowed mode; otherwise the desktop mode is searched in
        // the fullscreen list.
        const UString modeText = value("displaymode");
        // An index such as "0" picks from the windowed list. Otherwise a text such as "1920x1080 @
        // 60hz" is turned into a mode by getWindowedMode and must equal an entry.
        const int modeIndex = readIndex(modeText, displayModesWindowed.size());
        if (modeIndex >= 0) {
            displayMode = &displayModesWindowed[static_cast<std::size_t>(modeIndex)];
        } else if (!findDisplayMode(DisplayMode::getWindowedMode(n, modeText), false)) {
            return invalid("displaymode", modeText);
        }
    } else if (!findDisplayMode(DisplayMode::getDesktopMode(n), false)) {
        // With no full-screen mode at all the mode stays empty.
        displayMode = displayModesFullscreen.empty() ? nullptr : &displayModesFullscreen.front();
    }
    // Without a mode, selectedRefreshRate stays null from the reset above.
    if (displayMode != nullptr) {
        findRefreshRate(RefreshRate(displayMode->refreshRate));
    }

    const UString ratioText = value("downscale");
    // Reset so that a failure leaves no ratio from an earlier call.
    downscaleRatio = nullptr;
    // Text that is not a ratio throws IllegalFormatException, and a well-formed ratio missing from
    // the list gives null. Both end as invalid-argument errors.
    try {
        downscaleRatio = RenderDownscaleRatio::findIdenticalFromList(RenderDownscaleRatio(ratioText), downscaleRatios);
    } catch (const IllegalFormatException&) {
        return invalid("downscale", ratioText);
    }
    if (downscaleRatio == nullptr) {
        return invalid("downscale", ratioText);
    }

    // [audio device]
    audioDevices = AudioManagerDemoBass::instance().getAudioDevices();
    // Reset so that a device from an earlier call is never kept.
    audioDevice = nullptr;
    if (parser.hasOption("audio")) {
        const UString deviceText = value("audio");
        // An index is tried first, then an exact name comparison where the first match wins.
        const int deviceIndex = readIndex(deviceText, audioDevices.size());
        if (deviceIndex >= 0) {
            audioDevice = &audioDevices[static_cast<std::size_t>(deviceIndex)];
        } else {
            for (AudioDevice& device : audioDevices) {
                if (device.name == deviceText) {
                    audioDevice = &device;
                    break;
                }
            }
            if (audioDevice == nullptr) {
                return invalid("audio", deviceText);
            }
        }
    } else {
        // Without -a the first device flagged as default is taken. If none is flagged, audioDevice
        // stays null and logChoices prints "null".
        for (AudioDevice& device : audioDevices) {
            if (device.isDefault) {
                audioDevice = &device;
                break;
            }
        }
    }

    // [switches and recording]
    vsync = !parser.hasOption("novsync");
    unrestrictedFps = parser.hasOption("unrestrictedfps");
    muteAudio = parser.hasOption("muteaudio");
    showDialog = !parser.hasOption("skipdialog");

    // record becomes true only after both sizes have been read.
    record = false;
    if (parser.hasOption("record")) {
        // The two values are RESW then RESH; at(i) reads them in that order.
        const std::vector<UString> size = parser.getOptionValues("record");
        Vector2i resolution(0, 0);
        for (std::size_t i = 0; i < 2; ++i) {
            const UString& side = size.at(i);
            // Writes straight into x for i == 0 and into y for i == 1. "1920px" reads as 1920, and
            // "abc" makes the argument invalid.
            if (!readLeadingInt(side, i == 0 ? resolution.x : resolution.y)) {
                return invalid("record", side);
            }
        }
        // Recording forces vsync off, mutes the audio and skips the dialog, whatever -V, -U and -k
        // said.
        vsync = false;
        muteAudio = true;
        record = true;
        showDialog = false;
        recordResolution = resolution;
    }

    // Without --recordformat, recordFormat keeps the value it already held.
    if (parser.hasOption("recordformat")) {
        const UString format = value("recordformat");
        if (format == "Png") {
            recordFormat = ImageSaveFormat::Png;
        } else if (format == "Bmp") {
            recordFormat = ImageSaveFormat::Bmp;
        } else if (format == "Tga") {
            recordFormat = ImageSaveFormat::Tga;
        } else {
            // Set to Unset before returning, so a rejected format never leaves an earlier one in
            // place.
            recordFormat = ImageSaveFormat::Unset;
            return invalid("recordformat", format);
        }
    }

    // [overrides and folder]
    if (parser.hasOption("playmode")) {
        const UString mode = value("playmode");
        if (mode == "Production") {
            playModeOverride = PlayMode::Production;
        } else if (mode == "Development") {
            playModeOverride = PlayMode::Development;
        } else {
            // Unset before the error, so a rejected mode never leaves an earlier override.
            playModeOverride = PlayMode::Unset;
            return invalid("playmode", mode, " (use Production or Development)");
        }
    }

    if (parser.hasOption("debugmode")) {
        const UString mode = value("debugmode");
        if (mode == "Editor") {
            debugModeOverride = DebugMode::Editor;
        } else if (mode == "TimeControls") {
            debugModeOverride = DebugMode::TimeControls;
        } else if (mode == "Fullscreen") {
            debugModeOverride = DebugMode::Fullscreen;
        } else {
            // Unset before the error, as for the play mode.
            debugModeOverride = DebugMode::Unset;
            return invalid("debugmode", mode, " (use Editor, TimeControls or Fullscreen)");
        }
    }

    if (parser.hasOption("playbackrange")) {
        const UString range = value("playbackrange");
        const std::string text = range.c_str();
        // "12:30" gives start 12 and end 30. "12" and "12:" give start 12 and end -1.0. ":30"
        // fails because the start piece is empty. With no colon, substr(0, npos) is the whole
        // text.
        const std::size_t colon = text.find(':');
        bool ok = readRangeSeconds(text.substr(0, colon), playbackRangeStart);
        playbackRangeEnd = -1.0;
        // The end is read only when something follows the colon, so a trailing colon keeps the end
        // at -1.0.
        if (ok && colon != std::string::npos && colon + 1 < text.size()) {
            ok = readRangeSeconds(text.substr(colon + 1), playbackRangeEnd);
        }
        if (!ok) {
            // On failure the start goes back to -1.0 before the error.
            playbackRangeStart = -1.0;
            return invalid("playbackrange", range, " (use START or START:END in seconds)");
        }
    }

    if (parser.hasOption("recorddir")) {
        recordPath = File::addSlashToPathIfNeeded(value("recorddir"));
    }

    // [listings and help]
    bool result = true;
    // Listings go to the logger's stream, with a LOG_INFO count line before each.
    std::ostream& out = Logger::instance().getOut();
    // Each listing and --help sets result to false without returning, so several given together
    // are all printed before the caller stops.
    if (parser.hasOption("displays")) {
        LOG_INFO("halix-tavorin", "Found " << displays.size() << " displays!");
        for (const Display& entry : displays) {
            out << "  " << entry.toString().c_str() << ": " << DisplayMode::getDesktopMode(entry.index).toString().c_str()
                << '\n';
        }
        out << std::flush;
        result = false;
    }
    if (parser.hasOption("displaymodes")) {
        // The list follows -w. The indexes shown match --displaymode only for the windowed list,
        // because that option is read only with -w.
        const std::vector<DisplayMode>& list = fullscreen ? displayModesFullscreen : displayModesWindowed;
        LOG_INFO("halix-tavorin", "Found " << list.size() << (fullscreen ? " fullscreen" : " windowed")
                                           << " display modes on: " << display->name.c_str());
        for (std::size_t i = 0; i < list.size(); ++i) {
            out << "  " << i << ": " << list[i].toString().c_str() << '\n';
        }
        out << std::flush;
        result = false;
    }
    if (parser.hasOption("listaudio")) {
        LOG_INFO("halix-tavorin", "Found " << audioDevices.size() << " audio devices");
        for (std::size_t i = 0; i < audioDevices.size(); ++i) {
            // The indexes printed are the ones -a accepts.
            out << "  " << i << ": " << audioDevices[i].name.c_str() << '\n';
        }
        out << std::flush;
        result = false;
    }
    // Help is printed here without an error line, and the program stops afterwards.
    if (parser.hasOption("help")) {
        HelpFormatter().printHelp(programName, options);
        result = false;
    }
    return result;
}

// [SECTION] choices log

void TavorinSetupDialog::logChoices(const char* heading, bool withRecording) const
{
    // The heading goes through the logger, then one indented line per choice on the raw stream,
    // with null pointers printed as "null".
    LOG_INFO("halix-tavorin", heading);
    std::ostream& out = Logger::instance().getOut();
    out << "  Input: " << inputFile.c_str() << '\n';
    out << "  Display mode: " << (displayMode != nullptr ? displayMode->toString().c_str() : "null") << '\n';
    out << "  Display: " << (display != nullptr ? display->name.c_str() : "null") << '\n';
    out << "  Downscale ratio: " << (downscaleRatio != nullptr ? downscaleRatio->toString().c_str() : "null") << '\n';
    out << "  Audio: " << (audioDevice != nullptr ? audioDevice->name.c_str() : "null") << '\n';
    out << "  Fullscreen: " << flag(fullscreen) << '\n';
    out << "  Vsync: " << flag(vsync) << '\n';
    out << "  Unrestricted FPS: " << flag(unrestrictedFps) << '\n';
    out << "  Mute audio: " << flag(muteAudio) << '\n';
    if (withRecording && record) {
        out << "  Record demo: 1\n";
        out << "  Record resolution: (" << recordResolution.x << ", " << recordResolution.y << ")\n";
        out << "  Record format: " << imageSaveFormatToString(recordFormat).c_str() << '\n';
        out << "  Record path: " << recordPath.c_str() << '\n';
    }
    out << std::flush;
}

} // namespace Halix
