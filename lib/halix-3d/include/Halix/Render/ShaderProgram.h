#pragma once

#include <Halix/Image/RgbaColorf.h>
#include <Halix/Math/Matrix4x4f.h>
#include <Halix/Math/Vector2.h>
#include <Halix/Math/Vector3.h>
#include <Halix/Math/Vector4.h>
#include <Halix/Render/Halix3dExport.h>
#include <Halix/Render/ShaderAttribute.h>
#include <Halix/System/UString.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Halix {

// A vertex + fragment shader program. Default-constructed empty; movable, not copyable; the
// destructor releases it (GL names deleted only while their context generation is current).
//
// Failures throw (component "halix-3d") and release everything made so far: a missing file
// FileNotFoundException "Cannot load shader file" (the path), a folder or anything else that is not
// a readable file the same with the reason added ("Cannot load shader file: it is a folder"); a
// compile error IllegalFormatException "Shader compilation failed" (resources: the file, the stage
// and the driver's log); a link error IllegalFormatException "Shader program linking failed" (both
// files and the log). Both are mistakes in the shader files, not faults of the program.
//
// Uniform setters take (name, value, required). They make this program current first when it is
// not, and never throw: a uniform the program lacks is skipped silently unless `required`, then
// one ERROR line per program and name is written; a value of another type than the uniform's is
// reported the same way (whatever `required` says) and skipped. Locations and types are cached per
// name after linking, so setting uniforms allocates nothing once a name was seen.
class HALIX_3D_API ShaderProgram {
public:
    // One active uniform as a listing shows it.
    struct UniformValue {
        // An array by its first element ("lights[0]").
        std::string name;
        // The GLSL type ("vec3", "sampler2D"), or the GL type number for a rare one.
        std::string type;
        // The current value: the numbers of a scalar or vector (of an array's first element), a
        // sampler's texture unit, "(matrix)" for matrices.
        std::string value;
    };

    ShaderProgram();
    ~ShaderProgram();
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Reads and compiles both files; with bindStandardAttributes the five standard attribute
    // names are bound to locations 0..4. Nothing is linked until linkProgram. Its files are not
    // recorded as reads (LiveShaderPrograms tracks them), except when it fails to compile or link:
    // then the thread's file read recorder learns of both, so that a save of them makes it again.
    void createFromFiles(const UString& vertPath, const UString& fragPath, bool bindStandardAttributes);
    void createFromStrings(const std::string& vert, const std::string& frag, bool bindStandardAttributes);
    // Live reload of a linked program made with createFromFiles: reads both files again, compiles
    // and links them with the same attribute locations, gives every uniform the new program shares
    // with the old one (same name and type) the old one's value, and only then puts the new
    // program in place of the old. Any failure throws as createFromFiles and linkProgram do and
    // leaves the program as it was. When both files hold, byte for byte, the texts the program
    // was built from, it is kept as it is (the same texts give the same program) and false is
    // returned; true when it was built again.
    bool reloadFromFiles();
    // reloadFromFiles in two halves, the first on another thread whose context shares this one's
    // (a GlWorker): compileReload reads, compiles and links the files of a program made from
    // files with the attribute locations it bound (its file names and bound attributes given, as
    // read on the window's thread) and throws as reloadFromFiles does; once its work is visible on
    // the window's thread (a fence), takeReloaded puts it in place of this program there, with
    // this one's uniform values; `fresh` gets the old GL objects.
    static std::unique_ptr<ShaderProgram> compileReload(const UString& vertPath, const UString& fragPath,
                                                        uint32_t boundAttributes);
    void takeReloaded(ShaderProgram& fresh);
    uint32_t getBoundAttributes() const;
    // Made by createFromFiles (and so listed in LiveShaderPrograms).
    bool isFromFiles() const;
    const UString& getVertexFileName() const;
    const UString& getFragmentFileName() const;
    // The text the fragment shader of a program made from files was compiled from; empty for one
    // made from strings.
    const std::string& getFragmentSource() const;
    // The same of its vertex shader.
    const std::string& getVertexSource() const;
    void bindAttribLocation(ShaderAttribute attribute);
    void linkProgram();
    void useProgram();
    bool isCreated() const;
    bool isLinked() const;
    // How many programs the calling thread linked (live reloads included), for checks that a
    // thread (a frame's) links none.
    static uint64_t getLinksOnThisThread();
    uint32_t getHandle() const;
    // "<vertex file> + <fragment file>"
    UString getName() const;
    void destroy();

    void setUniformf(const UString& name, float x, bool required);
    void setUniformf(const UString& name, float x, float y, bool required);
    void setUniformf(const UString& name, float x, float y, float z, bool required);
    void setUniformf(const UString& name, float x, float y, float z, float w, bool required);
    void setUniformi(const UString& name, int value, bool required);
    void setUniform(const UString& name, const Vector2<float>& value, bool required);
    void setUniform(const UString& name, const Vector2<int>& value, bool required);
    void setUniform(const UString& name, const Vector2<unsigned int>& value, bool required);
    void setUniform(const UString& name, const Vector3<float>& value, bool required);
    void setUniform(const UString& name, const Vector3<int>& value, bool required);
    void setUniform(const UString& name, const Vector3<unsigned int>& value, bool required);
    void setUniform(const UString& name, const Vector4<float>& value, bool required);
    void setUniform(const UString& name, const Vector4<int>& value, bool required);
    void setUniform(const UString& name, const Vector4<unsigned int>& value, bool required);
    void setUniform(const UString& name, const std::vector<Vector2<float>>& values, bool required);
    void setUniform(const UString& name, const std::vector<Vector2<int>>& values, bool required);
    void setUniform(const UString& name, const std::vector<Vector2<unsigned int>>& values, bool required);
    void setUniform(const UString& name, const std::vector<Vector3<float>>& values, bool required);
    void setUniform(const UString& name, const std::vector<Vector3<int>>& values, bool required);
    void setUniform(const UString& name, const std::vector<Vector3<unsigned int>>& values, bool required);
    void setUniform(const UString& name, const std::vector<Vector4<float>>& values, bool required);
    void setUniform(const UString& name, const std::vector<Vector4<int>>& values, bool required);
    void setUniform(const UString& name, const std::vector<Vector4<unsigned int>>& values, bool required);
    // Uploaded transposed (our matrices are row by row).
    void setUniform(const UString& name, const Matrix4x4f& value, bool required);
    void setUniformRgb(const UString& name, const RgbaColorf& value, bool required);
    void setUniformRgba(const UString& name, const RgbaColorf& value, bool required);
    void setUniform1fv(const UString& name, int count, const float* values, bool required);
    void setUniform3fv(const UString& name, int count, const float* xyzTriples, bool required);

    // Every active uniform of the linked program by name, read from the driver; empty when not
    // linked.
    std::vector<UniformValue> describeUniforms() const;

private:
    struct Uniform {
        int location = -1;
        // GL type of the uniform; 0 when the program lacks it.
        uint32_t type = 0;
        // Array length (1 for plain uniforms, the rest of the array for "name[i]").
        int size = 1;
        // Declared as an array: more values than `size` may be set, GL drops those past the last
        // element the shader uses (it reports only those as the array's size).
        bool array = false;
        bool reported = false;
    };

    void compile(const std::string& vert, const std::string& frag, bool bindStandardAttributes);
    // compileReload from the files' texts, already read.
    static std::unique_ptr<ShaderProgram> compileTexts(const UString& vertPath, const UString& fragPath,
                                                       std::string vert, std::string frag, uint32_t boundAttributes);
    // Tells the thread's file read recorder of both files of a program from files that failed.
    void noteFilesOfFailedProgram() const;
    void readActiveUniforms();
    // The uniform ready to be set with a value of `type` (`count` array elements), or null after
    // reporting as described above. Makes the program current.
    const Uniform* prepare(const UString& name, uint32_t type, int count, bool required);

    uint32_t program = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint64_t contextGeneration = 0;
    bool linked = false;
    bool fromFiles = false;
    // Bit 1 << attribute for each attribute location bound, so a reload binds the same ones.
    uint32_t boundAttributes = 0;
    UString vertName;
    UString fragName;
    // The texts a program made from files was built from, to tell a reload of unchanged files.
    std::string vertSource;
    std::string fragSource;
    std::map<std::string, Uniform, std::less<>> uniforms;
};

} // namespace Halix
