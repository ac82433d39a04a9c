/*
 * Holds one demo part read from a demo file's JSON entry: its name, type, timing, priority, order
 * and its own copy of the params object. importJson fills the fields from a JsonPath. It shifts
 * start by an offset, combines priority with an offset through addPriority, and reports a bad
 * duration or priority to DemoFileCheck. exportJson and toString write the fields back out. The
 * entry's path, file name and default files are kept so that errors can be traced back to the
 * entry.
 */
#include <Halix/Tavorin/Settings/DemoPartSettings.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <Halix/System/JsonObjectBuilder.h>
#include "PrioritySum.h"

#include <climits>
#include <utility>

namespace Halix {

namespace {

// Seven nines, not 10000000: the value demo files have always relied on.
constexpr double defaultDuration = 9999999.0;

// Moves the text out and then assigns an empty UString, so the source holds a known empty value
// afterwards.
UString takeText(UString& text)
{
    UString taken = std::move(text);
    text = UString();
    return taken;
}

} // namespace

// params is allocated before importJson runs, so it is never null, even though importJson replaces
// it.
DemoPartSettings::DemoPartSettings(const JsonPath& partJson, int jsonOrder, double startOffset,
                                   int priorityOffset)
    : jsonOrder(jsonOrder)
    , params(new JSONValue())
{
    importJson(partJson, jsonOrder, startOffset, priorityOffset);
}

DemoPartSettings::DemoPartSettings(const UString& name, const UString& type, double start, double duration,
                                   int priority, int jsonOrder, const JSONValue& params)
    : name(name)
    , type(type)
    , start(start)
    , duration(duration)
    , priority(priority)
    , jsonOrder(jsonOrder)
    , params(new JSONValue(params))
{
}

// name and type are taken from other, leaving them empty there. params is deep-copied, so other
// keeps a valid params object of its own.
DemoPartSettings::DemoPartSettings(DemoPartSettings&& other)
    : name(takeText(other.name))
    , type(takeText(other.type))
    , start(other.start)
    , duration(other.duration)
    , priority(other.priority)
    , subsequentPriority(other.subsequentPriority)
    , overlapRow(other.overlapRow)
    , jsonOrder(other.jsonOrder)
    , params(new JSONValue(*other.params))
    , entryPath(other.entryPath)
    , fileName(other.fileName)
    , defaultFiles(other.defaultFiles)
{
}

DemoPartSettings& DemoPartSettings::operator=(DemoPartSettings&& other)
{
    if (this != &other) {
        // params is replaced first with a copy of other's, so both objects keep separate params.
        params.reset(new JSONValue(*other.params));
        name = takeText(other.name);
        type = takeText(other.type);
        start = other.start;
        duration = other.duration;
        priority = other.priority;
        subsequentPriority = other.subsequentPriority;
        overlapRow = other.overlapRow;
        jsonOrder = other.jsonOrder;
        entryPath = other.entryPath;
        fileName = other.fileName;
        defaultFiles = other.defaultFiles;
    }
    return *this;
}

DemoPartSettings::~DemoPartSettings() = default;

void DemoPartSettings::importJson(const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
{
    name = partJson.readString("name", false, "");
    type = partJson.readString("type", true, "");
    // start is shifted by startOffset: a part with start 3 read with offset 10 begins at 13.
    start = partJson.readNumberd("start", false, 0.0) + startOffset;
    duration = partJson.readNumberd("duration", false, defaultDuration);
    // The test is negated so that NaN, which fails every comparison, is caught along with
    // negatives. For example, a duration of -2 is reported as given and replaced by 9999999.
    if (!(duration >= 0.0)) {
        // A part of negative length would never be drawn.
        const double given = duration;
        duration = defaultDuration;
        DemoFileCheck::reportInvalidValue(partJson.currentPath, "duration", given, "0 or more seconds",
                                          partJson.fileName);
    }
    // As written (one of another kind is told by readInt below).
    const double givenPriority = partJson.isNumber("priority") ? partJson.readNumberd("priority", false, 0.0) : 0.0;
    // NaN fails both bounds and is reported too. The check only reports; reading goes on below
    // either way.
    if (!(givenPriority >= INT_MIN && givenPriority <= INT_MAX)) {
        // Read as an int, a larger number would be clamped and order the part among others by chance.
        DemoFileCheck::reportInvalidValue(partJson.currentPath, "priority", givenPriority,
                                          "a whole number from -2147483648 to 2147483647", partJson.fileName);
    }
    // The stored value still comes from readInt and is then combined with priorityOffset by
    // addPriority.
    priority = addPriority(partJson.readInt("priority", false, 0), priorityOffset);
    this->jsonOrder = jsonOrder;
    entryPath = partJson.currentPath;
    fileName = partJson.fileName;
    // "params" of another kind would drop every param the author wrote.
    if (partJson.getObjectAttribute("params").value != nullptr && partJson.isObject("params")) {
        params.reset(new JSONValue(*partJson.readValue("params", false)));
    } else {
        // Absent params, or params of another kind, leave an empty JSONValue rather than a null
        // pointer.
        params.reset(new JSONValue());
    }
}

// Writes the values as stored: start already includes startOffset and priority already includes
// priorityOffset. jsonOrder and the entry's path and file are not written. The caller receives the
// object released by the builder.
JSONValue* DemoPartSettings::exportJson() const
{
    JsonObjectBuilder object;
    object.add("name", JsonPath::writeString(name));
    object.add("type", JsonPath::writeString(type));
    object.add("start", JsonPath::writeNumberd(start));
    object.add("duration", JsonPath::writeNumberd(duration));
    object.add("priority", JsonPath::writeInt(priority));
    object.add("params", new JSONValue(*params));
    return object.release();
}

// Produces a two-line text, with params in compact form through Stringify(false).
UString DemoPartSettings::toString(const UString& /*newLinePadding*/) const
{
    UString text("{ name=\"");
    text.append(name);
    text.append("\", type=\"");
    text.append(type);
    text.append("\",\n  start=");
    text.append2(start);
    text.append(", duration=");
    text.append2(duration);
    text.append(", priority=");
    text.append2(priority);
    text.append(", jsonOrder=");
    text.append2(jsonOrder);
    text.append(", params=");
    text.append(UString(params->Stringify(false)));
    text.append(" }");
    return text;
}

UString DemoPartSettings::toStringDebug(const UString& newLinePadding) const
{
    return "DemoPartSettings(" + toString(newLinePadding) + ")";
}

} // namespace Halix
