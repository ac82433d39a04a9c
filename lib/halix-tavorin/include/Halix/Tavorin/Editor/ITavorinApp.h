#pragma once

#include <Halix/Audio/AudioDevice.h>
#include <Halix/Image/Image.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>
#include <Halix/Window/IProgramOpengl.h>

namespace Halix {

class DemoPlayerSettings;

// The running demo as the main loop and the editor overlay see it: a program object with the
// audio hand-over, the loaded demo description and frame saving.
class HALIX_TAVORIN_API ITavorinApp : public IProgramOpengl {
public:
    ~ITavorinApp() override = default;

    // Before create: the chosen output device and whether to start muted.
    virtual void preCreate(const AudioDevice& audioDevice, bool mute) = 0;
    virtual UString getSourceJsonFileName() const = 0;
    // Never null after construction.
    virtual const DemoPlayerSettings* getDemoPlayerSettings() const = 0;
    // The last rendered (post-processed) frame, without the overlay; false when nothing could be saved.
    virtual bool saveRenderFboToFile(const UString& fileName, const ImageSaveFormat& format) const = 0;
    // A quit event, the window's close button or (`escape`) the Escape key: the application may
    // first close an open menu or ask about unsaved edits instead of quitting.
    virtual void requestQuit(bool escape)
    {
        static_cast<void>(escape);
        quit();
    }
};

} // namespace Halix
