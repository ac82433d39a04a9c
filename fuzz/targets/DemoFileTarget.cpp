#include "FuzzFinding.h"
#include "FuzzTargets.h"

#include <Halix/System/ExceptionInterface.h>
#include <Halix/System/File.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JSONValue.h>
#include <Halix/System/JsonPath.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>

#include <memory>
#include <string>

namespace Halix::Fuzz {

namespace {

// Loads the text as the player loads a demo file beside the program (every part the program knows
// is constructed), describes it and writes it as the editor saves it. False when the text is not
// JSON or the loader refuses it; with `mustLoad` a refusal passes on as a fault.
bool loadAndWrite(const std::string& text, bool mustLoad, std::string& written)
{
    JSONValue* const tree = JSON::Parse(text.c_str());
    if (tree == nullptr) {
        return false;
    }
    DemoPlayerSettings settings;
    // The settings own the document from here, as after loadFromJson.
    settings.json = JsonPath(tree, "root", File::getBasePath() + "data/fuzz.json");
    if (mustLoad) {
        try {
            settings.importJson(settings.json);
        } catch (const ExceptionInterface& e) {
            throw FuzzFinding("demo", "the saved file does not load:\n" + text + "\n" + e.what());
        }
    } else if (!loadOrRefuse([&] { settings.importJson(settings.json); })) {
        return false;
    }
    settings.toStringDebug("");
    const std::unique_ptr<JSONValue> exported(settings.exportJson());
    const std::wstring wide = exported->Stringify(true);
    written.assign(wide.begin(), wide.end()); // the writer's text is ASCII
    return true;
}

} // namespace

// A file that loads must save to one that loads and saves again to the same text: the editor's
// save is the only copy the author then has.
int fuzzDemoFile(const uint8_t* data, size_t size)
{
    std::string first;
    if (!loadAndWrite(std::string(reinterpret_cast<const char*>(data), size), false, first)) {
        return 0;
    }
    std::string second;
    if (!loadAndWrite(first, true, second)) {
        throw FuzzFinding("demo", "the saved file is not JSON:\n" + first);
    }
    if (second != first) {
        throw FuzzFinding("demo", "the saved file saves differently:\n" + first + "\n---\n" + second);
    }
    return 0;
}

} // namespace Halix::Fuzz
