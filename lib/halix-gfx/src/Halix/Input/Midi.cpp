/*
 * MIDI entry points: printMidiDevices only logs that no devices are available, and the other calls
 * do nothing.
 */
#include <Halix/Input/Midi.h>

#include <Halix/System/Logger.h>

namespace Halix {

void Midi::printMidiDevices()
{
    LOG_INFO("halix-3d", "MIDI: no devices (not supported in this build)");
}

void Midi::createAll() {}

void Midi::printInitializedInputDevices() {}

void Midi::printInitializedOutputDevices() {}

void Midi::destroy() {}

} // namespace Halix
