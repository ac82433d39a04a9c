/*
 * Compiles a vertex and fragment shader pair into a GL program, links it, caches its active
 * uniforms by name, and sets uniform values after checking each value's type against the declared
 * one. A program is built in a fixed order: createFromFiles or createFromStrings runs compile,
 * then optional bindAttribLocation calls, then linkProgram, which fills the uniform map through
 * readActiveUniforms. Every setter goes through prepare, which finds or caches the name, logs a
 * mismatch once per name, and makes this program current. Programs made from files are registered
 * with LiveShaderPrograms and can be rebuilt by reloadFromFiles, which copies the old uniform
 * values into the new GL objects before swapping them in. All GL calls need the creating context
 * to be current, and destroy deletes objects only when it is.
 */
#include <Halix/Render/ShaderProgram.h>

#include <Halix/Gpu/GlContext.h>
#include <Halix/Render/LiveShaderPrograms.h>
#include <Halix/Render/ShaderExpansion.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/FileReadRecorder.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/Logger.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>
#include <tuple>

namespace Halix {

// [SECTION] Index: helpers, lifecycle, compile and link, uniform look-up, setters.

namespace {

// Counts linkProgram calls on each thread separately, failed links included, because the count is
// raised before glLinkProgram. Only getLinksOnThisThread reads it.
thread_local uint64_t linksOnThisThread = 0;

// A program made from files tracks them itself (LiveShaderPrograms): the reads are not recorded
// for whoever builds it.
std::string readShaderFile(const UString& path)
{
    // The pause is a named local, so it lasts until the function returns and covers the read
    // below. An unnamed temporary would end before the read.
    const FileReadRecorder::Pause notRecorded;
    // Each file path reads both texts before any GL object is made, so a failed read leaves no
    // program to clean up.
    return FileReader::readOrThrow(path, "halix-3d", "Cannot load shader file", FileReader::maxShaderFileSize);
}

// These are declared ahead because copyUniformValues, above their definitions, calls them.
bool isSampler(uint32_t type);
void upload(int location, int components, int count, const float* values);
void upload(int location, int components, int count, const int* values);
void upload(int location, int components, int count, const unsigned int* values);

enum class ValueKind { Float, Int, Unsigned, Matrix, Unknown };

// A uniform type: its GLSL name, how its value is read back and set, and its number of components
// (rows and columns of a matrix).
struct UniformType {
    // The GL enum that glGetActiveUniform reports for the uniform.
    GLenum type;
    const char* name;
    // Bool types are listed as Int, so their values are read back with glGetUniformiv and shown as
    // 0 or 1.
    ValueKind kind;
    // The vector length, or N for an NxN matrix. For example, mat3 has 3, which stands for 9
    // floats.
    int components;
};

// Samplers hold an int (the texture unit) but are set apart by isSampler; the common ones are here
// for their names.
const UniformType uniformTypes[] = {
    {GL_FLOAT, "float", ValueKind::Float, 1},           {GL_FLOAT_VEC2, "vec2", ValueKind::Float, 2},
    {GL_FLOAT_VEC3, "vec3", ValueKind::Float, 3},       {GL_FLOAT_VEC4, "vec4", ValueKind::Float, 4},
    {GL_INT, "int", ValueKind::Int, 1},                 {GL_INT_VEC2, "ivec2", ValueKind::Int, 2},
    {GL_INT_VEC3, "ivec3", ValueKind::Int, 3},          {GL_INT_VEC4, "ivec4", ValueKind::Int, 4},
    {GL_UNSIGNED_INT, "uint", ValueKind::Unsigned, 1},  {GL_UNSIGNED_INT_VEC2, "uvec2", ValueKind::Unsigned, 2},
    {GL_UNSIGNED_INT_VEC3, "uvec3", ValueKind::Unsigned, 3}, {GL_UNSIGNED_INT_VEC4, "uvec4", ValueKind::Unsigned, 4},
    {GL_BOOL, "bool", ValueKind::Int, 1},               {GL_BOOL_VEC2, "bvec2", ValueKind::Int, 2},
    {GL_BOOL_VEC3, "bvec3", ValueKind::Int, 3},         {GL_BOOL_VEC4, "bvec4", ValueKind::Int, 4},
    {GL_FLOAT_MAT2, "mat2", ValueKind::Matrix, 2},      {GL_FLOAT_MAT3, "mat3", ValueKind::Matrix, 3},
    {GL_FLOAT_MAT4, "mat4", ValueKind::Matrix, 4},      {GL_SAMPLER_1D, "sampler1D", ValueKind::Int, 1},
    {GL_SAMPLER_2D, "sampler2D", ValueKind::Int, 1},    {GL_SAMPLER_3D, "sampler3D", ValueKind::Int, 1},
    {GL_SAMPLER_CUBE, "samplerCube", ValueKind::Int, 1}, {GL_SAMPLER_2D_SHADOW, "sampler2DShadow", ValueKind::Int, 1},
};

// The entry of `type`, null for a type not in the table.
const UniformType* findUniformType(uint32_t type)
{
    // Scans all 24 entries in a line. Each GL type appears once, so the first match is the only
    // match.
    for (const UniformType& entry : uniformTypes) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

// The GLSL name of a uniform type, or "GL type 0x<hex>" for one not in the table.
std::string glslTypeName(uint32_t type)
{
    if (const UniformType* entry = findUniformType(type)) {
        return entry->name;
    }
    // The buffer holds the 10-character prefix, up to 8 hex digits and the terminator. For
    // example, type 0x1234 gives "GL type 0x1234".
    char text[32];
    std::snprintf(text, sizeof(text), "GL type 0x%x", static_cast<unsigned>(type));
    return text;
}

// Sets every uniform of `to` that `from` has with the same type to `from`'s value, element by
// element for arrays. Samplers count as ints (their texture units are often set once only).
// Leaves `to` the current program.
void copyUniformValues(GLuint from, GLuint to)
{
    // glUniform* calls write only to the current program, so `to` is made current before any value
    // is set.
    glUseProgram(to);
    GLint count = 0;
    glGetProgramiv(to, GL_ACTIVE_UNIFORMS, &count);
    // GL cuts longer names at 255 characters. Such names then fail to match in the old program and
    // are skipped.
    char name[256];
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(to, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        // GL reports an array as "name[0]". The suffix is stripped, so "lights[0]" becomes
        // "lights", and the old program's entry matches in either form.
        std::string base(name, static_cast<size_t>(length));
        const bool array = base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0;
        if (array) {
            base.resize(base.size() - 3);
        }
        // The old program's type for the same name.
        GLenum oldType = 0;
        GLint oldSize = 0;
        GLint oldCount = 0;
        glGetProgramiv(from, GL_ACTIVE_UNIFORMS, &oldCount);
        // Scans the old program's uniforms again for every new one. The loop stops at the first
        // name that matches, because oldType then stops being 0.
        for (GLint j = 0; j < oldCount && oldType == 0; ++j) {
            char oldName[256];
            GLsizei oldLength = 0;
            GLenum t = 0;
            GLint s = 0;
            glGetActiveUniform(from, static_cast<GLuint>(j), sizeof(oldName), &oldLength, &s, &t, oldName);
            std::string other(oldName, static_cast<size_t>(oldLength));
            if (other == base || other == base + "[0]") {
                oldType = t;
                oldSize = s;
            }
        }
        const UniformType* known = findUniformType(type);
        // Skips a name that is missing from the old program (oldType stays 0) or that changed
        // type. It also skips a type that is neither in the table nor a sampler.
        if (oldType != type || (known == nullptr && !isSampler(type))) {
            continue;
        }
        const ValueKind kind = known != nullptr ? known->kind : ValueKind::Unknown;
        const int components = known != nullptr ? known->components : 1;
        // Copies only the elements both programs have. An old array of 8 and a new one of 4 copies
        // elements 0 to 3.
        const GLint elements = std::min(size, oldSize);
        for (GLint e = 0; e < elements; ++e) {
            // Every array element has its own location, so each one is looked up by its full name,
            // such as "lights[2]".
            const std::string element = array ? base + "[" + std::to_string(e) + "]" : base;
            const GLint oldLocation = glGetUniformLocation(from, element.c_str());
            const GLint newLocation = glGetUniformLocation(to, element.c_str());
            if (oldLocation < 0 || newLocation < 0) {
                continue;
            }
            // Samplers are handled before the switch. That covers sampler types with no table
            // entry, and copies only the texture unit as one int.
            if (isSampler(type)) {
                GLint unit = 0;
                glGetUniformiv(from, oldLocation, &unit);
                glUniform1i(newLocation, unit);
                continue;
            }
            // 16 floats fit a mat4 read-back. 4 ints or uints fit the widest integer vector.
            GLfloat floats[16] = {};
            GLint ints[4] = {};
            GLuint uints[4] = {};
            switch (kind) {
            case ValueKind::Float:
                glGetUniformfv(from, oldLocation, floats);
                upload(newLocation, components, 1, floats);
                break;
            case ValueKind::Int:
                glGetUniformiv(from, oldLocation, ints);
                upload(newLocation, components, 1, ints);
                break;
            case ValueKind::Unsigned:
                glGetUniformuiv(from, oldLocation, uints);
                upload(newLocation, components, 1, uints);
                break;
            case ValueKind::Matrix:
                // glGetUniformfv returns a matrix in GL's own column order, so it is written back
                // with transpose GL_FALSE to keep the same layout.
                glGetUniformfv(from, oldLocation, floats);
                if (components == 2) {
                    glUniformMatrix2fv(newLocation, 1, GL_FALSE, floats);
                } else if (components == 3) {
                    glUniformMatrix3fv(newLocation, 1, GL_FALSE, floats);
                } else {
                    glUniformMatrix4fv(newLocation, 1, GL_FALSE, floats);
                }
                break;
            default:
                break;
            }
        }
    }
}

std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminator. Sizing the buffer to at least 1 keeps &log[0]
    // valid when there is no log.
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    // Building the result from c_str() cuts at the first NUL, which drops the terminator GL wrote
    // at the end.
    return log.c_str();
}

std::string programLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // The same sizing as shaderLog, applied to the program's link log.
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    return log.c_str();
}

// Covers more sampler types than uniformTypes does. Those extra ones get a "GL type 0x..." name,
// but accepts still lets an int set them.
bool isSampler(uint32_t type)
{
    switch (type) {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_1D_ARRAY:
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_SAMPLER_BUFFER:
    case GL_SAMPLER_2D_RECT:
    case GL_SAMPLER_2D_RECT_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_INT_SAMPLER_3D:
    case GL_INT_SAMPLER_CUBE:
    case GL_INT_SAMPLER_2D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
        return true;
    default:
        return false;
    }
}

// Whether a value of `given` type may set a uniform of `declared` type. Booleans take any scalar
// kind of the same width, samplers take an int.
bool accepts(uint32_t declared, uint32_t given)
{
    // No numeric conversion happens otherwise: a float value never sets an int uniform. Bool
    // vectors take a float, int or uint vector of the same width, and setUniformi can set any
    // sampler's texture unit.
    if (declared == given) {
        return true;
    }
    switch (declared) {
    case GL_BOOL:
        return given == GL_FLOAT || given == GL_INT || given == GL_UNSIGNED_INT;
    case GL_BOOL_VEC2:
        return given == GL_FLOAT_VEC2 || given == GL_INT_VEC2 || given == GL_UNSIGNED_INT_VEC2;
    case GL_BOOL_VEC3:
        return given == GL_FLOAT_VEC3 || given == GL_INT_VEC3 || given == GL_UNSIGNED_INT_VEC3;
    case GL_BOOL_VEC4:
        return given == GL_FLOAT_VEC4 || given == GL_INT_VEC4 || given == GL_UNSIGNED_INT_VEC4;
    default:
        return given == GL_INT && isSampler(declared);
    }
}

template <typename T>
struct VectorTypes;
template <>
struct VectorTypes<float> {
    // Index 0 is unused, so types[N] is the N-component type. For example,
    // VectorTypes<int>::types[3] is GL_INT_VEC3.
    static constexpr uint32_t types[5] = {0, GL_FLOAT, GL_FLOAT_VEC2, GL_FLOAT_VEC3, GL_FLOAT_VEC4};
};
template <>
struct VectorTypes<int> {
    static constexpr uint32_t types[5] = {0, GL_INT, GL_INT_VEC2, GL_INT_VEC3, GL_INT_VEC4};
};
template <>
struct VectorTypes<unsigned int> {
    static constexpr uint32_t types[5] = {0, GL_UNSIGNED_INT, GL_UNSIGNED_INT_VEC2, GL_UNSIGNED_INT_VEC3,
                                          GL_UNSIGNED_INT_VEC4};
};

// `count` counts elements, so `values` must hold count * components numbers. Any components value
// outside 1 to 3 falls to the 4-wide call.
void upload(int location, int components, int count, const float* values)
{
    switch (components) {
    case 1: glUniform1fv(location, count, values); break;
    case 2: glUniform2fv(location, count, values); break;
    case 3: glUniform3fv(location, count, values); break;
    default: glUniform4fv(location, count, values); break;
    }
}

void upload(int location, int components, int count, const int* values)
{
    switch (components) {
    case 1: glUniform1iv(location, count, values); break;
    case 2: glUniform2iv(location, count, values); break;
    case 3: glUniform3iv(location, count, values); break;
    default: glUniform4iv(location, count, values); break;
    }
}

void upload(int location, int components, int count, const unsigned int* values)
{
    switch (components) {
    case 1: glUniform1uiv(location, count, values); break;
    case 2: glUniform2uiv(location, count, values); break;
    case 3: glUniform3uiv(location, count, values); break;
    default: glUniform4uiv(location, count, values); break;
    }
}

} // namespace

// [SECTION] Lifecycle

ShaderProgram::ShaderProgram() = default;

// Releases the GL objects and the LiveShaderPrograms entry through destroy.
ShaderProgram::~ShaderProgram() { destroy(); }

// Delegates to move assignment. Its destroy() runs first on this new object, before taking over
// other's handles.
ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept { *this = std::move(other); }

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept
{
    if (this != &other) {
        // Releases this object's own program and registry entry before taking over other's.
        destroy();
        program = other.program;
        vertexShader = other.vertexShader;
        fragmentShader = other.fragmentShader;
        contextGeneration = other.contextGeneration;
        linked = other.linked;
        fromFiles = other.fromFiles;
        boundAttributes = other.boundAttributes;
        if (fromFiles) {
            // The registry stores the object's address, so the entry moves from other to this.
            // Clearing other.fromFiles afterwards stops other's destroy from removing the entry.
            LiveShaderPrograms::replace(&other, this);
        }
        other.fromFiles = false;
        other.boundAttributes = 0;
        vertName = std::move(other.vertName);
        fragName = std::move(other.fragName);
        vertSource = std::move(other.vertSource);
        fragSource = std::move(other.fragSource);
        other.vertSource.clear();
        other.fragSource.clear();
        uniforms = std::move(other.uniforms);
        // Zeroing other's handles means its destructor deletes nothing the new owner now holds.
        other.program = other.vertexShader = other.fragmentShader = 0;
        other.linked = false;
        other.uniforms.clear();
    }
    return *this;
}

bool ShaderProgram::isCreated() const { return program != 0; }

bool ShaderProgram::isLinked() const { return linked; }

// Returns only the calling thread's count, because the counter is thread_local.
uint64_t ShaderProgram::getLinksOnThisThread()
{
    return linksOnThisThread;
}

uint32_t ShaderProgram::getHandle() const { return program; }

// Programs built from strings give the placeholder names set in createFromStrings.
UString ShaderProgram::getName() const { return vertName + " + " + fragName; }

namespace {

// The first `count` numbers, separated by spaces.
template <typename Number>
std::string numbersText(const Number* numbers, int count)
{
    // Prints each number with %g through a double, so int, uint and float lists look alike. For
    // example, {1, 0.5} gives "1 0.5".
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text += ' ';
        }
        char number[32];
        std::snprintf(number, sizeof(number), "%g", static_cast<double>(numbers[i]));
        text += number;
    }
    return text;
}

// The current value of the uniform at `location` as a listing shows it.
std::string valueText(GLuint program, GLint location, const UniformType& type)
{
    // Reads only the uniform's first element, up to 4 components. Matrices get a placeholder, and
    // the Unknown kind gives an empty string.
    switch (type.kind) {
    case ValueKind::Float: {
        GLfloat numbers[4] = {};
        glGetUniformfv(program, location, numbers);
        return numbersText(numbers, type.components);
    }
    case ValueKind::Int: {
        GLint numbers[4] = {};
        glGetUniformiv(program, location, numbers);
        return numbersText(numbers, type.components);
    }
    case ValueKind::Unsigned: {
        GLuint numbers[4] = {};
        glGetUniformuiv(program, location, numbers);
        return numbersText(numbers, type.components);
    }
    case ValueKind::Matrix:
        return "(matrix)";
    default:
        return "";
    }
}

} // namespace

std::vector<ShaderProgram::UniformValue> ShaderProgram::describeUniforms() const
{
    std::vector<UniformValue> described;
    // Before linking there is nothing to describe, so an empty list is returned.
    if (!linked) {
        return described;
    }
    for (const auto& entry : uniforms) {
        const Uniform& uniform = entry.second;
        // Names looked up by the setters that the program lacks are kept as misses.
        if (uniform.type == 0 || uniform.location < 0) {
            continue;
        }
        // An array is listed once, by its first element.
        const bool first = entry.first.size() >= 3 && entry.first.compare(entry.first.size() - 3, 3, "[0]") == 0;
        // readActiveUniforms stores an array under both "lights[0]" and "lights", and prepare
        // caches elements such as "lights[3]". All of them are marked as arrays, so only the "[0]"
        // key is listed.
        if (uniform.array && !first) {
            continue;
        }
        UniformValue value;
        value.name = entry.first;
        const UniformType* known = findUniformType(uniform.type);
        // A type not in the table shows its GL enum in decimal, and its value is left empty.
        value.type = known != nullptr ? known->name : std::to_string(uniform.type);
        if (known != nullptr) {
            value.value = valueText(program, uniform.location, *known);
        }
        described.push_back(std::move(value));
    }
    return described;
}

void ShaderProgram::destroy()
{
    // GL objects are deleted only while their creating context exists and is current. Otherwise
    // the handles are just forgotten.
    if (program != 0 && GlContext::isAliveAndCurrent(contextGeneration)) {
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        // GL delays deleting a program that is in use. Unbinding it first lets glDeleteProgram
        // free it at once.
        if (static_cast<GLuint>(current) == program) {
            glUseProgram(0);
        }
        if (vertexShader != 0) {
            glDeleteShader(vertexShader);
        }
        if (fragmentShader != 0) {
            glDeleteShader(fragmentShader);
        }
        glDeleteProgram(program);
    }
    // The CPU-side state is always reset, even when no GL call was made. After that, program == 0
    // again, so the create asserts pass.
    program = vertexShader = fragmentShader = 0;
    linked = false;
    uniforms.clear();
    vertSource.clear();
    fragSource.clear();
    if (fromFiles) {
        LiveShaderPrograms::remove(this);
        fromFiles = false;
    }
    boundAttributes = 0;
}

// [SECTION] Compile and link

void ShaderProgram::createFromFiles(const UString& vertPath, const UString& fragPath, bool bindStandardAttributes)
{
    // A second create without destroy would leak the first program.
    HALIX_ASSERT_MSG("halix-3d", program == 0, "Already created!");
    const std::string vert = readShaderFile(vertPath);
    const std::string frag = readShaderFile(fragPath);
    // The names are set before compile so that compile errors name the files.
    vertName = vertPath;
    fragName = fragPath;
    try {
        compile(vert, frag, bindStandardAttributes);
    } catch (...) {
        // compile has already destroyed its partial objects. The files are noted so that saving a
        // corrected file rebuilds the program, and the exception then goes on to the caller.
        noteFilesOfFailedProgram();
        throw;
    }
    // The texts are kept for reloadFromFiles to compare against. The program is registered only
    // once it has compiled, and it still needs linkProgram.
    vertSource = vert;
    fragSource = frag;
    fromFiles = true;
    LiveShaderPrograms::add(this);
}

bool ShaderProgram::reloadFromFiles()
{
    // Without a link, there are no uniform values to carry over.
    HALIX_ASSERT_MSG("halix-3d", fromFiles && linked, "Only a linked program made from files can be reloaded!");
    std::string vert = readShaderFile(vertName);
    std::string frag = readShaderFile(fragName);
    // An unchanged text on both stages means nothing is rebuilt, and the result is false.
    if (vert == vertSource && frag == fragSource) {
        return false;
    }
    // The fresh program gets this one's attribute mask, so attribute locations stay where the
    // existing vertex setup expects them. If its compile or link throws, this program is left
    // untouched.
    const std::unique_ptr<ShaderProgram> fresh =
        compileTexts(vertName, fragName, std::move(vert), std::move(frag), boundAttributes);
    takeReloaded(*fresh);
    return true;
}

std::unique_ptr<ShaderProgram> ShaderProgram::compileReload(const UString& vertPath, const UString& fragPath,
                                                            uint32_t boundAttributes)
{
    // Builds a linked program from the files without touching any existing program, ready to be
    // handed to takeReloaded.
    return compileTexts(vertPath, fragPath, readShaderFile(vertPath), readShaderFile(fragPath), boundAttributes);
}

std::unique_ptr<ShaderProgram> ShaderProgram::compileTexts(const UString& vertPath, const UString& fragPath,
                                                           std::string vert, std::string frag, uint32_t boundAttributes)
{
    auto fresh = std::make_unique<ShaderProgram>();
    fresh->vertName = vertPath;
    fresh->fragName = fragPath;
    // Compiles without the standard bindings, so that only the attributes in the mask are bound.
    fresh->compile(vert, frag, false);
    fresh->vertSource = std::move(vert);
    fresh->fragSource = std::move(frag);
    // Rebinds each set bit before linking. For example, mask 0b101 binds attributes 0 and 2.
    for (uint32_t attribute = 0; attribute < 32; ++attribute) {
        if ((boundAttributes & (1u << attribute)) != 0) {
            fresh->bindAttribLocation(static_cast<ShaderAttribute>(attribute));
        }
    }
    fresh->linkProgram();
    // The fresh program is not marked fromFiles, so it never enters the registry. A throw from
    // compile or link frees it through the unique_ptr.
    return fresh;
}

void ShaderProgram::takeReloaded(ShaderProgram& fresh)
{
    HALIX_ASSERT_MSG("halix-3d", fromFiles && linked && fresh.linked, "Only a linked program made from files can be reloaded!");
    // The program current before the copy is remembered, because copyUniformValues leaves fresh
    // current.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Copies the values while both programs still hold their own handles. Afterwards, only the
    // handles change hands.
    copyUniformValues(program, fresh.program);
    // The old GL objects go with `fresh`, which is not listed.
    std::swap(program, fresh.program);
    std::swap(vertexShader, fresh.vertexShader);
    std::swap(fragmentShader, fresh.fragmentShader);
    // The context generation travels with its objects, so fresh's destroy checks the context of
    // the old program.
    std::swap(contextGeneration, fresh.contextGeneration);
    uniforms.swap(fresh.uniforms);
    vertSource.swap(fresh.vertSource);
    fragSource.swap(fresh.fragSource);
    // If the old program was current, which after the swap is fresh.program, the new one takes its
    // place. Otherwise the caller's program is restored. Names, fromFiles, linked and
    // boundAttributes stay with this object.
    glUseProgram(static_cast<GLuint>(current) == fresh.program ? program : static_cast<GLuint>(current));
}

uint32_t ShaderProgram::getBoundAttributes() const
{
    return boundAttributes;
}

bool ShaderProgram::isFromFiles() const { return fromFiles; }

const UString& ShaderProgram::getVertexFileName() const { return vertName; }

const UString& ShaderProgram::getFragmentFileName() const { return fragName; }

const std::string& ShaderProgram::getFragmentSource() const { return fragSource; }

const std::string& ShaderProgram::getVertexSource() const { return vertSource; }

void ShaderProgram::createFromStrings(const std::string& vert, const std::string& frag, bool bindStandardAttributes)
{
    // Programs built from strings are not registered and keep no source, so they cannot be
    // reloaded.
    HALIX_ASSERT_MSG("halix-3d", program == 0, "Already created!");
    vertName = "<vertex shader text>";
    fragName = "<fragment shader text>";
    compile(vert, frag, bindStandardAttributes);
}

void ShaderProgram::compile(const std::string& vert, const std::string& frag, bool bindStandardAttributes)
{
    // Refused before the driver's compiler, which would take the expansion whatever its size.
    for (const auto& [text, file, stageName] : {std::tuple(&vert, &vertName, "vertex"),
                                                std::tuple(&frag, &fragName, "fragment")}) {
        // Both stages are checked before any GL object exists, so a refusal leaves nothing to
        // destroy.
        const int64_t expanded = ShaderExpansion::estimateBytes(*text);
        if (expanded > ShaderExpansion::maxBytes) {
            // The message says "over" once the estimate reaches four times the limit, and "about"
            // otherwise.
            const UString resources = *file + " (" + stageName + " shader): its macros expand it to " +
                                      (expanded >= ShaderExpansion::maxBytes * 4 ? "over " : "about ") +
                                      std::to_string(expanded).c_str() + " bytes, more than the " +
                                      std::to_string(ShaderExpansion::maxBytes).c_str() + " a shader may have";
            throw IllegalFormatException("halix-3d", "Shader compilation failed", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, resources.c_str());
        }
    }
    // Records the context that owns the objects made below, for destroy to check.
    contextGeneration = GlContext::getCurrent();
    program = glCreateProgram();
    const struct {
        GLenum stage;
        const char* stageName;
        const std::string* text;
        const UString* file;
        uint32_t* shader;
    } stages[] = {{GL_VERTEX_SHADER, "vertex", &vert, &vertName, &vertexShader},
                  {GL_FRAGMENT_SHADER, "fragment", &frag, &fragName, &fragmentShader}};
    for (const auto& s : stages) {
        // The vertex stage comes first. Each shader handle is stored before compiling, so destroy
        // can also delete a shader that failed to compile.
        const GLuint shader = glCreateShader(s.stage);
        *s.shader = shader;
        const char* source = s.text->c_str();
        // An explicit length means GL reads exactly the string's bytes.
        const GLint length = static_cast<GLint>(s.text->size());
        glShaderSource(shader, 1, &source, &length);
        glCompileShader(shader);
        GLint status = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        if (status != GL_TRUE) {
            const UString resources = *s.file + " (" + s.stageName + " shader): " + shaderLog(shader).c_str();
            // The log is read before destroy deletes the shader it belongs to.
            destroy();
            throw IllegalFormatException("halix-3d", "Shader compilation failed", __PRETTY_FUNCTION__, __FILE__,
                                         __LINE__, resources.c_str());
        }
        glAttachShader(program, shader);
    }
    if (bindStandardAttributes) {
        // Binds attributes 0 to 4 by name. A binding takes effect only at the next link, so this
        // must come before linkProgram.
        for (int i = 0; i < 5; ++i) {
            bindAttribLocation(static_cast<ShaderAttribute>(i));
        }
    }
}

void ShaderProgram::bindAttribLocation(ShaderAttribute attribute)
{
    // Does nothing before compile. The bit is recorded so that a reload rebinds the same
    // attribute.
    if (program != 0) {
        glBindAttribLocation(program, static_cast<GLuint>(attribute), getShaderAttributeName(attribute));
        boundAttributes |= 1u << static_cast<uint32_t>(attribute);
    }
}

void ShaderProgram::noteFilesOfFailedProgram() const
{
    // No program tracks them now: whoever builds it learns of them instead, so that a save of the
    // mended file makes it again.
    FileReadRecorder::noteRead(vertName);
    // noteRead is called even though the reads went through readShaderFile's pause.
    FileReadRecorder::noteRead(fragName);
}

void ShaderProgram::linkProgram()
{
    HALIX_ASSERT_MSG("halix-3d", program != 0, "Shader program not created!");
    // Raised before the link, so failed links are counted too.
    ++linksOnThisThread;
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        // The link log is read before destroy deletes the program.
        const UString resources = getName() + ": " + programLog(program).c_str();
        // Programs built from strings have no files to note.
        if (fromFiles) {
            noteFilesOfFailedProgram();
        }
        destroy();
        throw IllegalFormatException("halix-3d", "Shader program linking failed", __PRETTY_FUNCTION__, __FILE__,
                                     __LINE__, resources.c_str());
    }
    // readActiveUniforms reads the linked program, which replaces any names that prepare cached
    // before the link.
    linked = true;
    readActiveUniforms();
}

void ShaderProgram::useProgram()
{
    // Without a program, the current program is left as it was.
    if (program != 0) {
        glUseProgram(program);
    }
}

// [SECTION] Uniform look-up

void ShaderProgram::readActiveUniforms()
{
    // Also drops misses and element entries that prepare cached earlier, since locations change
    // with each link.
    uniforms.clear();
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    GLint longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // Sized to the longest active name plus 1, so glGetActiveUniform never truncates a name.
    std::string buffer(static_cast<size_t>(longest > 0 ? longest : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), &length, &size, &type,
                           &buffer[0]);
        std::string name(buffer.data(), static_cast<size_t>(length));
        const GLint location = glGetUniformLocation(program, name.c_str());
        if (location < 0) {
            // Uniforms inside blocks have no location and are left out of the map.
            continue; // uniform blocks
        }
        Uniform uniform;
        uniform.location = location;
        uniform.type = type;
        uniform.size = size;
        // "lights[0]" is also reachable as "lights".
        uniform.array = name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0;
        uniforms[name] = uniform;
        if (uniform.array) {
            // Both keys hold the same location, so setting "lights" from a vector starts writing
            // at element 0.
            uniforms[name.substr(0, name.size() - 3)] = uniform;
        }
    }
}

const ShaderProgram::Uniform* ShaderProgram::prepare(const UString& name, uint32_t type, int count, bool required)
{
    // Before compile, every setter is a silent no-op.
    if (program == 0) {
        return nullptr;
    }
    // Looks the name up through a view without building a std::string. A string is made only when
    // an entry is added.
    const std::string_view key(name.c_str());
    auto it = uniforms.find(key);
    if (it == uniforms.end()) {
        // Array elements other than the first ("values[3]") are looked up once, then cached.
        Uniform uniform;
        // Before linking, nothing is queried: the name is cached with type 0, and the link clears
        // it again.
        if (linked) {
            uniform.location = glGetUniformLocation(program, name.c_str());
            const size_t open = key.rfind('[');
            // "values[3]" takes its type from "values[0]" and its size from the elements left. For
            // example, a base size of 8 gives 8 - 3 = 5.
            if (uniform.location >= 0 && open != std::string_view::npos && key.back() == ']') {
                const std::string first = std::string(key.substr(0, open)) + "[0]";
                const auto base = uniforms.find(first);
                const int index = std::atoi(std::string(key.substr(open + 1)).c_str());
                if (base != uniforms.end()) {
                    uniform.type = base->second.type;
                    uniform.size = base->second.size - index;
                    uniform.array = true;
                }
            }
            if (uniform.type == 0) {
                // Any name left without a type becomes a miss, so describeUniforms and later
                // lookups skip it.
                uniform.location = -1;
            }
        }
        // Misses are cached too, so the GL query and the error message happen once per name.
        it = uniforms.emplace(std::string(key), uniform).first;
    }
    Uniform& uniform = it->second;
    if (uniform.type == 0) {
        // Optional uniforms (required false) fail quietly. Required ones are logged once for the
        // life of the entry.
        if (required && !uniform.reported) {
            uniform.reported = true;
            LOG_ERROR("halix-3d", "Uniform \"" << name << "\" not found in shader program " << getName());
        }
        return nullptr;
    }
    // The count check applies only to non-arrays. For example, 2 values set on a scalar float of
    // size 1 fail.
    if (!accepts(uniform.type, type) || (count > uniform.size && !uniform.array)) {
        if (!uniform.reported) {
            uniform.reported = true;
            std::ostringstream text;
            text << "Uniform \"" << name << "\" of shader program " << getName()
                 << " has another type or fewer elements than the value set (declared " << glslTypeName(uniform.type)
                 << " size " << uniform.size << ", set as " << glslTypeName(type) << " count " << count << ")";
            // Drawn for a part, the line names the member that names the shader.
            LOG_ERROR("halix-3d", FileReadRecorder::nameFailure(getName(), UString(text.str().c_str())));
        }
        return nullptr;
    }
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Setters write to the current program, so this one is made current and stays current
    // afterwards. The query avoids a redundant switch.
    if (static_cast<GLuint>(current) != program) {
        glUseProgram(program);
    }
    return &uniform;
}

// [SECTION] Setters

void ShaderProgram::setUniformf(const UString& name, float x, bool required)
{
    if (const Uniform* u = prepare(name, GL_FLOAT, 1, required)) {
        // GL_FLOAT also passes for a declared bool, through accepts.
        glUniform1f(u->location, x);
    }
}

void ShaderProgram::setUniformf(const UString& name, float x, float y, bool required)
{
    if (const Uniform* u = prepare(name, GL_FLOAT_VEC2, 1, required)) {
        glUniform2f(u->location, x, y);
    }
}

void ShaderProgram::setUniformf(const UString& name, float x, float y, float z, bool required)
{
    if (const Uniform* u = prepare(name, GL_FLOAT_VEC3, 1, required)) {
        glUniform3f(u->location, x, y, z);
    }
}

void ShaderProgram::setUniformf(const UString& name, float x, float y, float z, float w, bool required)
{
    if (const Uniform* u = prepare(name, GL_FLOAT_VEC4, 1, required)) {
        glUniform4f(u->location, x, y, z, w);
    }
}

void ShaderProgram::setUniformi(const UString& name, int value, bool required)
{
    // The same setter sets an int, a bool or a sampler's texture unit.
    if (const Uniform* u = prepare(name, GL_INT, 1, required)) {
        glUniform1i(u->location, value);
    }
}

namespace {

// Vector2/3/4<T> are laid out as consecutive T (x, y, z, w).
template <typename V, typename T, int N>
void setVectors(const V* values, int count, int location)
{
    // The assert makes sure the vector has no padding, so `count` vectors can be read as count * N
    // packed numbers.
    static_assert(sizeof(V) == N * sizeof(T), "vector layout");
    upload(location, N, count, reinterpret_cast<const T*>(values));
}

} // namespace

// Expands six setters for one element type: single Vector2/3/4 values and vectors of them. Empty
// vectors return before prepare, so they neither log nor switch the program.
#define HALIX_VECTOR_SETTERS(T)                                                                                        \
    void ShaderProgram::setUniform(const UString& name, const Vector2<T>& value, bool required)                        \
    {                                                                                                                  \
        if (const Uniform* u = prepare(name, VectorTypes<T>::types[2], 1, required))                                   \
            setVectors<Vector2<T>, T, 2>(&value, 1, u->location);                                                      \
    }                                                                                                                  \
    void ShaderProgram::setUniform(const UString& name, const Vector3<T>& value, bool required)                        \
    {                                                                                                                  \
        if (const Uniform* u = prepare(name, VectorTypes<T>::types[3], 1, required))                                   \
            setVectors<Vector3<T>, T, 3>(&value, 1, u->location);                                                      \
    }                                                                                                                  \
    void ShaderProgram::setUniform(const UString& name, const Vector4<T>& value, bool required)                        \
    {                                                                                                                  \
        if (const Uniform* u = prepare(name, VectorTypes<T>::types[4], 1, required))                                   \
            setVectors<Vector4<T>, T, 4>(&value, 1, u->location);                                                      \
    }                                                                                                                  \
    void ShaderProgram::setUniform(const UString& name, const std::vector<Vector2<T>>& values, bool required)           \
    {                                                                                                                  \
        const int count = static_cast<int>(values.size());                                                             \
        if (count == 0)                                                                                                \
            return;                                                                                                    \
        if (const Uniform* u = prepare(name, VectorTypes<T>::types[2], count, required))                               \
            setVectors<Vector2<T>, T, 2>(values.data(), count, u->location);                                           \
    }                                                                                                                  \
    void ShaderProgram::setUniform(const UString& name, const std::vector<Vector3<T>>& values, bool required)           \
    {                                                                                                                  \
        const int count = static_cast<int>(values.size());                                                             \
        if (count == 0)                                                                                                \
            return;                                                                                                    \
        if (const Uniform* u = prepare(name, VectorTypes<T>::types[3], count, required))                               \
            setVectors<Vector3<T>, T, 3>(values.data(), count, u->location);                                           \
    }                                                                                                                  \
    void ShaderProgram::setUniform(const UString& name, const std::vector<Vector4<T>>& values, bool required)           \
    {                                                                                                                  \
        const int count = static_cast<int>(values.size());                                                             \
        if (count == 0)                                                                                                \
            return;                                                                                                    \
        if (const Uniform* u = prepare(name, VectorTypes<T>::types[4], count, required))                               \
            setVectors<Vector4<T>, T, 4>(values.data(), count, u->location);                                           \
    }

// Instantiates the setters for float, int and unsigned int, which are the types VectorTypes
// defines.
HALIX_VECTOR_SETTERS(float)
HALIX_VECTOR_SETTERS(int)
HALIX_VECTOR_SETTERS(unsigned int)

#undef HALIX_VECTOR_SETTERS

void ShaderProgram::setUniform(const UString& name, const Matrix4x4f& value, bool required)
{
    if (const Uniform* u = prepare(name, GL_FLOAT_MAT4, 1, required)) {
        // GL_TRUE has GL read the 16 values of m row by row. copyUniformValues instead writes GL's
        // own column order back with GL_FALSE.
        glUniformMatrix4fv(u->location, 1, GL_TRUE, value.m);
    }
}

void ShaderProgram::setUniformRgb(const UString& name, const RgbaColorf& value, bool required)
{
    if (const Uniform* u = prepare(name, GL_FLOAT_VEC3, 1, required)) {
        // Alpha is dropped, so this fits only vec3 uniforms. vec4 colours use setUniformRgba.
        glUniform3f(u->location, value.r, value.g, value.b);
    }
}

void ShaderProgram::setUniformRgba(const UString& name, const RgbaColorf& value, bool required)
{
    if (const Uniform* u = prepare(name, GL_FLOAT_VEC4, 1, required)) {
        glUniform4f(u->location, value.r, value.g, value.b, value.a);
    }
}

void ShaderProgram::setUniform1fv(const UString& name, int count, const float* values, bool required)
{
    // Empty or null input returns before prepare, so nothing is logged and the current program is
    // not switched.
    if (count <= 0 || values == nullptr) {
        return;
    }
    if (const Uniform* u = prepare(name, GL_FLOAT, count, required)) {
        glUniform1fv(u->location, count, values);
    }
}

void ShaderProgram::setUniform3fv(const UString& name, int count, const float* xyzTriples, bool required)
{
    if (count <= 0 || xyzTriples == nullptr) {
        return;
    }
    if (const Uniform* u = prepare(name, GL_FLOAT_VEC3, count, required)) {
        // `xyzTriples` must hold 3 * count floats, read as consecutive x, y, z triples.
        glUniform3fv(u->location, count, xyzTriples);
    }
}

} // namespace Halix
