#pragma once
// A demo in development play mode, created in the GL harness's window from a folder of its own
// under the build's data folder, for the live reload tests: files are written the ways editors
// save them, and frames are run until the demo's frame shows the change.

#include <Halix/Image/Image.h>
#include <Halix/Input/InputManager.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>
#include <Halix/Tavorin/Reload/LiveReloader.h>
#include <Halix/Tavorin/TavorinDemo.h>

#include <GlHarness.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace Halix {

// How an editor puts a file's new content under its name.
enum class SaveStyle { InPlace, TemporaryAndRename, DeleteAndCreate };

inline const char* saveStyleName(SaveStyle style)
{
    switch (style) {
    case SaveStyle::InPlace: return "InPlace";
    case SaveStyle::TemporaryAndRename: return "TemporaryAndRename";
    default: return "DeleteAndCreate";
    }
}

inline void saveFile(const std::filesystem::path& file, const std::string& text, SaveStyle style)
{
    switch (style) {
    case SaveStyle::InPlace: {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        break;
    }
    case SaveStyle::TemporaryAndRename: {
        const std::filesystem::path temporary = file.string() + ".tmp~";
        std::ofstream(temporary, std::ios::binary) << text;
        std::filesystem::rename(temporary, file);
        break;
    }
    case SaveStyle::DeleteAndCreate:
        std::filesystem::remove(file);
        std::ofstream(file, std::ios::binary) << text;
        break;
    }
}

class LiveReloadDemo {
public:
    // How long a wait for what a test waits on may last before the test calls it a hang.
    static constexpr double hangSeconds = 300.0;

    // `demoText` is written as "demo.json" in a new folder data/<prefix>-<pid>/.
    LiveReloadDemo(const std::string& prefix, const std::string& demoText)
        : folder(std::filesystem::path(File::getBasePath().c_str()) / "data" /
                 (prefix + "-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder);
        write("demo.json", demoText);
    }

    ~LiveReloadDemo()
    {
        app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path path(const std::string& name) const { return folder / name; }

    void write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(path(name).parent_path());
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // A one-colour RGB PNG.
    void writeImage(const std::filesystem::path& file, int r, int g, int b)
    {
        Image image;
        image.create(Vector2i(8, 8), false, AspectRatio(), RgbaColorf());
        for (int i = 0; i < 64; ++i) {
            uint8_t* p = image.getPixelData() + 3 * i;
            p[0] = static_cast<uint8_t>(r);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(b);
        }
        image.saveToFile(file.string().c_str(), ImageSaveFormat::Png, false);
    }

    std::string demoName() const { return "data/" + folder.filename().string() + "/demo.json"; }

    void create(IWindowOpengl& window)
    {
        InputManager::instance().create();
        app = std::make_unique<TavorinDemo>(demoName().c_str());
        AudioDevice noSound;
        noSound.id = -1;
        noSound.name = "No sound";
        app->preCreate(noSound, true);
        app->create(window);
        // A failure found right after a save is shown this much later (a writer may be at work):
        // short, so that the demo time moves little meanwhile.
        if (LiveReloader* reloader = app->getLiveReloader()) {
            reloader->setQuietPeriod(0.1);
        }
    }

    LiveReloader& reloader() { return *app->getLiveReloader(); }
    DemoPlayer& player() { return const_cast<DemoPlayer&>(static_cast<const DemoPlayer&>(*app->getDemoPlayerSettings())); }

    // One frame of `dt` seconds.
    void frame(IWindowOpengl& window, double dt = 1.0 / 30.0)
    {
        FrameTimestamp time;
        time.dt = Timestamp::seconds(dt);
        app->handleInput(window, time);
        app->render(window, time);
    }

    // Seeks to `seconds` and holds the demo there: however many frames a test runs while it waits
    // for a reload (a busy machine may take thousands), they draw the parts of that moment.
    void holdAt(IWindowOpengl& window, double seconds)
    {
        player().playState = PlayState::Paused;
        player().gotoAbsolute(window, seconds);
    }

    // The demo's frame (before the overlay or the strip) at (x, y) from the top left.
    Pixel demoPixel(int x, int y)
    {
        app->readRenderFrame(image);
        const uint8_t* p = image.getPixelData() + (static_cast<size_t>(y) * image.getResolutioni().x + x) * 3;
        return Pixel{p[0], p[1], p[2], 255};
    }

    // The window's pixel at (x, y) from the top left, after the last frame.
    static Pixel screenPixel(IWindowOpengl& window, int x, int y)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        unsigned char rgba[4] = {};
        glReadPixels(x, window.getDrawableSize().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // Runs frames (with a short sleep, as a display would pace them) until `done` holds; false
    // when it still does not after `seconds`. By default only a hang ends the wait: on a busy
    // machine a reload's worker may wait many seconds for a core.
    bool runUntil(IWindowOpengl& window, const std::function<bool()>& done, double seconds = hangSeconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            frame(window);
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Runs frames for `seconds` of wall time.
    void runFor(IWindowOpengl& window, double seconds)
    {
        runUntil(window, [] { return false; }, seconds);
    }

    std::filesystem::path folder;
    std::unique_ptr<TavorinDemo> app;
    Image image;
};

// How often `word` stands in `text` (log lines counted by a word of theirs).
inline size_t countOf(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

// A fragment shader that draws one colour.
inline std::string solidShader(float r, float g, float b)
{
    return "#version 330 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(" + std::to_string(r) + ", " +
           std::to_string(g) + ", " + std::to_string(b) + ", 1.0); }\n";
}

inline bool near(const Pixel& p, int r, int g, int b, int tolerance = 8)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

// The live reload tests' window (160x90, small enough for a two-core machine) and their demo,
// destroyed before the window.
class LiveReloadGlTest : public GlTest
{
protected:
    static void SetUpTestSuite()
    {
        suiteResolution = Vector2i(160, 90);
        GlTest::SetUpTestSuite();
    }

    void TearDown() override
    {
        demo.reset();
        GlTest::TearDown();
    }

    WindowOpengl& window() { return harness().getWindow(); }

    std::unique_ptr<LiveReloadDemo> demo;
};

} // namespace Halix
