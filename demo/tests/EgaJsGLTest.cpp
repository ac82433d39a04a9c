// The "frostane311.egajs" part: scripts drawing into the indexed framebuffer, the palette read
// back from the frame, the start image, script and parameter errors, and its production's demo.

#include "CapturedLog.h"
#include "PartHarness.h"
#include "frostane2022/ScriptDeadline.h"
#include "support/ProductionDemo.h"

#include <Halix/Image/Image.h>
#include <Halix/System/Exceptions.h>
#include <Halix/System/File.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Halix {
namespace {

// The colour each framebuffer index 0 to 15 is expected to show; the tests index it with the value
// the script writes.
const Pixel egaColors[16] = {{0x00, 0x00, 0x00, 255}, {0x00, 0x00, 0xAA, 255}, {0x00, 0xAA, 0x00, 255},
                             {0x00, 0xAA, 0xAA, 255}, {0xAA, 0x00, 0x00, 255}, {0xAA, 0x00, 0xAA, 255},
                             {0xAA, 0x55, 0x00, 255}, {0xAA, 0xAA, 0xAA, 255}, {0x55, 0x55, 0x55, 255},
                             {0x55, 0x55, 0xFF, 255}, {0x55, 0xFF, 0x55, 255}, {0x55, 0xFF, 0xFF, 255},
                             {0xFF, 0x55, 0x55, 255}, {0xFF, 0x55, 0xFF, 255}, {0xFF, 0xFF, 0x55, 255},
                             {0xFF, 0xFF, 0xFF, 255}};
// The colour expected in cells whose index lies past the sixteen palette entries.
const Pixel offPalette{0xFF, 0x00, 0xFF, 255};

// The part draws a 16 x 9 framebuffer over the whole 160 x 90 target: 10 x 10 pixels per index.
constexpr int cell = 10;

class EgaJsTest : public ::testing::Test {
protected:
    // Scripts and start images go to the default script and texture folders of the build's data
    // folder under names unique to this process (ctest runs test programs in parallel).
    std::string prefix = "egajs-test-" + std::to_string(getpid()) + "-";
    // Every script and image a test wrote, removed in TearDown; the error_code keeps a missing
    // file from throwing.
    std::vector<std::filesystem::path> written;

    void TearDown() override
    {
        for (const std::filesystem::path& file : written) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    }

    // The build's data folder, which holds the js/ and textures/ folders the part loads from.
    std::filesystem::path dataFolder() const { return std::filesystem::path(File::getBasePath().c_str()) / "data"; }

    // Writes a script into data/js/ and returns the name for "source".
    std::string script(const std::string& name, const std::string& text)
    {
        const std::filesystem::path file = dataFolder() / "js" / (prefix + name);
        std::filesystem::create_directories(file.parent_path());
        // Binary mode writes the script bytes exactly as given.
        std::ofstream(file, std::ios::binary) << text;
        // Recorded before returning, so TearDown deletes the file even if the test fails later.
        written.push_back(file);
        return prefix + name;
    }

    // Writes an RGB PNG into data/textures/ and returns the name for "initialFramebufferSource".
    std::string startImage(const std::string& name, int width, int height, const std::vector<Pixel>& pixels)
    {
        Image image;
        image.create(Vector2i(width, height), false, AspectRatio(), RgbaColorf());
        // The pixel data holds 3 bytes per pixel, row by row, so pixels needs width × height
        // entries and their alpha is not used.
        for (int i = 0; i < width * height; ++i) {
            uint8_t* p = image.getPixelData() + 3 * i;
            p[0] = static_cast<uint8_t>(pixels[i].r);
            p[1] = static_cast<uint8_t>(pixels[i].g);
            p[2] = static_cast<uint8_t>(pixels[i].b);
        }
        const std::filesystem::path file = dataFolder() / "textures" / (prefix + name);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_TRUE(image.saveToFile(file.string().c_str(), ImageSaveFormat::Png, false));
        written.push_back(file);
        return prefix + name;
    }

    static std::string entry(const std::string& params)
    {
        // params is spliced in raw, so callers pass JSON members with no braces; the entry is
        // named "ega" and runs from 0 for 10.
        return R"({"name": "ega", "type": "frostane311.egajs", "start": 0, "duration": 10, "params": {)" + params +
               "}}";
    }

    static std::string sixteenByNine(const std::string& source, const std::string& more = "")
    {
        // more is appended after the resolution member, so it must begin with a comma.
        return entry(R"("source": ")" + source + R"(", "resolution": [16, 9])" + more);
    }

    // The index cell (x, y) shows.
    static void expectCell(PartHarness& harness, int x, int y, const Pixel& expected)
    {
        // Samples the centre of the cell's 10 × 10 block with no tolerance; for example, cell (3,
        // 2) is pixel (35, 25).
        EXPECT_TRUE(harness.gl().expectPixel(x * cell + cell / 2, y * cell + cell / 2, expected, 0))
            << "cell (" << x << ", " << y << ")";
    }
};

TEST_F(EgaJsTest, StripesShowTheExactPaletteColours)
{
    // Each column x gets index x, so the columns show palette entries 0 to 15 in order. The
    // returned string has no effect on the picture.
    const std::string source = script("stripes.js", R"(function (t, fb, first) {
        for (var y = 0; y < 9; y++) for (var x = 0; x < 16; x++) fb[y * 16 + x] = x;
        return "ignored";
    })");
    PartHarness harness;
    harness.load(sixteenByNine(source));
    harness.create();
    harness.render(0.0);
    // Only the top and bottom rows are checked, which is enough to show the full height is drawn.
    for (int x = 0; x < 16; ++x) {
        expectCell(harness, x, 0, egaColors[x]);
        expectCell(harness, x, 8, egaColors[x]);
    }
    EXPECT_TRUE(harness.gl().expectNoGlError());
}

TEST_F(EgaJsTest, TheFirstFrameFlagIsSetOnlyAfterReset)
{
    // Cell 0 records the flag of each call; a call without the flag also leaves a mark in cell
    // 1 + its count of earlier calls, so the picture tells the sequence of calls.
    const std::string source = script("first.js", R"(function (t, fb, first) {
        if (first) { fb[0] = 15; callsSinceReset = 0; } else { fb[0] = 4; }
        callsSinceReset++;
        fb[callsSinceReset] = 14;
    })");
    PartHarness harness;
    harness.load(sixteenByNine(source));
    harness.create();
    // First call: the flag is set, so fb[0] = 15; the count becomes 1, which marks cell 1.
    harness.render(0.0);
    expectCell(harness, 0, 0, egaColors[15]);
    // Second call: no flag, so fb[0] = 4 and the count 2 marks cell 2. Cell 3 stays 0, so there
    // were exactly two calls.
    harness.render(0.1);
    expectCell(harness, 0, 0, egaColors[4]);
    expectCell(harness, 1, 0, egaColors[14]);
    expectCell(harness, 2, 0, egaColors[14]);
    expectCell(harness, 3, 0, egaColors[0]);

    // Restarting restores the all-0 start buffer and passes the flag once.
    harness.part().reset(harness.window());
    // Cell 2 is back to 0, which shows reset cleared the buffer; cell 1 is marked again because
    // the flag reset the script's counter.
    harness.render(0.0);
    expectCell(harness, 0, 0, egaColors[15]);
    expectCell(harness, 1, 0, egaColors[14]);
    expectCell(harness, 2, 0, egaColors[0]);
    harness.render(0.1);
    expectCell(harness, 0, 0, egaColors[4]);
}

TEST_F(EgaJsTest, TheScriptSeesThePartTimeAndItsBufferPersists)
{
    // Writes floor(t) as an index into the cell of the current second only.
    const std::string source = script("time.js", R"(function (t, fb, first) {
        var s = Math.floor(t);
        fb[s] = 1 + s;
    })");
    PartHarness harness;
    harness.load(sixteenByNine(source));
    harness.create();
    // Frames at 0, 1.5 and 2.25 write indices 1, 2 and 3 into cells 0, 1 and 2. Each frame writes
    // only its own cell, so the earlier cells show the buffer kept its contents between frames.
    for (double t : {0.0, 1.5, 2.25}) {
        harness.render(t);
    }
    expectCell(harness, 0, 0, egaColors[1]);
    expectCell(harness, 1, 0, egaColors[2]);
    expectCell(harness, 2, 0, egaColors[3]);
    expectCell(harness, 3, 0, egaColors[0]);
}

TEST_F(EgaJsTest, IndicesOffThePaletteShowMagentaAndTheTransparentIndexShowsTheClearColour)
{
    // Indices 16, 200 and 255 lie past the palette; 3 and 15 are on it.
    const std::string source = script("off.js", R"(function (t, fb, first) {
        fb[0] = 16; fb[1] = 200; fb[2] = 255; fb[3] = 3; fb[4] = 15;
    })");
    struct Case {
        const char* name;
        std::string more;
        Pixel cells[5];
    };
    const Pixel green{0, 255, 0, 255};
    // transparentColor picks one index to show the clear colour, green here. 3 greens cell 3 and
    // 200 greens cell 1, while 259 fits no byte and greens nothing.
    const std::vector<Case> cases = {
        {"no transparent index", "", {offPalette, offPalette, offPalette, egaColors[3], egaColors[15]}},
        {"palette index 3", R"(, "transparentColor": 3)", {offPalette, offPalette, offPalette, green, egaColors[15]}},
        {"index 200", R"(, "transparentColor": 200)", {offPalette, green, offPalette, egaColors[3], egaColors[15]}},
        {"out of byte range", R"(, "transparentColor": 259)",
         {offPalette, offPalette, offPalette, egaColors[3], egaColors[15]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartHarness harness;
        // The clear colour [0, 1, 0] is the green the rows expect.
        harness.load(sixteenByNine(source, R"(, "clear": {"color": [0, 1, 0]})" + c.more));
        harness.create();
        harness.render(0.0);
        for (int x = 0; x < 5; ++x) {
            expectCell(harness, x, 0, c.cells[x]);
        }
    }
}

TEST_F(EgaJsTest, TheStartImageFillsTheBufferAtEveryReset)
{
    std::vector<Pixel> pixels(16 * 9, egaColors[1]);
    pixels[0] = egaColors[14];
    // Index 16 × 8 + 15 = 143 is pixel (15, 8), the bottom-right cell.
    pixels[16 * 8 + 15] = egaColors[12];
    const std::string image = startImage("start.png", 16, 9, pixels);
    // The script writes nothing until t passes 0.5, so frame 0 shows the start image unchanged.
    const std::string source = script("cover.js", R"(function (t, fb, first) { if (t > 0.5) fb[0] = 2; })");
    PartHarness harness;
    harness.load(sixteenByNine(source, R"(, "initialFramebufferSource": ")" + image + "\""));
    harness.create();
    harness.render(0.0);
    expectCell(harness, 0, 0, egaColors[14]);
    expectCell(harness, 15, 8, egaColors[12]);
    expectCell(harness, 7, 4, egaColors[1]);
    harness.render(1.0);
    expectCell(harness, 0, 0, egaColors[2]);
    // After reset the start image is loaded again over the script's write, so cell 0 is back to
    // palette 14.
    harness.part().reset(harness.window());
    harness.render(0.0);
    expectCell(harness, 0, 0, egaColors[14]);
}

TEST_F(EgaJsTest, StartImagesOfAnotherSizeOrWithForeignColoursAreRefused)
{
    const std::string source = script("none.js", "function (t, fb, first) {}");
    std::vector<Pixel> foreign(16 * 9, egaColors[0]);
    // Row-major index 2 × 16 + 3 is pixel (3, 2); the error below reports it as (x, y).
    foreign[2 * 16 + 3] = Pixel{0x00, 0x00, 0xAB, 255};
    struct Case {
        std::string image;
        std::string message;
    };
    const std::vector<Case> cases = {
        {startImage("wide.png", 17, 9, std::vector<Pixel>(17 * 9, egaColors[0])),
         "Image resolution (=(17, 9)) does not match demopart resolution (=(16, 9))!"},
        {startImage("foreign.png", 16, 9, foreign),
         "Image has unknown color (0,0,171) not in EGA palette at coordinates (3,2)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        PartHarness harness;
        harness.load(sixteenByNine(source, R"(, "initialFramebufferSource": ")" + c.image + "\""));
        try {
            harness.create();
            ADD_FAILURE() << "create did not throw";
        } catch (const IllegalFormatException& e) {
            // The message, the full image path, the component and the demangled signature of
            // EgaJs::create are all compared exactly.
            EXPECT_EQ(e.getMessage(), c.message);
            EXPECT_EQ(e.getResources(), (dataFolder() / "textures" / c.image).string());
            EXPECT_EQ(e.getComponent(), "halix-3d");
            EXPECT_EQ(e.getFunction(), "virtual void Halix::EgaJs::create(Halix::IWindowOpengl&)");
        }
        EXPECT_FALSE(harness.part().isCreated());
        // Destroy must be allowed after a create that failed.
        harness.part().destroy();
    }
}

TEST_F(EgaJsTest, ScriptErrorsBecomeExceptionsAndLeaveTheEngineUsable)
{
    struct Case {
        const char* name;
        const char* text;
        const char* engineMessage;
    };
    // The engine reports all three sources as a SyntaxError, which appears in the resources text.
    const std::vector<Case> compileErrors = {
        {"syntax.js", "function (t, fb, first) { fb[0] = ; }", "SyntaxError"},
        {"statements.js", "var x = 1; x++;", "SyntaxError"},
        {"not-a-function.js", "42", "SyntaxError"},
    };
    for (const Case& c : compileErrors) {
        SCOPED_TRACE(c.name);
        PartHarness harness;
        harness.load(sixteenByNine(script(c.name, c.text)));
        try {
            harness.create();
            ADD_FAILURE() << "create did not throw";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), "Duktape JavaScript error");
            // The generic text goes in the message and the engine's own text in resources.
            EXPECT_NE(e.getResources().find(c.engineMessage), std::string::npos) << e.getResources();
            EXPECT_EQ(e.getComponent(), "halix-3d");
        }
        EXPECT_FALSE(harness.part().isCreated());
        harness.part().destroy();
    }

    // A thrown error and a reference error in render; frames before and after still draw.
    const std::string source = script("throws.js", R"(function (t, fb, first) {
        if (t >= 1 && t < 2) throw new Error("boom at " + t);
        if (t >= 2 && t < 3) undefinedFunction();
        fb[Math.floor(t)] = 10;
    })");
    PartHarness harness;
    harness.load(sixteenByNine(source));
    harness.create();
    harness.render(0.0);
    for (double t : {1.0, 2.0}) {
        try {
            harness.render(t);
            ADD_FAILURE() << "render did not throw at " << t;
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), "Duktape JavaScript error");
            EXPECT_EQ(e.getFunction(),
                      "virtual void Halix::EgaJs::render(Halix::IWindowOpengl&, const Halix::FrameTimestamp&)");
            EXPECT_NE(e.getResources().find(t < 2 ? "Error: boom at 1" : "ReferenceError"), std::string::npos)
                << e.getResources();
        }
    }
    // The two renders above ended with an exception, so GL state is reset before the next frame's
    // pixels are checked.
    harness.gl().resetGlState();
    harness.render(3.0);
    expectCell(harness, 0, 0, egaColors[10]);
    expectCell(harness, 3, 0, egaColors[10]);
    // Cell 1 stays 0 because the frame at 1 threw before its write; cells 0 and 3 come from the
    // frames at 0 and 3.
    expectCell(harness, 1, 0, egaColors[0]);
    harness.destroy();
    EXPECT_FALSE(harness.part().isCreated());
}

TEST_F(EgaJsTest, AMissingScriptIsNamed)
{
    PartHarness harness;
    harness.load(sixteenByNine(prefix + "missing.js"));
    try {
        harness.create();
        ADD_FAILURE() << "create did not throw";
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot load JavaScript. File not found!");
        // Resources holds the full path under data/js, built from the name the entry gives.
        EXPECT_EQ(e.getResources(), (dataFolder() / "js" / (prefix + "missing.js")).string());
    }
    EXPECT_FALSE(harness.part().isCreated());
}

TEST_F(EgaJsTest, AFolderNamedAsTheScriptSaysWhatItIs)
{
    {
        PartHarness harness;
        harness.load(sixteenByNine("."));
        try {
            harness.create();
            ADD_FAILURE() << "create did not throw";
        } catch (const FileNotFoundException& e) {
            EXPECT_EQ(e.getMessage(), "Cannot load JavaScript. The source is a folder, not a file!");
            // "." names the js folder itself, and the reported path keeps the dot after the slash.
            EXPECT_EQ(e.getResources(), (dataFolder() / "js").string() + "/.");
        }
        EXPECT_FALSE(harness.part().isCreated());
    }
    // An empty name is no folder the author named: the member is told to name a file.
    PartHarness harness;
    harness.load(sixteenByNine(""));
    try {
        harness.create();
        ADD_FAILURE() << "create did not throw";
    } catch (const IllegalFormatException& e) {
        // An empty source is refused by the field check, with an IllegalFormatException rather
        // than a file error.
        EXPECT_EQ(e.getMessage(), "Invalid file name in field \"demoparts[0].params.source\"! It is empty; a file "
                                  "name is needed.");
    }
    EXPECT_FALSE(harness.part().isCreated());
}

// The program stops a call after 2 s; the tests after a tenth of that.
class EgaJsTimeoutTest : public EgaJsTest {
protected:
    // Shortens the script limit to 100 ms so the endless scripts below stop quickly.
    void SetUp() override { ScriptDeadline::setLimit(std::chrono::milliseconds(100)); }
    void TearDown() override
    {
        // Puts back the limit saved at construction, then lets the base TearDown delete the
        // scripts.
        ScriptDeadline::setLimit(programLimit);
        EgaJsTest::TearDown();
    }

    // Initialised when the fixture is constructed, before SetUp changes the limit, so it holds the
    // program's own value.
    const std::chrono::microseconds programLimit = ScriptDeadline::getLimit();
};

TEST_F(EgaJsTimeoutTest, ACallThatRunsTooLongIsStoppedAndLaterFramesStillDraw)
{
    // Checks that the saved limit is 2 s, as the class comment states.
    EXPECT_EQ(programLimit, std::chrono::seconds(2));
    struct Case {
        const char* name;
        const char* endless;
    };
    // The third case catches the timeout inside its own loop; the check below still expects the
    // call to be stopped with the timeout error.
    const std::vector<Case> cases = {
        {"loop", "for (;;) {}"},
        // Duktape runs tail calls in constant stack: no stack limit ends this one.
        {"tail recursion", "var spin = function (n) { return spin(n + 1); }; spin(0);"},
        {"loop catching the timeout", "for (;;) { try { for (;;) {} } catch (e) {} }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = script(std::string(c.name) + ".js", std::string(R"(function (t, fb, first) {
            if (t >= 1 && t < 2) { )") + c.endless + R"( }
            fb[Math.floor(t)] = 10;
        })");
        PartHarness harness;
        harness.load(sixteenByNine(source));
        harness.create();
        harness.render(0.0);
        try {
            harness.render(1.0);
            ADD_FAILURE() << "render did not throw";
        } catch (const IllegalFormatException& e) {
            EXPECT_EQ(e.getMessage(), "Duktape JavaScript error");
            // Resources holds the full script path, then the RangeError text naming the shortened
            // 0.1 s limit.
            EXPECT_EQ(e.getResources(), (dataFolder() / "js" / source).string() +
                                            ": RangeError: execution timeout (the call ran longer than 0.1 s)");
            EXPECT_EQ(e.getFunction(),
                      "virtual void Halix::EgaJs::render(Halix::IWindowOpengl&, const Halix::FrameTimestamp&)");
        }
        harness.gl().resetGlState();
        // The frame at 2 writes cell 2. Cell 1 stays 0 because the call at 1 was stopped before
        // its write.
        harness.render(2.0);
        expectCell(harness, 0, 0, egaColors[10]);
        expectCell(harness, 2, 0, egaColors[10]);
        expectCell(harness, 1, 0, egaColors[0]);
    }
}

TEST_F(EgaJsTest, BadResolutionsAndAMissingSourceAreRefused)
{
    // Zero, negative and over-4096 sides are refused during load, before any create.
    for (const char* resolution : {"[0, 9]", "[16, 0]", "[-16, 9]", "[16, -1]", "[4097, 9]", "[16, 100000]"}) {
        SCOPED_TRACE(resolution);
        PartHarness harness;
        try {
            harness.load(entry(std::string(R"("source": "x.js", "resolution": )") + resolution));
            ADD_FAILURE() << "load did not throw";
        } catch (const IllegalFormatException& e) {
            // rfind with position 0 returns 0 only when the message begins with the given text.
            EXPECT_EQ(e.getMessage().rfind("Invalid value (", 0), 0u) << e.getMessage();
            EXPECT_NE(e.getMessage().find(
                          " in field \"demoparts[0].params.resolution\"! EgaJs resolution must be 1 to 4096 pixels per side"),
                      std::string::npos)
                << e.getMessage();
        }
    }
    PartHarness harness;
    // Without a source member, load throws.
    EXPECT_THROW(harness.load(entry(R"("resolution": [16, 9])")), IllegalFormatException);
}

// A check runs the script at each frame a recording draws, within the processor time the check
// gives all scripts; the first frame is always run, and the frames left untried are told.
TEST_F(EgaJsTest, ACheckRunsEveryFrameWithinTheTimeForScripts)
{
    // late throws only at frames from 0.5 s on; early throws only on the call that has the
    // first-frame flag.
    const std::string late = script("late.js", "function (t, fb, first) { if (t >= 0.5) throw new Error('late'); }");
    const std::string early = script("early.js", "function (t, fb, first) { if (first) throw new Error('early'); }");
    const DemoFileCheck check;
    // With a check in place and its frames set, create runs the script at those frames, so late
    // fails at its 0.5 s frame.
    DemoFileCheck::setDemoFrames(10, 10);
    {
        PartHarness harness;
        harness.load(sixteenByNine(late));
        EXPECT_THROW(harness.create(), IllegalFormatException) << "the frame at 0.5 s";
    }
    // Spending the whole budget leaves no script time: only the first frame is tried, the log
    // names the frames skipped, and create succeeds.
    DemoFileCheck::spendScriptTime(DemoFileCheck::scriptTimeBudget);
    {
        PartHarness harness;
        harness.load(sixteenByNine(late));
        HalixTest::captureLog();
        harness.create();
        const std::string log = HalixTest::capturedLog();
        EXPECT_NE(log.find(": the script " + (dataFolder() / "js" / late).string() +
                           " (field \"demoparts[0].params.source\") was tried at its frames to 0 s; the check's 20 s "
                           "of processor time for scripts ran out, so its frames from 0.1 s on were not tried"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(harness.part().isCreated());
    }
    PartHarness harness;
    harness.load(sixteenByNine(early));
    // The first frame is run even with no time left, so early still fails create.
    EXPECT_THROW(harness.create(), IllegalFormatException) << "the first frame, with no time left";
}

TEST_F(EgaJsTest, TheProductionDemoRecordsThirtyFrames)
{
    // Records the frostane2022 production's demo, which must give thirty frames.
    TestAudio::expectRecordsThirtyFrames("frostane2022");
}

} // namespace
} // namespace Halix
