#pragma once

#include <Halix/System/BaseExport.h>

namespace Halix {

// The process's count of open loggers. Every library holds a Logger of its own (see Logger.h), but
// a run shows one "Logging started" line, written by the first logger to open, and one "Logging
// ended" line, written by the last one to close. The count lives here, in libhalix-base, which
// every library that logs links, so all their loggers share it.
class HALIX_BASE_API LogBanner {
public:
    // Counts a logger in; true for the first one of the process (or the first after all closed).
    static bool open();
    // Counts a logger out; true when it was the last one open.
    static bool close();

    // Whether INFO lines, the undecorated text written with them and the banners are shown (they
    // are by default). A program that only reports findings (a check of a demo) hides them for
    // the whole process, every library's logger at once; ERROR and WARNING lines always show.
    static void setInfoShown(bool shown);
    static bool isInfoShown();

    // The ERROR and WARNING lines the process's loggers have written, counted as they are written.
    static void countError();
    static void countWarning();
    static unsigned getErrorCount();
    static unsigned getWarningCount();
};

} // namespace Halix
