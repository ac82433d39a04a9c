#include <Halix/Tavorin/Player/DemoPlayerSettings.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonHelper.h>
#include <Halix/System/JsonMistakes.h>
#include <Halix/System/JsonReadRecorder.h>
#include <Halix/System/Logger.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Scene/SceneRegistry.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Settings/DemoMemberCheck.h>

#include "Halix/Tavorin/Settings/JsonMemberPath.h"
#include <Halix/System/JsonObjectBuilder.h>
#include "Halix/Tavorin/Settings/PrioritySum.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>

// [SECTION] index: construction and moves; loading and the part tree; parts and timeline rows;
// writing and description; timeline edits.

namespace Halix {

const UString DemoPlayerSettings::supportedJsonFormat("Tavorin04");

namespace {

const char* const groupType = "halix.group";

// The members of the loaded file that the written file keeps as they were.
const char* const keptMembers[] = {"cameras", "scenes", "postfx"};

UString takeText(UString& text)
{
    UString taken = std::move(text);
    text = UString();
    return taken;
}

IllegalFormatException formatError(const UString& message, const UString& fileName, const char* function,
                                   long line)
{
    return IllegalFormatException("halix-tavorin", message.c_str(), function, __FILE__, line, fileName.c_str());
}

const JSONValue* memberOf(const JSONValue* object, const wchar_t* name)
{
    if (object == nullptr || !object->IsObject()) {
        return nullptr;
    }
    const auto found = object->AsObject().find(name);
    return found == object->AsObject().end() ? nullptr : found->second;
}

// The leaf entries of a "demoparts" list and of its groups' lists, counted up to just past `most`.
// Entries that are no objects or groups without a list count as parts: reading them fails later.
int countPartEntries(const JSONValue* list, int most)
{
    if (list == nullptr || !list->IsArray()) {
        return 0;
    }
    int count = 0;
    for (const JSONValue* entry : list->AsArray()) {
        const JSONValue* type = memberOf(entry, L"type");
        const JSONValue* inner = memberOf(entry, L"demoparts");
        const bool group = type != nullptr && type->IsString() && type->AsString() == L"halix.group" &&
                           inner != nullptr && inner->IsArray();
        count += group ? countPartEntries(inner, most - count) : 1;
        if (count > most) {
            break;
        }
    }
    return count;
}

// Runs `make`; memory running out in it is the error of the part at `entryPath`.
template <typename Make>
void makePart(const UString& entryPath, const UString& fileName, Make&& make)
{
    try {
        make();
    } catch (const std::bad_alloc&) {
        DemoPlayerSettings::throwPartOutOfMemory(entryPath, fileName);
    }
}

// Reads the entry at `at` into `value` with `read` and warns of the members it holds that `read`
// does not take. A mistake that ends the reading part-way is noted when a check runs (else it
// passes on); the members after it were not reached, so the members `read` takes of an empty entry
// are known too: a member the program does read is never called unread.
template <typename Value, typename Read>
void readEntry(const JsonPath& at, Value& value, Read&& read)
{
    std::vector<std::string> known;
    {
        const JsonReadRecorder reads;
        bool cut = false;
        DemoFileCheck::attempt([&] {
            try {
                read(at, value);
            } catch (...) {
                cut = true;
                throw;
            }
        });
        known = DemoMemberCheck::relativePaths(reads.getReads(), at);
        if (cut) {
            JSONValue empty{JSONObject()};
            const JsonPath emptyEntry(&empty, at.currentPath, at.fileName);
            const JsonReadRecorder emptyReads;
            // Nothing of this reading is a mistake of the file: none is collected.
            const JsonMistakes::Collector collector = JsonMistakes::setCollector(nullptr);
            try {
                Value unused;
                read(emptyEntry, unused);
            } catch (...) {
                // An empty entry lacks what the reader requires: the names it reached are known.
            }
            JsonMistakes::setCollector(collector);
            for (const std::string& path : DemoMemberCheck::relativePaths(emptyReads.getReads(), emptyEntry)) {
                known.push_back(path);
            }
        }
    }
    DemoMemberCheck::warnUnknownMembers(at, known);
}

// Ascending priority; parts of equal priority keep their order in the list.
std::vector<DemoPart*> sortedByPriority(const std::vector<DemoPart*>& parts)
{
    std::vector<DemoPart*> sorted = parts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const DemoPart* a, const DemoPart* b) {
        return a->getSettings().priority < b->getSettings().priority;
    });
    return sorted;
}

// The params a part type reads, as the effect reference finds them (made once per type: the
// reference runs the part's constructor a few times). Empty when they cannot be found.
const std::vector<std::string>& knownParams(const std::string& type)
{
    static std::mutex mutex;
    static std::map<std::string, std::vector<std::string>> known;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = known.find(type);
    if (found != known.end()) {
        return found->second;
    }
    std::vector<std::string> paths;
    try {
        for (const DemoPartReference::Param& param : DemoPartReference::instance().readParams(type)) {
            DemoMemberCheck::addKnownPath(paths, param.path, param.kind);
        }
    } catch (const std::exception&) {
        paths.clear();
    }
    return known.emplace(type, std::move(paths)).first->second;
}

// One WARNING per member of the entry's "params" that its type does not read.
void warnUnknownParams(const JsonPath& entry, const UString& type)
{
    if (!entry.isObject("params")) {
        return;
    }
    const std::vector<std::string>& known = knownParams(type.c_str());
    if (!known.empty()) {
        DemoMemberCheck::warnUnknownMembers(entry.getAttribute("params", false), known);
    }
}

// One WARNING per member of `object` that was not read while `reads` recorded (`also`: members
// read outside it). The members below `leftOut` (a part's "params", the post-processing nodes) are
// checked where they are read, against what their type reads.
void warnUnreadMembers(const JsonPath& object, const JsonReadRecorder& reads, std::vector<std::string> also,
                       const char* leftOut)
{
    std::vector<std::string> known = DemoMemberCheck::relativePaths(reads.getReads(), object);
    const std::string below = std::string(leftOut) + ".";
    known.erase(std::remove_if(known.begin(), known.end(),
                               [&below](const std::string& path) { return path.compare(0, below.size(), below) == 0; }),
                known.end());
    known.insert(known.end(), also.begin(), also.end());
    DemoMemberCheck::warnUnknownMembers(object, known);
}

// The blocks of the file's top level.
const std::vector<std::string> topLevelMembers = {"format", "general", "paths",    "setupDialog", "debug",
                                                  "cameras", "scenes",  "postfx", "demoparts"};

// Reads a block of the top level with `read`; a check notes its mistake and the load goes on.
// Then each member of it that was not read is warned about.
template <typename Read>
void readBlock(const JsonPath& root, const char* name, Read read, const char* leftOut = "")
{
    JsonPath block = root.getAttribute(name, false);
    const JsonReadRecorder reads;
    // A block of another kind ("postfx": "vignette") would drop all it holds; a check notes it and
    // reads on with the block's defaults.
    DemoFileCheck::attempt([&] { root.getObjectAttribute(name); });
    if (block.value != nullptr && !block.value->IsNull() && !block.value->IsObject()) {
        block.value = nullptr;
        // What its defaults name (the default music) is not the author's mistake.
        DemoFileCheck::noteReplacedField(block.currentPath.c_str());
    }
    DemoFileCheck::attempt([&] { read(block); });
    if (block.value != nullptr && block.value->IsObject()) {
        warnUnreadMembers(block, reads, {}, leftOut);
    }
}

} // namespace

// [SECTION] construction and moves

DemoPlayerSettings::DemoPlayerSettings() = default;

DemoPlayerSettings::DemoPlayerSettings(DemoPlayerSettings&& other)
{
    *this = std::move(other);
}

DemoPlayerSettings& DemoPlayerSettings::operator=(DemoPlayerSettings&& other)
{
    if (this == &other) {
        return *this;
    }
    releaseDemoParts();
    releaseDocument();

    sourceFileName = takeText(other.sourceFileName);
    format = takeText(other.format);
    general = std::move(other.general);
    paths = std::move(other.paths);
    setupDialog = std::move(other.setupDialog);
    debug = std::move(other.debug);
    cameras = std::move(other.cameras);
    other.cameras.clear();
    scenes = std::move(other.scenes);
    other.scenes.clear();
    postfx = other.postfx;
    other.postfx = PostFxParam();

    demoParts = std::move(other.demoParts);
    other.demoParts.clear();
    // The parts were given the source's DemoPaths, which does not move with them.
    for (DemoPart* part : demoParts) {
        part->paths = &paths;
    }
    json = other.json;
    other.json = JsonPath();
    created = other.created;
    other.created = false;
    return *this;
}

DemoPlayerSettings::~DemoPlayerSettings()
{
    destroy();
    // A document loaded with loadFromJson alone is owned too, although the object is not created.
    releaseDemoParts();
    releaseDocument();
}

// [SECTION] loading and the part tree

Ranged DemoPlayerSettings::getPlayedRange() const
{
    return debug.playbackRangeEnabled ? debug.playbackRange : Ranged(0.0, general.duration);
}

void DemoPlayerSettings::createFromFile(const UString& fileName)
{
    HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
    loadFromJson(fileName);
    created = true;
}

void DemoPlayerSettings::loadFromJson(const UString& fileName)
{
    sourceFileName = fileName;
    releaseDocument();
    // An absolute name (a demo outside the program's folder) is read as given.
    json = JsonHelper::loadAndParse(fileName.beginsWith("/") ? fileName : File::getBasePath() + fileName);
    try {
        importJson(json);
    } catch (...) {
        releaseDocument();
        throw;
    }
}

void DemoPlayerSettings::importJson(const JsonPath& root)
{
    try {
        format = root.readString("format", true, "");
        if (!(format == supportedJsonFormat)) {
            throw formatError("Unsupported Tavorin file format version ('" + format + "')! Supported formats: " +
                                  supportedJsonFormat,
                              root.fileName, __PRETTY_FUNCTION__, __LINE__);
        }
        // A check lists the mistakes of every block: one block's mistake does not hide the others'.
        // Each member the program does not read gets a WARNING, wherever it is.
        DemoMemberCheck::warnUnknownMembers(root, topLevelMembers);
        readBlock(root, "general", [&](const JsonPath& block) { general.importJson(block); });
        readBlock(root, "paths", [&](const JsonPath& block) { paths.importJson(block, root.fileName); });
        readBlock(root, "setupDialog", [&](const JsonPath& block) { setupDialog.importJson(block); });
        readBlock(root, "debug", [&](const JsonPath& block) { debug.importJson(block); });

        cameras.clear();
        DemoFileCheck::attempt([&] { root.getObjectAttribute("cameras"); });
        if (root.isObject("cameras")) {
            const JsonPath camerasPath = root.getAttribute("cameras", false);
            for (const auto& member : camerasPath.asObject("")) {
                const UString name = JsonPath::toUString(member.first);
                CameraParam camera;
                const JsonPath cameraPath = memberPath(camerasPath, member, name);
                // One of another kind is told once; its name stays known, so that what names it
                // is not told again.
                if (!cameraPath.expectObject("")) {
                    cameras[name] = camera;
                    continue;
                }
                readEntry(cameraPath, camera, [](const JsonPath& entry, CameraParam& read) {
                    read = CameraParam::parseObject(entry, CameraParam());
                });
                cameras[name] = camera;
            }
        }
        scenes.clear();
        DemoFileCheck::attempt([&] { root.getObjectAttribute("scenes"); });
        if (root.isObject("scenes")) {
            const JsonPath scenesPath = root.getAttribute("scenes", false);
            for (const auto& member : scenesPath.asObject("")) {
                const UString name = JsonPath::toUString(member.first);
                SceneParam scene;
                const JsonPath scenePath = memberPath(scenesPath, member, name);
                if (!scenePath.expectObject("")) {
                    scenes[name] = scene;
                    continue;
                }
                readEntry(scenePath, scene, [](const JsonPath& entry, SceneParam& read) { read.importJson(entry); });
                scenes[name] = scene;
            }
        }
        // Every scene's camera names one, used by a part or not.
        for (const std::string& mistake : SceneRegistry::findUnknownSceneCameras(cameras, scenes)) {
            DemoFileCheck::report(IllegalFormatException("halix-tavorin", mistake, __PRETTY_FUNCTION__, __FILE__,
                                                         __LINE__, root.fileName.c_str()));
        }
        readBlock(root, "postfx", [&](const JsonPath& block) { postfx.importJson(block); }, "nodes");

        if (countPartEntries(memberOf(root.value, L"demoparts"), maxDemoParts) > maxDemoParts) {
            throw formatError("The demo lists more than " + UString(std::to_string(maxDemoParts).c_str()) +
                                  " parts (groups' parts included), the most a demo may have!",
                              root.fileName, __PRETTY_FUNCTION__, __LINE__);
        }
        processDemoPartsRecursive(root, 0, 0.0, 0);
        updateSubsequentPriorities();
    } catch (...) {
        releaseDemoParts();
        throw;
    }
}

int DemoPlayerSettings::processDemoPartsRecursive(const JsonPath& path, int jsonOrder, double startOffset,
                                                  int priorityOffset)
{
    if (!path.isArray("demoparts")) {
        throw formatError("Expected array of demoparts at \"" + path.currentPath + ".demoparts\"!", path.fileName,
                          __PRETTY_FUNCTION__, __LINE__);
    }
    const JsonPathArray entries = path.asArray("demoparts", -1, -1);
    if (entries.array.empty()) {
        throw formatError("demoparts array is empty!", path.fileName, __PRETTY_FUNCTION__, __LINE__);
    }
    for (const JsonPath& entry : entries.array) {
        if (!entry.isObject("")) {
            Logger::instance().getOut() << "  demopart: " << JsonPath::jsonValueToString(entry.value, "") << '\n';
            throw formatError("\"demoparts\" array contains other than objects at \"" + entry.currentPath + "\"",
                              path.fileName, __PRETTY_FUNCTION__, __LINE__);
        }
        const UString type = entry.readString("type", true, "");
        if (type == groupType) {
            double start = 0.0;
            int priority = 0;
            {
                const JsonReadRecorder reads;
                start = entry.readNumberd("start", false, 0.0);
                priority = entry.readNumberi("priority", false, 0);
                warnUnreadMembers(entry, reads, {"type", "demoparts", "name"}, "demoparts");
            }
            jsonOrder = processDemoPartsRecursive(entry, jsonOrder, startOffset + start,
                                                  addPriority(priorityOffset, priority));
        } else {
            std::unique_ptr<DemoPart> demoPart;
            try {
                // A part whose params had mistakes a check noted (read on with their defaults) is
                // still made: the files it names are checked as well.
                const JsonReadRecorder reads;
                makePart(entry.currentPath, path.fileName, [&] {
                    demoPart.reset(
                        DemoPartFactory::instance().create(&paths, entry, jsonOrder, startOffset, priorityOffset));
                });
                warnUnreadMembers(entry, reads, {"type", "params"}, "params");
            } catch (const ExceptionInterface& mistake) {
                // A check lists the mistakes of every part: this one is left out and the rest go on.
                if (!DemoFileCheck::isRunning()) {
                    throw;
                }
                DemoFileCheck::note(mistake);
                continue;
            }
            warnUnknownParams(entry, type);
            if (demoPart == nullptr) {
                assertionFailed("halix-tavorin", "demoPart != nullptr", __PRETTY_FUNCTION__, __FILE__, __LINE__,
                                "Created demopart must not be nullptr!", "");
            }
            demoParts.push_back(demoPart.get());
            demoPart.release();
            ++jsonOrder;
        }
    }
    return jsonOrder;
}

// [SECTION] parts and timeline rows

void DemoPlayerSettings::createDemoParts(IWindowOpengl& window)
{
    if (!created) {
        throw ErrorException("halix-tavorin", "createFromFile() must be called before this method.",
                             __PRETTY_FUNCTION__, __FILE__, __LINE__, "");
    }
    for (DemoPart* part : demoParts) {
        // Live reload learns which files each part reads.
        const FileReadRecorder::OwnerScope reads(part);
        makePart(part->settings->entryPath, json.fileName,
                 [&] { FileMember::useInPart(part->settings, [part, &window] { part->create(window); }); });
    }
}

FileMember DemoPlayerSettings::getFileMember(const char* member) const
{
    return FileMember(UString("root.general.") + member, json.fileName);
}

const DemoPartSettings* DemoPlayerSettings::getSettingsOf(const DemoPart& part)
{
    return part.settings;
}

void DemoPlayerSettings::throwPartOutOfMemory(const UString& entryPath, const UString& fileName)
{
    throw MemoryAllocationFailedException(
        "halix-tavorin", std::string("Not enough memory for the part at \"") + entryPath.c_str() + "\"!",
        __PRETTY_FUNCTION__, __FILE__, __LINE__, fileName.c_str());
}

void DemoPlayerSettings::destroyDemoParts()
{
    if (created) {
        releaseDemoParts();
    }
}

void DemoPlayerSettings::destroy()
{
    if (created) {
        destroyDemoParts();
        releaseDocument();
        created = false;
    }
}

bool DemoPlayerSettings::isCreated() const
{
    return created;
}

int DemoPlayerSettings::findDemoPart(DemoPart* part) const
{
    if (part == nullptr) {
        return -1;
    }
    const auto found = std::find(demoParts.begin(), demoParts.end(), part);
    return found == demoParts.end() ? -1 : static_cast<int>(found - demoParts.begin());
}

void DemoPlayerSettings::updateSubsequentPriorities()
{
    for (DemoPart* part : demoParts) {
        part->getSettings().overlapRow = 0;
    }
    const std::vector<DemoPart*> sorted = sortedByPriority(demoParts);

    int rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && sorted[i]->getSettings().priority != sorted[i - 1]->getSettings().priority) {
            ++rank;
        }
        sorted[i]->getSettings().subsequentPriority = rank;
    }

    // The pairs are tested on plain copies of each part's interval: the same test as
    // collidesWithPriority (equal priority, [start, start + duration) intervals overlap).
    struct Interval {
        DemoPartSettings* settings;
        int32_t priority;
        double start;
        double end;
    };
    std::vector<Interval> intervals;
    intervals.reserve(sorted.size());
    for (DemoPart* part : sorted) {
        DemoPartSettings& settings = part->getSettings();
        intervals.push_back({&settings, settings.priority, settings.start, settings.start + settings.duration});
    }

    // The overlapping pairs of each priority, found by a sweep over the starts (ties in list order):
    // a file of thousands of parts one after another has millions of pairs but few overlaps. Of a
    // pair, the part later in the sweep moves down a row. Thousands of parts that all overlap make
    // millions of pairs, so they are counted as they are found, never listed.
    // The row count kept for a priority is the later part's count at the last of its pairs in
    // the order of the list (the pair of the largest first index, then the largest second): by
    // then every pair that part belongs to is counted, so it is the part's final count.
    struct LastPair
    {
        size_t first;
        size_t second;
        size_t later;
    };
    std::map<int32_t, LastPair> lastPairs;
    std::vector<size_t> byStart;
    std::vector<size_t> running;
    for (size_t first = 0; first < intervals.size();) {
        size_t end = first;
        while (end < intervals.size() && intervals[end].priority == intervals[first].priority) {
            ++end;
        }
        byStart.clear();
        for (size_t i = first; i < end; ++i) {
            byStart.push_back(i);
        }
        std::stable_sort(byStart.begin(), byStart.end(),
                         [&intervals](size_t a, size_t b) { return intervals[a].start < intervals[b].start; });
        running.clear();
        bool paired = false;
        LastPair last{0, 0, 0};
        for (size_t next : byStart) {
            const Interval& interval = intervals[next];
            // One that ended by this start overlaps neither this part nor any that starts later.
            running.erase(std::remove_if(running.begin(), running.end(),
                                         [&](size_t p) { return !(interval.start < intervals[p].end); }),
                          running.end());
            for (size_t p : running) {
                if (intervals[p].start < interval.end) {
                    // `next` starts no earlier than `p` (and when with it, comes later in the list).
                    ++interval.settings->overlapRow;
                    const LastPair pair{std::min(p, next), std::max(p, next), next};
                    if (!paired || pair.first > last.first || (pair.first == last.first && pair.second > last.second)) {
                        last = pair;
                        paired = true;
                    }
                }
            }
            running.push_back(next);
        }
        if (paired) {
            lastPairs[intervals[first].priority] = last;
        }
        first = end;
    }
    std::map<int32_t, int32_t> rowCounts;
    for (const auto& [priority, pair] : lastPairs) {
        rowCounts[priority] = intervals[pair.later].settings->overlapRow;
    }

    for (DemoPart* part : demoParts) {
        DemoPartSettings& settings = part->getSettings();
        settings.subsequentPriority += settings.overlapRow;
    }
    for (const auto& rowCount : rowCounts) {
        for (DemoPart* part : demoParts) {
            DemoPartSettings& settings = part->getSettings();
            if (settings.priority > rowCount.first) {
                settings.subsequentPriority += rowCount.second;
            }
        }
    }
}

// [SECTION] writing and description

JSONValue* DemoPlayerSettings::exportJson() const
{
    JsonObjectBuilder root;
    root.add("format", JsonPath::writeString(supportedJsonFormat));
    root.add("general", general.exportJson());
    root.add("paths", paths.exportJson());
    root.add("setupDialog", setupDialog.exportJson());
    root.add("debug", debug.exportJson());

    std::vector<std::unique_ptr<JSONValue>> entries;
    for (const DemoPart* part : sortedByPriority(demoParts)) {
        entries.emplace_back(part->getSettings().exportJson());
    }
    JSONArray items;
    for (std::unique_ptr<JSONValue>& entry : entries) {
        items.push_back(entry.get());
    }
    root.add("demoparts", new JSONValue(items));
    for (std::unique_ptr<JSONValue>& entry : entries) {
        entry.release();
    }

    for (const char* key : keptMembers) {
        const JSONValue* member = json.readValue(key, false);
        if (member != nullptr) {
            root.add(key, new JSONValue(*member));
        }
    }
    return root.release();
}

void DemoPlayerSettings::saveToJson(const UString& fileName) const
{
    const std::unique_ptr<JSONValue> tree(exportJson());
    JsonHelper::saveToFile(fileName, tree.get(), true);
}

UString DemoPlayerSettings::toString(const UString& newLinePadding) const
{
    const UString p2 = newLinePadding + "  ";
    const UString p3 = p2 + "  ";
    UString text("{ \"sourceFileName\": \"");
    text.append(sourceFileName);
    text.append("\"");
    text.append(",\n" + p2 + "\"format\": \"" + format + "\"");
    text.append(",\n" + p2 + "\"general\": " + general.toString(p3));
    text.append(",\n" + p2 + "\"paths\": " + paths.toString(p3));
    text.append(",\n" + p2 + "\"setupDialog\": " + setupDialog.toString(p3));
    text.append(",\n" + p2 + "\"debug\": " + debug.toString(p3));
    text.append(",\n" + p2 + "\"demoparts\": [");
    for (size_t i = 0; i < demoParts.size(); ++i) {
        text.append(i == 0 ? "\n" : ",\n");
        text.append(p3);
        text.append(demoParts[i]->toString(p3));
    }
    text.append("\n" + p2 + "]");
    text.append("\n" + newLinePadding + "}");
    return text;
}

UString DemoPlayerSettings::toStringDebug(const UString& newLinePadding) const
{
    return "Halix::DemoPlayerSettings(\n" + toString(newLinePadding) + ")";
}

// [SECTION] timeline edits

bool DemoPlayerSettings::moveDemoPart(DemoPart* part, double startSeconds)
{
    if (findDemoPart(part) < 0) {
        return false;
    }
    return keepUnlessColliding(part, part->getSettings().start, std::max(startSeconds, 0.0));
}

bool DemoPlayerSettings::resizeDemoPart(DemoPart* part, double durationSeconds)
{
    if (findDemoPart(part) < 0) {
        return false;
    }
    return keepUnlessColliding(part, part->getSettings().duration, std::max(durationSeconds, 0.01));
}

bool DemoPlayerSettings::keepUnlessColliding(DemoPart* part, double& field, double newValue)
{
    const double oldValue = field;
    field = newValue;
    for (const DemoPart* other : demoParts) {
        if (other != part && other->collidesWithPriority(part)) {
            field = oldValue;
            return false;
        }
    }
    return true;
}

void DemoPlayerSettings::releaseDemoParts()
{
    std::vector<DemoPart*> parts;
    parts.swap(demoParts);
    for (DemoPart* part : parts) {
        part->destroy();
        delete part;
    }
}

void DemoPlayerSettings::releaseDocument()
{
    JsonHelper::free(json);
    json = JsonPath();
}

} // namespace Halix
