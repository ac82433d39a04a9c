/*
 * Checks the pure parts of the post-processing graph: the order `dependencyOrder` gives a node
 * list, the time window `isActive` accepts, and that `create` builds nothing when a list has no
 * nodes or no output. The `graph` helper sets only names and inputs, so each case covers ordering
 * alone. `orderedNames` maps the returned indices back to names, so a case can state its expected
 * order as readable strings.
 */
#include <Halix/Tavorin/PostFx/PostProcessGraph.h>

#include <Halix/Tavorin/Settings/DemoPaths.h>

#include "support/NullWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Halix;

namespace {

// Nodes in list order (the demo file's reader sorts them by name), each with its inputs.
std::vector<PostFxNodeParam> graph(const std::vector<std::pair<const char*, std::vector<const char*>>>& spec)
{
    std::vector<PostFxNodeParam> nodes;
    for (const auto& [name, inputs] : spec) {
        PostFxNodeParam node;
        node.name = name;
        for (const char* input : inputs) {
            node.inputs.emplace_back(input);
        }
        // Each node is pushed in the order given; no sorting happens here, so every case controls
        // the list order it tests.
        nodes.push_back(node);
    }
    return nodes;
}

std::vector<std::string> orderedNames(const std::vector<PostFxNodeParam>& nodes)
{
    std::vector<std::string> names;
    // The returned values are indices into `nodes`; `at` turns an index past the end into a thrown
    // exception instead of a silent read.
    for (const std::size_t index : PostProcessGraph::dependencyOrder(nodes)) {
        names.emplace_back(nodes.at(index).name.c_str());
    }
    return names;
}

} // namespace

TEST(PostProcessGraphTest, DependencyOrder)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::vector<const char*>>> nodes;
        std::vector<std::string> expected;
    };
    // Names that match no node, such as "demo", "feedback" or "scene", count as ready at once.
    // Nodes stuck in a cycle, or behind one, are placed last in list order.
    const std::vector<Case> cases = {
        {"Empty", {}, {}},
        {"IndependentNodesKeepListOrder", {{"a", {"demo"}}, {"b", {}}, {"c", {"feedback"}}}, {"a", "b", "c"}},
        {"ReaderListedFirstRunsAfterWhatItReads", {{"a", {"b"}}, {"b", {"demo"}}}, {"b", "a"}},
        {"ChainListedBackwards", {{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}, {"c", "b", "a"}},
        // The node that moves into a removed node's place is examined next in the same pass.
        {"ReadyNodesOfOnePass", {{"a", {"c"}}, {"b", {"demo"}}, {"c", {"b"}}, {"d", {"a"}}}, {"b", "c", "a", "d"}},
        {"UnknownInputsAreReady", {{"a", {"b"}}, {"b", {"scene", "nothing"}}}, {"b", "a"}},
        {"NodesReadingEachOtherRunLastInListOrder", {{"a", {"b"}}, {"b", {"a"}}, {"c", {"demo"}}}, {"c", "a", "b"}},
        {"NodeReadingItselfRunsLast", {{"a", {"a"}}, {"b", {}}}, {"b", "a"}},
        {"NodeAfterACycle", {{"a", {"b"}}, {"b", {"a"}}, {"c", {"a"}}}, {"a", "b", "c"}},
        // "demo" is always available, so a node named "demo" does not hold its readers back.
        {"NodeNamedDemo", {{"a", {"demo"}}, {"demo", {"b"}}, {"b", {}}}, {"a", "b", "demo"}},
        {"ManyInputsAllNeeded", {{"a", {"b", "c"}}, {"b", {}}, {"c", {"b"}}}, {"b", "c", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failure names the case through the trace above and prints the whole wrong order.
        EXPECT_EQ(orderedNames(graph(c.nodes)), c.expected);
    }
}

TEST(PostProcessGraphTest, ActiveWindow)
{
    struct Case {
        const char* name;
        float start;
        float end;
        float time;
        bool expected;
    };
    // Both bounds are inclusive. An end of -1 or an end equal to the start leaves the node active
    // at every time. Only a real window, such as 2 to 4, turns the node off outside it.
    const std::vector<Case> cases = {
        {"DefaultsAlwaysActive", 0, -1, 1000, true},
        {"StartWithoutEndActiveBeforeStart", 5, -1, 1, true},
        {"EmptyWindowAlwaysActive", 3, 3, 10, true},
        {"AtStart", 2, 4, 2, true},
        {"AtEnd", 2, 4, 4, true},
        {"Inside", 2, 4, 3, true},
        {"JustBefore", 2, 4, 1.9f, false},
        {"JustAfter", 2, 4, 4.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PostProcessGraph::isActive(c.start, c.end, c.time), c.expected);
    }
}

TEST(PostProcessGraphTest, NothingIsBuiltWithoutNodesOrOutput)
{
    // The null window has no resource manager: any attempt to make a buffer would throw.
    HalixTest::NullWindow window;
    const DemoPaths paths;

    PostFxParam noNodes;
    noNodes.output = "a";
    PostFxParam noOutput;
    noOutput.nodes = graph({{"a", {"demo"}}});
    // Both parameter sets take the same checks, so each one reaches `create` with exactly one of
    // the two required parts missing.
    for (const PostFxParam* param : {&noNodes, &noOutput}) {
        // A fresh graph on each pass stops one case's state from leaking into the next.
        PostProcessGraph graph;
        EXPECT_NO_THROW(graph.create(window, *param, &paths));
        EXPECT_FALSE(graph.isCreated());
        EXPECT_NO_THROW(graph.destroy());
        EXPECT_NO_THROW(graph.onResize());
        EXPECT_FALSE(graph.isCreated());
    }
}
