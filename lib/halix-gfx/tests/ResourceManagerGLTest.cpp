/*
 * Exercises ResourceManager's texture sharing, reference counting and fallback handling against a
 * live GL context. Each test writes its own 4 x 4 green PNGs in SetUp and removes them in
 * TearDown. Loads of one file with equal sampling share a Texture, and releases count down until
 * it is gone. A fallback set with setupDefaultTexture stands in for files that fail, is logged
 * once per failing file, is not counted and survives release until destroyAll. unshareTextures
 * makes the next load read a file anew.
 */
#include <Halix/Gpu/ResourceManager.h>
#include <Halix/Gpu/Texture.h>
#include <Halix/Image/Image.h>
#include <Halix/System/Exceptions.h>

#include "CapturedLog.h"
#include "GlHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace Halix;

namespace {

class ResourceManagerTest : public GlTest {
protected:
    // Only the minification filter varies between callers, so two results differ in sampling
    // alone.
    static TextureParameters parameters(MinFilter min)
    {
        return TextureParameters("rm", TexturePixelFormat::Auto, min, MagFilter::Linear, WrapStyle::Repeat,
                                 WrapStyle::Repeat, false);
    }

    // Files of this process: CTest runs tests of one suite in parallel processes.
    void SetUp() override
    {
        GlTest::SetUp();
        // The process id keeps the file names apart between parallel test processes.
        const std::string prefix = "resource-manager-" + std::to_string(getpid());
        picture = prefix + "-test.png";
        fallbackFile = prefix + "-fallback.png";
        Image image;
        image.create(4, 4, false, AspectRatio(), RgbaColorf(0, 1, 0, 1));
        // The same green picture serves both as an ordinary texture and as the fallback.
        image.saveToFile(picture.c_str(), ImageSaveFormat::Png, false);
        image.saveToFile(fallbackFile.c_str(), ImageSaveFormat::Png, false);
    }

    void TearDown() override
    {
        std::remove(picture.c_str());
        std::remove(fallbackFile.c_str());
        GlTest::TearDown();
    }

    std::string picture;
    std::string fallbackFile;
};

} // namespace

TEST_F(ResourceManagerTest, SharesTexturesByFileAndSampling)
{
    ResourceManager manager;
    Texture* a = manager.loadTexture(picture.c_str(), parameters(MinFilter::Linear));
    Texture* b = manager.loadTexture(picture.c_str(), parameters(MinFilter::Linear));
    // Same file but a different min filter, so this must be a separate texture.
    Texture* c = manager.loadTexture(picture.c_str(), parameters(MinFilter::Nearest));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Two loads with equal sampling count as two references to one texture.
    EXPECT_EQ(manager.getTextureReferenceCount(a), 2);
    EXPECT_EQ(manager.getTextureCount(), 2u);

    manager.releaseTexture(a);
    EXPECT_EQ(manager.getTextureReferenceCount(a), 1);
    manager.releaseTexture(b);
    manager.releaseTexture(c);
    // Releasing nullptr is accepted and changes no count.
    manager.releaseTexture(nullptr);
    EXPECT_EQ(manager.getTextureCount(), 0u);

    Texture stranger;
    HalixTest::captureLog();
    // A texture that was never loaded by this manager is only logged as an error.
    manager.releaseTexture(&stranger);
    EXPECT_NE(HalixTest::capturedLog().find("ERROR"), std::string::npos);
}

TEST_F(ResourceManagerTest, MissingFilesGiveTheFallback)
{
    ResourceManager manager;
    // Without a fallback the load's own exception comes through.
    EXPECT_THROW(manager.loadTexture("missing.png", parameters(MinFilter::Linear)), FileNotFoundException);

    HalixTest::captureLog();
    // A fallback that cannot be loaded is logged and leaves no default texture.
    manager.setupDefaultTexture("missing-fallback.png");
    EXPECT_NE(HalixTest::capturedLog().find("ERROR"), std::string::npos);
    EXPECT_EQ(manager.getDefaultTexture(), nullptr);

    manager.setupDefaultTexture(fallbackFile.c_str());
    Texture* fallback = manager.getDefaultTexture();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getParameters().wrapS, WrapStyle::Repeat);

    HalixTest::captureLog();
    // With a fallback set, the failure is logged with the path and the fallback is returned
    // without throwing; the count stays 0 because the fallback is not counted.
    Texture* missing = manager.loadTexture("textures/missing.png", parameters(MinFilter::Linear));
    const std::string log = HalixTest::capturedLog();
    EXPECT_EQ(missing, fallback);
    EXPECT_NE(log.find("ERROR"), std::string::npos);
    EXPECT_NE(log.find("textures/missing.png"), std::string::npos);
    EXPECT_EQ(manager.getTextureCount(), 0u);

    // Releasing the fallback keeps it.
    manager.releaseTexture(missing);
    EXPECT_TRUE(fallback->isCreated());
    manager.destroyAll();
    // destroyAll also drops the fallback.
    EXPECT_EQ(manager.getDefaultTexture(), nullptr);
    EXPECT_TRUE(harness().expectNoGlError());
}

// Parts that share a file that cannot be loaded tell it once; once live reload says the file
// changed, the next load reads it anew.
TEST_F(ResourceManagerTest, AFileThatFailsIsToldOnceUntilItChanges)
{
    ResourceManager manager;
    manager.setupDefaultTexture(fallbackFile.c_str());
    Texture* fallback = manager.getDefaultTexture();
    const std::string late = "resource-manager-" + std::to_string(getpid()) + "-late.png";
    // The file must not exist yet so the first loads fail.
    std::remove(late.c_str());

    HalixTest::captureLog();
    EXPECT_EQ(manager.loadTexture(late.c_str(), parameters(MinFilter::Linear)), fallback);
    // A second load of the same failing file, even with other sampling, gives the fallback again.
    EXPECT_EQ(manager.loadTexture(late.c_str(), parameters(MinFilter::Nearest)), fallback);
    std::string log = HalixTest::capturedLog();
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    // Equal first and last positions of "ERROR" mean the failure was logged exactly once.
    EXPECT_EQ(log.find("ERROR"), log.rfind("ERROR")) << "told once\n" << log;

    Image image;
    image.create(4, 4, false, AspectRatio(), RgbaColorf(1, 0, 0, 1));
    image.saveToFile(late.c_str(), ImageSaveFormat::Png, false);
    // Only the late file's path is matched, so only its entry is unshared and the next load reads
    // the file now on disk.
    manager.unshareTextures([&late](const UString& path) { return std::string(path.c_str()) == late; });
    Texture* loaded = manager.loadTexture(late.c_str(), parameters(MinFilter::Linear));
    EXPECT_NE(loaded, fallback);
    EXPECT_TRUE(loaded->isCreated());
    manager.releaseTexture(loaded);
    std::remove(late.c_str());
    EXPECT_TRUE(harness().expectNoGlError());
}
