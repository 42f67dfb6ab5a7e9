// Malformed controller and clip files: the error names the file and the element that is wrong.
#include <gtest/gtest.h>

#include "support/TempPath.h"

#include <fstream>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorController.h"
#include "support/TestWorld.h"

namespace {

// Writes the text as an asset, loads it as a controller or, with clip set, as a clip, and returns
// the message of the exception that the load is expected to throw.
std::string loadError(const std::string& text, bool clip = false) {
  const auto dir = nstest::tempPath("ns_anim_assets");
  std::filesystem::create_directories(dir);
  // The unnamed stream closes at the end of this statement, so the text is on disk before the load
  // reads it. Each call overwrites the file of the one before.
  std::ofstream(dir / "Broken.json") << text;
  // A new world for each call, rooted at the folder just written, so no asset loaded for an
  // earlier text can answer for this one.
  nstest::TestWorld tw(dir);
  ns::AnimationSystem::install(tw.world);
  try {
    if (clip)
      tw.world.assets().load<ns::AnimationClip>("Broken.json");
    else
      tw.world.assets().load<ns::AnimatorController>("Broken.json");
  } catch (const std::exception& e) {
    return e.what();
  }
  // Text that loads after all fails the test but does not stop it; the empty result then fails the
  // caller's searches too, and the remaining cases still run.
  ADD_FAILURE() << "loaded: " << text;
  return {};
}

TEST(AnimationFiles, MalformedControllersNameTheFileAndTheElement) {
  struct Case {
    const char* text;
    // Pieces that must all occur in the message, in whatever order; the wording around them is
    // free to change.
    std::vector<std::string> mentions;
  };
  // Elements are named by their path, counted from 0: "transitions[0].conditions[0].param" is the
  // parameter name in the first condition of the first transition. A misspelt key such as
  // "exittime" is an error and not skipped, and a missing clip file is blamed on the state that
  // names it. The last text breaks off inside its array, so there is no element to name and only
  // the JSON error is expected.
  const Case cases[] = {
      {R"({"states": [{"name": "Idle"}], "transitions": [{"from": "any", "to": "Idle",
          "conditions": [{"param": "Rnu"}]}]})",
       {"transitions[0].conditions[0].param", "no parameter named 'Rnu'"}},
      {R"({"states": [{"clip": "x.json"}]})", {"states[0]", "missing \"name\""}},
      {R"({"parameters": [{"name": "a", "type": "double"}], "states": [{"name": "S"}]})",
       {"parameters[0].type", "unknown parameter type 'double'"}},
      {R"({"states": [{"name": "S"}], "transitions": [{"from": "S", "to": "Run", "exitTime": 1}]})",
       {"transitions[0].to", "no state named 'Run'"}},
      {R"({"parameters": [{"name": "speed", "type": "float"}], "states": [{"name": "S"}, {"name": "T"}],
          "transitions": [{"from": "S", "to": "T", "conditions": [{"param": "speed", "op": "equals", "value": 1}]}]})",
       {"transitions[0].conditions[0].op", "'speed'"}},
      {R"({"parameters": [{"name": "n", "type": "int"}], "states": [{"name": "S"}, {"name": "T"}],
          "transitions": [{"from": "S", "to": "T", "conditions": [{"param": "n", "op": "greater"}]}]})",
       {"transitions[0].conditions[0]", "missing \"value\""}},
      {R"({"states": [{"name": "S"}, {"name": "T"}], "transitions": [{"from": "S", "to": "T", "exittime": 1}]})",
       {"transitions[0]", "unknown key 'exittime'"}},
      {R"({"states": [{"name": "S"}, {"name": "T"}], "transitions": [{"from": "S", "to": "T"}]})",
       {"transitions[0]", "needs conditions or an exit time"}},
      {R"({"states": [{"name": "S", "clip": "anim/Missing.json"}]})", {"states[0].clip", "anim/Missing.json"}},
      {R"({"states": [{"name": "S"}, {"name": "S"}]})", {"states[1].name", "used twice"}},
      {R"({"states": []})", {"states", "at least one state"}},
      {R"({"states": [{"name": "S"}], "defaultState": "Run"})", {"defaultState", "no state named 'Run'"}},
      {R"({"states": [ {"name": "S"} )", {"not valid JSON"}},
  };
  for (const Case& c : cases) {
    const std::string err = loadError(c.text);
    // The file is checked for all the cases here, including the one that is not valid JSON.
    EXPECT_NE(err.find("asset 'Broken.json'"), std::string::npos) << err;
    for (const auto& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
  }
}

TEST(AnimationFiles, MalformedClipsNameTheElement) {
  struct Case {
    const char* text;
    std::vector<std::string> mentions;
  };
  // A key is four numbers, a time and x, y, z, so [1, 2, 2] is one short. Key times must rise:
  // with 1 followed by 0.5 the blame falls on the later key, keys[1].
  const Case cases[] = {
      {R"({"tracks": [{"path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 0]]}]})",
       {"tracks[0].property", "unknown property 'rotation'"}},
      {R"({"tracks": [{"property": "localScale", "keys": [[0, 1, 1, 1], [1, 2, 2]]}]})",
       {"tracks[0].keys[1]", "[time, x, y, z]"}},
      {R"({"tracks": [{"property": "localScale", "keys": [[1, 1, 1, 1], [0.5, 2, 2, 2]]}]})",
       {"tracks[0].keys[1]", "rise"}},
      {R"({"wrapMode": "bounce", "tracks": []})", {"wrapMode", "unknown wrap mode 'bounce'"}},
      {R"({"tracks": [], "events": [{"time": 0.5}]})", {"events[0]", "missing \"function\""}},
  };
  for (const Case& c : cases) {
    // true picks the clip loader; without it these texts would be read as controllers and fail for
    // other reasons.
    const std::string err = loadError(c.text, true);
    for (const auto& m : c.mentions) EXPECT_NE(err.find(m), std::string::npos) << "'" << m << "' not in: " << err;
  }
}

TEST(AnimationFiles, TheExampleControllerReadsAsWritten) {
  nstest::TestWorld tw;
  ns::AnimationSystem::install(tw.world);
  auto c = tw.world.assets().load<ns::AnimatorController>("anim/Example.controller.json");
  ASSERT_EQ(c->states.size(), 8u);
  // The default state is kept as a signed index into states, hence the cast.
  EXPECT_EQ(c->states[static_cast<std::size_t>(c->defaultState)].name, "Idle");
  EXPECT_TRUE(c->states[0].loop) << "from the clip's wrap mode";
  EXPECT_FALSE(c->states[2].loop);
  EXPECT_FLOAT_EQ(c->states[1].speed, 2);
  // The two states use the same clip and can still differ in speed, because speed belongs to the
  // state and not to the clip.
  EXPECT_EQ(c->states[0].clip, c->states[1].clip) << "one clip asset shared";
  const ns::AnimatorParam& grounded = c->params[static_cast<std::size_t>(c->paramIndex("grounded"))];
  EXPECT_EQ(grounded.type, ns::ParamType::Bool);
  // Defaults are held as floats whatever the parameter's type, so a bool that starts true reads as
  // 1.
  EXPECT_FLOAT_EQ(grounded.defaultValue, 1);
}

}  // namespace
