// Scene files: malformed input is rejected with the file, object and field named; resources.
#include <gtest/gtest.h>

#include "support/TempPath.h"

#include <fstream>

#include "Probe.h"
#include "platform/core/SceneBuilder.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

namespace {

// Feeds faulty scene text to the builder and checks that the error tells where the fault lies,
// then loads scenes and resources through the world. buildError writes the text to a temporary
// file, runs a build that must fail and leave no roots, deletes the file and returns the message.
// The builder also gets a display path, and messages are expected to carry that name. The stream
// is a temporary, so the text is written out and the file closed before the builder opens it.
// Table tests search the message for fragments, which leaves the wording around them free to
// change.
std::string buildError(ns::World& world, const std::string& text) {
  const auto file = nstest::tempPath("ns_scene_test.json");
  std::ofstream(file) << text;
  ns::SceneBuilder b(world, file, "scenes/Broken.json");
  EXPECT_FALSE(b.runAll()) << text;
  EXPECT_TRUE(b.takeRoots().empty());
  std::filesystem::remove(file);
  return b.error();
}

TEST(SceneFile, MalformedFilesNameTheFileObjectAndField) {
  // All the fragments in mentions must occur in the message, in no fixed order, so a case can list
  // just the parts it is about.
  struct Case {
    const char* text;
    std::vector<std::string> mentions;
  };
  // Nested objects are named by their path, as in L/W. An object without a name is given by its
  // position counted from 1, hence object #1, whereas list elements count from 0, so the 5 in
  // items is reported as [1].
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
      {R"({"objects":[{"name":"Zed","components":[{"type":"Probe","items":["#x", 5]}]}]})", {"field 'items'", "[1]"}},
      {R"({"objects":[{"name":"A","id":"x"},{"name":"B","id":"x"}]})", {"object 'B'", "id 'x' is used twice"}},
      {R"({"objects":[{"components":[]}]})", {"object #1", "\"name\""}},
      {R"({"objects":[{"name":"A","layer":"Lava"}]})", {"object 'A'", "unknown layer"}},
      {R"({"objects":[{"name":"A","positon":[0,0,0]}]})",
       {"object 'A'", "unknown key 'positon' (did you mean 'position'?)"}},
      {R"({"objects":[{"name":"Zed","components":[{"type":"Prob"}]}]})",
       {"unknown component type 'Prob' (did you mean 'Probe'?)"}},
      {R"({"objects":[{"name":"Zed","components":[{"type":"Probe","sped":1}]}]})",
       {"component 'Probe'", "unknown field 'sped' (did you mean 'speed'?)"}},
      {R"({"objects":[{"name":"A","instance":"NoSuchThing"}]})", {"object 'A'", "NoSuchThing"}},
      {R"({"objects":[{"name":"A","instance":"Crates"}]})", {"no usable resource 'Crates' (did you mean 'Crate'?)"}},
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

// One load names every object in error, a line each (others build on), up to a limit.
TEST(SceneFile, EveryObjectInErrorIsReportedAtOnce) {
  nstest::TestWorld tw;
  // Three faults at different depths stand around one correct object, B: a misspelt key on A, an
  // unknown component type inside the child D and a wrong value type on E.
  const std::string three = buildError(tw.world, R"({"objects":[
      {"name":"A","positon":[0,0,0]},
      {"name":"B"},
      {"name":"C","children":[{"name":"D","components":[{"type":"Prob"}]}]},
      {"name":"E","components":[{"type":"Probe","count":"many"}]}]})");
  // Newlines separate the errors and do not end them, so three errors give two.
  EXPECT_EQ(std::count(three.begin(), three.end(), '\n'), 2) << three;
  for (const char* m : {"object 'A'", "object 'C/D'", "object 'E'"})
    EXPECT_NE(three.find(m), std::string::npos) << m << " not in: " << three;
  // The quotes matter: the file name in the message, Broken.json, holds a B as well.
  EXPECT_EQ(three.find("'B'"), std::string::npos) << three;

  std::string many = R"({"objects":[)";
  // Thirty objects, X0 to X29, each with one unknown key. The comma goes in front of each element
  // but the first, where i is 0.
  for (int i = 0; i < 30; ++i)
    many += std::string(i ? "," : "") + R"({"name":"X)" + std::to_string(i) + R"(","bad":1})";
  const std::string capped = buildError(tw.world, many + "]}");
  // The closing notice takes a line of its own: N errors and the notice are N + 1 lines, hence N
  // newlines.
  EXPECT_EQ(std::count(capped.begin(), capped.end(), '\n'), static_cast<long>(ns::SceneBuilder::kMaxErrors)) << capped;
  EXPECT_NE(capped.find("more errors may follow"), std::string::npos);
  // X20 is the twenty-first object in error, so this holds only while kMaxErrors is at most 20;
  // raising it means choosing a later name and perhaps more objects.
  EXPECT_EQ(capped.find("object 'X20'"), std::string::npos) << "building stops at the limit";
}

TEST(SceneFile, NumbersOutsideWhatTheirFieldTakesAreRefusedNamingTheField) {
  // Here text owns its characters, unlike in the first table, because component() returns a
  // temporary string that a plain pointer would outlive.
  struct Case {
    std::string text;
    std::vector<std::string> mentions;
  };
  auto component = [](const std::string& c) { return R"({"objects":[{"name":"Zed","components":[)" + c + "]}]}"; };
  // 2147483648 is one past the largest 32-bit integer, and 1099511627776 is 2^40, whose low 32
  // bits are all 0, so a silent cut would turn it into an ordinary-looking 0. 1e39 and 1e300 fit a
  // double but not a float, which ends near 3.4e38. 1e999 is too large even for a double, and that
  // case expects the file to be named but no field.
  const Case cases[] = {
      {component(R"({"type":"Probe","count":2147483648})"),
       {"object 'Zed'", "field 'count'", "from -2147483648 to 2147483647"}},
      {component(R"({"type":"Probe","count":-1099511627776})"), {"field 'count'", "an integer from"}},
      {component(R"({"type":"Probe","speed":1e300})"), {"field 'speed'", "within the range of a float"}},
      {component(R"({"type":"NavMeshAgent","radius":1000})"),
       {"component 'NavMeshAgent'", "field 'radius'", "from 0.01 to 2, got 1000"}},
      {component(R"({"type":"NavMeshAgent","speed":-3})"), {"field 'speed'", "from 0 to 100, got -3"}},
      {component(R"({"type":"BoxCollider","size":[1,-1,1]})"), {"field 'size'", "from 0 to 100000, got -1"}},
      {component(R"({"type":"Rigidbody","mass":1e7})"), {"field 'mass'", "from 0 to 1e+06"}},
      {R"({"objects":[{"name":"A","position":[0,1e39,0]}]})", {"object 'A'", "'position'", "range of a float"}},
      {R"({"objects":[{"name":"A","layer":1099511627776}]})", {"object 'A'", "unknown layer"}},
      {R"({"objects":[{"name":"A"}], "settings":{"fogDensity":1e300}})",
       {"settings", "fogDensity", "range of a float"}},
      {R"({"objects":[{"name":"A"}], "settings":{"fogColor":[1,1,1e300]}})", {"settings", "fogColor"}},
      {R"({"objects":[{"name":"A","position":[0,1e999,0]}]})", {"scenes/Broken.json", "a number too large"}},
  };
  nstest::TestWorld tw;
  for (const Case& c : cases) {
    const std::string err = buildError(tw.world, c.text);
    for (const auto& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
  }
}

TEST(SceneFile, ObjectsNestedPastTheLimitAreRefusedNotOverflowingTheStack) {
  std::string deep = R"({"objects":[)";
  // Far beyond the limit of 256, to reach a depth at which unbounded recursion could exhaust the
  // stack.
  for (int i = 0; i < 70000; ++i) deep += R"({"name":"a","children":[)";
  deep += std::string(70000, ']') + "]}";  // unbalanced on purpose: the limit comes first
  nstest::TestWorld tw;
  const std::string err = buildError(tw.world, deep);
  // The text would fail as JSON too, so finding the depth message shows that the limit acts on the
  // way down, before the mismatched closing brackets matter.
  EXPECT_NE(err.find("nested deeper than 256 levels at objects[0].children[0]"), std::string::npos) << err;
}

TEST(SceneFile, ResourcesThatInstanceOrReferToThemselvesAreReportedAsACycle) {
  struct Case {
    const char* resource;
    std::vector<std::string> mentions;
  };
  // The cycles differ in kind: a resource that instances itself, a loop through two files, and a
  // field that refers back to its own resource with '@'. For Ping the error is placed in Pong's
  // file, where the loop closes, while the chain is told from the resource asked for.
  const Case cases[] = {
      {"Ouroboros",
       {"resources/Ouroboros.json", "object 'Ouroboros'",
        "\"instance\" 'Ouroboros' makes a cycle of resources: "
        "Ouroboros -> Ouroboros"}},
      {"Ping", {"resources/Pong.json", "object 'Pong'", "cycle of resources: Ping -> Pong -> Ping"}},
      {"Mirror",
       {"resources/Mirror.json", "object 'Mirror'", "field 'target'",
        "'@Mirror' makes a cycle of resources: "
        "Mirror -> Mirror"}},
  };
  for (const Case& c : cases) {
    nstest::TestWorld tw(nstest::fixtures() / "cycles");
    // A failed lookup returns null and leaves its reason in the log, so the capture must be in
    // place before the call. A new one for each case keeps earlier messages out of the search.
    nstest::LogCapture log;
    EXPECT_EQ(tw.world.resource(c.resource), nullptr) << c.resource;
    for (const auto& m : c.mentions) EXPECT_NE(log.text().find(m), std::string::npos) << m << " not in: " << log.text();
    EXPECT_NE(tw.world.resource("Plain"), nullptr) << "resources outside the cycle still load";
  }
}

TEST(SceneFile, AMissingSceneFailsTheLoadAndKeepsTheCurrentScene) {
  nstest::TestWorld tw;
  tw.world.scenes().setBuildList({"Lifecycle", "Missing"});
  ASSERT_TRUE(tw.world.scenes().loadNow("Lifecycle"));
  // The request is accepted because the name is on the build list. The failure comes out only once
  // frames run, and the scene in use must not have been given up for it.
  EXPECT_TRUE(tw.world.scenes().load("Missing"));
  tw.frames(2);
  EXPECT_EQ(tw.world.scenes().activeName(), "Lifecycle");
  EXPECT_NE(tw.world.find("A"), nullptr);
  auto op = tw.world.scenes().loadAsync("Missing");
  tw.frames(2);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_NE(op->error().find("scenes/Missing.json"), std::string::npos) << "the load tells why: " << op->error();
  EXPECT_NE(tw.world.find("A"), nullptr);
  // No frame runs before the check: a name outside the build list has already failed when
  // loadAsync returns, and the caller still gets an operation to read the error from.
  auto unknown = tw.world.scenes().loadAsync("Unlisted");
  EXPECT_TRUE(unknown->failed());
  EXPECT_NE(unknown->error().find("'Unlisted'"), std::string::npos) << unknown->error();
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
  // The count is the override's, while the label stays the resource's and the target leads to the
  // Lid inside this very copy.
  EXPECT_EQ(probes[0]->count, 9);
  EXPECT_EQ(probes[0]->label, "crate");
  EXPECT_EQ(probes[0]->target.get(), copy->find("Lid"));
  EXPECT_EQ(tw.world.resource("../etc/passwd"), nullptr);
}

}  // namespace
