#include <Halix/Tavorin/Player/DemoPartFactory.h>

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>

namespace Halix {

namespace {

// Initialised ahead of every default-priority static initialiser of this library, so the part
// files of the library find it ready whatever order the linker gives them; a program's part files
// run after all of this library's initialisers.
DemoPartFactory globalDemoPartFactory __attribute__((init_priority(101)));

} // namespace

DemoPartFactory::DemoPartFactory() = default;

DemoPartFactory::~DemoPartFactory() = default;

DemoPartFactory& DemoPartFactory::instance()
{
    return globalDemoPartFactory;
}

DemoPart* DemoPartFactory::create(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder,
                                  double startOffset, int priorityOffset) const
{
    const UString type = partJson.readString("type", true, "");
    const auto found = creators.find(type.c_str());
    if (found == creators.end()) {
        throw ObjectNotFoundException("halix-tavorin",
                                      ("Cannot find DemoPart with given type \"" + type + "\" in field \"" +
                                       partJson.currentPath + ".type\"!")
                                          .c_str(),
                                      __PRETTY_FUNCTION__, __FILE__, __LINE__, partJson.fileName.c_str());
    }
    return found->second(paths, partJson, jsonOrder, startOffset, priorityOffset);
}

} // namespace Halix
