#pragma once

// Internal to libhalix-tavorin: the programs that the parts of a window drawing with the same
// shaders share. A part made again (its font or model saved, its entry edited) is made while the
// one it replaces still draws, and takes that one's program, so that neither the program nor the
// renderer's code for it is made again in that frame. The last part to let go of a program
// destroys it, and nothing of it stays behind.

#include <Halix/Render/ShaderProgram.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Halix {

class IWindowOpengl;

class SharedPrograms
{
public:
    // The program of `window` made for the pair `vertex`, `fragment` (the files or the sources it is
    // built from) while a part still draws with it; otherwise a new one from `make(program)`, which
    // creates and links it. What `make` throws passes on and leaves nothing shared.
    template <typename Make>
    std::shared_ptr<ShaderProgram> take(const IWindowOpengl& window, const std::string& vertex,
                                        const std::string& fragment, Make&& make)
    {
        for (const Entry& entry : entries) {
            if (entry.window == &window && entry.vertex == vertex && entry.fragment == fragment) {
                if (std::shared_ptr<ShaderProgram> program = entry.program.lock()) {
                    return program;
                }
            }
        }
        auto program = std::make_shared<ShaderProgram>();
        make(*program);
        entries.push_back(Entry{&window, vertex, fragment, program});
        return program;
    }

    // Lets go of `program`; the last part to let go of a program destroys it and forgets it.
    void release(std::shared_ptr<ShaderProgram>& program)
    {
        if (!program) {
            return;
        }
        program.reset();
        entries.erase(
            std::remove_if(entries.begin(), entries.end(), [](const Entry& entry) { return entry.program.expired(); }),
            entries.end());
    }

private:
    struct Entry
    {
        const IWindowOpengl* window;
        std::string vertex;
        std::string fragment;
        std::weak_ptr<ShaderProgram> program;
    };
    std::vector<Entry> entries;
};

} // namespace Halix
