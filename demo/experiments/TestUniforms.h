#pragma once

#include <Halix/Camera/CameraFps.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Param/ShaderParam.h>
#include <Halix/Render/ShaderProgram.h>
#include <Halix/Render/Vao.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Settings/ChannelParam.h>

#include <memory>
#include <vector>

namespace Halix {

// "experiments.testuniforms": one render-covering quad drawn with a Shadertoy-style shader pair
// that receives, every frame, one uniform of every scalar, vector and vector-array type with fixed
// test values ("testVec2" ... "testUVec4Arr"), the Shadertoy inputs ("iResolution", "iTime",
// "iTimeDelta", "iFrame", "iChannelTime", "iChannelResolution", "iChannel0"..., "iSampleRate")
// and "model", "view" and "projection", so that a test shader can check each value. "params":
// "shader" ({"vertex", "fragment"} in the demo's shader folder; empty names take the toolkit's
// default pair) and "channel" (required array of texture files, channel i = entry i).
class TestUniforms : public DemoPart {
public:
    // Entries of "iChannelTime" and "iChannelResolution"; later channels get only a sampler.
    static constexpr int channelSlots = 4;

    // Throws IllegalFormatException "Cannot read required field ..." without a "channel"
    // array, and "Expected strings in channel array at ..." for an element that is not a string.
    TestUniforms(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset,
                 int priorityOffset);
    TestUniforms(TestUniforms&& other);
    // Destroys the target's resources first; the DemoPart base is not touched.
    virtual TestUniforms& operator=(TestUniforms&& other);
    TestUniforms(const TestUniforms&) = delete;
    TestUniforms& operator=(const TestUniforms&) = delete;
    ~TestUniforms() override;

    // A failure (shader or texture file) releases what was made and leaves the part not created.
    void create(IWindowOpengl& window) override;
    void reset(IWindowOpengl& window) override;
    // Releases the camera, the channel textures, the program and the quad: a later create starts
    // clean.
    void destroy() override;
    bool isCreated() const override;
    void render(IWindowOpengl& window, const FrameTimestamp& time) override;

    std::size_t getChannelCount() const { return channels.size(); }
    const Texture& getChannel(std::size_t index) const { return *channels[index]; }
    const ShaderProgram& getProgram() const { return program; }

    // The orthographic projection of the quad: x 0..width, y 0..height downwards, view z 0.1..100.
    static Matrix4x4f projection(float width, float height);

private:
    void release();

    ShaderParam shaderParam;
    ChannelParam channelParam;
    bool created;
    ShaderProgram program;
    Vao quad;
    std::vector<std::unique_ptr<Texture>> channels;
    CameraFps camera;
};

} // namespace Halix
