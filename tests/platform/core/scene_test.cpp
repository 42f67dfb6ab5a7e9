// Scene files: malformed input is rejected with the file, object and field named; resources.
#include <gtest/gtest.h>

#include "support/TempPath.h"

#include <fstream>

#include "Probe.h"
#include "platform/core/SceneBuilder.h"
#include "support/TestWorld.h"

namespace {

std::string buildError(ns::World& world, const std::string& text) {
  const auto file = nstest::tempPath("ns_scene_test.json");
  std::ofstream(file) << text;
  ns::SceneBuilder b(world, file, "scenes/Broken.json");
  EXPECT_FALSE(b.runAll()) << text;
  EXPECT_TRUE(b.takeRoots().empty());
  return b.error();
}

TEST(SceneFile, MalformedFilesNameTheFileObjectAndField) {
  struct Case {
    const char* text;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {R"({"objects":[{"name":"Zed","components":[{"type":"Probe","count":"many"}]}]})",
       {"scenes/Broken.json", "object 'Zed'", "component 'Probe'", "field 'count'", "expected an integer"}},
      {R"({"objects":[{"name":"L","children":[{"name":"W","components":[{"type":"Probe","speed":[1]}]}]}]})",
       {"object 'L/W'", "field 'speed'", "a number"}},
      {R"({"objects":[{"name":"Zed","components":[{"type":"Probe","colour":1}]}]})",
       {"object 'Zed'", "unknown field 'colour'"}},
      {R"({"objects":[{"name":"Zed","components":[{"type":"Zombie"}]}]})", {"unknown component type 'Zombie'"}},
      {R"({"objects":[{"name":"Zed","components":[{"type":"Probe","target":"#nobody"}]}]})",
       {"object 'Zed'", "field 'target'", "no object with id 'nobody'"}},
      {R"({"objects":[{"name":"Zed","components":[{"type":"Probe","items":["#x", 5]}]}]})",
       {"field 'items'", "[1]"}},
      {R"({"objects":[{"name":"A","id":"x"},{"name":"B","id":"x"}]})", {"object 'B'", "id 'x' is used twice"}},
      {R"({"objects":[{"components":[]}]})", {"object #1", "\"name\""}},
      {R"({"objects":[{"name":"A","layer":"Lava"}]})", {"object 'A'", "unknown layer"}},
      {R"({"objects":[{"name":"A","positon":[0,0,0]}]})", {"object 'A'", "unknown key 'positon'"}},
      {R"({"objects":[{"name":"A","instance":"NoSuchThing"}]})", {"object 'A'", "NoSuchThing"}},
      {R"({"objects":[{"name":"A"}], "settings":{"fogMode":"Purple"}})", {"settings", "fogMode"}},
      {R"({"objects": [ {"name": "A"} )", {"scenes/Broken.json", "not valid JSON"}},
      {R"([1, 2])", {"top level"}},
  };
  nstest::TestWorld tw;
  for (const Case& c : cases) {
    const std::string err = buildError(tw.world, c.text);
    for (const auto& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
  }
}

TEST(SceneFile, AMissingSceneFailsTheLoadAndKeepsTheCurrentScene) {
  nstest::TestWorld tw;
  tw.world.scenes().setBuildList({"Lifecycle", "Missing"});
  ASSERT_TRUE(tw.world.scenes().loadNow("Lifecycle"));
  EXPECT_TRUE(tw.world.scenes().load("Missing"));
  tw.frames(2);
  EXPECT_EQ(tw.world.scenes().activeName(), "Lifecycle");
  EXPECT_NE(tw.world.find("A"), nullptr);
  auto op = tw.world.scenes().loadAsync("Missing");
  tw.frames(2);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_NE(tw.world.find("A"), nullptr);
}

TEST(SceneFile, AnInstanceStartsFromTheResourceAndTakesOverrides) {
  nstest::TestWorld tw;
  ASSERT_TRUE(tw.world.scenes().loadBuildList());
  ASSERT_TRUE(tw.world.scenes().loadNow("Other"));
  auto* copy = tw.world.find("Copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->transform().position(), ns::Vec3(5, 0, 0));
  auto probes = copy->getComponents<nstest::Probe>();
  ASSERT_EQ(probes.size(), 1u) << "the override changes the existing component";
  EXPECT_EQ(probes[0]->count, 9);
  EXPECT_EQ(probes[0]->label, "crate");
  EXPECT_EQ(probes[0]->target.get(), copy->find("Lid"));
  EXPECT_EQ(tw.world.resource("../etc/passwd"), nullptr);
}

}  // namespace
