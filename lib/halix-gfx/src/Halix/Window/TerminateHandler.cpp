/*
 * Installs a terminate handler that prints a text given by the caller, the active exception and a
 * stack trace to standard error. It shows the text and exception in a message box when a window
 * could be seen, then aborts.
 */
#include <Halix/Window/TerminateHandler.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/Stacktrace.h>

#include "platform/sdl3/sdl3_platform.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace Halix {

namespace {

std::string& terminateText()
{
    static std::string text;
    return text;
}

// Rethrows the active exception to sort it by type; the first handler that matches supplies the
// text.
std::string activeExceptionText()
{
    const std::exception_ptr active = std::current_exception();
    if (!active) {
        return "No active exception";
    }
    try {
        std::rethrow_exception(active);
    } catch (const ExceptionInterface& exception) {
        return exception.toString();
    } catch (const std::exception& exception) {
        return std::string("std::exception: ") + exception.what();
    } catch (...) {
        return "Unknown exception";
    }
}

// HALIX_NO_MSGBOX set to exactly "1" turns the boxes off; otherwise a box needs a video driver
// whose windows can be seen.
bool isMessageBoxWanted()
{
    const char* noBox = std::getenv("HALIX_NO_MSGBOX");
    if (noBox != nullptr && std::strcmp(noBox, "1") == 0) {
        return false;
    }
    return Sdl3::isInteractiveVideoDriver();
}

[[noreturn]] void onTerminate()
{
    const std::string& text = terminateText();
    const std::string exceptionText = activeExceptionText();
    const std::string stack = getStacktrace(true).c_str();
    // Once, on standard error: the log is standard output, often the same terminal.
    std::cout << std::flush;
    std::cerr << text << '\n' << exceptionText << '\n' << stack << std::endl;
    if (isMessageBoxWanted()) {
        Sdl3::showErrorMessageBox(text.c_str(), exceptionText.c_str());
    }
    std::abort();
}

} // namespace

void showErrorMessageBoxWhenSeen(const UString& title, const UString& text)
{
    if (isMessageBoxWanted()) {
        Sdl3::showErrorMessageBox(title.c_str(), text.c_str());
    }
}

void setTerminateHandlerWindowOpengl(const UString& text)
{
    // The text is copied into static storage, so onTerminate needs no live object.
    terminateText() = text.c_str();
    std::set_terminate(&onTerminate);
}

} // namespace Halix
