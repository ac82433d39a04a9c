#pragma once

#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

// The player: runs the setup dialog on the command line, opens the demo window, plays the demo
// `defaultDemoFile` (or the one the command line names) until it quits, optionally recording every
// frame, and shuts everything down. Returns 0 when done (also after the help, a listing or the
// setup window's cancel); 2 for a command-line error (the help and one "Error: " line naming the
// argument, on standard error; a --record size beyond the context's texture limit and, with
// --record, a reversed, empty or past-the-end --playbackrange included); 1 when a file, format,
// parameter, I/O or unknown-part-type error of the base family ends the run (one "Error: <type>:
// <message> [<resources>]" line on standard error, no message box), or when a recording's folder
// cannot be used or holds an earlier recording's frames (without --overwrite), or a frame cannot
// be saved; 130 when the user ended a recording early (quit event, window closed, Escape); 128 +
// the signal when SIGINT, SIGTERM or SIGHUP came, at any moment of the run (InterruptSignals, installed
// first: a run that does not end by itself is ended within two seconds). A run that ends with any
// code but 0, and a check, write their last line before the teardown, which then takes at most two
// seconds (InterruptSignals::boundTheTeardown). Any other failure travels to the terminate handler
// it installs ("Tavorin crashed!"). `helpFooter`, when not empty, is
// printed after the help text.
HALIX_TAVORIN_API int tavorin_main(int argc, char** argv, const UString& defaultDemoFile, const UString& appName,
                                   const UString& windowTitle, const UString& helpFooter = UString());

// A platform hook for consoles that are not attached to the process; nothing to do on Linux.
HALIX_TAVORIN_API void redirectToExistingConsole();

} // namespace Halix
