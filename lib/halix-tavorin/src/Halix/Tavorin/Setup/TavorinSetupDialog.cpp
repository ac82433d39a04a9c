// [SECTION] index: construction and run; init and lookups; the option set; processArgs; choices log;
// setup window; setup widgets
#include <Halix/Tavorin/Setup/TavorinSetupDialog.h>
#include <algorithm>

#include <Halix/Audio/AudioManagerDemoBass.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Gpu/TextureParameters.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Input/InputManager.h>
#include <Halix/Render/Opengl.h>
#include <Halix/Render/Render.h>
#include <Halix/System/CommandLineParser/CommandLineParser.h>
#include <Halix/System/CommandLineParser/HelpFormatter.h>
#include <Halix/System/CommandLineParser/Options.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Settings/TavorinSetupDialogSettings.h>
#include <Halix/Time/FrameTimer.h>
#include <Halix/Window/ContextSettings.h>
#include <Halix/Window/InitWrapperSdl3.h>
#include <Halix/Window/WindowOpengl.h>

#include <epoxy/gl.h>
#include <imgui.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>

namespace Halix {

namespace {

// A formatted stream read of an int: blanks, then the longest leading integer; the rest is ignored.
bool readLeadingInt(const UString& text, int& value)
{
    // A formatted read fails on overflow or with no leading digits, so "99999999999" or "x2"
    // return false and leave value untouched, while "2x" gives 2.
    std::istringstream stream(text.c_str());
    int read = 0;
    if (!(stream >> read)) {
        return false;
    }
    value = read;
    return true;
}

// An index into a list of `size` entries, or -1 when the text is to be taken as a name.
int readIndex(const UString& text, std::size_t size)
{
    int value = 0;
    // Only an in-range leading number counts: with 3 entries "1" gives 1, but "5", "-1" or "LG"
    // give -1 and are looked up by name; a name beginning with digits in range, e.g. "2nd", is
    // taken as index 2.
    if (readLeadingInt(text, value) && value >= 0 && static_cast<std::size_t>(value) < size) {
        return value;
    }
    return -1;
}

// One bound of a playback range: a whole non-negative number.
bool readRangeSeconds(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno only on error, so it is cleared first; "1e400" then fails on ERANGE.
    errno = 0;
    value = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE) {
        return false;
    }
    // The whole text must be the number and at least 0: "1.5" passes, while "1.5s", "" and "-2"
    // fail, and "nan" fails the comparison.
    return *end == '\0' && value >= 0.0;
}

// The largest side --record accepts (the context's texture limit may be lower).
constexpr int maxRecordSide = 16384;

// One side of a --record size: decimal digits only, 1..maxRecordSide.
bool readRecordSide(const UString& text, int& side)
{
    const std::string digits = text.c_str();
    // At most five digits before stoi, so it cannot overflow: "99999" reaches the bound check and
    // fails, "00001" gives 1, "016384" fails on length, and "+5" or "-5" fail the digit check.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int value = std::stoi(digits);
    if (value < 1 || value > maxRecordSide) {
        return false;
    }
    side = value;
    return true;
}

// The line naming the first argument the parser would ignore or refuse: a value that belongs to
// no option, an option that is not defined or given twice, an option without its values, or a
// --record size outside 1..16384. The --record values are taken whatever they begin with, so a
// negative size is named as such instead of as a missing value. Empty when all is well; then
// `recordSize` holds the --record size when one was given.
std::string findArgumentError(const Options& options, const std::vector<UString>& args, Vector2i& recordSize)
{
    // Long names of the options met so far: "-i" and "--input" both record "--input", so giving
    // each once counts as giving it twice.
    std::vector<std::string> seen;
    // Starts after the program name and skips each option's values through i += count. E.g. prog
    // -i demo.json -e 640 480: i=1 takes -i and skips demo.json, i=3 takes -e, checks both sides
    // and skips them, and the loop ends at 5.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const UString& arg = args[i];
        const std::string text = arg.c_str();
        // A lone "-" or any text where an option is expected, such as a file name given without
        // -i, ends the check with this line.
        if (!arg.beginsWith("-") || text == "-") {
            return "Error: unexpected argument '" + text + "' (a demo file is given with -i FILE)";
        }
        const bool longForm = arg.beginsWith("--");
        const UString name = arg.substring(longForm ? 2 : 1);
        if (!longForm && name.beginsWith("psn_")) {
            continue; // a process serial number some launchers add, as the parser skips it
        }
        // A short form must be one letter, so "-ab" is refused here rather than read as two
        // switches.
        if ((!longForm && name.getLength() != 1) || !options.hasOption(name)) {
            return "Error: unknown option '" + text + "'";
        }
        const Option option = options.getOption(name);
        const std::string longName = std::string("--") + option.longOpt.c_str();
        for (const std::string& earlier : seen) {
            if (earlier == longName) {
                return "Error: option '" + longName + "' given twice";
            }
        }
        seen.push_back(longName);
        // A switch takes no values; an option with values needs one argument for each declared
        // value name.
        const std::size_t count = option.hasArgs ? option.argNames.size() : 0;
        std::string names;
        for (const UString& argName : option.argNames) {
            names += (names.empty() ? "" : " ") + std::string(argName.c_str());
        }
        if (option.longOpt == "record") {
            // Both sides must follow: with -e at i=3 of five arguments, i+2 = 5 is past the end.
            if (i + 2 >= args.size()) {
                return "Error: missing value for " + longName + " (" + names + ")";
            }
            const std::string size = std::string(args[i + 1].c_str()) + " " + args[i + 2].c_str();
            // recordSize.x may already be written when the second side fails; the error line is
            // returned either way.
            if (!readRecordSide(args[i + 1], recordSize.x) || !readRecordSide(args[i + 2], recordSize.y)) {
                return "Error: invalid --record size '" + size + "' (each side a whole number from 1 to " +
                       std::to_string(maxRecordSide) + ")";
            }
        } else {
            for (std::size_t k = 1; k <= count; ++k) {
                // A negative number ("-r -1:0.5") is a value, which the option's reader refuses by name.
                const std::string next = i + k < args.size() ? args[i + k].c_str() : std::string();
                // "-1:0.5" and "-.5" count as values, while "-x" counts as the next option and so
                // as a missing value.
                const bool negativeNumber = next.size() > 1 && next[0] == '-' &&
                                            (std::isdigit(static_cast<unsigned char>(next[1])) || next[1] == '.');
                if (i + k >= args.size() || (args[i + k].beginsWith("-") && !negativeNumber)) {
                    return "Error: missing value for " + longName + " (" + names + ")";
                }
            }
        }
        i += count;
    }
    return std::string();
}

// `path` made absolute without "." and "..": lexically where that names the same file (the name
// the user knows), else resolved (a ".." after a folder link leaves the link's target).
std::filesystem::path absoluteName(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When absolute() fails, the name is kept as given.
    if (error) {
        return path;
    }
    const std::filesystem::path normal = absolute.lexically_normal();
    // equivalent() needs both names to exist; on error it yields false and the name is resolved
    // instead. E.g. /a/link/../demo.json, where link leads to /mnt/b/c, normalizes to
    // /a/demo.json, another file, so canonical gives /mnt/b/demo.json.
    if (normal == absolute || std::filesystem::equivalent(normal, absolute, error)) {
        return normal;
    }
    const std::filesystem::path resolved = std::filesystem::canonical(absolute, error);
    // If resolving fails too, the absolute name with its dots is returned.
    return error ? absolute : resolved;
}

// The demo file named by -i, as an absolute name, so that the "Input:" line says which file plays
// and the demo's folder is known to lie outside the program's however it was named (a name with
// ".." too): an absolute name as given; a relative one from the program's folder when it is there
// (the documented place), else from the working folder; one starting with "./" from the working
// folder only. When both folders hold a relative name, a WARNING says which plays and how to name
// the other. A name found nowhere stays as given, for the loader's error to name.
UString resolveInputFile(const UString& name)
{
    namespace fs = std::filesystem;
    const fs::path path(name.c_str());
    std::error_code error;
    // An absolute name that exists is normalized; one that does not is returned unchanged.
    if (path.is_absolute()) {
        return File::exists(name) ? UString(absoluteName(path).string().c_str()) : name;
    }
    const bool workingFolderOnly = name.beginsWith("./");
    // Both candidates are built for each relative name; a "./" name never counts as found in the
    // program's folder.
    const fs::path inProgramFolder = fs::path(File::getBasePath().c_str()) / path;
    const fs::path inWorkingFolder = fs::absolute(path, error);
    const bool programHasIt = !workingFolderOnly && File::exists(inProgramFolder.string());
    // A failed absolute() counts as not found in the working folder.
    const bool workingHasIt = !error && File::exists(inWorkingFolder.string());
    if (programHasIt) {
        const fs::path playing = absoluteName(inProgramFolder);
        // No warning when both candidates are one file, e.g. when the working folder is the
        // program's folder.
        if (workingHasIt && !fs::equivalent(inProgramFolder, inWorkingFolder, error)) {
            LOG_WARNING("halix-tavorin", name.c_str() << " is in the program's folder and in the working folder: "
                                                      << "playing " << playing.string()
                                                      << " (the program's folder comes first); name the other ./"
                                                      << name.c_str());
        }
        return UString(playing.string().c_str());
    }
    if (workingHasIt) {
        return UString(absoluteName(inWorkingFolder).string().c_str());
    }
    // A relative name comes back only when neither folder has it; loadAndChoose takes a name not
    // starting with "/" as this case.
    return name;
}

// The failure of a relative demo file name found in no folder: each folder it was looked for in.
std::string notFoundText(const UString& name)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // If the working folder cannot be read, the path stays empty and only the name is shown for
    // it.
    const fs::path working = fs::current_path(error);
    const std::string inWorking = (working / name.c_str()).lexically_normal().string();
    if (name.beginsWith("./")) {
        return "Cannot find the demo file in the working folder (" + inWorking + ")!";
    }
    const std::string inProgram = (fs::path(File::getBasePath().c_str()) / name.c_str()).lexically_normal().string();
    return "Cannot find the demo file in the program's folder (" + inProgram + ") or the working folder (" + inWorking +
           ")!";
}

// Every argument must be UTF-8: the option lookups count code points.
bool checkUtf8(const std::vector<UString>& args, std::string& error)
{
    // Checks every argument, argv[0] included, and stops at the first one getLength refuses; the
    // message pairs the exception text with the raw argument.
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

// The "1" or "0" written for each switch in the choices log.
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

// Releases the ImGui helper together with the dialog object.
TavorinSetupDialog::~TavorinSetupDialog()
{
    imguiHelper.destroy();
}

TavorinSetupDialog::TavorinSetupDialog(TavorinSetupDialog&& other) = default;
TavorinSetupDialog& TavorinSetupDialog::operator=(TavorinSetupDialog&& other) = default;

bool TavorinSetupDialog::run(int argc, char** argv)
{
    // True only when the command line asks for a run, the demo loads and the dialog, if shown, is
    // left with Start; help, listings and errors end before anything is loaded.
    return readCommandLine(argc, argv) && loadAndChoose();
}

bool TavorinSetupDialog::readCommandLine(int argc, char** argv)
{
    std::vector<UString> args;
    args.reserve(static_cast<std::size_t>(argc));
    // argv is copied into UStrings, argv[0] first, the form checkUtf8, findArgumentError and the
    // parser all take.
    for (int i = 0; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    // The help alone needs no display and no sound card: no driver is started for it.
    if (asksOnlyForHelp(argc, argv)) {
        // Only the ratios are needed, for the help's --downscale line; displays stays empty, which
        // processArgs takes as the help-only case.
        downscaleRatios = RenderDownscaleRatio::getRenderDownscaleRatios();
    } else {
        // Finds the displays and the downscale ratios that processArgs uses for its defaults and
        // choices.
        init();
    }
    if (!processArgs(args)) {
        return false;
    }
    // With no visible display the dialog is skipped unless openUnseenWindow is set; the demo then
    // starts with the command-line choices.
    if (showDialog && !openUnseenWindow && InitWrapperSdl3::instance().isVideoHeadless()) {
        LOG_INFO("halix-tavorin", "No display shows the setup window: starting with the command-line choices, "
                                  "as with --skipdialog");
        showDialog = false;
    }
    return true;
}

bool TavorinSetupDialog::asksOnlyForHelp(int argc, char** argv)
{
    // A listing asked beside the help is given first, which needs the drivers.
    const auto given = [argc, argv](std::initializer_list<const char*> names) {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (std::any_of(names.begin(), names.end(), [&arg](const char* name) { return arg == name; })) {
                return true;
            }
        }
        return false;
    };
    // An exact match anywhere after argv[0]: "-h" alone is help-only, while "-h -D" starts the
    // drivers so the display list is printed, with the help after it.
    return given({"-h", "--help"}) && !given({"-D", "--displays", "-M", "--displaymodes", "-A", "--listaudio"});
}

bool TavorinSetupDialog::loadAndChoose()
{
    {
        // The player lives only in this block: its settings are moved out and the player is
        // destroyed before any dialog opens.
        DemoPlayer player;
        if (!inputFile.beginsWith("/")) {
            // Found in neither folder (a name found anywhere is made absolute).
            throw FileNotFoundException("halix-tavorin", notFoundText(inputFile).c_str(), __PRETTY_FUNCTION__, __FILE__,
                                        __LINE__, inputFile.c_str());
        }
        player.createFromFile(inputFile);
        // Moves only the DemoPlayerSettings part of the player into settings.
        settings = std::move(static_cast<DemoPlayerSettings&>(player));
    }
    // Checked against the loaded length: with duration 180, "-r 200" is dropped with a warning, or
    // refused under --record; "-r 10:200" is refused only under --record and passes otherwise.
    if (playbackRangeStart >= settings.general.duration) {
        std::ostringstream why;
        why << " (starts at or after the demo's end, " << settings.general.duration << " s)";
        if (!checkPlaybackRange(why.str().c_str())) {
            return false;
        }
    } else if (record && playbackRangeEnd > settings.general.duration) {
        // A recording would stop at the demo's end, short of what was asked.
        std::ostringstream why;
        why << " (ends after the demo's end, " << settings.general.duration << " s)";
        if (!checkPlaybackRange(why.str().c_str())) {
            return false;
        }
    }
    // This log includes the recording lines; the second one, written only when the dialog ran,
    // leaves them out.
    logChoices("Selected options (command-line):", true);
    bool result = true;
    if (showDialog) {
        result = runDialog();
    }
    // The demo window needs all three, whichever way they were chosen.
    HALIX_ASSERT_MSG("halix-tavorin", display != nullptr, "Display was not chosen for some reason!");
    HALIX_ASSERT_MSG("halix-tavorin", displayMode != nullptr, "DisplayMode was not chosen for some reason!");
    HALIX_ASSERT_MSG("halix-tavorin", downscaleRatio != nullptr, "Downscale ratio was not chosen for some reason!");
    if (showDialog) {
        logChoices("Selected options:", false);
    }
    return result;
}

bool TavorinSetupDialog::checkPlaybackRange(const char* why)
{
    // Under --record a range that does not fit is an error; otherwise it is dropped, both bounds
    // set back to -1 as when no range was given, and the run goes on.
    if (record) {
        printCommandLineError(std::string("Error: Invalid argument for --playbackrange: ") + playbackRangeText + why);
        return false;
    }
    LOG_WARNING("halix-tavorin", "--playbackrange " << playbackRangeText << " ignored" << why);
    playbackRangeStart = -1.0;
    playbackRangeEnd = -1.0;
    return true;
}

void TavorinSetupDialog::printCommandLineError(const std::string& line)
{
    // Flushing stdout first keeps earlier normal output above the error when both reach one
    // terminal; the whole help is printed before the error line.
    std::cout << std::flush;
    std::cerr << helpText << line << std::endl;
    // Records that the command line failed; processArgs clears it at its start.
    commandLineError = true;
}

// [SECTION] init and lookups

void TavorinSetupDialog::init()
{
    displays = Display::getDisplays();
    HALIX_ASSERT_MSG("halix-tavorin", displays.size() > 0, "Could not find any displays!");
    downscaleRatios = RenderDownscaleRatio::getRenderDownscaleRatios();
}

bool TavorinSetupDialog::findDisplayMode(const DisplayMode& mode, bool failIfMissing)
{
    // Searches the list of the current window mode and keeps a pointer into it, so that list must
    // not be rebuilt while the pointer is in use.
    std::vector<DisplayMode>& list = fullscreen ? displayModesFullscreen : displayModesWindowed;
    displayMode = DisplayMode::findIdenticalFromList(mode, list);
    if (displayMode != nullptr) {
        return true;
    }
    // Every call in this file passes false and gets false back, with displayMode left null.
    if (!failIfMissing) {
        return false;
    }
    // The message lists the mode sought and each entry of the list searched.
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

void TavorinSetupDialog::queryModeLists(uint8_t windowedFilter)
{
    const uint32_t n = display->index;
    displayModesFullscreen = DisplayMode::getFullscreenModes(n);
    displayModesWindowed = DisplayMode::getWindowedModes(n, windowedFilter);
    refreshRates = DisplayMode::getFullscreenRefreshRates(n);
    // Both pointed into the old lists, so they are cleared; callers pick them again from the new
    // ones.
    displayMode = nullptr;
    selectedRefreshRate = nullptr;
}

void TavorinSetupDialog::findRefreshRate(const RefreshRate& rate)
{
    selectedRefreshRate = nullptr;
    // An exact value match; with none the rate stays null.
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
    // Cleared so a failure from an earlier call does not linger.
    commandLineError = false;
    // [the option set]
    std::string ratioTexts;
    for (const RenderDownscaleRatio& ratio : downscaleRatios) {
        if (!ratioTexts.empty()) {
            ratioTexts += ", ";
        }
        ratioTexts += ratio.toString().c_str();
    }
    // Without displays (help only) the default display is 0; otherwise it is the one the mouse is
    // on.
    const int mouseDisplay = displays.empty() ? 0 : InputManager::instance().getMouseActiveDisplayIndex(displays);

    Options options;
    // An option with no argNames is a switch; a non-empty defaultValue supplies the value when the
    // option is absent, as for -i, -d and -s.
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
    add("i", "input", "Input file", {"FILE"}, defaultInputFile);
    add("d", "display", "Display index or name, e.g. 0 or \"LG\"", {"DISPLAY"},
        std::to_string(mouseDisplay).c_str());
    add("D", "displays", "List displays (and exit)");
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
    add("e", "record", "Record demo to images or a video (also mute audio, disable vsync, skip dialog)",
        {"RESW", "RESH"});
    add("E", "recordformat",
        "Record format: \"Png\", \"Bmp\", \"Tga\" (images) or \"Mp4\", \"Mkv\" (one video with the music) "
        "(default: \"Png\")",
        {"FORMAT"});
    add("P", "videopreset",
        "Mp4 encoding speed: \"Normal\" or \"Draft\" (under half the encoder's time, for a file about twice as "
        "large) (default: \"Normal\")",
        {"PRESET"});
    add("p", "playmode", "Override debug play mode: \"Production\" or \"Development\"", {"MODE"});
    add("b", "debugmode", "Override debug mode: \"Editor\", \"TimeControls\" or \"Fullscreen\"", {"MODE"});
    add("r", "playbackrange",
        "Override playback range in seconds: \"START\" or \"START:END\" (END defaults to the demo end)",
        {"START[:END]"});
    add("y", "overwrite", "Remove the frames or the video an earlier recording left in the record directory first");
    add("O", "recorddir",
        "Directory to write recorded frames or the video to (default: \"record/\"; relative to the working directory, not to "
        "the program's directory that data/ is read from)",
        {"DIR"});
    add("C", "check",
        "Check the demo: load it, make every part offscreen, compile every shader and read every file it names; "
        "list every mistake found (exit 1) or none (exit 0), and play nothing");
    add("v", "verbose", "With --check: also the INFO lines of the load (the drivers, the options, each part made)");
    add("h", "help", "This help (and exit)");

    // Built before parsing so each error line below can be printed after it.
    helpText = HelpFormatter().generateString(programName, options).c_str();
    if (!helpFooter.isEmpty()) {
        // The footer as one more line of the list, before its closing empty line.
        while (!helpText.empty() && helpText.back() == '\n') {
            helpText.pop_back();
        }
        // E.g. a help ending "...\n\n" becomes "...\n<footer>\n", and the line below adds the
        // closing empty line.
        helpText += '\n' + std::string(helpFooter.c_str()) + '\n';
    }
    helpText += '\n';
    // Reports the line and returns false, so `return fail(...)` both prints and ends processing.
    const auto fail = [this](const std::string& line) {
        printCommandLineError(line);
        return false;
    };
    // Gives lines like "Error: Invalid argument for --display: LG", with an optional hint after
    // the value.
    const auto invalid = [&fail](const char* longOpt, const UString& value, const char* hint = "") {
        return fail(std::string("Error: Invalid argument for --") + longOpt + ": " + value.c_str() + hint);
    };

    // [parse]
    std::string utf8Error;
    // Run first, because findArgumentError and the parser measure and cut arguments by code
    // points, which needs valid UTF-8.
    if (!checkUtf8(args, utf8Error)) {
        return fail("Error: " + utf8Error);
    }
    Vector2i recordSize(0, 0);
    // The pre-check names the first bad argument itself, before the parser would ignore or refuse
    // it.
    const std::string argumentError = findArgumentError(options, args, recordSize);
    if (!argumentError.empty()) {
        return fail(argumentError);
    }
    CommandLineParser parser;
    try {
        // Whatever the pre-check let through that the parser still refuses is reported with the
        // parser's message.
        parser.parse(options, args);
    } catch (const IllegalFormatException& e) {
        return fail("Error: " + e.getMessage());
    }
    // The first value of an option; only called for options that were given or have a default.
    const auto value = [&parser](const char* longOpt) { return parser.getOptionValues(longOpt).at(0); };
    if (displays.empty()) {
        // Only the help was asked for (see readCommandLine).
        std::cout << helpText << std::flush;
        return false;
    }
    // Both together are refused outright rather than one taking precedence.
    if (parser.hasOption("check") && parser.hasOption("record")) {
        return fail("Error: --check and --record exclude each other (a check records nothing)");
    }
    if (parser.hasOption("verbose") && !parser.hasOption("check")) {
        return fail("Error: --verbose applies to --check only (the other runs show every line)");
    }

    // [input, display, window mode]
    inputFile = resolveInputFile(value("input"));

    const UString displayText = value("display");
    // An index first, then a name: "0" picks the first display, "LG" asks Display::getDisplay.
    const int displayIndex = readIndex(displayText, displays.size());
    if (displayIndex >= 0) {
        display = &displays[static_cast<std::size_t>(displayIndex)];
    } else {
        const std::vector<Display> found = Display::getDisplay(displayText);
        // The found display only supplies an index, checked against this list; the pointer is
        // taken into this object's own list, which outlives the local result.
        if (found.empty() || found.front().index >= displays.size()) {
            return invalid("display", displayText);
        }
        display = &displays[found.front().index];
    }

    // Full screen unless -w is given.
    fullscreen = !parser.hasOption("window");

    const uint32_t n = display->index;
    // Fills the mode lists for the chosen display and clears displayMode, which is picked below.
    queryModeLists(3);

    // [display mode, refresh rate, downscale ratio]
    if (parser.hasOption("displaymode") && !fullscreen) {
        // -m applies only in windowed mode: by index into the windowed list, else its text is
        // turned into a mode and matched. Without -m, or in full screen, the desktop mode is
        // sought in the current list, falling back to the first full-screen mode even when
        // windowed.
        const UString modeText = value("displaymode");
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
    if (displayMode != nullptr) {
        // The refresh rate follows the chosen mode; with no mode it stays null from
        // queryModeLists.
        findRefreshRate(RefreshRate(displayMode->refreshRate));
    }

    const UString ratioText = value("downscale");
    downscaleRatio = nullptr;
    try {
        // Malformed text makes the constructor throw, and well-formed text missing from the list
        // gives null: both end as an invalid --downscale.
        downscaleRatio = RenderDownscaleRatio::findIdenticalFromList(RenderDownscaleRatio(ratioText), downscaleRatios);
    } catch (const IllegalFormatException&) {
        return invalid("downscale", ratioText);
    }
    if (downscaleRatio == nullptr) {
        return invalid("downscale", ratioText);
    }

    // [audio device]
    audioDevices = AudioManagerDemoBass::instance().getAudioDevices();
    // Chosen by index, then by exact name; without -a the device marked default is taken, and it
    // stays null when none is marked.
    audioDevice = nullptr;
    if (parser.hasOption("audio")) {
        const UString deviceText = value("audio");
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

    // --check mutes the audio and skips the dialog.
    check = parser.hasOption("check");
    if (check) {
        muteAudio = true;
        showDialog = false;
    }

    record = false;
    // --record forces vsync off, mute and no dialog, and takes the size findArgumentError already
    // checked; record is settled here, before --playbackrange, whose checks depend on it.
    if (parser.hasOption("record") && !check) {
        // The size was checked with the other arguments.
        vsync = false;
        muteAudio = true;
        record = true;
        showDialog = false;
        recordResolution = recordSize;
    }

    if (parser.hasOption("recordformat")) {
        const UString format = value("recordformat");
        // The video format is cleared first: a video name sets it, an image name sets recordFormat
        // and leaves it Unset, which logChoices reads as an image recording.
        recordVideoFormat = VideoFileFormat::Unset;
        if (format == "Mp4") {
            recordVideoFormat = VideoFileFormat::Mp4;
        } else if (format == "Mkv") {
            recordVideoFormat = VideoFileFormat::Mkv;
        } else if (format == "Png") {
            recordFormat = ImageSaveFormat::Png;
        } else if (format == "Bmp") {
            recordFormat = ImageSaveFormat::Bmp;
        } else if (format == "Tga") {
            recordFormat = ImageSaveFormat::Tga;
        } else {
            recordFormat = ImageSaveFormat::Unset;
            return invalid("recordformat", format);
        }
    }
    // Mkv has a smallest size; the suggestion raises each side that is too small to its minimum
    // and keeps the other.
    if (record && recordVideoFormat == VideoFileFormat::Mkv &&
        !videoFileTakesSize(recordVideoFormat, recordResolution)) {
        const Vector2i& size = recordResolution;
        return fail("Error: invalid --record size '" + std::to_string(size.x) + " " + std::to_string(size.y) +
                    "' for Mkv (FFV1 needs at least " + std::to_string(videoFileSmallestMkvWidth) + "x" +
                    std::to_string(videoFileSmallestMkvHeight) + ": use '" +
                    std::to_string(std::max(size.x, videoFileSmallestMkvWidth)) + " " +
                    std::to_string(std::max(size.y, videoFileSmallestMkvHeight)) + "')");
    }
    if (parser.hasOption("videopreset")) {
        const UString preset = value("videopreset");
        // The preset text is checked before the format, so a bad preset is named even without -E
        // Mp4.
        if (!videoPresetFromString(preset, recordVideoPreset)) {
            return invalid("videopreset", preset, " (use Normal or Draft)");
        }
        if (recordVideoFormat != VideoFileFormat::Mp4) {
            return fail("Error: --videopreset applies to Mp4 recordings only (add -E Mp4)");
        }
    }
    // A size videoFileTakesSize refuses is offered the nearest even sizes: 641 481 suggests '640
    // 480' or '642 482', 640 481 suggests '640 480' or '640 482', and 1 1 gives '2 2' both ways,
    // so only one is offered.
    if (record && !videoFileTakesSize(recordVideoFormat, recordResolution)) {
        // yuv420p keeps one colour sample per 2x2 pixels; the nearest sizes that have whole ones.
        const auto below = [](int side) { return side > 1 ? side - side % 2 : 2; };
        const auto above = [](int side) { return side + side % 2; };
        const Vector2i& size = recordResolution;
        const std::string smaller = std::to_string(below(size.x)) + " " + std::to_string(below(size.y));
        const std::string larger = std::to_string(above(size.x)) + " " + std::to_string(above(size.y));
        return fail("Error: invalid --record size '" + std::to_string(size.x) + " " + std::to_string(size.y) +
                    "' for " + videoFileFormatToString(recordVideoFormat).c_str() +
                    " (H.264 in yuv420p needs even sides: use '" + smaller +
                    (smaller == larger ? "'" : "' or '" + larger + "'") + ")");
    }

    // [overrides and folder]
    if (parser.hasOption("playmode")) {
        const UString mode = value("playmode");
        // Exact, case-sensitive names; any other text leaves the override Unset and fails, as with
        // --debugmode below.
        if (mode == "Production") {
            playModeOverride = PlayMode::Production;
        } else if (mode == "Development") {
            playModeOverride = PlayMode::Development;
        } else {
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
            debugModeOverride = DebugMode::Unset;
            return invalid("debugmode", mode, " (use Editor, TimeControls or Fullscreen)");
        }
    }

    if (parser.hasOption("playbackrange")) {
        const UString range = value("playbackrange");
        const std::string text = range.c_str();
        // E.g. "10" gives start 10 and end -1, "10:20" gives 10 and 20, "10:" keeps end -1, and
        // ":5" fails on the empty start; without a colon substr(0, npos) is the whole text.
        const std::size_t colon = text.find(':');
        bool ok = readRangeSeconds(text.substr(0, colon), playbackRangeStart);
        // -1 marks an end not given, that is the demo's end.
        playbackRangeEnd = -1.0;
        if (ok && colon != std::string::npos && colon + 1 < text.size()) {
            ok = readRangeSeconds(text.substr(colon + 1), playbackRangeEnd);
        }
        if (!ok) {
            playbackRangeStart = -1.0;
            return invalid("playbackrange", range, " (use START or START:END in seconds)");
        }
        // Kept for checkPlaybackRange's messages, here and in loadAndChoose.
        playbackRangeText = text;
        // "10:5" and "10:10" go through checkPlaybackRange: an error under --record, else a
        // warning and no range.
        if (playbackRangeEnd >= 0.0 && playbackRangeEnd <= playbackRangeStart &&
            !checkPlaybackRange(playbackRangeEnd < playbackRangeStart ? " (the end is before the start)"
                                                                      : " (the range is empty)")) {
            return false;
        }
    }
    overwrite = parser.hasOption("overwrite");

    if (parser.hasOption("recorddir")) {
        // A trailing slash is added when missing.
        recordPath = File::addSlashToPathIfNeeded(value("recorddir"));
    }

    // [listings and help]
    bool result = true;
    std::ostream& out = Logger::instance().getOut();
    // Each listing asked for is printed, and any of them, or -h, makes the result false so nothing
    // is loaded; the help comes last.
    if (parser.hasOption("displays")) {
        LOG_INFO("halix-tavorin", "Found " << displays.size() << " displays!");
        for (const Display& entry : displays) {
            // Each display with its desktop mode.
            out << "  " << entry.toString().c_str() << ": " << DisplayMode::getDesktopMode(entry.index).toString().c_str()
                << '\n';
        }
        out << std::flush;
        result = false;
    }
    if (parser.hasOption("displaymodes")) {
        // The list of the chosen window mode, numbered so an index from the windowed listing can
        // be given to -m.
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
            out << "  " << i << ": " << audioDevices[i].name.c_str() << '\n';
        }
        out << std::flush;
        result = false;
    }
    if (parser.hasOption("help")) {
        std::cout << helpText << std::flush;
        result = false;
    }
    return result;
}

// [SECTION] choices log

void TavorinSetupDialog::logChoices(const char* heading, bool withRecording) const
{
    // Missing choices show as "null"; the recording block goes in only when asked and --record is
    // on, naming the video format when one is set, else the image format.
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
        out << "  Record format: "
            << (recordVideoFormat != VideoFileFormat::Unset ? videoFileFormatToString(recordVideoFormat)
                                                             : imageSaveFormatToString(recordFormat))
                   .c_str()
            << '\n';
        if (recordVideoFormat == VideoFileFormat::Mp4) {
            out << "  Video preset: " << videoPresetToString(recordVideoPreset).c_str() << '\n';
        }
        out << "  Record path: " << recordPath.c_str() << '\n';
    }
    out << std::flush;
}

// [SECTION] setup window

namespace {

constexpr uint8_t windowResized = 5;
constexpr uint8_t windowCloseRequest = 15;
constexpr uint32_t keyEscape = 27;
constexpr uint32_t windowFlagHidden = 8;

} // namespace

bool TavorinSetupDialog::runDialog()
{
    // The dialog's look comes from the loaded demo's settings, so the demo is loaded before the
    // dialog opens.
    const TavorinSetupDialogSettings& look = settings.setupDialog;
    InputManager::instance().create();
    // The window goes on the display under the mouse, or on display 0 when that index is outside
    // the list.
    const auto displayIndex = static_cast<std::size_t>(InputManager::instance().getMouseActiveDisplayIndex(displays));
    const Display& windowDisplay = displays.at(displayIndex < displays.size() ? displayIndex : 0);
    // A base height, grown below for the larger font and for the logo.
    windowSize.y = 200;

    const DisplayMode currentMode = windowDisplay.getCurrentMode();
    const DisplayMode windowMode(windowSize, currentMode.displayIndex, currentMode.refreshRate, 1.0f, PixelFormat(),
                                 1, {});
    const ContextSettings contextSettings(3, 3, MultisampleAntialiasLevel::MsaaOff(), 24, 8, false);
    // Created hidden and shown only once its size and position are final.
    WindowOpengl window("TavorinSetupDialog", windowMode, windowDisplay.index, look.windowTitle, windowFlagHidden,
                        RenderDownscaleRatio::Disabled(), AspectRatio(0.0f, UString()),
                        PixelAspectRatio(1.0f, UString("1:1")), contextSettings, SwapInterval(-1), Vector2i(0, 0));
    // The ImGui context and the logo belong to the window's OpenGL context: released while it is
    // still open (the window closes after them), also when a font or logo fails to load.
    struct Release {
        TavorinSetupDialog& dialog;
        ~Release()
        {
            dialog.logoTexture.reset();
            dialog.imguiHelper.destroy();
            dialog.fontDefault = nullptr;
            dialog.fontLarge = nullptr;
        }
    } release{*this};

    Align center;
    center.horizontal = AlignHorizontal::Center;
    center.vertical = AlignVertical::Center;
    // Run after each growth: apply the size, let the window update for it, and center it again.
    const auto resizeAndCenter = [&]() {
        window.setWindowSize(windowSize);
        window.onResize();
        window.setPositionAlignedOnDisplay(windowDisplay, center);
    };
    window.setPositionAlignedOnDisplay(windowDisplay, center);

    imguiHelper.create(window, false);
    ImGui::SetCurrentContext(imguiHelper.getContext());
    // A copy of the configured style is applied to the new ImGui context.
    ImGuiStyleHalix style = look.style;
    style.applyStyleToImGui();
    // An open combo list covers the widgets below it: a see-through one (the dark theme's popups
    // are 94 % opaque) mixes their text into its items.
    ImGui::GetStyle().Colors[ImGuiCol_PopupBg].w = 1.0f;

    // A missing font file throws FileNotFoundException; a file ImGui cannot read is logged with
    // its error and thrown as IllegalFormatException.
    if (!look.fontFileName.isEmpty()) {
        const UString path = settings.paths.pathGuiFonts() + look.fontFileName;
        if (!File::exists(path)) {
            throw FileNotFoundException("halix-tavorin", "Cannot find TTF font file for Tavorin Setup Dialog",
                                        __PRETTY_FUNCTION__, __FILE__, __LINE__, path.c_str());
        }
        std::string error;
        fontDefault = imguiHelper.addFont(path, 18.0f, error);
        // The large font is only tried when the default one loaded.
        fontLarge = fontDefault != nullptr ? imguiHelper.addFont(path, 28.0f, error) : nullptr;
        if (fontDefault == nullptr || fontLarge == nullptr) {
            LOG_ERROR("halix-tavorin", "Cannot use font file \"" << path.c_str() << "\": " << error);
            throw IllegalFormatException("halix-tavorin", "Cannot read TTF font file for Tavorin Setup Dialog",
                                         __PRETTY_FUNCTION__, __FILE__, __LINE__, path.c_str());
        }
        // Room for the buttons drawn in the larger font.
        windowSize.y += 50;
        resizeAndCenter();
    }

    Opengl::printInfo(false);
    window.makeActive();
    // The window's context is made current and cleared to black once before the logo loads.
    Render::clearScreen(ColorGenerator::getColor(ColorRgb(0)), true, true);
    window.swapScreenBuffer();

    if (!look.logoFileName.isEmpty()) {
        const TextureParameters parameters(UString("texture"), TexturePixelFormat::Rgba, MinFilter::Linear,
                                           MagFilter::Linear, WrapStyle::ClampToEdge, WrapStyle::ClampToEdge, false);
        // Kept in logoTexture for runSetupGui and released by Release above when runDialog ends.
        logoTexture = std::make_unique<Texture>();
        logoTexture->createFromFile(window, settings.paths.pathJsons() + look.logoFileName, parameters,
                                    TexturePixelFormat::Auto, false, AspectRatio(0.0f, UString()));
        const Vector2f image = logoTexture->getResolutionf();
        // The logo fills the window's width less logoInset and keeps the image's proportions: with
        // a 500-pixel width, an inset of 40 and a 920x300 image it is drawn 460x150, and the
        // window grows by 170.
        logoSize.x = static_cast<float>(windowSize.x) - logoInset;
        logoSize.y = logoSize.x * image.y / image.x;
        windowSize.y += static_cast<int>(logoSize.y) + 20;
        resizeAndCenter();
    }

    ImGui::GetIO().ConfigNavCursorVisibleAlways = true;
    window.show();

    // Paced at the window mode's refresh rate.
    FrameTimer frameTimer(static_cast<double>(windowMode.refreshRate), Timestamp::seconds(0.5));
    bool quitted = false;
    bool continueStart = false;
    bool result = false;
    bool open = true;
    while (open) {
        frameTimer.update();
        const FrameTimestamp timestamp(frameTimer.getUpdateFrame(), frameTimer.getRenderFrame(), frameTimer.getDt(),
                                       frameTimer.getElapsed(), frameTimer.getTargetDt(),
                                       frameTimer.getLastAverageDt());
        Event event;
        while (window.pollEvent(event)) {
            // Quit, a close request or Escape ends the dialog with false, as the quit button does;
            // the break leaves the remaining events of that frame unhandled.
            const bool closes = event.type == Event::Quit ||
                                (event.type == Event::Window && event.window.kind == windowCloseRequest) ||
                                (event.type == Event::Keyboard && event.keyboard.kind == 1 &&
                                 event.keyboard.key == keyEscape);
            if (closes) {
                open = false;
                result = false;
                break;
            }
            if (event.type == Event::Window && event.window.kind == windowResized) {
                window.onResize();
            }
            // Every event that did not close the dialog, resizes included, is passed to ImGui.
            imguiHelper.handleEvent(window, timestamp, event);
        }
        if (!open) {
            break;
        }
        window.makeActive();
        imguiHelper.newFrame(window, timestamp, false);
        glDisable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // The widgets are laid out before the clear; ImGui only draws in render() below, so the
        // widgets land over the background colour.
        runSetupGui(quitted, continueStart, look);
        Render::clearScreen(look.backgroundColor, true, true);
        imguiHelper.render(window, window.getDrawableViewporti());
        // An optional frameHook sees each finished frame before it is swapped.
        if (frameHook) {
            frameHook(window);
        }
        window.swapScreenBuffer();
        frameTimer.addRenderFrame();
        // A button press ends the loop after that frame is shown: Start gives true, the quit
        // button false.
        if (quitted) {
            result = continueStart;
            break;
        }
    }
    return result;
}

// [SECTION] setup widgets

void TavorinSetupDialog::runSetupGui(bool& quitted, bool& continueStart, const TavorinSetupDialogSettings& look)
{
    const float width = static_cast<float>(windowSize.x);
    const float itemWidth = 0.65f * width;
    const ImGuiIO& io = ImGui::GetIO();

    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_None, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize, ImGuiCond_None);
    // Wider side padding when the large font loaded.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, fontLarge != nullptr ? ImVec2(22.0f, 0.0f) : ImVec2(15.0f, 0.0f));
    // No title bar, so no close box: the flag is never cleared.
    bool windowOpen = true;
    ImGui::Begin("Setup Dialog", &windowOpen,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);

    // The logo, when loaded, is centered horizontally on its own line.
    if (logoTexture) {
        ImGui::NewLine();
        ImGui::SetCursorPos(ImVec2((width - logoSize.x) * 0.5f, ImGui::GetCursorPosY()));
        ImGui::Image(ImTextureRef(static_cast<ImTextureID>(logoTexture->getHandle())), ImVec2(logoSize.x, logoSize.y),
                     ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f));
    }
    ImGui::NewLine();

    ImGui::PushItemWidth(itemWidth);
    if (ImGui::BeginCombo("Display", display != nullptr ? display->toString().c_str() : "")) {
        for (Display& entry : displays) {
            const bool selected = &entry == display;
            // Picking the shown display again does nothing; another display rebuilds its mode
            // lists and takes its desktop mode or the first full-screen mode, with the matching
            // refresh rate.
            if (ImGui::Selectable(entry.toString().c_str(), selected) && !selected) {
                display = &entry;
                const uint32_t n = display->index;
                queryModeLists(7);
                if (!findDisplayMode(DisplayMode::getDesktopMode(n), false)) {
                    displayMode = displayModesFullscreen.empty() ? nullptr : &displayModesFullscreen.front();
                }
                if (displayMode != nullptr) {
                    findRefreshRate(RefreshRate(displayMode->refreshRate));
                }
            }
            if (selected) {
                ImGui::SetItemDefaultFocus();
            }
        }
        ImGui::EndCombo();
    }

    // Each ratio is shown as the size it renders at for the chosen mode; with no mode that size is
    // 0x0.
    const Vector2i modeResolution = displayMode != nullptr ? displayMode->resolution : Vector2i(0, 0);
    const UString ratioPreview =
        downscaleRatio != nullptr ? downscaleRatio->toStringRenderAtResolution(modeResolution) : UString();
    if (ImGui::BeginCombo("Resolution", ratioPreview.c_str())) {
        for (RenderDownscaleRatio& entry : downscaleRatios) {
            const bool selected = &entry == downscaleRatio;
            if (ImGui::Selectable(entry.toStringRenderAtResolution(modeResolution).c_str(), selected)) {
                downscaleRatio = &entry;
            }
            if (selected) {
                ImGui::SetItemDefaultFocus();
            }
        }
        ImGui::EndCombo();
    }

    // Checkbox is true only on the frame it toggles fullscreen; the refresh rate then follows the
    // desktop mode even when the fallback mode was taken.
    if (ImGui::Checkbox("Fullscreen", &fullscreen) && display != nullptr) {
        // The desktop mode in the list of the new window mode, else the first full-screen mode.
        const DisplayMode desktop = DisplayMode::getDesktopMode(display->index);
        if (!findDisplayMode(desktop, false)) {
            displayMode = displayModesFullscreen.empty() ? nullptr : &displayModesFullscreen.front();
        }
        findRefreshRate(RefreshRate(desktop.refreshRate));
    }
    ImGui::SameLine();
    ImGui::Checkbox("Vertical Sync", &vsync);

    // The window-size list shows only in windowed mode, and entries carrying flag bits 2 or 4 are
    // left out of it.
    if (!fullscreen) {
        if (ImGui::BeginCombo("Window size##Window2", displayMode != nullptr ? displayMode->toString().c_str() : "")) {
            for (DisplayMode& entry : displayModesWindowed) {
                if ((entry.flags & (2 | 4)) != 0) {
                    continue;
                }
                const bool selected = &entry == displayMode;
                if (ImGui::Selectable(entry.toString().c_str(), selected)) {
                    displayMode = &entry;
                }
                if (selected) {
                    ImGui::SetItemDefaultFocus();
                }
            }
            ImGui::EndCombo();
        }
    }

    // The text after ## is hidden but still gives the combo its ImGui ID.
    if (ImGui::BeginCombo("##Audio", audioDevice != nullptr ? audioDevice->name.c_str() : "")) {
        for (AudioDevice& entry : audioDevices) {
            const bool selected = &entry == audioDevice;
            if (ImGui::Selectable(entry.name.c_str(), selected)) {
                audioDevice = &entry;
            }
            if (selected) {
                ImGui::SetItemDefaultFocus();
            }
        }
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::Checkbox("Mute", &muteAudio);
    ImGui::PopItemWidth();

    ImGui::NewLine();
    if (fontLarge != nullptr) {
        ImGui::PushFont(fontLarge, fontLarge->LegacySize);
    }
    // Start ends the dialog with true once this frame is shown; the quit button below ends it with
    // false.
    if (ImGui::Button(look.startButtonText.c_str(), ImVec2(175.0f, 0.0f))) {
        quitted = true;
        continueStart = true;
    }
    // Keyboard and gamepad navigation start on the start button.
    ImGui::SetItemDefaultFocus();
    ImGui::SameLine();
    if (ImGui::Button(look.quitButtonText.c_str(), ImVec2(175.0f, 0.0f))) {
        quitted = true;
        continueStart = false;
    }
    if (fontLarge != nullptr) {
        ImGui::PopFont();
    }
    ImGui::End();
    ImGui::PopStyleVar();
}

} // namespace Halix
