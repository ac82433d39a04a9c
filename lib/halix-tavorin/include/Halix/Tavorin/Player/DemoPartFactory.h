#pragma once

#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <functional>
#include <string>
#include <unordered_map>

namespace Halix {

class DemoPart;

// Makes a new part from exactly the DemoPart constructor's arguments; the caller owns the result.
using DemoPartCreator =
    std::function<DemoPart*(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                            int priorityOffset)>;

// The process-wide map from a part's type string to its creator. The type string in the demo
// file is the only link between an entry and a class; nothing else names a concrete part.
//
// Every part source file registers itself during static initialisation, before main:
//
//   namespace reg_ClearScreen {
//   static bool registered_ClearScreen = [] {
//       DemoPartFactory::instance().creators["halix.clearscreen"] =
//           [](const DemoPaths* paths, const JsonPath& json, int order, double start, int priority) {
//               return new ClearScreen(paths, json, order, start, priority);
//           };
//       return true;
//   }();
//   }
//
// A type string is the production's name, a dot and the class name in lower case ("halix." for
// the toolkit's own parts). Registering a type string again replaces its creator; registration
// order carries no meaning. The map is only read after static initialisation, on the main thread.
class HALIX_TAVORIN_API DemoPartFactory {
public:
    // Keyed by the type string's UTF-8 bytes: case and blanks matter.
    std::unordered_map<std::string, DemoPartCreator> creators;

    DemoPartFactory();
    virtual ~DemoPartFactory();

    // The one factory of the process. It exists before any part file's static initialisation
    // runs, in this library and in every program linked against it.
    static DemoPartFactory& instance();

    // Reads the entry's "type" (required string) and calls its creator with the arguments
    // unchanged; the part's constructor exceptions pass through. An unregistered type throws
    // ObjectNotFoundException "Cannot find DemoPart with given type \"<type>\" in field
    // \"<path>.type\"!" with the entry's file name as resources, and nothing is constructed.
    DemoPart* create(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                     int priorityOffset) const;
};

} // namespace Halix
