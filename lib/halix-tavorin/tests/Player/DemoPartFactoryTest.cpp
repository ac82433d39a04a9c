/*
 * Checks the registry that turns an entry's "type" string into a DemoPart. It covers which types
 * the test binary registers, that every constructor argument reaches the part, how unknown or
 * missing types fail, that failures take no instance id and leave no part alive, and that
 * registering a type again replaces its creator. The local create helper wraps the raw pointer in
 * a unique_ptr, so each part a test builds is released when the test ends.
 */
#include <Halix/Tavorin/Player/DemoPartFactory.h>

#include <Halix/Tavorin/Player/DemoPart.h>

#include "support/SettingsFixture.h"
#include "support/TestParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Halix;
using HalixTest::JsonDocument;
using HalixTest::ProbePart;

namespace {

// The document's path is handed over as the entry. The defaults give no paths and zero order and
// offsets, which is enough for the failure tests, where only the type matters.
std::unique_ptr<DemoPart> create(const JsonDocument& document, const DemoPaths* paths = nullptr, int jsonOrder = 0,
                                 double startOffset = 0.0, int priorityOffset = 0)
{
    return std::unique_ptr<DemoPart>(
        DemoPartFactory::instance().create(paths, document.path(), jsonOrder, startOffset, priorityOffset));
}

} // namespace

TEST(DemoPartFactoryTest, PartsOfTheTestBinaryAreRegisteredBeforeMain)
{
    const auto& creators = DemoPartFactory::instance().creators;
    // The three test types are registered by the test binary itself before main, so no setup in
    // the test is needed to find them.
    for (const char* type : {"test.probe", "test.failing", "test.null"}) {
        EXPECT_EQ(creators.count(type), 1u) << type;
    }
}

TEST(DemoPartFactoryTest, CreatePassesEveryArgumentThrough)
{
    const DemoPaths paths;
    const JsonDocument document = JsonDocument::fromText(R"({"type": "test.probe", "start": 1, "priority": 1})");
    // Start 1 plus offset 10 gives 11, and priority 1 plus offset 2 gives 3: the offsets are added
    // to what the entry holds, not put in its place.
    const auto part = create(document, &paths, 5, 10.0, 2);
    const auto* probe = dynamic_cast<const ProbePart*>(part.get());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->builtPaths, &paths);
    EXPECT_EQ(probe->builtJsonOrder, 5);
    EXPECT_EQ(probe->builtStartOffset, 10.0);
    EXPECT_EQ(probe->builtPriorityOffset, 2);
    EXPECT_EQ(probe->getSettings().start, 11.0);
    EXPECT_EQ(probe->getSettings().priority, 3);
}

TEST(DemoPartFactoryTest, UnknownTypesAreNotFound)
{
    // Lookup is an exact string match, so capital letters, a trailing blank and the empty string
    // each miss, just like a name that was never registered.
    const struct {
        const char* name;
        const char* entry;
        const char* type;
    } cases[] = {
        {"capital letters", R"({"type": "TEST.PROBE"})", "TEST.PROBE"},
        {"trailing blank", R"({"type": "test.probe "})", "test.probe "},
        {"empty", R"({"type": ""})", ""},
        {"never registered", R"({"type": "test.nosuch"})", "test.nosuch"},
    };
    for (const auto& c : cases) {
        const JsonDocument document = JsonDocument::fromText(c.entry);
        // ProbePart::alive counts the probe parts still alive; an unchanged count after the throw
        // shows that the failed lookup left no part behind.
        const int alive = ProbePart::alive;
        const auto e = HalixTest::caughtException<ObjectNotFoundException>([&] { create(document); });
        // The message names the type and the entry's path followed by ".type", and the resources
        // name the document's file.
        EXPECT_EQ(e.getMessage(), "Cannot find DemoPart with given type \"" + std::string(c.type) +
                                      "\" in field \"" + document.path().currentPath.c_str() + ".type\"!")
            << c.name;
        EXPECT_EQ(e.getComponent(), "halix-tavorin") << c.name;
        EXPECT_EQ(e.getResources(), document.path().fileName.c_str()) << c.name;
        EXPECT_EQ(ProbePart::alive, alive) << c.name;
    }
}

TEST(DemoPartFactoryTest, EntryWithoutTypeFailsInTheReader)
{
    // Without a type field the reader throws before any lookup, so this is a format error naming
    // root.type, not a not-found error.
    const JsonDocument document = JsonDocument::fromText(R"({"name": "x"})", "demo.json");
    const auto e = HalixTest::caughtException<IllegalFormatException>([&] { create(document); });
    EXPECT_EQ(e.getMessage(), "Cannot read required field \"root.type\"!");
    EXPECT_EQ(e.getResources(), "demo.json");
}

TEST(DemoPartFactoryTest, FailedConstructionsConsumeNoId)
{
    const JsonDocument probe = JsonDocument::fromText(R"({"type": "test.probe"})");
    const auto first = create(probe);
    // One unknown type and one entry without a type. Neither may advance the id counter, so the
    // second probe's id is exactly one past the first.
    for (const char* entry : {R"({"type": "test.nosuch"})", R"({"name": "no type"})"}) {
        const JsonDocument document = JsonDocument::fromText(entry);
        EXPECT_ANY_THROW(create(document)) << entry;
    }
    const auto second = create(probe);
    EXPECT_EQ(second->getInstanceId(), first->getInstanceId() + 1);
}

TEST(DemoPartFactoryTest, ExceptionsOfThePartConstructorPassThrough)
{
    const JsonDocument document = JsonDocument::fromText(R"({"type": "test.failing"})");
    const int alive = ProbePart::alive;
    // test.failing throws from its constructor; the factory lets that exception out unchanged, and
    // no probe part stays alive.
    const auto e = HalixTest::caughtException<IllegalFormatException>([&] { create(document); });
    EXPECT_EQ(e.getMessage(), "Cannot read required field \"root.params.required\"!");
    EXPECT_EQ(ProbePart::alive, alive);
}

TEST(DemoPartFactoryTest, RegisteringATypeAgainReplacesItsCreator)
{
    auto& creators = DemoPartFactory::instance().creators;
    int firstCalls = 0;
    int secondCalls = 0;
    // creators is keyed by type, so assigning the same key again overwrites the first lambda. Both
    // lambdas return nullptr, and create hands that back as it is.
    creators["test.twice"] = [&](const DemoPaths*, const JsonPath&, int, double, int) -> DemoPart* {
        ++firstCalls;
        return nullptr;
    };
    creators["test.twice"] = [&](const DemoPaths*, const JsonPath&, int, double, int) -> DemoPart* {
        ++secondCalls;
        return nullptr;
    };
    const JsonDocument document = JsonDocument::fromText(R"({"type": "test.twice"})");
    EXPECT_EQ(create(document), nullptr);
    // Erased before the counts are checked, so no leftover type stays in the shared registry for
    // later tests.
    creators.erase("test.twice");
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
}
