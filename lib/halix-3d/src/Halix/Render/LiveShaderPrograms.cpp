#include <Halix/Render/LiveShaderPrograms.h>

#include <algorithm>

namespace Halix {

namespace {

std::vector<ShaderProgram*>& programs()
{
    static std::vector<ShaderProgram*> list;
    return list;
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
