/*
 * Tests loading a demo file into DemoPlayerSettings. It covers how nested groups pass offsets down
 * to the parts they hold, how timeline rows are given to overlapping parts, how each kind of bad
 * file fails while leaving no parts, document or live probe parts behind, which defaults a minimal
 * file takes, and how cameras, scenes and post-processing are read. It also follows the lifecycle
 * from createFromFile through createDemoParts, destroyDemoParts and destroy, including moves.
 * Files come from the test data folder through demoFile, and ProbePart::alive counts the probe
 * parts still alive, so each test can show what was released.
 */
#include <Halix/Tavorin/Player/DemoPlayerSettings.h>

#include <Halix/System/Exceptions.h>
#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Settings/DemoFileCheck.h>

#include "support/DemoFiles.h"
#include "support/MeasuredChild.h"
#include "support/NullWindow.h"
#include "support/SettingsFixture.h"
#include "support/TestParts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Halix;
using HalixTest::demoFile;
using HalixTest::loadedName;
using HalixTest::ProbePart;

namespace {

std::unique_ptr<DemoPlayerSettings> load(const std::string& name)
{
    // Built on the heap and loaded with createFromFile; an exception from the load leaves before
    // the pointer is returned.
    auto settings = std::make_unique<DemoPlayerSettings>();
    settings->createFromFile(demoFile(name).c_str());
    return settings;
}

const ProbePart& probe(const DemoPlayerSettings& settings, size_t index)
{
    // A dynamic_cast to a reference throws std::bad_cast if the part is not a probe, and at()
    // throws for an index out of range.
    return dynamic_cast<const ProbePart&>(*settings.demoParts.at(index));
}

std::vector<std::string> names(const DemoPlayerSettings& settings)
{
    std::vector<std::string> result;
    for (const DemoPart* part : settings.demoParts) {
        result.push_back(part->getName().c_str());
    }
    return result;
}

} // namespace

TEST(DemoPlayerSettingsTest, NestedGroupsPassTheirOffsetsDownAndAreNotCounted)
{
    const auto settings = load("nested_groups.json");
    // Groups are not listed as parts: only the four leaves appear, in file order.
    EXPECT_EQ(names(*settings), (std::vector<std::string>{"intro", "logo", "tunnel", "outro"}));
    const struct {
        int jsonOrder;
        double startOffset;
        int priorityOffset;
        double start;
        int priority;
    } expected[] = {{0, 0, 0, 0, 0}, {1, 10, 2, 10, 2}, {2, 15, 3, 16, 4}, {3, 0, 0, 30, 0}};
    for (size_t i = 0; i < 4; ++i) {
        const ProbePart& part = probe(*settings, i);
        EXPECT_EQ(part.builtJsonOrder, expected[i].jsonOrder) << i;
        EXPECT_EQ(part.getSettings().jsonOrder, expected[i].jsonOrder) << i;
        EXPECT_EQ(part.builtStartOffset, expected[i].startOffset) << i;
        EXPECT_EQ(part.builtPriorityOffset, expected[i].priorityOffset) << i;
        EXPECT_EQ(part.getStartSeconds(), expected[i].start) << i;
        EXPECT_EQ(part.getSettings().priority, expected[i].priority) << i;
        // Every part gets a pointer to the settings object's own paths member.
        EXPECT_EQ(part.builtPaths, &settings->paths) << i;
        // Loading builds the parts but does not create them; that waits for createDemoParts.
        EXPECT_FALSE(part.isCreated()) << i;
    }
}

namespace {

// rows holds the expected subsequentPriority of each part in list order, and overlapRows the
// expected overlapRow.
struct RowsCase {
    const char* name;
    const char* file;
    std::vector<int> rows;
    std::vector<int> overlapRows;
};

// Lets gtest print the case as its file name rather than as the struct's raw bytes.
void PrintTo(const RowsCase& c, std::ostream* out)
{
    *out << c.file;
}

class DemoPlayerSettingsRowsTest : public ::testing::TestWithParam<RowsCase> {};

const RowsCase rowsCases[] = {
    // Q overlaps P; T has the next priority and moves below Q's extra row.
    {"OverlapAddsARow", "rows_overlap.json", {0, 1, 2}, {0, 1, 0}},
    {"EqualPrioritiesShareARow", "rows_separate.json", {0, 1, 0}, {0, 0, 0}},
    // A ends exactly where B starts: the intervals are half-open, so they do not collide.
    {"PartsThatTouchShareARow", "rows_touching.json", {0, 0, 1}, {0, 0, 0}},
    // The row count kept for priority 0 is the last one written (E and F: 1), not the largest
    // (D: 2), so G lands in row 2 although D occupies it.
    {"LastRecordedCountMovesHigherPriorities", "rows_last_recorded.json", {0, 1, 2, 0, 1, 2},
     {0, 1, 2, 0, 1, 0}},
    // The same parts listed late ones first: the count is the last written in the order of the
    // list (D: 2), not in the order of the starts (F: 1).
    {"LastRecordedCountFollowsTheList", "rows_last_in_list.json", {0, 1, 0, 1, 2, 3}, {0, 1, 0, 1, 2, 0}},
    // Every part that collides with an earlier one moves down, also when those two do not meet.
    {"EveryCollisionCounts", "rows_chain.json", {0, 1, 1}, {0, 1, 1}},
    {"SameStartMovesTheLaterInTheList", "rows_same_start.json", {1, 2, 0}, {0, 1, 0}},
};

} // namespace

TEST_P(DemoPlayerSettingsRowsTest, AssignsTimelineRows)
{
    // Rows are read from the settings straight after the load, so the loader must already have
    // assigned them.
    const RowsCase& c = GetParam();
    const auto settings = load(c.file);
    std::vector<int> rows;
    std::vector<int> overlapRows;
    for (const DemoPart* part : settings->demoParts) {
        rows.push_back(part->getSettings().subsequentPriority);
        overlapRows.push_back(part->getSettings().overlapRow);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(overlapRows, c.overlapRows);
}

// Each instance is named by the case's name field, so a failure points at its file by name.
INSTANTIATE_TEST_SUITE_P(Files, DemoPlayerSettingsRowsTest, ::testing::ValuesIn(rowsCases),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return info.param.name; });

TEST(DemoPlayerSettingsTest, RowsAreAssignedAgainAfterAnEdit)
{
    auto settings = load("rows_overlap.json");
    // A second pass with no edit in between keeps the third part in row 2.
    settings->updateSubsequentPriorities();
    EXPECT_EQ(settings->demoParts[2]->getSettings().subsequentPriority, 2);
    // Moving the second part to start at 20 ends its overlap with the first. Its overlap row falls
    // to 0, and the third part moves up to row 1.
    settings->demoParts[1]->getSettings().start = 20.0;
    settings->updateSubsequentPriorities();
    EXPECT_EQ(settings->demoParts[1]->getSettings().overlapRow, 0);
    EXPECT_EQ(settings->demoParts[2]->getSettings().subsequentPriority, 1);

    DemoPlayerSettings empty;
    // The pass also runs on a settings object with no parts at all.
    empty.updateSubsequentPriorities();
}

#if !defined(__SANITIZE_ADDRESS__)
// As many parts as a demo may have, all at once at one priority: each moves one row below the
// one before, and the row count kept for the priority is the last part's, which moves the next
// priority's part below them all. Tens of millions of
// overlapping pairs are counted without being listed.
TEST(DemoPlayerSettingsTest, RowsOfTheMostPartsAllOverlappingTakeLittleMemory)
{
    const HalixTest::TempFolder folder;
    std::string text = R"({"format": "Tavorin04", "demoparts": [)";
    // And one of the next priority, below them all.
    for (int i = 0; i + 1 < DemoPlayerSettings::maxDemoParts; ++i) {
        text += R"({"type": "test.probe", "duration": 1}, )";
    }
    text += R"({"type": "test.probe", "duration": 1, "priority": 1}]})";
    HalixTest::writeBytes(folder.path("overlapping.json"), text);
    // runMeasured runs the load and hands back the lambda's text together with the peak memory
    // growth in kilobytes.
    const HalixTest::MeasuredRun run = HalixTest::runMeasured([&]() -> std::string {
        DemoPlayerSettings settings;
        settings.createFromFile(HalixTest::relativeToBasePath(folder.path("overlapping.json")).c_str());
        const std::vector<DemoPart*>& parts = settings.demoParts;
        // This is the index of the last part at priority 0; the part after it is the single one at
        // priority 1.
        const int last = DemoPlayerSettings::maxDemoParts - 2;
        std::string rows;
        for (const int i : {0, 1, last}) {
            rows += std::to_string(parts[size_t(i)]->getSettings().overlapRow) + "/" +
                    std::to_string(parts[size_t(i)]->getSettings().subsequentPriority) + " ";
        }
        return rows + std::to_string(parts.back()->getSettings().subsequentPriority);
    });
    const std::string last = std::to_string(DemoPlayerSettings::maxDemoParts - 2);
    // Part i at priority 0 gets overlap row i and row i, for example 1/1 for the second part. The
    // priority-1 part then takes the next row, maxDemoParts - 1.
    EXPECT_EQ(run.outcome, "0/0 1/1 " + last + "/" + last + " " + std::to_string(DemoPlayerSettings::maxDemoParts - 1));
    // Growth must stay under 64 MiB, which a list of every overlapping pair would go beyond at
    // this part count.
    EXPECT_LT(run.peakGrowthKb, 64 * 1024);
}
#endif

namespace {

// One bad file: the exception type, component and message expected, how to check the resources,
// the general block's name afterwards, and text the captured output must contain.
struct LoadFailure {
    const char* name;
    const char* file;
    const char* type;
    const char* component;
    const char* message;
    // Empty: the loaded file's name; beginning with ':': the name followed by this text.
    const char* resources;
    // The "general" block's name after the failure: "read" once the block was read.
    const char* generalName;
    // This text is looked for in the standard output captured during the load; an empty text
    // leaves the output unchecked.
    const char* log;
};

void PrintTo(const LoadFailure& c, std::ostream* out)
{
    *out << c.file;
}

class DemoPlayerSettingsLoadFailureTest : public ::testing::TestWithParam<LoadFailure> {};

// A resources value of "-" expects an empty resource string, used when the failure is an assertion
// rather than a file error.
const LoadFailure loadFailures[] = {
    {"MissingFile", "errors/no_such_file.json", "FileNotFoundException", "halix-base", "Cannot find JSON file!", "",
     "", ""},
    {"NotJson", "errors/not_json.json", "IllegalFormatException", "halix-base",
     "Failed to parse JSON structure! Check against JSON lint.", ": line 1, column 86", "", ""},
    // The format is checked before any other section is read.
    {"FormatMissing", "errors/format_missing.json", "IllegalFormatException", "halix-base",
     "Cannot read required field \"root.format\"!", "", "", ""},
    {"FormatNotAString", "errors/format_not_string.json", "IllegalFormatException", "halix-base",
     "Cannot read required field \"root.format\": a number where a string is needed!", "", "", ""},
    {"OtherFormat", "errors/format_other.json", "IllegalFormatException", "halix-tavorin",
     "Unsupported Tavorin file format version ('Tavorin03')! Supported formats: Tavorin04", "", "", ""},
    {"FormatInLowerCase", "errors/format_lower_case.json", "IllegalFormatException", "halix-tavorin",
     "Unsupported Tavorin file format version ('tavorin04')! Supported formats: Tavorin04", "", "", ""},
    {"NoDemoparts", "errors/no_demoparts.json", "IllegalFormatException", "halix-tavorin",
     "Expected array of demoparts at \"root.demoparts\"!", "", "", ""},
    {"DemopartsNotAnArray", "errors/demoparts_object.json", "IllegalFormatException", "halix-tavorin",
     "Expected array of demoparts at \"root.demoparts\"!", "", "", ""},
    {"EmptyDemoparts", "errors/demoparts_empty.json", "IllegalFormatException", "halix-tavorin",
     "demoparts array is empty!", "", "read", ""},
    {"EmptyGroup", "errors/group_empty.json", "IllegalFormatException", "halix-tavorin",
     "demoparts array is empty!", "", "", ""},
    {"GroupWithoutDemoparts", "errors/group_without_demoparts.json", "IllegalFormatException", "halix-tavorin",
     "Expected array of demoparts at \"root.demoparts[1].demoparts\"!", "", "", ""},
    {"ElementNotAnObject", "errors/element_number.json", "IllegalFormatException", "halix-tavorin",
     "\"demoparts\" array contains other than objects at \"root.demoparts[1]\"", "", "", "  demopart: 42\n"},
    {"EntryWithoutType", "errors/entry_without_type.json", "IllegalFormatException", "halix-base",
     "Cannot read required field \"root.demoparts[1].demoparts[0].type\"!", "", "", ""},
    {"UnknownType", "errors/unknown_type.json", "ObjectNotFoundException", "halix-tavorin",
     "Cannot find DemoPart with given type \"test.nosuch\" in field \"root.demoparts[1].demoparts[1].type\"!", "",
     "", ""},
    {"GroupTypeIsCaseSensitive", "errors/group_type_case.json", "ObjectNotFoundException", "halix-tavorin",
     "Cannot find DemoPart with given type \"halix.Group\" in field \"root.demoparts[1].type\"!", "", "", ""},
    {"PartConstructorFails", "errors/failing_part.json", "IllegalFormatException", "halix-base",
     "Cannot read required field \"root.demoparts[2].params.required\"!", "", "", ""},
    {"CreatorReturnsNull", "errors/null_part.json", "AssertException", "halix-tavorin",
     "Created demopart must not be nullptr!", "-", "", ""},
};

} // namespace

TEST_P(DemoPlayerSettingsLoadFailureTest, FailsAndKeepsNothing)
{
    const LoadFailure& c = GetParam();
    const int alive = ProbePart::alive;
    DemoPlayerSettings settings;
    // CoutCapture collects standard output while the load runs, so the log check can search it
    // afterwards.
    HalixTest::CoutCapture capture;
    std::string type = "none";
    std::string component;
    std::string message;
    std::string resources;
    try {
        settings.createFromFile(demoFile(c.file).c_str());
    } catch (const ExceptionInterface& e) {
        type = e.getType();
        component = e.getComponent();
        message = e.getMessage();
        resources = e.getResources();
    }
    const std::string log = capture.text();

    EXPECT_EQ(type, c.type);
    EXPECT_EQ(component, c.component);
    EXPECT_EQ(message, c.message);
    const std::string expectedResources = c.resources;
    // Three forms: "-" means empty, empty or beginning with ':' means the loaded file's name with
    // that text appended, and anything else is compared as it is.
    if (expectedResources == "-") {
        EXPECT_EQ(resources, "");
    } else if (expectedResources.empty() || expectedResources[0] == ':') {
        // The loaded file's name, followed by the position of a syntax error.
        EXPECT_EQ(resources, loadedName(c.file) + expectedResources);
    } else {
        EXPECT_EQ(resources, expectedResources);
    }
    // Only EmptyDemoparts expects "read", because the general block is read there before the empty
    // array is noticed.
    EXPECT_STREQ(settings.general.name.c_str(), c.generalName);
    if (*c.log != '\0') {
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }

    // Nothing built survives the failure.
    EXPECT_FALSE(settings.isCreated());
    EXPECT_TRUE(settings.demoParts.empty());
    EXPECT_EQ(settings.json.value, nullptr);
    EXPECT_EQ(ProbePart::alive, alive);
}

INSTANTIATE_TEST_SUITE_P(Files, DemoPlayerSettingsLoadFailureTest, ::testing::ValuesIn(loadFailures),
                         [](const ::testing::TestParamInfo<LoadFailure>& info) { return info.param.name; });

TEST(DemoPlayerSettingsTest, NullPartIsAnAssertion)
{
    DemoPlayerSettings settings;
    const auto e = HalixTest::caughtException<AssertException>(
        [&] { settings.createFromFile(demoFile("errors/null_part.json").c_str()); });
    // The assertion reports the tested expression along with the message from the failure table.
    EXPECT_EQ(e.getExpression(), "demoPart != nullptr");
}

TEST(DemoPlayerSettingsTest, LoadingTwiceIsAnAssertion)
{
    const auto settings = load("edits.json");
    const auto e = HalixTest::caughtException<AssertException>(
        [&] { settings->createFromFile(demoFile("edits.json").c_str()); });
    // A second createFromFile on a created object fails the isCreated() == false assertion, and
    // the first load's three parts stay in place.
    EXPECT_EQ(e.getMessage(), "Already created!");
    EXPECT_EQ(e.getExpression(), "isCreated() == false");
    EXPECT_EQ(e.getComponent(), "halix-tavorin");
    EXPECT_TRUE(settings->isCreated());
    EXPECT_EQ(settings->demoParts.size(), 3u);
}

TEST(DemoPlayerSettingsTest, AFileWithOnlyFormatAndPartsTakesEveryDefault)
{
    const auto settings = load("minimal.json");
    // The stored source name is the path exactly as it was passed in.
    EXPECT_EQ(settings->sourceFileName.c_str(), demoFile("minimal.json"));
    EXPECT_STREQ(settings->format.c_str(), "Tavorin04");
    // A missing block is read from a path without value: every key takes its default.
    TavorinDemoGeneralSettings general;
    general.importJson(JsonPath());
    EXPECT_STREQ(settings->general.toString("").c_str(), general.toString("").c_str());
    DemoPlayerDebugSettings debug;
    debug.importJson(JsonPath());
    EXPECT_STREQ(settings->debug.toString("").c_str(), debug.toString("").c_str());
    TavorinSetupDialogSettings setupDialog;
    setupDialog.importJson(JsonPath());
    EXPECT_STREQ(settings->setupDialog.toString("").c_str(), setupDialog.toString("").c_str());
    // Without a paths block, models is the jsons folder followed by models/.
    EXPECT_STREQ(settings->paths.models.c_str(), (settings->paths.jsons + "models/").c_str());
    EXPECT_TRUE(settings->cameras.empty());
    EXPECT_TRUE(settings->scenes.empty());
    EXPECT_TRUE(settings->postfx.nodes.empty());
    EXPECT_STREQ(settings->postfx.output.c_str(), "");
    ASSERT_EQ(settings->demoParts.size(), 1u);
}

TEST(DemoPlayerSettingsTest, ReadsCamerasScenesAndPostProcessingByName)
{
    const auto settings = load("full.json");

    std::vector<std::string> cameraNames;
    for (const auto& camera : settings->cameras) {
        cameraNames.push_back(camera.first.c_str());
    }
    // Both maps give their names in ascending order here, so the expected lists are sorted.
    EXPECT_EQ(cameraNames, (std::vector<std::string>{"orbit", "zoomed"}));
    const CameraParam& orbit = settings->cameras.at("orbit");
    EXPECT_EQ(orbit.type, CameraType::Arcball);
    EXPECT_EQ(orbit.projection, ProjectionType::Perspective);
    // Animated values are read at time 0 through getValueInterpolated.
    EXPECT_EQ(orbit.position.getValueInterpolated(0.0).y, 5.0f);
    EXPECT_EQ(orbit.fovY.getValueInterpolated(0.0), 45.0f);
    EXPECT_EQ(orbit.nearFar.second, 500.0f);
    const CameraParam& zoomed = settings->cameras.at("zoomed");
    EXPECT_EQ(zoomed.type, CameraType::Target);
    EXPECT_EQ(zoomed.projection, ProjectionType::Orthographic);
    EXPECT_EQ(zoomed.zoom.getValueInterpolated(0.0), 2.0f);
    EXPECT_EQ(zoomed.left, -2.0f);

    std::vector<std::string> sceneNames;
    for (const auto& scene : settings->scenes) {
        sceneNames.push_back(scene.first.c_str());
    }
    EXPECT_EQ(sceneNames, (std::vector<std::string>{"alt", "main"}));
    EXPECT_STREQ(settings->scenes.at("alt").camera.c_str(), "zoomed");
    ASSERT_EQ(settings->scenes.at("main").lights.size(), 1u);
    EXPECT_EQ(settings->scenes.at("main").lights[0].type, SceneLightType::Point);

    EXPECT_STREQ(settings->postfx.output.c_str(), "glow");
    ASSERT_EQ(settings->postfx.nodes.size(), 2u);
    EXPECT_STREQ(settings->postfx.nodes[0].name.c_str(), "blur");
    EXPECT_STREQ(settings->postfx.nodes[1].name.c_str(), "glow");
}

// A section of another kind would drop all it holds: refused, and a check lists each section and
// reads on with their defaults. Nodes given as a list are skipped (with a WARNING); lights given
// as one light are refused too.
TEST(DemoPlayerSettingsTest, SectionsOfAnotherKindAreRefused)
{
    // Loaded plainly, the first section of the wrong kind throws. With a DemoFileCheck alive, the
    // same file loads instead: each wrong section adds one line to the check and keeps its
    // defaults.
    const auto e = HalixTest::caughtException<IllegalFormatException>([] { load("sections_skipped.json"); });
    EXPECT_EQ(e.getMessage(), "Cannot read field \"root.cameras\": an array where an object is needed!");
    {
        DemoFileCheck check;
        const auto skipped = load("sections_skipped.json");
        const std::vector<std::string>& lines = check.getErrorLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NE(lines[0].find("\"root.cameras\": an array where an object is needed!"), std::string::npos);
        EXPECT_NE(lines[1].find("\"root.scenes\": an array where an object is needed!"), std::string::npos);
        EXPECT_NE(lines[2].find("\"root.postfx\": a number where an object is needed!"), std::string::npos);
        EXPECT_TRUE(skipped->cameras.empty());
        EXPECT_TRUE(skipped->scenes.empty());
        EXPECT_TRUE(skipped->postfx.nodes.empty());
        EXPECT_STREQ(skipped->postfx.output.c_str(), "");
    }

    // A single light object where a list is needed is refused. Under a check, only that scene's
    // lights stay empty, while its camera and the postfx output are kept.
    const auto lights = HalixTest::caughtException<IllegalFormatException>([] { load("sections_kinds.json"); });
    EXPECT_EQ(lights.getMessage(), "Cannot read field \"root.scenes.lightsAsObject.lights\": an object "
                                   "({\"type\": \"point\"}) where an array is needed!");
    const DemoFileCheck check;
    const auto kinds = load("sections_kinds.json");
    EXPECT_EQ(check.getErrorLines().size(), 1u);
    ASSERT_EQ(kinds->scenes.count("lightsAsObject"), 1u);
    EXPECT_STREQ(kinds->scenes.at("lightsAsObject").camera.c_str(), "c");
    EXPECT_TRUE(kinds->scenes.at("lightsAsObject").lights.empty());
    EXPECT_STREQ(kinds->postfx.output.c_str(), "o");
    EXPECT_TRUE(kinds->postfx.nodes.empty());
}

TEST(DemoPlayerSettingsTest, LifecycleOfTheParts)
{
    HalixTest::NullWindow window;
    DemoPlayerSettings settings;
    // createDemoParts before any load throws, while destroy and destroyDemoParts on an object that
    // was never loaded are allowed.
    EXPECT_THROW(settings.createDemoParts(window), ErrorException);
    settings.destroy();
    settings.destroyDemoParts();

    const int alive = ProbePart::alive;
    settings.createFromFile(demoFile("edits.json").c_str());
    // Loading already constructs the three probe parts; createDemoParts then creates each one and
    // resets it exactly once.
    EXPECT_EQ(ProbePart::alive, alive + 3);
    settings.createDemoParts(window);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(probe(settings, i).isCreated()) << i;
        EXPECT_EQ(probe(settings, i).resets, 1) << i;
    }
    // destroyDemoParts deletes the parts but leaves the settings created; only destroy clears the
    // created state and the document.
    settings.destroyDemoParts();
    EXPECT_TRUE(settings.demoParts.empty());
    EXPECT_TRUE(settings.isCreated());
    EXPECT_EQ(ProbePart::alive, alive);

    settings.destroy();
    EXPECT_FALSE(settings.isCreated());
    EXPECT_EQ(settings.json.value, nullptr);
    // Calling destroy a second time is allowed.
    settings.destroy();

    // Destroyed, it may be loaded again.
    settings.createFromFile(demoFile("minimal.json").c_str());
    EXPECT_EQ(settings.demoParts.size(), 1u);
}

TEST(DemoPlayerSettingsTest, CreateDemoPartsNeedsACreatedObject)
{
    HalixTest::NullWindow window;
    DemoPlayerSettings settings;
    const auto e = HalixTest::caughtException<ErrorException>([&] { settings.createDemoParts(window); });
    EXPECT_EQ(e.getMessage(), "createFromFile() must be called before this method.");
    EXPECT_EQ(e.getComponent(), "halix-tavorin");
    EXPECT_EQ(e.getResources(), "");
}

TEST(DemoPlayerSettingsTest, FindDemoPart)
{
    const auto settings = load("edits.json");
    const auto other = load("edits.json");
    EXPECT_EQ(settings->findDemoPart(settings->demoParts[0]), 0);
    EXPECT_EQ(settings->findDemoPart(settings->demoParts[2]), 2);
    // A null pointer and a part from another settings object both give -1. The other object was
    // loaded from the same file, so parts are matched by pointer, not by content.
    EXPECT_EQ(settings->findDemoPart(nullptr), -1);
    EXPECT_EQ(settings->findDemoPart(other->demoParts[0]), -1);
}

TEST(DemoPlayerSettingsTest, ALoadWithoutCreateIsStillReleased)
{
    const int alive = ProbePart::alive;
    {
        DemoPlayerSettings settings;
        // loadFromJson builds the parts without marking the object created, yet the destructor
        // still releases them and brings alive back to its start.
        settings.loadFromJson(demoFile("edits.json").c_str());
        EXPECT_FALSE(settings.isCreated());
        EXPECT_EQ(ProbePart::alive, alive + 3);
    }
    EXPECT_EQ(ProbePart::alive, alive);
}

TEST(DemoPlayerSettingsTest, MovesTakeThePartsAlongWithTheirPaths)
{
    const int alive = ProbePart::alive;
    DemoPlayerSettings source;
    source.createFromFile(demoFile("full.json").c_str());
    const std::vector<std::string> partNames = names(source);
    const std::string models = source.paths.models.c_str();

    DemoPlayerSettings moved(std::move(source));
    // The moved-from object is left not created, with no parts and no document.
    EXPECT_FALSE(source.isCreated());
    EXPECT_TRUE(source.demoParts.empty());
    EXPECT_EQ(source.json.value, nullptr);
    EXPECT_TRUE(moved.isCreated());
    EXPECT_EQ(names(moved), partNames);
    EXPECT_EQ(moved.cameras.size(), 2u);

    // The target's own parts and document are released first.
    DemoPlayerSettings target;
    target.createFromFile(demoFile("edits.json").c_str());
    // Move assignment releases the target's three parts from edits.json first, so afterwards only
    // full.json's parts are alive.
    target = std::move(moved);
    EXPECT_EQ(ProbePart::alive, alive + static_cast<int>(partNames.size()));
    EXPECT_EQ(names(target), partNames);
    EXPECT_STREQ(target.general.name.c_str(), "Full");
    EXPECT_STREQ(target.paths.models.c_str(), models.c_str());
    EXPECT_EQ(target.scenes.size(), 2u);
    EXPECT_EQ(target.postfx.nodes.size(), 2u);
    EXPECT_NE(target.json.value, nullptr);
    EXPECT_FALSE(moved.isCreated());
    for (size_t i = 0; i < target.demoParts.size(); ++i) {
        // After two moves, every part's paths pointer leads to the target's own paths, not to an
        // object it was moved from.
        EXPECT_EQ(probe(target, i).getPaths(), &target.paths) << i;
    }

    // destroy on the final owner releases every part, bringing alive back to its starting count.
    target.destroy();
    EXPECT_EQ(ProbePart::alive, alive);
}
