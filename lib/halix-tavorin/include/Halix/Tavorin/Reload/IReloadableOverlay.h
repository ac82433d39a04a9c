#pragma once

#include <Halix/Tavorin/TavorinExport.h>

namespace Halix {

class DemoPart;
class IWindowOpengl;

// What live reload needs of the editor overlay: building it again when a file it read changes, and
// its selected part, which follows a part that is made again. The overlay implements it, so that
// the reloader does not depend on the editor.
class HALIX_TAVORIN_API IReloadableOverlay {
public:
    virtual ~IReloadableOverlay() = default;

    virtual bool isCreated() const = 0;
    // Builds a new overlay from its files and takes it over; when that fails this one stays as it
    // is and the failure passes on.
    virtual void recreate(IWindowOpengl& window) = 0;
    virtual DemoPart* getSelectedDemoPart() const = 0;
    virtual void setSelectedDemoPart(DemoPart* part) = 0;
};

} // namespace Halix
