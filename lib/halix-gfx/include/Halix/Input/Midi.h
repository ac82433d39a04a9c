#pragma once

#include <Halix/Window/GfxExport.h>

namespace Halix {

// MIDI devices. This build has no MIDI back end: printMidiDevices reports
// "MIDI: no devices (not supported in this build)" and every other operation does nothing.
class HALIX_GFX_API Midi
{
public:
    void printMidiDevices();
    void createAll();
    void printInitializedInputDevices();
    void printInitializedOutputDevices();
    void destroy();
};

} // namespace Halix
