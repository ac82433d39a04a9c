#pragma once

#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/UString.h>
#include <Halix/Tavorin/TavorinExport.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Halix {

// One entry of the demo file's "demoparts" list: name, type string, place on the timeline, layer,
// position in the file, the two timeline rows the editor draws it in, and a copy of "params".
// Every demo part owns one. The keys of "params" belong to the part type and are read by the
// part's constructor; the copy kept here only serves the description and the written file.
class HALIX_TAVORIN_API DemoPartSettings {
public:
    UString name;
    // The type string the part's class is registered under.
    UString type;
    // Demo seconds, the start offsets of the enclosing groups included.
    double start = 0.0;
    double duration = 0.0;
    // Lower priorities run and draw first; the priority offsets of the enclosing groups included.
    int32_t priority = 0;
    // Timeline row, assigned by the demo description after every load and edit.
    int32_t subsequentPriority = 0;
    // Extra row among overlapping parts of the same priority, assigned with subsequentPriority.
    int32_t overlapRow = 0;
    // Index among all part entries of the file in depth-first order (groups not counted); the last
    // tie-break of every ordering of parts.
    int32_t jsonOrder = 0;
    // An object, or JSON null when the entry had no "params" object. Never a null pointer.
    std::unique_ptr<JSONValue> params;
    // Where the entry was read: its path ("root.demoparts[0]") and the demo file; both empty for
    // settings made otherwise. An error about a file a member of "params" names names that member.
    UString entryPath;
    UString fileName;
    // The members of "params" that name a file when left out, with that file's name (the part
    // notes them): an error about such a file names the member as well.
    std::vector<std::pair<UString, UString>> defaultFiles;

    // Reads the entry (see importJson). A failure leaves the constructor with nothing allocated.
    DemoPartSettings(const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset);
    // Stores the values as given (params deep-copied); both rows 0.
    DemoPartSettings(const UString& name, const UString& type, double start, double duration, int priority,
                     int jsonOrder, const JSONValue& params);
    // Takes both texts (the source's become empty); numbers and a deep copy of params are copied,
    // so the source stays describable.
    DemoPartSettings(DemoPartSettings&& other);
    DemoPartSettings& operator=(DemoPartSettings&& other);
    DemoPartSettings(const DemoPartSettings&) = delete;
    DemoPartSettings& operator=(const DemoPartSettings&) = delete;
    ~DemoPartSettings();

    // "name" (default ""), "type" (required string), "start" (default 0) plus startOffset,
    // "duration" (default 9999999: a part without one runs for the whole demo), "priority"
    // (floored, default 0) plus priorityOffset, and a deep copy of "params" when it is an object.
    // A value of the wrong JSON type counts as absent. The rows are left as they are.
    void importJson(const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset);

    // {"duration", "name", "params", "priority", "start", "type"}, start and priority with their
    // offsets, so an entry read inside a group is written as a top-level entry. The caller owns it.
    JSONValue* exportJson() const;

    // One line break, whatever newLinePadding is:
    // { name="...", type="...",\n  start=..., duration=..., priority=..., jsonOrder=..., params=... }
    UString toString(const UString& newLinePadding) const;
    // "DemoPartSettings(" + toString + ")".
    UString toStringDebug(const UString& newLinePadding) const;
};

} // namespace Halix
