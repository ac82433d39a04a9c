#include <Halix/Tavorin/Settings/DemoPaths.h>

#include <Halix/System/File.h>

#include <Halix/System/JsonObjectBuilder.h>

#include <utility>

namespace Halix {

namespace {

struct DataFolder {
    const char* key;
    const char* defaultValue;
    UString DemoPaths::*member;
    // The label of toString, the key in quotes.
    const char* label;
    // The engine's own data (its shaders, the overlay's fonts, icons and styles), which the
    // program's data folder holds for every demo.
    bool engine = false;
};

// The twelve data folders in the order in which they are read and described.
const DataFolder dataFolders[] = {
    {"models", "models", &DemoPaths::models, "\"models\": \""},
    {"shaders", "shaders", &DemoPaths::shaders, "\"shaders\": \""},
    {"shadersHalix", "shaders/halix", &DemoPaths::shadersHalix, "\"shadersHalix\": \"", true},
    {"music", "music", &DemoPaths::music, "\"music\": \""},
    {"textures", "textures", &DemoPaths::textures, "\"textures\": \""},
    {"fonts", "fonts", &DemoPaths::fonts, "\"fonts\": \""},
    {"particles", "particles", &DemoPaths::particles, "\"particles\": \""},
    {"gui", "gui", &DemoPaths::gui, "\"gui\": \"", true},
    {"guiFonts", "gui/fonts", &DemoPaths::guiFonts, "\"guiFonts\": \"", true},
    {"guiIcons", "gui/icons", &DemoPaths::guiIcons, "\"guiIcons\": \"", true},
    {"guiStyles", "gui/styles", &DemoPaths::guiStyles, "\"guiStyles\": \"", true},
    {"javascript", "js", &DemoPaths::javascript, "\"javascript\": \""},
};

// A folder of a demo read from outside the program's folder is absolute and used as it is.
UString fromBasePath(const UString& folder)
{
    return folder.beginsWith("/") ? folder : File::getBasePath() + folder;
}

// The program's own copy of an engine folder, relative to the base path.
UString programEngineFolder(const DataFolder& folder)
{
    return UString("data/") + folder.defaultValue + "/";
}

UString takeText(UString& text)
{
    UString taken = std::move(text);
    text = UString();
    return taken;
}

} // namespace

DemoPaths::DemoPaths() = default;

DemoPaths::DemoPaths(DemoPaths&& other)
{
    *this = std::move(other);
}

DemoPaths& DemoPaths::operator=(DemoPaths&& other)
{
    if (this != &other) {
        jsons = takeText(other.jsons);
        for (const DataFolder& folder : dataFolders) {
            this->*folder.member = takeText(other.*folder.member);
        }
    }
    return *this;
}

DemoPaths::~DemoPaths() = default;

void DemoPaths::importJson(const JsonPath& json, const UString& jsonFileName)
{
    const UString basePath = File::getBasePath();
    UString folder = File::addSlashToPathIfNeeded(File::getFileNamePath(jsonFileName));
    if (folder.beginsWith(basePath)) {
        folder = File::addSlashToPathIfNeeded(folder.substring(static_cast<int>(basePath.getLength())));
    }
    jsons = folder;
    for (const DataFolder& dataFolder : dataFolders) {
        const UString value =
            File::addSlashToPathIfNeeded(json.readString(dataFolder.key, false, dataFolder.defaultValue));
        UString& member = this->*dataFolder.member;
        // An absolute value names its folder outright.
        member = value.beginsWith("/") ? value : jsons + value;
        // A demo seldom brings a copy of the engine's data, wherever it is kept (elsewhere, or in a
        // folder of the program's data/): unless it names the folder, the program's own is used
        // when the demo's folder has none. A value of another kind names nothing (its default is used).
        const JSONValue* named = json.readValue(dataFolder.key, false);
        if (dataFolder.engine && (named == nullptr || !named->IsString()) && !File::exists(fromBasePath(member))) {
            const UString programData = programEngineFolder(dataFolder);
            if (File::exists(basePath + programData)) {
                member = programData;
            }
        }
    }
}

JSONValue* DemoPaths::exportJson() const
{
    JsonObjectBuilder members;
    const size_t jsonsLength = jsons.getLength();
    for (const DataFolder& folder : dataFolders) {
        const UString& path = this->*folder.member;
        // Every member was joined behind jsons on import, unless absolute or the program's own
        // engine data (relative to the base path, also where jsons is): write what the demo file
        // named, or nothing for the latter, whose default finds it again.
        if (folder.engine && path == programEngineFolder(folder) && !(path == jsons + folder.defaultValue + "/")) {
            continue;
        }
        UString relative = path;
        if (path.beginsWith(jsons)) {
            relative = path.substring(static_cast<int>(jsonsLength));
        } else if (!path.beginsWith("/") && jsons.beginsWith("/")) {
            continue;
        }
        members.add(folder.key, JsonPath::writeString(relative));
    }
    return members.release();
}

UString DemoPaths::toString(const UString& newLinePadding) const
{
    UString text("{ \"jsons\": \"");
    text.append(jsons);
    text.append("\"");
    for (const DataFolder& folder : dataFolders) {
        text.append(",\n");
        text.append(newLinePadding);
        text.append("  ");
        text.append(folder.label);
        text.append(this->*folder.member);
        text.append("\"");
    }
    text.append("\n");
    text.append(newLinePadding);
    text.append("}");
    return text;
}

UString DemoPaths::toStringDebug(const UString& newLinePadding) const
{
    return "Halix::DemoPaths(\n" + toString(newLinePadding) + ")";
}

UString DemoPaths::pathJsons() const { return fromBasePath(jsons); }
UString DemoPaths::pathModels() const { return fromBasePath(models); }
UString DemoPaths::pathShaders() const { return fromBasePath(shaders); }
UString DemoPaths::pathShadersHalix() const { return fromBasePath(shadersHalix); }
UString DemoPaths::pathMusic() const { return fromBasePath(music); }
UString DemoPaths::pathTextures() const { return fromBasePath(textures); }
UString DemoPaths::pathFonts() const { return fromBasePath(fonts); }
UString DemoPaths::pathParticles() const { return fromBasePath(particles); }
UString DemoPaths::pathGui() const { return fromBasePath(gui); }
UString DemoPaths::pathGuiFonts() const { return fromBasePath(guiFonts); }
UString DemoPaths::pathGuiIcons() const { return fromBasePath(guiIcons); }
UString DemoPaths::pathGuiStyles() const { return fromBasePath(guiStyles); }
UString DemoPaths::pathJavascript() const { return fromBasePath(javascript); }

UString DemoPaths::findFile(Folder folder, const UString& name, const UString& production) const
{
    // In the order of Folder.
    struct Place
    {
        UString DemoPaths::*member;
        const char* programFolder;
    };
    static const Place places[] = {
        {&DemoPaths::models, "data/models/"},     {&DemoPaths::shaders, "data/shaders/"},
        {&DemoPaths::textures, "data/textures/"}, {&DemoPaths::fonts, "data/fonts/"},
        {&DemoPaths::music, "data/music/"},       {&DemoPaths::javascript, "data/js/"},
    };
    const Place& place = places[static_cast<int>(folder)];
    const UString own = fromBasePath(this->*place.member) + name;
    if (File::exists(own)) {
        return own;
    }
    const UString program = File::getBasePath() + place.programFolder;
    if (folder == Folder::Shaders && !production.isEmpty() && File::exists(program + production + "/" + name)) {
        return program + production + "/" + name;
    }
    return File::exists(program + name) ? program + name : own;
}

UString DemoPaths::pathFallbackTexture() const
{
    return findFile(Folder::Textures, "fallback.png");
}

UString DemoPaths::pathEngineTexture(const UString& name) const
{
    return findFile(Folder::Textures, name);
}

} // namespace Halix
