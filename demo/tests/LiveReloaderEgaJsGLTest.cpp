// Live reload of an EgaJs script: the part is made again from its entry when its script is
// saved (the last good script drawing until then), a script that does not compile keeps the
// running one with the error shown, and a script that fails from the start leaves its part
// undrawn with the error shown until it is mended.

#include <Halix/Tavorin/Reload/LiveReloader.h>

#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPlayer.h>

#include "support/LiveReloadDemo.h"

#include <GlHarness.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halix;

namespace {

const char* const demoText = R"({
  "format": "Tavorin04",
  "paths": { "music": "../music", "shadersHalix": "../shaders/halix", "javascript": "js",
             "gui": "../gui", "guiFonts": "../gui/fonts", "guiIcons": "../gui/icons", "guiStyles": "../gui/styles" },
  "general": { "name": "Script reload", "music": "tavorin.wav", "targetFps": 30, "duration": 3600 },
  "debug": { "playMode": "Development", "debugMode": "Fullscreen" },
  "demoparts": [
    { "name": "ega", "type": "frostane311.egajs", "start": 0, "duration": 3600,
      "params": { "source": "fill.js", "resolution": [16, 9], "refScale": "ViewportSize" } }
  ]
})";

// Fills the whole framebuffer with one palette index.
std::string fillScript(int index)
{
    return "function (t, fb, first) { for (var i = 0; i < 16 * 9; i++) fb[i] = " + std::to_string(index) + "; }";
}

class LiveReloaderTest : public GlTest {
protected:
    static void SetUpTestSuite()
    {
        suiteResolution = Vector2i(160, 90);
        GlTest::SetUpTestSuite();
    }
};

TEST_F(LiveReloaderTest, ASavedScriptRemakesItsPartAndABrokenOneKeepsTheLastGood)
{
    WindowOpengl& window = harness().getWindow();
    LiveReloadDemo demo("live-reload-egajs", demoText);
    demo.write("js/fill.js", fillScript(4));
    demo.create(window);
    demo.frame(window);
    ASSERT_TRUE(near(demo.demoPixel(80, 45), 0xAA, 0, 0));
    const DemoPart* const before = demo.player().demoParts[0];
    const uint64_t id = before->getInstanceId();

    // The saved script is compiled aside: until its part is made again with it, every frame is
    // drawn by the part that runs the last good one. About 100 KB (a table it never builds), for a
    // compile that takes some frames, yet stays well within a script's 2 s of processor time in
    // the sanitizer build on a busy machine too (300 KB went past it there).
    std::string large = "function (t, fb, first) { if (t < -1) { table = [";
    while (large.size() < 100000) {
        large += "[0,1,2,3,4,5,6,7,8,9],";
    }
    large += "0]; } for (var i = 0; i < 16 * 9; i++) fb[i] = 2; }";
    saveFile(demo.path("js/fill.js"), large, SaveStyle::TemporaryAndRename);
    int oldFrames = 0;
    ASSERT_TRUE(demo.runUntil(window, [&] {
        if (demo.player().demoParts[0] != before) {
            return true;
        }
        EXPECT_TRUE(near(demo.demoPixel(80, 45), 0xAA, 0, 0)) << "frame " << oldFrames;
        ++oldFrames;
        return false;
    }, 60.0));
    EXPECT_TRUE(near(demo.demoPixel(80, 45), 0, 0xAA, 0));
    EXPECT_EQ(id, demo.player().demoParts[0]->getInstanceId());

    saveFile(demo.path("js/fill.js"), "function (t, fb) { fb[0] = ; }", SaveStyle::InPlace);
    ASSERT_TRUE(demo.runUntil(window, [&] { return demo.reloader().hasErrors(); }));
    demo.frame(window);
    EXPECT_TRUE(near(demo.demoPixel(80, 45), 0, 0xAA, 0));
    EXPECT_NE(std::string::npos, std::string(demo.reloader().getErrorText().c_str()).find("fill.js"));

    saveFile(demo.path("js/fill.js"), fillScript(1), SaveStyle::DeleteAndCreate);
    ASSERT_TRUE(demo.runUntil(window, [&] { return near(demo.demoPixel(80, 45), 0, 0, 0xAA); }));
    EXPECT_FALSE(demo.reloader().hasErrors());
}

// The demo's script fails when the demo is made or in its first call: the program plays on with
// the ground below the part and the strip naming the script, until the script is saved mended.
TEST_F(LiveReloaderTest, AScriptThatFailsFromTheStartIsMendedWhileTheDemoPlays)
{
    struct Case
    {
        const char* name;
        std::string script;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"syntax error", "function (t, fb) { fb[0] = ; }", "fill.js: SyntaxError"},
        {"throw", "function (t, fb, first) { throw new Error('boom'); }", "fill.js: Error: boom"},
        {"timeout while telling its error",
         "function (t, fb, first) { throw { toString: function () { for (;;) {} } }; }",
         "fill.js: RangeError: execution timeout"},
    };
    WindowOpengl& window = harness().getWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = demoText;
        const std::string parts = R"("demoparts": [)";
        text.replace(text.find(parts), parts.size(), parts + R"(
    { "name": "ground", "type": "halix.clearscreen", "start": 0, "duration": 3600, "priority": -1,
      "params": { "clear": { "flag": "ColorDepth", "color": [0, 1, 0, 1] } } },)");
        LiveReloadDemo demo("live-reload-egajs-failing", text);
        demo.write("js/fill.js", c.script);
        demo.create(window);
        demo.frame(window);
        demo.frame(window);
        EXPECT_TRUE(near(demo.demoPixel(80, 45), 0, 0xFF, 0));
        const std::string error = demo.reloader().getErrorText().c_str();
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;

        saveFile(demo.path("js/fill.js"), fillScript(1), SaveStyle::TemporaryAndRename);
        ASSERT_TRUE(demo.runUntil(window, [&] { return near(demo.demoPixel(80, 45), 0, 0, 0xAA); }));
        EXPECT_FALSE(demo.reloader().hasErrors()) << demo.reloader().getErrorText().c_str();
    }
}

} // namespace
