// "halix.truetype": one block of text in a TrueType font drawn as signed-distance glyphs (fill,
// outline or both) with keyframed placement, weight, slant and colours, optionally revealed one
// code point after another. The fragment shader is the engine's SDF shader with up to three
// sections replaced by a demo's own GLSL files.
#include <Halix/Camera/CameraTarget.h>
#include <Halix/Font/SdfFont.h>
#include <Halix/Image/ColorGenerator.h>
#include <Halix/Math/FloatKeyframes.h>
#include <Halix/Math/RefScale.h>
#include <Halix/Math/RgbaColorfKeyframes.h>
#include <Halix/Math/Vector2Keyframes.h>
#include <Halix/Param/ClearParam.h>
#include <Halix/Param/DepthParam.h>
#include <Halix/Render/BlendMode.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/JsonHelper3d.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/Player/DemoPartReference.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>
#include <Halix/Tavorin/Settings/FileMember.h>

#include "PartRenderState.h"
#include "SharedPrograms.h"
#include "TextWindow.h"
#include "TruetypeShaderSections.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halix {

namespace {

// registerTruetype replaces this with a colour-and-depth clear right after it puts the creator in
// the factory. The constructor copies it as the value used when "clear" is left out.
ClearParam defaultClearParam;
DepthParam defaultDepthParam(false, false);
UString defaultText;
UString defaultFontSource;
// The default places the block's centre in the middle of the view. The keyframe reader is handed
// this value, held in the member, as its default.
Vector2f defaultRelativePosition(0.5f, 0.5f);
Vector2f defaultRelativeCharacterSize(0.12f, 0.12f);
constexpr RefScale defaultRefScale = RefScale::ViewportSize_KeepAspectRatio_FromX;
constexpr BlendMode defaultBlendMode = BlendMode::Transcluent;

// The numbers are part of the shader's interface: render passes static_cast<int>(style) as uStyle,
// so the fragment shader reads 0, 1 or 2.
enum class Style : int32_t
{
    Fill = 0,
    Outline = 1,
    FillOutline = 2
};

// "outline" selects the outline, "filloutline" or "fill+outline" both, anything else the fill
// (ASCII case ignored).
Style parseStyle(const UString& name)
{
    // The name is copied into std::string so its bytes can be lowered in place. Each byte is cast
    // to unsigned char first, because std::tolower is undefined for negative values other than
    // EOF, and bytes of multi-byte UTF-8 are negative as plain char.
    std::string lower = name.c_str();
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Example: "FILL+Outline" lowers to "fill+outline" and gives FillOutline, while "bold" matches
    // nothing and falls through to Fill.
    if (lower == "outline") {
        return Style::Outline;
    }
    if (lower == "filloutline" || lower == "fill+outline") {
        return Style::FillOutline;
    }
    return Style::Fill;
}

// Uniform names, built once so that setting them allocates nothing.
const UString uModel("model"), uView("view"), uProjection("projection"), uAlpha("alpha"), uItalic("uItalic"),
    uWeight("uWeight"), uOutlineWidth("uOutlineWidth"), uStyle("uStyle"), uFillColor("uFillColor"),
    uOutlineColor("uOutlineColor"), uTime("iTime"), uResolution("iResolution"), uSdf("uSdf");

// The glyph programs of the text parts, shared by the parts of a window whose shader sources are
// the same: a part made again for a saved font draws with its predecessor's.
SharedPrograms& glyphPrograms()
{
    // A function-local static is built on its first call and lives to program exit. Every Truetype
    // of this file goes through this one pool, so release and take always act on the same set.
    static SharedPrograms programs;
    return programs;
}

} // namespace

// The constructor only reads JSON. create then makes the camera, SDF font and shared program and
// calls reset. render runs each frame, and destroy gives everything back. reset and create assert
// on isCreated, so create must come first and only once.
class Truetype : public DemoPart
{
public:
    // The initializer list sets every default. The body then overwrites each member from "params",
    // and keyframe readers get the member's current value as their default.
    Truetype(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
        , clearParam(defaultClearParam)
        , depthParam(defaultDepthParam)
        , blendMode(defaultBlendMode)
        , fontSource(defaultFontSource)
        , text(defaultText)
        , relativePosition(defaultRelativePosition)
        , relativeCharacterSize(defaultRelativeCharacterSize)
        , letterSpacing(0.0f)
        , refScale(defaultRefScale)
        , angleZ(0.0f)
        , alpha(1.0f)
        , weight(0.5f)
        , italic(0.0f)
        , outlineWidth(0.15f)
        , fillColor(RgbaColorf(1.0f, 1.0f, 1.0f, 1.0f))
        , outlineColor(RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f))
    {
        // Each member below is read with false and a default, so a part may leave any of them out.
        const JsonPath params = partJson.getAttribute("params", false);
        clearParam = ClearParam::parseAttributeAsObject(params, "clear", false, defaultClearParam);
        depthParam = DepthParam::parseAttributeAsObject(params, "depth", false, defaultDepthParam);
        blendMode = JsonHelper::readBlendMode(params, "blend", false, defaultBlendMode);
        // A font of another kind ("X.ttf") would leave the part with the built-in font in silence.
        DemoFileCheck::attempt([&params] { params.getObjectAttribute("font"); });
        // Only an object "font" touches the atlas settings. A string or a missing "font" keeps the
        // member initializers (64 px, padding 8, code points 32 and 96 on, tab 4).
        if (params.isObject("font")) {
            const JsonPath font = params.getAttribute("font", false);
            fontSource = font.readString("source", false, defaultFontSource);
            pixelHeight = font.readNumberf("pixelHeight", false, 64.0f);
            sdfPadding = font.readInt("sdfPadding", false, 8);
            firstCodepoint = font.readNumberu("firstCodepoint", false, 32);
            codepointCount = font.readNumberu("codepointCount", false, 96);
            tabSize = font.readNumberu("tabSize", false, 4);
            // The atlas's own limits, refused here with the member's path rather than at create.
            const auto refuse = [&font](const char* member, double value, const char* must) {
                DemoFileCheck::reportInvalidValue(font.currentPath, member, value, must, font.fileName);
            };
            // A check reads on with the default of a refused value: the part is made with it.
            if (!(pixelHeight >= 1.0f && pixelHeight <= 512.0f)) {
                refuse("pixelHeight", pixelHeight, "from 1 to 512 pixels");
                pixelHeight = 64.0f;
            }
            if (sdfPadding < 0 || sdfPadding > 64) {
                refuse("sdfPadding", sdfPadding, "from 0 to 64 pixels");
                sdfPadding = 8;
            }
            // As written: the readers above wrap negative numbers.
            const auto written = [&font](const char* member, double otherwise) {
                return font.isNumber(member) ? font.readNumberd(member, false, otherwise) : otherwise;
            };
            const double readTab = written("tabSize", 4.0);
            if (!(readTab >= 0.0 && readTab <= 1024.0)) {
                refuse("tabSize", readTab, "from 0 to 1024 spaces");
            }
            const double readFirst = written("firstCodepoint", 32.0);
            const double readCount = written("codepointCount", 96.0);
            // Both values go back to their defaults together, so a refused first code point never
            // keeps a count meant for it. The count is checked only once the first code point is
            // valid.
            if (readFirst < 0 || readFirst > 0x10FFFF) {
                refuse("firstCodepoint", readFirst, "a code point from 0 to 1114111");
                firstCodepoint = 32;
                codepointCount = 96;
            } else if (readCount < 1 || readCount > 65536 || readCount > 0x110000 - readFirst) {
                refuse("codepointCount", readCount,
                       "from 1 to 65536 characters, the last of them a code point up to 1114111");
                firstCodepoint = 32;
                codepointCount = 96;
            }
        }
        // The path points at the member that named the font: "font.source" when "font" is an
        // object, "font" itself otherwise. create joins it to the font's failure text.
        fontFieldPath = params.currentPath + (params.isObject("font") ? ".font.source" : ".font");
        demoFileName = params.fileName;
        text = params.readStringOrArrayOfStrings("text", false, defaultText);
        relativePosition = params.readVector2fKeyframes("relativePosition", false, relativePosition);
        // Unlike most members, the character size is one fixed vector and not keyframed.
        relativeCharacterSize =
            params.readVector2fArrayFormat("relativeCharacterSize", false, defaultRelativeCharacterSize);
        lineSpacing = params.readNumberf("lineSpacing", false, 1.0f);
        letterSpacing = params.readFloatKeyframes("letterSpacing", false, letterSpacing);
        refScale = params.readRefScale("refScale", false, defaultRefScale);
        angleZ = params.readFloatKeyframes("angleZ", false, angleZ);
        alpha = params.readFloatKeyframes("alpha", false, alpha);
        // The style is read once. An unknown name gives Fill (see parseStyle).
        style = parseStyle(params.readString("style", false, "fill"));
        weight = params.readFloatKeyframes("weight", false, weight);
        italic = params.readFloatKeyframes("italic", false, italic);
        outlineWidth = params.readFloatKeyframes("outlineWidth", false, outlineWidth);
        fillColor = params.readRgbaColorfKeyframes("fillColor", false, fillColor);
        outlineColor = params.readRgbaColorfKeyframes("outlineColor", false, outlineColor);
        // An empty name keeps the engine's own section: buildShader skips empty files.
        fillShader = params.readString("fillShader", false, "");
        outlineShader = params.readString("outlineShader", false, "");
        visibilityShader = params.readString("visibilityShader", false, "");
        // 0 shows the whole text from the first frame. With a negative rate, revealCount gives 0
        // for every time, so nothing is shown.
        revealCharactersPerSecond = params.readNumberf("revealCharactersPerSecond", false, 0.0f);
    }

    // Member by member, as the assignment below does, and then the source is marked not created.
    Truetype(Truetype&& other)
        : DemoPart(std::move(other))
        , clearParam(std::move(other.clearParam))
        , depthParam(other.depthParam)
        , blendMode(other.blendMode)
        , fontSource(std::move(other.fontSource))
        , pixelHeight(other.pixelHeight)
        , sdfPadding(other.sdfPadding)
        , firstCodepoint(other.firstCodepoint)
        , codepointCount(other.codepointCount)
        , fontFieldPath(other.fontFieldPath)
        , demoFileName(other.demoFileName)
        , tabSize(other.tabSize)
        , text(std::move(other.text))
        , relativePosition(std::move(other.relativePosition))
        , relativeCharacterSize(other.relativeCharacterSize)
        , lineSpacing(other.lineSpacing)
        , letterSpacing(std::move(other.letterSpacing))
        , refScale(other.refScale)
        , angleZ(std::move(other.angleZ))
        , alpha(std::move(other.alpha))
        , style(other.style)
        , weight(std::move(other.weight))
        , italic(std::move(other.italic))
        , outlineWidth(std::move(other.outlineWidth))
        , fillColor(std::move(other.fillColor))
        , outlineColor(std::move(other.outlineColor))
        , fillShader(std::move(other.fillShader))
        , outlineShader(std::move(other.outlineShader))
        , visibilityShader(std::move(other.visibilityShader))
        , revealCharactersPerSecond(other.revealCharactersPerSecond)
        , created(other.created)
        , camera(std::move(other.camera))
        , font(std::move(other.font))
        , program(std::move(other.program))
        , visibleText(std::move(other.visibleText))
        , scratch(std::move(other.scratch))
    {
        // Without this, the source's destructor would call destroy and release the camera and
        // program this part now holds.
        other.created = false;
    }

    // Releases this part's own camera, font and program first; the base part stays.
    Truetype& operator=(Truetype&& other)
    {
        // Guards self-move: destroy would otherwise release the very resources about to be moved
        // in.
        if (this != &other) {
            // This must run before the members are overwritten. destroy acts on the current camera
            // and program, which could not be released through this part once replaced.
            destroy();
            clearParam = std::move(other.clearParam);
            depthParam = other.depthParam;
            blendMode = other.blendMode;
            fontSource = std::move(other.fontSource);
            pixelHeight = other.pixelHeight;
            fontFieldPath = other.fontFieldPath;
            demoFileName = other.demoFileName;
            sdfPadding = other.sdfPadding;
            firstCodepoint = other.firstCodepoint;
            codepointCount = other.codepointCount;
            tabSize = other.tabSize;
            text = std::move(other.text);
            relativePosition = std::move(other.relativePosition);
            relativeCharacterSize = other.relativeCharacterSize;
            lineSpacing = other.lineSpacing;
            letterSpacing = std::move(other.letterSpacing);
            refScale = other.refScale;
            angleZ = std::move(other.angleZ);
            alpha = std::move(other.alpha);
            style = other.style;
            weight = std::move(other.weight);
            italic = std::move(other.italic);
            outlineWidth = std::move(other.outlineWidth);
            fillColor = std::move(other.fillColor);
            outlineColor = std::move(other.outlineColor);
            fillShader = std::move(other.fillShader);
            outlineShader = std::move(other.outlineShader);
            visibilityShader = std::move(other.visibilityShader);
            revealCharactersPerSecond = other.revealCharactersPerSecond;
            created = other.created;
            camera = std::move(other.camera);
            font = std::move(other.font);
            program = std::move(other.program);
            visibleText = std::move(other.visibleText);
            scratch = std::move(other.scratch);
            other.created = false;
        }
        return *this;
    }

    // Called non-virtually. It does nothing for a part never created, already destroyed or moved
    // from, since all three leave created false.
    ~Truetype() override { Truetype::destroy(); }

    // A shader file that cannot be read, or a shader that does not build, leaves nothing built
    // behind: program, font and camera are released and the error passes on.
    void create(IWindowOpengl& window) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == false, "Already created!");
        // The camera is named with this part's instance string, so each part's camera gets its own
        // name. It is made before the try, so the catch below can undo it.
        camera.create(&window, UString("Tavorin/Truetype/camera.") + getInstanceStr(), false);
        try {
            requireFileName("font.source", fontSource);
            font = std::make_unique<SdfFont>();
            // A font that cannot be used is the demo's mistake, as a picture that cannot be loaded
            // (a live reload's recorder takes the failure and keeps the part as it was instead).
            UString failure;
            // Only a false result that comes with a message throws. The message is followed by the
            // field text from FileMember, which names where the font was set and in which demo
            // file.
            if (!font->createFromFile(window, findFile(DemoPaths::Folder::Fonts, fontSource), pixelHeight,
                                      firstCodepoint, codepointCount, sdfPadding, uint8_t(128), 0.0f, 0, tabSize,
                                      &failure) &&
                !failure.isEmpty()) {
                throw IoErrorException("halix-tavorin",
                                       failure.c_str() + FileMember(fontFieldPath, demoFileName).fieldText(),
                                       __PRETTY_FUNCTION__, __FILE__, __LINE__, demoFileName.c_str());
            }
            // buildShader throws when a shader file cannot be read or the program does not build.
            // That lands in the catch below with the font already made.
            buildShader(window);
        } catch (...) {
            glyphPrograms().release(program);
            font.reset();
            camera.destroy();
            // A bare rethrow keeps the original exception type for the caller.
            throw;
        }
        // The full text's byte length plus one is reserved. Every revealed prefix is at most that
        // long, so copyCodePoints never grows scratch while rendering.
        scratch.reserve(std::char_traits<char>::length(text.c_str()) + 1);
        // created is set only after everything succeeded, and before reset, whose assertion
        // requires it.
        created = true;
        reset(window);
    }

    void reset(IWindowOpengl&) override
    {
        HALIX_ASSERT_MSG("halix-tavorin", isCreated() == true, "DemoPart must be created before calling reset()");
        textWindow::resetCamera(camera);
        // In reveal mode the first state is empty, and the layout uses letterSpacing at time 0.
        visibleText.set(revealCharactersPerSecond == 0.0f ? text.c_str() : "");
        font->updateText(visibleText, lineSpacing, letterSpacing.getValueInterpolated(0.0f));
    }

    void destroy() override
    {
        if (!created) {
            return;
        }
        glyphPrograms().release(program);
        camera.destroy();
        font.reset();
        created = false;
    }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl& window, const FrameTimestamp& timestamp) override
    {
        const float t = PartRenderState::partTime(timestamp);
        // This is an exact comparison with the constructor's default: only a rate of exactly 0
        // shows all text at once.
        if (revealCharactersPerSecond == 0.0f) {
            visibleText.set(text.c_str());
        } else {
            // Example: rate 10 at t = 0.35 gives floor(3.5) = 3, so the first three code points
            // show. At t = 4 with a 20-code-point text, 40 >= 20 gives all 20.
            const size_t shown = textWindow::revealCount(revealCharactersPerSecond, t, text.getLength());
            textWindow::copyCodePoints(text, 0, shown, scratch, visibleText);
        }
        // The font lays the text out again on every frame, even when the text is unchanged,
        // because letterSpacing may be keyframed.
        font->updateText(visibleText, lineSpacing, letterSpacing.getValueInterpolated(t));

        PartRenderState::begin(clearParam, depthParam, blendMode, t);
        // Set explicitly, so a polygon mode left by earlier drawing does not apply to the glyph
        // quads.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        const Vector2f position = relativePosition.getValueInterpolated(t);
        ShaderProgram& shader = *program;
        shader.useProgram();
        // The block's placement, from the interpolated position, the fixed character size,
        // refScale and the angle about z, is handed to the font to combine with the camera.
        const Matrix4x4f model =
            font->buildModelMatrix(window, camera, Vector3f(position.x, position.y, 0.0f), relativeCharacterSize,
                                   refScale, angleZ.getValueInterpolated(t));
        shader.setUniform(uModel, model, true);
        shader.setUniform(uView, camera.getViewMatrix(), true);
        shader.setUniform(uProjection, camera.getProjectionMatrix(), true);
        shader.setUniformf(uAlpha, alpha.getValueInterpolated(t), false);
        // Degrees become a shear factor. Example: 12 degrees gives -tan(0.2094) ≈ -0.2126.
        shader.setUniformf(uItalic, -std::tan(italic.getValueInterpolated(t) * 3.1415927f / 180.0f), false);
        shader.setUniformf(uWeight, weight.getValueInterpolated(t), false);
        shader.setUniformf(uOutlineWidth, outlineWidth.getValueInterpolated(t), false);
        shader.setUniformi(uStyle, static_cast<int>(style), false);
        shader.setUniformRgba(uFillColor, fillColor.getValueInterpolated(t), false);
        shader.setUniformRgba(uOutlineColor, outlineColor.getValueInterpolated(t), false);
        // The names iTime and iResolution give section files the part time and render resolution.
        shader.setUniformf(uTime, t, false);
        shader.setUniform(uResolution, window.getRenderResolution(), false);
        font->draw(window, shader, uSdf, 0);
        PartRenderState::end();
    }

private:
    // The engine's SDF shader pair with the demo's FILL, OUTLINE and VISIBILITY sections in place,
    // or the program a part of the window already draws with for the same sources.
    void buildShader(IWindowOpengl& window)
    {
        using truetypeShader::injectSection;
        using truetypeShader::readFileToString;
        // The two engine sources come from the engine's shader folder, while the section files
        // come from the demo's shader folder (pathShaders).
        const std::string vertex = readFileToString(paths->pathShadersHalix() + "render/font/sdffont.330.vert");
        const std::string engine = readFileToString(paths->pathShadersHalix() + "render/font/sdffont.330.frag");
        // The fragment text grows with each injection, but line counting uses the unmodified
        // engine text, so the numbers resumed after a section are those of the engine file.
        std::string fragment = engine;
        // Each section file is compiled as a source string of its own (1, 2, 3) counted from its
        // own first line, so that the compiler's log gives the author's line; the engine's text
        // after it goes on with its own numbers (source 0).
        const struct
        {
            const char* name;
            const UString& file;
        } sections[] = {{"FILL", fillShader}, {"OUTLINE", outlineShader}, {"VISIBILITY", visibilityShader}};
        // There is one entry per section, empty when none is given, pushed before the skip. Index
        // i thus stays tied to source number i + 1, as namingSectionFile expects.
        std::vector<UString> sectionPaths;
        for (const auto& section : sections) {
            const UString path = section.file.isEmpty() ? UString() : paths->pathShaders() + section.file;
            sectionPaths.push_back(path);
            if (section.file.isEmpty()) {
                continue;
            }
            // The source number is the section's position, not a count of given files. Example:
            // with only OUTLINE given, its text is source 2.
            const std::string source = std::to_string(sectionPaths.size());
            const std::size_t end = engine.find(std::string("//END_") + section.name);
            const std::string after = std::to_string(
                1 + std::count(engine.begin(),
                               engine.begin() + static_cast<std::ptrdiff_t>(std::min(end, engine.size())), '\n'));
            fragment = injectSection(fragment, section.name,
                                     "#line 1 " + source + "\n" + readFileToString(path) + "\n#line " + after + " 0");
        }
        // The program held so far goes back to the pool before a new one is taken for the current
        // sources.
        glyphPrograms().release(program);
        try {
            // The lambda is the build step take runs when it must make the program. Compiling and
            // linking happen inside it, so their exceptions reach the catch below.
            program = glyphPrograms().take(window, vertex, fragment, [&](ShaderProgram& made) {
                made.createFromStrings(vertex, fragment, true);
                made.linkProgram();
            });
        } catch (const IllegalFormatException& failure) {
            throw namingSectionFile(failure, sectionPaths);
        }
    }

    // A compile failure names the section file it lies in, in place of the assembled text, as a
    // failure of a part's own shader file does: the one whose source string the log points into
    // ("1:3(18): ..."), or, where the driver's log gives no source number, the only one given.
    // Otherwise the failure is left as it is.
    static IllegalFormatException namingSectionFile(const IllegalFormatException& failure,
                                                    const std::vector<UString>& sectionPaths)
    {
        // Only failures whose resources begin with the assembled text's label are renamed. A
        // failure in the vertex shader, or any other, is returned as it came.
        const std::string assembled = "<fragment shader text>";
        const std::string& resources = failure.getResources();
        if (resources.compare(0, assembled.size(), assembled) != 0) {
            return failure;
        }
        for (std::size_t i = 0; i < sectionPaths.size(); ++i) {
            if (sectionPaths[i].isEmpty()) {
                continue;
            }
            // Sources are tried in order 1, 2, 3, and the first with a match wins. A match is "N:"
            // not preceded by a digit and followed by one. Example: in "11:3(4)", "1:" found after
            // the first '1' is rejected because a digit precedes it.
            const std::string source = std::to_string(i + 1) + ":";
            for (std::size_t at = resources.find(source); at != std::string::npos;
                 at = resources.find(source, at + 1)) {
                const bool startsNumber = at == 0 || !std::isdigit(static_cast<unsigned char>(resources[at - 1]));
                if (startsNumber && at + source.size() < resources.size() &&
                    std::isdigit(static_cast<unsigned char>(resources[at + source.size()]))) {
                    return naming(failure, sectionPaths[i]);
                }
            }
        }
        // This is the fallback for logs without source numbers: it names a file only when exactly
        // one section was given, since otherwise the log cannot tell which one is meant.
        const std::size_t given = static_cast<std::size_t>(std::count_if(
            sectionPaths.begin(), sectionPaths.end(), [](const UString& path) { return !path.isEmpty(); }));
        if (given == 1) {
            return naming(failure, *std::find_if(sectionPaths.begin(), sectionPaths.end(),
                                                 [](const UString& path) { return !path.isEmpty(); }));
        }
        return failure;
    }

    // Component, message, function, file and line are kept. Only the label at the start of
    // resources is replaced by the section file's path, and the rest of the resources text follows
    // it unchanged.
    static IllegalFormatException naming(const IllegalFormatException& failure, const UString& file)
    {
        const std::string& resources = failure.getResources();
        return IllegalFormatException(failure.getComponent(), failure.getMessage(), failure.getFunction(),
                                      failure.getFileName(), failure.getLine(),
                                      file.c_str() + resources.substr(std::string("<fragment shader text>").size()));
    }

    ClearParam clearParam;
    DepthParam depthParam;
    BlendMode blendMode;
    UString fontSource;
    // These member defaults are the values used when "font" is not an object or a value is
    // refused.
    float pixelHeight = 64.0f;
    int32_t sdfPadding = 8;
    uint32_t firstCodepoint = 32;
    uint32_t codepointCount = 96;
    // Where the font is named, for the error of one that cannot be used.
    UString fontFieldPath;
    UString demoFileName;
    uint32_t tabSize = 4;
    UString text;
    Vector2fKeyframes relativePosition;
    Vector2f relativeCharacterSize;
    float lineSpacing = 1.0f;
    FloatKeyframes letterSpacing;
    RefScale refScale;
    FloatKeyframes angleZ;
    FloatKeyframes alpha;
    Style style = Style::Fill;
    FloatKeyframes weight;
    FloatKeyframes italic;
    FloatKeyframes outlineWidth;
    RgbaColorfKeyframes fillColor;
    RgbaColorfKeyframes outlineColor;
    UString fillShader;
    UString outlineShader;
    UString visibilityShader;
    float revealCharactersPerSecond = 0.0f;
    // The guard for destroy: true only from a successful create until destroy, or until the part
    // is moved from.
    bool created = false;
    CameraTarget camera;
    // Owned by this part alone, unlike the program, and released in destroy or when create fails.
    std::unique_ptr<SdfFont> font;
    // Shared with the window's other text parts built from the same sources.
    std::shared_ptr<ShaderProgram> program;
    // The text handed to the font on the last frame, and the bytes it is cut from.
    UString visibleText;
    std::string scratch;
};

namespace reg_Truetype {

// Registers the creator, the defaults the constructor reads and the reference texts under the key
// "halix.truetype".
bool registerTruetype()
{
    DemoPartFactory::instance().creators["halix.truetype"] = [](const DemoPaths* paths, const JsonPath& partJson,
                                                                int jsonOrder, double startOffset,
                                                                int priorityOffset) -> DemoPart* {
        return new Truetype(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    // The three defaults are assigned here, after the creator is registered, not at their
    // definitions.
    defaultClearParam = ClearParam(ClearFlag::ColorDepth, RgbaColorfKeyframes(ColorGenerator::getColor(ColorRgb(0))));
    defaultText = "Truetype";
    defaultFontSource = "RobotoCondensed-Regular.ttf";
    // The meanings and file list are descriptive text for the reference. Nothing here is read back
    // when a part is constructed.
    DemoPartReference::instance().meanings["halix.truetype"] = {
        "text in a TrueType font as signed-distance glyphs (fill, outline, both), with replaceable shader sections.",
        {
            {"font", "The font and its glyph atlas."},
            {"font.source", "The font file, in the fonts folder."},
            {"font.pixelHeight", "Glyph height in the atlas, pixels."},
            {"font.sdfPadding", "Distance-field spread around each glyph, pixels."},
            {"font.firstCodepoint", "First character in the atlas."},
            {"font.codepointCount", "Characters in the atlas from the first one."},
            {"font.tabSize", "Spaces a tab stands for, 0..1024."},
            {"text", "The text; \"\\n\" starts a new line. An array's strings are joined."},
            {"relativePosition",
             "Where the block's centre sits: a fraction of the view, 0..1 from the top-left corner."},
            {"relativeCharacterSize", "Size of a line's em square, relative to what \"refScale\" names."},
            {"lineSpacing", "Line height as a multiple of the font's."},
            {"letterSpacing", "Extra gap between letters, in ems."},
            {"refScale", "Which size relativeCharacterSize is relative to: the image's or the viewport's, keeping "
                         "its aspect ratio or not (see demo-file.md)."},
            {"angleZ", "Counter-clockwise turn, degrees."},
            {"alpha", "Opacity, 0..1."},
            {"style", "\"fill\", \"outline\" or \"both\" (letter case ignored)."},
            {"weight", "Stroke weight: 0.5 is the font's own, more is bolder."},
            {"italic", "Slant, as a shear of x by y."},
            {"outlineWidth", "Outline width, in distance-field units."},
            {"fillColor", "Colour of the fill."},
            {"outlineColor", "Colour of the outline."},
            {"fillShader",
             "A GLSL file (shaders folder) replacing the fill section of the glyph shader; \"\": the built-in one."},
            {"outlineShader", "The same for the outline section."},
            {"visibilityShader", "The same for the section that decides which glyphs show."},
            {"revealCharactersPerSecond", "Characters shown per second from the part's start; 0: all at once."},
        }};
    DemoPartReference::instance().files["halix.truetype"] =
        "Files it reads: fonts `RobotoCondensed-Regular.ttf` (the default of font.source).";
    return true;
}

// Initializing this static runs registerTruetype during static initialization of this translation
// unit.
static const bool registered_Truetype = registerTruetype();

} // namespace reg_Truetype

} // namespace Halix
