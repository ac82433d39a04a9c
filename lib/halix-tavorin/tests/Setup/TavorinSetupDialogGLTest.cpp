// The setup window, opened by run() on the headless video driver: its size with and without font
// and logo, its frame, and the ways it closes, driven by platform events injected between frames.

#include "support/DemoFiles.h"

#include <EventInjector.h>

#include <Halix/Image/Image.h>
#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Setup/TavorinSetupDialog.h>
#include <Halix/Window/WindowOpengl.h>

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Halix {

class TavorinSetupDialogTest : public ::testing::Test {
protected:
    HalixTest::TempFolder folder;
    TavorinSetupDialog dialog{"data/tavorin.json", "Tavorin"};
    EventInjector injector;
    std::string printed;
    int frames = 0;

    // A demo file in the temporary folder with the given "setupDialog" members, the project's font
    // under gui/fonts/ and a 1000 x 500 logo "logo.png" beside it.
    std::string writeDemo(const std::string& setupMembers)
    {
        std::filesystem::create_directories(folder.path("gui/fonts"));
        std::filesystem::copy_file(HALIX_FONT_FILE, folder.path("gui/fonts/RobotoCondensed-Regular.ttf"),
                                   std::filesystem::copy_options::overwrite_existing);
        Image logo;
        logo.create(1000, 500, true, AspectRatio(), RgbaColorf(0.9f, 0.5f, 0.1f, 1.0f));
        EXPECT_TRUE(logo.saveToFile(folder.path("logo.png").c_str(), ImageSaveFormat::Png, false));
        const std::string demo = folder.path("tavorin.json");
        HalixTest::writeBytes(demo, "{ \"format\": \"Tavorin04\", \"setupDialog\": { " + setupMembers +
                                        " }, \"demoparts\": [ { \"type\": \"test.probe\" } ] }");
        return HalixTest::relativeToBasePath(demo);
    }

    // run() with the options; `hook` sees every drawn frame (frame number from 1).
    bool run(std::vector<std::string> options, const std::function<void(WindowOpengl&, int)>& hook)
    {
        options.insert(options.begin(), "halixdemo");
        std::vector<char*> argv;
        for (std::string& option : options) {
            argv.push_back(option.data());
        }
        dialog.frameHook = [this, hook](WindowOpengl& window) { hook(window, ++frames); };
        dialog.openUnseenWindow = true;
        injector.flush();
        HalixTest::CoutCapture capture;
        bool result = false;
        try {
            result = dialog.run(static_cast<int>(argv.size()), argv.data());
        } catch (...) {
            printed = capture.text();
            throw;
        }
        printed = capture.text();
        return result;
    }

    // The rectangle of the item keyboard navigation starts on, in window coordinates.
    ImRect navigationItem()
    {
        ImGui::SetCurrentContext(dialog.imguiHelper.getContext());
        ImGuiWindow* window = ImGui::FindWindowByName("Setup Dialog");
        return window != nullptr ? window->NavRectRel[0] : ImRect();
    }

    std::string navigationItemId(const char* label)
    {
        ImGui::SetCurrentContext(dialog.imguiHelper.getContext());
        ImGuiWindow* window = ImGui::FindWindowByName("Setup Dialog");
        return window != nullptr && GImGui->NavId == window->GetID(label) ? label : "other";
    }

    bool imguiCreated() const { return dialog.imguiHelper.isCreated(); }

    // The rectangle of the innermost open popup (a combo's list), empty when none is open.
    ImRect openPopup()
    {
        ImGui::SetCurrentContext(dialog.imguiHelper.getContext());
        const ImVector<ImGuiPopupData>& popups = GImGui->OpenPopupStack;
        return !popups.empty() && popups.back().Window != nullptr ? popups.back().Window->Rect() : ImRect();
    }

    void click(WindowOpengl& window, const ImVec2& at, bool pressed)
    {
        const uint32_t id = window.getWindowId();
        injector.push(Event::mouseMotion(id, at.x, at.y, 0, 0));
        injector.push(Event::mouseButton(id, 1, pressed, at.x, at.y));
    }
};

namespace {

// The frame just drawn (the back buffer), top row first.
Image readFrame(WindowOpengl& window)
{
    const Vector2i size = window.getDrawableSize();
    std::vector<uint8_t> pixels(static_cast<std::size_t>(size.x * size.y * 4));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<uint8_t> flipped(pixels.size());
    const std::size_t row = static_cast<std::size_t>(size.x * 4);
    for (int y = 0; y < size.y; ++y) {
        std::copy_n(pixels.data() + static_cast<std::size_t>(size.y - 1 - y) * row, row,
                    flipped.data() + static_cast<std::size_t>(y) * row);
    }
    Image image;
    image.createFromMemory(size, true, flipped.data(), AspectRatio());
    return image;
}

std::size_t distinctColours(const Image& image, const Vector2i& size)
{
    std::set<uint32_t> colours;
    for (int y = 0; y < size.y; y += 2) {
        for (int x = 0; x < size.x; x += 2) {
            const RgbaColorf c = image.getPixel(x, y);
            colours.insert((static_cast<uint32_t>(c.r * 255.0f) << 16) | (static_cast<uint32_t>(c.g * 255.0f) << 8) |
                           static_cast<uint32_t>(c.b * 255.0f));
        }
    }
    return colours.size();
}

const char* const lettered = "\"windowTitle\": \"Tessul Setup\", \"logo\": \"logo.png\", "
                             "\"startButtonText\": \"Go\", \"quitButtonText\": \"Quit\"";

} // namespace

TEST_F(TavorinSetupDialogTest, EscapeCancelsAndTheChoicesAreStillLogged)
{
    // Without font and logo the window keeps the size it was created with: the headless driver's
    // surface does not follow a resize, so only this frame reads back whole there.
    const std::string demo = writeDemo("\"font\": \"\", \"logo\": \"\", \"backgroundColor\": [0.1, 0.2, 0.3]");
    Vector2i size;
    std::size_t colours = 0;
    const bool result = run({"-i", demo, "-w"}, [&](WindowOpengl& window, int frame) {
        if (frame == 3) {
            size = window.getWindowSize();
            const Image image = readFrame(window);
            const std::string png = ::testing::TempDir() + "TavorinSetupDialogTest.frame.png";
            EXPECT_TRUE(image.saveToFile(png.c_str(), ImageSaveFormat::Png, false));
            colours = distinctColours(image, size);
            injector.pushKey(window.getWindowId(), 27, 0, true);
        }
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(size.x, 400);
    EXPECT_EQ(size.y, 200);
    // Widgets and their text: far more than a blank frame's one colour.
    EXPECT_GT(colours, 5u);
    const std::size_t commandLine = printed.find("Selected options (command-line):");
    const std::size_t afterWindow = printed.find("Selected options:");
    ASSERT_NE(commandLine, std::string::npos) << printed;
    ASSERT_NE(afterWindow, std::string::npos) << printed;
    EXPECT_LT(commandLine, afterWindow);
    EXPECT_NE(printed.find("  Mute audio: 0", afterWindow), std::string::npos) << printed;
    EXPECT_FALSE(imguiCreated());
}

TEST_F(TavorinSetupDialogTest, ClosingEventsCancel)
{
    const std::string demo = writeDemo("\"font\": \"\", \"logo\": \"\"");
    struct Row {
        const char* name;
        std::function<Event(uint32_t)> event;
    };
    const Row rows[] = {
        {"close request", [](uint32_t id) { return Event::windowEvent(15, id, 0, 0); }},
        {"quit", [](uint32_t) { return Event::quit(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TavorinSetupDialog fresh("data/tavorin.json", "Tavorin");
        dialog = std::move(fresh);
        frames = 0;
        Vector2i size;
        EXPECT_FALSE(run({"-i", demo}, [&](WindowOpengl& window, int frame) {
            size = window.getWindowSize();
            if (frame == 1) {
                injector.push(row.event(window.getWindowId()));
            }
        }));
        EXPECT_EQ(frames, 1);
        // Neither font nor logo: the bare window.
        EXPECT_EQ(size.x, 400);
        EXPECT_EQ(size.y, 200);
    }
}

TEST_F(TavorinSetupDialogTest, ClickOnStartStartsWithTheChoices)
{
    const std::string demo = writeDemo(lettered);
    ImVec2 centre;
    std::string focused;
    Vector2i size;
    const bool result = run({"-i", demo, "-w", "-U"}, [&](WindowOpengl& window, int frame) {
        size = window.getWindowSize();
        if (frame == 2) {
            // Navigation starts on the start button: its rectangle is the navigation item's.
            focused = navigationItemId("Go");
            centre = navigationItem().GetCenter();
            click(window, centre, true);
        } else if (frame == 4) {
            click(window, centre, false);
        } else if (frame > 10) {
            injector.pushKey(window.getWindowId(), 27, 0, true);
        }
    });
    // Font and a 1000 x 500 logo drawn 350 x 175: 200 + 50 + 175 + 20.
    EXPECT_EQ(size.x, 400);
    EXPECT_EQ(size.y, 445);
    EXPECT_EQ(focused, "Go");
    EXPECT_TRUE(result) << printed;
    EXPECT_LE(frames, 6);
    EXPECT_FALSE(dialog.fullscreen);
    EXPECT_TRUE(dialog.muteAudio);
    ASSERT_NE(dialog.displayMode, nullptr);
    ASSERT_NE(dialog.display, nullptr);
    ASSERT_NE(dialog.downscaleRatio, nullptr);
    EXPECT_NE(printed.find("Selected options:"), std::string::npos);
}

TEST_F(TavorinSetupDialogTest, KeyboardTogglesFullscreenBackToTheDesktopMode)
{
    const std::string demo = writeDemo("\"font\": \"\", \"logo\": \"\"");
    // Windowed at the smallest windowed mode; navigation walks up from the start button to the
    // "Fullscreen" check box and Space ticks it.
    // Up, Up, Up: the audio combo, the window size combo, the check box.
    const bool result = run({"-i", demo, "-w", "-m", "0"}, [&](WindowOpengl& window, int frame) {
        const uint32_t id = window.getWindowId();
        if (frame == 2 || frame == 4 || frame == 6) {
            injector.push(Event::key(id, 0x40000052, 82, 0, true, false));
        } else if (frame == 3 || frame == 5 || frame == 7) {
            injector.push(Event::key(id, 0x40000052, 82, 0, false, false));
        } else if (frame == 8) {
            injector.push(Event::key(id, 32, 44, 0, true, false));
        } else if (frame == 9) {
            injector.push(Event::key(id, 32, 44, 0, false, false));
        } else if (frame == 12) {
            injector.pushKey(id, 27, 0, true);
        }
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(dialog.fullscreen);
    ASSERT_NE(dialog.displayMode, nullptr);
    const DisplayMode desktop = DisplayMode::getDesktopMode(dialog.display->index);
    EXPECT_EQ(dialog.displayMode->resolution.x, desktop.resolution.x);
    EXPECT_EQ(dialog.displayMode->resolution.y, desktop.resolution.y);
}

TEST_F(TavorinSetupDialogTest, AnOpenComboListHidesTheWidgetsUnderIt)
{
    const std::string demo = writeDemo("\"font\": \"\", \"logo\": \"\"");
    // Up four times from the start button reaches the "Resolution" combo; Space opens its list,
    // which covers the rows below it. In the lower half of the list (below the highlighted
    // current item) its right margin must keep the list's own colour over the audio combo's
    // arrow button and the top of the cancel button.
    ImRect list;
    std::vector<RgbaColorf> margin;
    run({"-i", demo, "-w", "-m", "0"}, [&](WindowOpengl& window, int frame) {
        const uint32_t id = window.getWindowId();
        if (frame >= 2 && frame <= 9) {
            injector.push(Event::key(id, 0x40000052, 82, 0, frame % 2 == 0, false));
        } else if (frame == 10 || frame == 11) {
            injector.push(Event::key(id, 32, 44, 0, frame == 10, false));
        } else if (frame == 14) {
            list = openPopup();
            if (list.GetHeight() > 0.0f) {
                const Image image = readFrame(window);
                const int x = static_cast<int>(list.Max.x) - 4;
                for (int y = static_cast<int>(list.GetCenter().y); y < static_cast<int>(list.Max.y) - 2; ++y) {
                    margin.push_back(image.getPixel(x, y));
                }
            }
            injector.pushKey(id, 27, 0, true);
        } else if (frame > 14) {
            injector.pushKey(id, 27, 0, true);
        }
    });
    ASSERT_GT(list.GetHeight(), 60.0f) << "the list did not open";
    ASSERT_FALSE(margin.empty());
    std::size_t differing = 0;
    for (const RgbaColorf& c : margin) {
        differing += (c.r != margin.front().r || c.g != margin.front().g || c.b != margin.front().b) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "of " << margin.size() << " margin pixels";
}

TEST_F(TavorinSetupDialogTest, MissingFontOrLogoFailsBeforeTheFirstFrame)
{
    const std::string demo = writeDemo("\"font\": \"Missing.ttf\"");
    try {
        run({"-i", demo}, [](WindowOpengl&, int) {});
        FAIL() << "no exception";
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.getMessage(), "Cannot find TTF font file for Tavorin Setup Dialog");
        EXPECT_NE(e.getResources().find("gui/fonts/Missing.ttf"), std::string::npos);
    }
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(imguiCreated());

    TavorinSetupDialog fresh("data/tavorin.json", "Tavorin");
    dialog = std::move(fresh);
    const std::string noLogo = writeDemo("\"logo\": \"missing.png\"");
    EXPECT_THROW(run({"-i", noLogo}, [](WindowOpengl&, int) {}), FileNotFoundException);
    EXPECT_EQ(frames, 0);
}

} // namespace Halix
