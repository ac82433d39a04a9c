#include <Halix/Tavorin/Player/DemoPartReference.h>

#include <Halix/System/Exceptions.h>
#include <Halix/System/JSON.h>
#include <Halix/System/JsonPath.h>
#include <Halix/System/JsonReadRecorder.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Settings/DemoPaths.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <sstream>

namespace Halix {

namespace {

// The meanings of the members of the parameter objects that several part types read, keyed by
// their path inside the object's member of "params".
const std::map<std::string, std::string> sharedMeanings = {
    {"clear", "How the frame is cleared before the part draws."},
    {"clear.flag", "Which buffers are cleared (\"None\": nothing, the part draws over what is there)."},
    {"clear.color", "The colour the frame is cleared to."},
    {"depth", "The depth buffer while the part draws."},
    {"depth.test", "Whether fragments behind what is drawn already are dropped."},
    {"depth.write", "Whether fragments write the depth buffer."},
    {"blend", "How the part's pixels mix with the frame (\"Transcluent\": by their alpha)."},
    {"camera.type", "The camera class; a number 0..4 also reads (0: unset, the target camera)."},
    {"camera.projection", "Perspective or orthographic projection."},
    {"camera.position", "Where the camera stands."},
    {"camera.target", "The point it looks at."},
    {"camera.up", "Which way is up."},
    {"camera.fovY", "Vertical field of view in degrees (perspective)."},
    {"camera.nearFar", "Near and far clipping distances."},
    {"camera.zoom", "Orthographic zoom: 2 shows everything twice as large."},
    {"camera.rotation", "Orthographic turn, degrees counter-clockwise."},
    {"camera.stretch", "Whether the orthographic box is used as given, without aspect correction."},
    {"camera.bounds", "The orthographic box at zoom 1: [left, right, bottom, top]; []: [-1, 1, -1, 1]."},
    {"texture.source", "The image file, in the textures folder."},
    {"texture.id", "A label for the texture in logs and tools."},
    {"texture.pixelFormat", "The texture's channels: from the image (Auto), RGB or RGBA."},
    {"texture.minFilter", "Filtering when the image is drawn smaller."},
    {"texture.magFilter", "Filtering when the image is drawn larger."},
    {"texture.wrapS", "What lies beyond the image's left and right edges."},
    {"texture.wrapT", "What lies beyond the image's top and bottom edges."},
    {"fontFixedWidth.source", "The font image (16 x 16 glyphs), in the textures folder."},
    {"fontFixedWidth.id", "A label for the texture in logs and tools."},
    {"fontFixedWidth.pixelFormat", "The texture's channels: from the image (Auto), RGB or RGBA."},
    {"fontFixedWidth.minFilter", "Filtering when the glyphs are drawn smaller."},
    {"fontFixedWidth.magFilter", "Filtering when the glyphs are drawn larger."},
    {"fontFixedWidth.wrapS", "What lies beyond the image's left and right edges."},
    {"fontFixedWidth.wrapT", "What lies beyond the image's top and bottom edges."},
    {"fontFixedWidth.firstCodepoint", "The character of the image's first glyph."},
    {"fontFixedWidth.tabSize", "Spaces a tab stands for."},
    {"shader", "The shader pair, files in the shaders folder."},
    {"shader.name", "A label for the program in logs and tools."},
    {"shader.fragment", "The fragment shader; \"\": the engine's default one."},
    {"shader.vertex", "The vertex shader; \"\": the engine's full-frame one."},
    {"channel", "Images (textures folder) bound as iChannel0, iChannel1, ...; [] for none."},
    {"channel[]", "One image file."},
};

// The "params" object given to a constructor: objects and arrays it looks into and the required
// members found so far, each with a neutral value of its kind. An array holds one item.
struct Filler
{
    enum class Kind
    {
        Object,
        Array,
        String,
        Number,
        Boolean
    };
    Kind kind = Kind::Object;
    std::map<std::string, Filler> members;
    std::unique_ptr<Filler> item;

    Filler() = default;
    Filler(const Filler& other)
        : kind(other.kind)
        , members(other.members)
    {
        if (other.item) {
            item = std::make_unique<Filler>(*other.item);
        }
    }

    // Gives `path` ("a.b[0].c", relative to this object) the kind; false when it was there.
    bool add(const std::string& path, Kind leafKind)
    {
        Filler* at = this;
        std::size_t from = 0;
        bool added = false;
        while (from <= path.size()) {
            const std::size_t dot = path.find('.', from);
            std::string step = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
            const bool last = dot == std::string::npos;
            const bool element = step.size() > 3 && step.compare(step.size() - 3, 3, "[0]") == 0;
            if (element) {
                step.resize(step.size() - 3);
            }
            if (at->kind != Kind::Object) {
                return added;
            }
            auto found = at->members.find(step);
            if (found == at->members.end()) {
                found = at->members.emplace(step, Filler()).first;
                found->second.kind = element ? Kind::Array : (last ? leafKind : Kind::Object);
                added = true;
            }
            at = &found->second;
            if (element) {
                if (at->kind != Kind::Array) {
                    return added;
                }
                if (!at->item) {
                    at->item = std::make_unique<Filler>();
                    added = true;
                }
                at = at->item.get();
                if (last && leafKind != Kind::Object) {
                    // Items of a scalar kind: the array holds one such value.
                    if (at->members.empty() && at->kind != leafKind) {
                        at->kind = leafKind;
                        added = true;
                    }
                    return added;
                }
            } else if (last && leafKind == Kind::Array && !at->item) {
                at->item = std::make_unique<Filler>();
                added = true;
            }
            if (last) {
                return added;
            }
            from = dot + 1;
        }
        return added;
    }

    void write(std::ostringstream& text) const
    {
        switch (kind) {
        case Kind::String:
            text << "\"\"";
            return;
        case Kind::Number:
            text << "0";
            return;
        case Kind::Boolean:
            text << "false";
            return;
        case Kind::Array:
            text << "[";
            if (item) {
                item->write(text);
            }
            text << "]";
            return;
        case Kind::Object:
            text << "{";
            bool first = true;
            for (const auto& member : members) {
                text << (first ? "" : ", ") << "\"" << member.first << "\": ";
                member.second.write(text);
                first = false;
            }
            text << "}";
            return;
        }
    }
};

const std::string paramsPrefix = "part.params.";

Filler::Kind fillKind(const JsonReadRecorder::Read& read)
{
    switch (read.shape) {
    case JsonReadRecorder::Shape::Object:
        return Filler::Kind::Object;
    case JsonReadRecorder::Shape::Array:
        return Filler::Kind::Array;
    case JsonReadRecorder::Shape::Value:
        break;
    }
    if (read.kind.rfind("string", 0) == 0 || read.kind.rfind("name", 0) == 0) {
        return Filler::Kind::String;
    }
    return read.kind == "boolean" ? Filler::Kind::Boolean : Filler::Kind::Number;
}

// "sprites3d[0].texture" as the reference writes it: "sprites3d[].texture".
std::string referencePath(const std::string& recorded)
{
    std::string path = recorded.substr(paramsPrefix.size());
    for (std::size_t at = path.find("[0]"); at != std::string::npos; at = path.find("[0]", at)) {
        path.erase(at + 1, 1);
    }
    return path;
}

// Runs the type's constructor on `params`; the reads below "params" come back in `reads`.
std::exception_ptr construct(const std::string& type, const std::string& params,
                             std::vector<JsonReadRecorder::Read>& reads)
{
    const std::string entry = "{\"type\": \"" + type +
                              "\", \"name\": \"reference\", \"start\": 0, \"duration\": 1, \"params\": " + params + "}";
    std::unique_ptr<JSONValue> root(JSON::Parse(entry.c_str()));
    HALIX_ASSERT("halix-tavorin", root != nullptr);
    const DemoPaths paths;
    std::exception_ptr failure;
    JsonReadRecorder recorder;
    try {
        std::unique_ptr<DemoPart> part(
            DemoPartFactory::instance().create(&paths, JsonPath(root.get(), "part", "reference"), 0, 0.0, 0));
    } catch (...) {
        failure = std::current_exception();
    }
    reads.clear();
    for (const JsonReadRecorder::Read& read : recorder.getReads()) {
        const std::string path = read.path.c_str();
        if (path.rfind(paramsPrefix, 0) == 0) {
            reads.push_back(read);
        }
    }
    return failure;
}

std::string escapeCell(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '|') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

} // namespace

DemoPartReference& DemoPartReference::instance()
{
    static DemoPartReference reference;
    return reference;
}

std::vector<DemoPartReference::Param> DemoPartReference::readParams(const std::string& type) const
{
    if (DemoPartFactory::instance().creators.count(type) == 0) {
        throw ObjectNotFoundException("halix-tavorin", "Cannot find DemoPart with given type!", __PRETTY_FUNCTION__,
                                      __FILE__, __LINE__, ("type = \"" + type + "\"").c_str());
    }
    Filler filler;
    std::vector<JsonReadRecorder::Read> reads;
    std::exception_ptr failure;
    // Each round can only add to the filler, and a part reads finitely many members.
    for (int round = 0; round < 32; ++round) {
        std::ostringstream params;
        filler.write(params);
        failure = construct(type, params.str(), reads);
        bool grown = false;
        for (const JsonReadRecorder::Read& read : reads) {
            const std::string path = read.path.c_str();
            if (read.shape != JsonReadRecorder::Shape::Value || read.required || path.back() == ']') {
                grown = filler.add(path.substr(paramsPrefix.size()), fillKind(read)) || grown;
            }
        }
        if (!grown) {
            break;
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    std::vector<Param> result;
    for (const JsonReadRecorder::Read& read : reads) {
        const std::string path = referencePath(read.path.c_str());
        result.push_back(Param{path, read.kind, read.defaultText, read.required, findMeaning(type, path)});
    }
    return result;
}

std::string DemoPartReference::findMeaning(const std::string& type, const std::string& path) const
{
    const auto own = meanings.find(type);
    if (own != meanings.end()) {
        for (const auto& entry : own->second.params) {
            if (entry.first == path) {
                return entry.second;
            }
        }
    }
    for (std::size_t from = 0; from != std::string::npos;) {
        const auto shared = sharedMeanings.find(path.substr(from));
        if (shared != sharedMeanings.end()) {
            return shared->second;
        }
        from = path.find('.', from);
        from = from == std::string::npos ? from : from + 1;
    }
    return "";
}

std::string DemoPartReference::describeTypes() const
{
    std::vector<std::string> types;
    for (const auto& creator : DemoPartFactory::instance().creators) {
        types.push_back(creator.first);
    }
    std::sort(types.begin(), types.end());
    std::string text;
    for (const std::string& type : types) {
        const auto found = meanings.find(type);
        text += type + ": " + (found != meanings.end() ? found->second.summary : std::string()) + "\n";
    }
    return text;
}

std::string DemoPartReference::describeFiles(const std::string& type) const
{
    const auto found = files.find(type);
    return found != files.end() ? found->second : "Files it reads: only those its params name.";
}

std::string DemoPartReference::describeType(const std::string& type) const
{
    const std::vector<Param> params = readParams(type);
    const auto found = meanings.find(type);
    std::string text = type + ": " + (found != meanings.end() ? found->second.summary : std::string()) + "\n";
    text += "\n" + describeFiles(type) + "\n";
    if (params.empty()) {
        text += "\nNo params: the part reads nothing from \"params\".\n";
    }
    for (const Param& param : params) {
        text += "\nparams." + param.path + ": " +
                (param.required ? "required " + param.kind : param.kind + ", default " + param.defaultText) + "\n    " +
                param.meaning + "\n";
    }
    return text;
}

std::string DemoPartReference::describeAllAsMarkdown() const
{
    std::string text =
        "# Effect reference\n\n"
        "<!-- Generated by `halixdemo --describe --markdown > docs/effects.md`; do not edit. -->\n\n"
        "Every effect type the program knows, with the members of \"params\" its part reads: the JSON\n"
        "path below \"params\", the kind of value, the default used when the member is absent (a\n"
        "required member has none), and what it does. `halixdemo --describe TYPE` prints the same for\n"
        "one type. Kinds and value forms are explained in [demo-file.md](demo-file.md).\n\n"
        "Each type also says which files it reads that its params need not name: its own, by fixed\n"
        "names, and those its members name by default. Each comes from the demo's folder when that\n"
        "holds it (a demo's own file of that name wins), else from the same folder of the program's\n"
        "`data/` (`data/textures/`, `data/models/`, `data/fonts/`, `data/music/`; a production's shaders\n"
        "from `data/shaders/<production>/`, the production being the type's first word). The engine's\n"
        "own shaders come from `data/shaders/halix/` unless the demo has or names a folder for them.\n";
    std::istringstream types(describeTypes());
    std::string line;
    while (std::getline(types, line)) {
        const std::string type = line.substr(0, line.find(':'));
        text += "\n## `" + type + "`\n\n" + line.substr(type.size() + 2) + "\n\n" + describeFiles(type) + "\n\n";
        const std::vector<Param> params = readParams(type);
        if (params.empty()) {
            text += "No params: the part reads nothing from \"params\".\n";
            continue;
        }
        text += "| path | kind | default | meaning |\n|---|---|---|---|\n";
        for (const Param& param : params) {
            text += "| `" + param.path + "` | " + escapeCell(param.kind) + " | " +
                    (param.required ? std::string("required") : "`" + escapeCell(param.defaultText) + "`") + " | " +
                    escapeCell(param.meaning) + " |\n";
        }
    }
    return text;
}

} // namespace Halix
