/*
 * Decides what Escape does in the editor. Only a fresh press counts. An open question, menu or
 * dialog is closed first; otherwise unsaved edits ask before quitting.
 */
#include <Halix/Tavorin/Editor/EscapeKey.h>

#include <Halix/Window/Event.h>

namespace Halix {

namespace {

constexpr uint8_t keyboardKey = 1;
constexpr KeyCode keyEscape = 27;

} // namespace

bool EscapeKey::isEscape(const Event& event)
{
    return event.type == Event::Keyboard && event.keyboard.kind == keyboardKey && event.keyboard.key == keyEscape;
}

EscapeKey::Action EscapeKey::decide(const Event& event, const Overlay& overlay)
{
    if (!isEscape(event) || !event.keyboard.pressed || event.keyboard.repeat) {
        return Action::None;
    }
    return decidePress(overlay);
}

EscapeKey::Action EscapeKey::decidePress(const Overlay& overlay)
{
    if (overlay.question || overlay.menu || overlay.dialog) {
        return Action::Close;
    }
    return overlay.unsavedEdits ? Action::Ask : Action::Quit;
}

} // namespace Halix
