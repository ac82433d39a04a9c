#pragma once

#include <Halix/System/BaseExport.h>
#include <Halix/System/UString.h>

class JSONValue;

namespace Halix {

// JSON files parsed ahead on another thread, so that the thread that loads one
// (JsonHelper::loadAndParse) only takes the tree: live reload parses a saved demo file on a worker
// while the demo plays on, then brings the demo to it. A tree is handed out once, to a load of
// the same file (any spelling, links followed) while it has the size and modification time it had
// when it was read; every other load reads and parses the file as usual. Thread-safe.
class HALIX_BASE_API PreparedDocuments {
public:
    // Reads and parses the file `path` on the calling thread and keeps the tree, replacing one
    // kept for the file. False, keeping nothing, when it cannot be read or parsed: the load then
    // says why.
    static bool prepare(const UString& path);
    // The tree kept for `path`, now the caller's; null when none fits the file as it is.
    static JSONValue* take(const UString& path);
    // Drops the tree kept for `path`, if any.
    static void forget(const UString& path);
};

} // namespace Halix
