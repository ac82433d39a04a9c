#pragma once

#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

// The player: runs the setup dialog on the command line, opens the demo window, plays the demo
// `defaultDemoFile` (or the one the command line names) until it quits, optionally recording every
// frame, and shuts everything down. Returns 0; a recording returns 1 when its folder cannot be used
// or a frame cannot be saved, and 128 + the signal when SIGINT or SIGTERM ended it early
// (FrameRecorder). Other failures travel as exceptions to the terminate handler it installs
// ("Tavorin crashed!").
HALIX_TAVORIN_API int tavorin_main(int argc, char** argv, const UString& defaultDemoFile, const UString& appName,
                                   const UString& windowTitle);

// A platform hook for consoles that are not attached to the process; nothing to do on Linux.
HALIX_TAVORIN_API void redirectToExistingConsole();

} // namespace Halix
