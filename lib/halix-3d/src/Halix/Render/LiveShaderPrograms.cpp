#include <Halix/Render/LiveShaderPrograms.h>

#include <algorithm>

namespace Halix {

namespace {

// Never destroyed: programs held in static storage (the renderer's) leave the list in their
// destructors at exit, which may run after any static list's destructor.
std::vector<ShaderProgram*>& programs()
{
    static std::vector<ShaderProgram*>* const list = new std::vector<ShaderProgram*>();
    return *list;
}

} // namespace

const std::vector<ShaderProgram*>& LiveShaderPrograms::get()
{
    return programs();
}

void LiveShaderPrograms::add(ShaderProgram* program)
{
    programs().push_back(program);
}

void LiveShaderPrograms::remove(ShaderProgram* program)
{
    std::vector<ShaderProgram*>& list = programs();
    const auto found = std::find(list.begin(), list.end(), program);
    if (found != list.end()) {
        list.erase(found);
    }
}

void LiveShaderPrograms::replace(ShaderProgram* from, ShaderProgram* to)
{
    std::vector<ShaderProgram*>& list = programs();
    std::replace(list.begin(), list.end(), from, to);
}

} // namespace Halix
