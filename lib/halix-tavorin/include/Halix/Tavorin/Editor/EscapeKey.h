#pragma once

#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>

namespace Halix {

struct Event;

// What the Escape key does in the player: one press acts once (its release and the repeats of a
// held key do nothing: a release would open again the question the press just closed). A press
// with the quit question, a menu or a dialog open only closes them; otherwise it asks about
// unsaved edits, and without them quits.
class HALIX_TAVORIN_API EscapeKey
{
public:
    enum class Action : std::uint8_t
    {
        None,
        // Close the menus, popups and dialogs (the quit question's Cancel).
        Close,
        // Ask "Save", "Discard" or "Cancel" before quitting.
        Ask,
        Quit
    };

    // The overlay as the key finds it. Without an overlay (a recording) everything is false.
    struct Overlay
    {
        // The quit question is open or about to open.
        bool question = false;
        // A menu or popup is open.
        bool menu = false;
        // A dialog is open or about to open.
        bool dialog = false;
        bool unsavedEdits = false;
    };

    // A key event of Escape: its press, release or a repeat.
    static bool isEscape(const Event& event);
    // What `event` does with the overlay in the state given; None for anything but an Escape press.
    static Action decide(const Event& event, const Overlay& overlay);
    // What a press does.
    static Action decidePress(const Overlay& overlay);
};

} // namespace Halix
