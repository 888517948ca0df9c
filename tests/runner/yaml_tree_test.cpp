// The scenario reader's own YAML tree: kinds, text, places, aliases and keys given twice
// as the reader needs them; and steps of a flow list quoted each by itself.
#include <gtest/gtest.h>
#include <yaml-cpp/exceptions.h>

#include <string>
#include <vector>

#include "YamlTree.h"
#include "runner_fixture.h"

namespace runnertest {
namespace {

using vovsim::YamlNode;
using vovsim::YamlTree;

std::vector<std::string> Keys(const YamlNode &map) {
  std::vector<std::string> keys;
  for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it->first.Scalar());
  return keys;
}

TEST(YamlTree, NodesKeepTheirKindTextPlaceAndOrder) {
  const YamlTree tree(
      "name: x\n"
      "steps:\n"
      "  - reset\n"
      "  - press: {key: Up, for: 1s}\n"
      "  - wait:\n"
      "flow: [a, b]\n"
      "name: again\n");
  const YamlNode root = tree.Root();
  ASSERT_TRUE(root.IsMap());
  EXPECT_FALSE(root.IsFlow());
  EXPECT_EQ(root.size(), 4u);
  // A key given twice stays twice, in the file's order, so that the reader refuses it.
  EXPECT_EQ(Keys(root), (std::vector<std::string>{"name", "steps", "flow", "name"}));

  auto it = root.begin();
  ++it;
  const YamlNode steps = it->second;
  ASSERT_TRUE(steps.IsSequence());
  ASSERT_EQ(steps.size(), 3u);
  std::vector<YamlNode> items;
  for (const YamlNode &item : steps) items.push_back(item);
  EXPECT_TRUE(items[0].IsScalar());
  EXPECT_EQ(items[0].Scalar(), "reset");
  EXPECT_EQ(items[0].Line(), 3);
  EXPECT_EQ(items[0].Column(), 5);
  const YamlNode press = items[1].begin()->second;
  EXPECT_TRUE(press.IsMap());
  EXPECT_TRUE(press.IsFlow());
  EXPECT_EQ(Keys(press), (std::vector<std::string>{"key", "for"}));
  EXPECT_EQ(press.Line(), 4);
  // A key without a value is null, with no text.
  const YamlNode wait = items[2].begin()->second;
  EXPECT_TRUE(wait.IsNull());
  EXPECT_EQ(wait.Scalar(), "");
  EXPECT_EQ(wait.size(), 0u);

  ++it;
  EXPECT_TRUE(it->second.IsFlow());
  EXPECT_EQ(it->second.size(), 2u);
  ++it;
  EXPECT_EQ(it->second.Scalar(), "again");
  ++it;
  EXPECT_TRUE(it == root.end());
}

TEST(YamlTree, AnAliasIsTheNodeItsAnchorNames) {
  const YamlTree tree(
      "a: &light {press: Light}\n"
      "steps: [*light, *light, &w {wait: 1s}, *w]\n");
  auto it = tree.Root().begin();
  ++it;
  std::vector<YamlNode> items;
  for (const YamlNode &item : it->second) items.push_back(item);
  ASSERT_EQ(items.size(), 4u);
  for (const YamlNode &n : {items[0], items[1]}) {
    ASSERT_TRUE(n.IsMap());
    EXPECT_EQ(n.begin()->second.Scalar(), "Light");
    EXPECT_EQ(n.Line(), 1);  // where the anchored node is written
  }
  EXPECT_EQ(items[3].begin()->second.Scalar(), "1s");
}

TEST(YamlTree, EmptyTextsAndScalarsAndWhatIsNotYaml) {
  EXPECT_TRUE(YamlTree("").Root().IsNull());
  EXPECT_TRUE(YamlTree("# only a comment\n").Root().IsNull());
  EXPECT_EQ(YamlTree("just text").Root().Scalar(), "just text");
  EXPECT_TRUE(YamlTree("~").Root().IsNull());
  EXPECT_TRUE(YamlTree("'~'").Root().IsScalar());
  EXPECT_TRUE(YamlNode().IsNull());
  EXPECT_TRUE(YamlNode().begin() == YamlNode().end());
  for (const char *bad : {"steps: [reset", "a: *nowhere\n", "a: b: c\n", "a: [b}\n"})
    EXPECT_THROW(YamlTree{bad}, YAML::Exception) << bad;
}

// A failing step of a flow list is quoted by itself, not with the whole list's line.
TEST_F(RunnerTest, AStepOfAFlowListIsEchoedByItself) {
  Write("flow.yaml",
        "name: flow\n"
        "steps: [{power: on}, {wait: 3s},\n"
        "        {expect-display: \"9.9.9.9.\"}, reset]\n");
  const Outcome o = Vovsim({"run", "flow.yaml"});
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_TRUE(Contains(o.err, "flow.yaml:3: {expect-display: \"9.9.9.9.\"}\n")) << o.err;
}

}  // namespace
}  // namespace runnertest
