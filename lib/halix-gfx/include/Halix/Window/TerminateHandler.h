#pragma once

#include <Halix/System/UString.h>
#include <Halix/Window/GfxExport.h>

namespace Halix {

// Installs the process's terminate handler. On termination it writes `text`, the text of the
// exception in flight and the stack trace once, to standard error, then shows a message box (only
// when HALIX_NO_MSGBOX is not "1" and the video driver is interactive: x11, or wayland with a
// display), then aborts. Installing again replaces the text.
HALIX_GFX_API void setTerminateHandlerWindowOpengl(const UString& text);

// Shows an error box under the same conditions as the terminate handler's: HALIX_NO_MSGBOX is not
// "1" and the video driver shows windows to a user. Nothing otherwise.
HALIX_GFX_API void showErrorMessageBoxWhenSeen(const UString& title, const UString& text);

} // namespace Halix
