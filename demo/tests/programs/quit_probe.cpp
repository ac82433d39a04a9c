// A test build of the player: runs as halixdemo does, and once the file named by its first
// argument exists (a recording's first frames) pushes one platform event, as a user does who closes
// the window or presses Escape in the middle of a recording.
//
//   halixdemo-quit-probe <file to wait for> <quit|escape> [player options]

#include "support/EventInjector.h"

#include <Halix/Tavorin/TavorinMain.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 3) {
        return 2;
    }
    const std::string trigger = argv[1];
    const bool escape = std::strcmp(argv[2], "escape") == 0;
    std::thread([trigger, escape] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!std::filesystem::exists(trigger)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Video runs by now: the frames are rendered in a window.
        Halix::EventInjector injector;
        if (escape) {
            injector.pushKey(0, Halix::KeyCode(27), 0, true);
        } else {
            Halix::Event quit;
            quit.type = Halix::Event::Quit;
            injector.push(quit);
        }
    }).detach();
    argv[2] = argv[0];
    return Halix::tavorin_main(argc - 2, argv + 2, "data/tavorin.json", "Tavorin", "Tessul Tavorin");
}
