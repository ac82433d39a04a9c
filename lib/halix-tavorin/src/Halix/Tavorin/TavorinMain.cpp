#include <Halix/Tavorin/TavorinMain.h>

#include <Halix/System/Logger.h>

#include <string>

namespace Halix {

int tavorin_main(int argc, char** argv, const UString& defaultDemoFile, const UString& appName,
                 const UString& windowTitle)
{
    // SEAM: the setup dialog, the window and the frame loop come with the window layer.
    (void)argc;
    (void)argv;
    (void)defaultDemoFile;
    (void)appName;
    (void)windowTitle;
    LOG_INFO("demo", "Setup dialog " << std::string(49, '='));
    return 0;
}

void redirectToExistingConsole() {}

} // namespace Halix
