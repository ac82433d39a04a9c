#include <Halix/Gpu/ResourceManager.h>

namespace Halix {

ResourceManager::~ResourceManager()
{
    destroyAll();
}

void ResourceManager::onResize()
{
}

void ResourceManager::destroyAll()
{
}

} // namespace Halix
