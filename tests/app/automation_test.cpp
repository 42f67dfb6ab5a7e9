// The executable's automation, driven in-process against a headless world like the executable's:
// script errors, failing steps, a scripted win, autoplay over two missions, and repeatable reports.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "automation/Automation.h"
#include "automation/Script.h"
#include "missions/GameController.h"
#include "missions/GameUiManager.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/store/KeyValueStore.h"
#include "player/CamController.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The directory carries the process id, so test processes running side by side don't overwrite
// each other's files. Only the directory is made, so the path may name a file that doesn't exist
// yet.
fs::path tempPath(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("ns_automation_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

fs::path writeFile(const std::string& name, const std::string& text) {
  const fs::path p = tempPath(name);
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the path is returned. Opening it this way also empties a file left by an earlier case.
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// A file that can't be opened gives an empty string, so callers that compare contents have to rule
// that out themselves.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A headless world as the executable builds it, on the fixture game, in the game scene; stepped at
/// 60 fps with the automation fed before every frame, until it is done or the time runs out.
struct HeadlessRun {
  // The store and the engine services go in before the scene is loaded, so they are there when its
  // components start. A failed load marks the test as failed but doesn't leave the constructor.
  explicit HeadlessRun(std::uint64_t seed = 1) : world({nstest::fixtures() / "game", seed}) {
    world.addSystem(std::make_unique<ns::KeyValueStore>());
    ns::installEngineServices(world);
    EXPECT_TRUE(world.scenes().loadBuildList());
    EXPECT_TRUE(world.scenes().loadNow("GameScene"));
  }
  // The limit is a point in run time, not a duration: after play(a, 1), play(a, 10) steps about 9
  // s more. A test can therefore stop, change the world and carry on with the same automation.
  void play(Automation& a, double limit) {
    const double dt = 1.0 / 60.0;
    while (!a.done() && runTime < limit) {
      // The automation gets the time before the step, so it sees 0 on the first frame and its
      // input is in place when the world steps.
      a.beforeFrame(world, runTime);
      world.step(static_cast<float>(dt));
      ++frames;
      runTime += dt;
    }
  }
  // The name must be the one the automation was given for its report, since the file is read back
  // from the same temporary directory. A missing file reads as empty text, on which json::parse
  // throws and so fails the test.
  json report(Automation& a, const std::string& name) {
    EXPECT_TRUE(a.writeReport(world, runTime, frames));
    return json::parse(readFile(tempPath(name)));
  }
  ns::World world;
  double runTime = 0;
  long frames = 0;
};

// With no report name the option stays unset, for tests that read only the exit code or the
// failure text. A refused script gives null and a failed expectation that shows the parser's
// error.
std::unique_ptr<Automation> scripted(const std::string& name, const std::string& script,
                                     const std::string& report = "") {
  AutomationOptions o;
  o.scriptFile = writeFile(name, script).string();
  if (!report.empty()) o.reportFile = tempPath(report).string();
  std::string error;
  auto a = Automation::create(o, error);
  EXPECT_NE(a, nullptr) << error;
  return a;
}

// Every script here is refused at creation, so no world is needed. The error has to hold the
// file's path and the case's fragment; matching a fragment leaves the rest of the wording free to
// change.
TEST(AutomationScript, MalformedScriptsNameTheFileTheStepAndTheKey) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Steps count from 0, so a fault in the second object is reported as step 1. The huge numbers
  // fail at two stages: 1e400 overflows a double and the JSON parser itself rejects it, while
  // 1e300 parses and is refused by the range rule of its key. The two long integers lie one past
  // either end of the 32-bit range.
  const Case cases[] = {
      {R"([{"at": 0, "quit": true)", "not valid JSON"},
      {R"({"at": 0, "quit": true})", "a script is a JSON array of steps"},
      {R"([7])", "step 0: must be an object"},
      {R"([{"tap_op": "GameUiManager.StartTheGame"}])", R"(step 0: key "at" is missing)"},
      {R"([{"at": -1, "quit": true}])", R"(step 0: key "at" must be a number of seconds >= 0)"},
      {R"([{"at": 0}])", "step 0: has no action"},
      {R"([{"at": 0, "quit": true}, {"at": 1, "tap_op": "Start"}])", R"(step 1: key "tap_op" 'Start' is not)"},
      {R"([{"at": 0, "tap_op": "A.B", "aim": "head"}])", R"(step 0: key "aim" is a second action beside "tap_op")"},
      {R"([{"at": 0, "tap_op": "A.B", "arg": null}])", R"(step 0: key "arg" must be a number, a bool or a string)"},
      {R"([{"at": 0, "tap_op": "A.B", "seconds": 1}])", R"(step 0: key "seconds" is not a key of this action)"},
      {R"([{"at": 0, "hold_op": "GameUiManager.Shootnow"}])", R"(step 0: key "seconds" is missing)"},
      {R"([{"at": 0, "key": "NoSuchKey"}])", R"(step 0: key "key" must name a key)"},
      {R"([{"at": 0, "key": "F", "seconds": "long"}])", R"(step 0: key "seconds" must be a number)"},
      {R"([{"at": 0, "back": false}])", R"(step 0: key "back" must be true)"},
      {R"([{"at": 0, "drag": {"from": [0.5], "to": [0, 0]}}])", R"(step 0: key "drag.from" must be [x, y])"},
      {R"([{"at": 0, "drag": {"from": [0.5, 0.5], "to": [1.5, 0]}}])", R"(step 0: key "drag.to" must lie within)"},
      {R"([{"at": 0, "drag": {"from": [0.5, 0.5]}}])", R"(step 0: key "drag.to" is missing)"},
      {R"([{"at": 0, "aim": "elbow"}])", R"(step 0: key "aim" must be "head", "body", "leg" or "civilian")"},
      {R"([{"at": 0, "quit": true, "colour": 1}])", R"(step 0: key "colour" is not a key of this action)"},
      {R"([{"at": 1e400, "quit": true}])", "not valid JSON"},
      {R"([{"at": 0, "key": "F", "seconds": 1e9}])", R"(step 0: key "seconds" must be a number of seconds >= 0)"},
      {R"([{"at": 0, "tap_op": "A.B", "arg": 2147483648}])", R"(step 0: key "arg" must be an integer within 32 bits)"},
      {R"([{"at": 0, "tap_op": "A.B", "arg": -2147483649}])", R"(step 0: key "arg" must be an integer within 32 bits)"},
      {R"([{"at": 0, "tap_op": "A.B", "arg": 1e300}])", R"(step 0: key "arg" must be a number within the range)"},
      {R"([{"at": 0, "drag": {"from": [1e300, 0], "to": [0, 0]}}])", R"(step 0: key "drag.from" must lie within)"},
      {R"([{"at": 0, "wait": "nap"}])", R"(step 0: key "wait" must be "scene" or "outcome")"},
      {R"([{"at": 0, "wait": "scene"}])", R"(step 0: key "scene" must name the scene to wait for)"},
      {R"([{"at": 0, "wait": "outcome", "scene": "MenuScene"}])", R"(step 0: key "scene" is not a key of this action)"},
      {R"([{"at": 0, "aim": "head", "optional": 1}])", R"(step 0: key "optional" must be true or false)"},
  };
  for (const Case& c : cases) {
    const fs::path file = writeFile("bad.json", c.script);
    AutomationOptions o;
    o.scriptFile = file.string();
    std::string error;
    EXPECT_EQ(Automation::create(o, error), nullptr) << c.script;
    EXPECT_NE(error.find(file.string() + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << "script " << c.script << "\n gave: " << error;
  }
}

TEST(AutomationScript, IntegerArgumentsReachTheEdgesOf32BitsUnchanged) {
  // The lowest value is spelled as a subtraction because 2147483648 doesn't fit an int; negating
  // that literal would give a wider type, and the list's elements would no longer agree on one.
  for (const int edge : {2147483647, -2147483647 - 1}) {
    std::string error;
    const auto steps = automation::parseScript(R"([{"at": 0, "tap_op": "A.B", "arg": )" + std::to_string(edge) + "}]",
                                               "edge.json", error);
    ASSERT_TRUE(steps) << error;
    // std::get throws if the step holds another kind of action, so this line also checks that
    // tap_op parses to a PressStep.
    EXPECT_EQ(std::get<automation::PressStep>(steps->front().action).arg, ns::OpArg(edge));
  }
}

TEST(AutomationScript, UnusableOptionsAreRefused) {
  std::string error;
  AutomationOptions missing;
  missing.scriptFile = tempPath("no-such-script.json").string();
  EXPECT_EQ(Automation::create(missing, error), nullptr);
  EXPECT_NE(error.find("no-such-script.json: cannot read"), std::string::npos) << error;

  AutomationOptions both;
  // The script itself is valid, which leaves the clash between a script and autoplay as the only
  // ground for refusal.
  both.scriptFile = writeFile("ok.json", R"([{"at": 0, "quit": true}])").string();
  both.autoplay = true;
  EXPECT_EQ(Automation::create(both, error), nullptr);

  AutomationOptions none;
  none.autoplay = true;
  // Zero missions would leave autoplay nothing to do, so the count is refused at creation rather
  // than giving a run that ends at once.
  none.missions = 0;
  EXPECT_EQ(Automation::create(none, error), nullptr);

  // The accepted counterpart to the malformed scripts: two steps may share a time, as at 1 s and 2
  // s, and a key step may leave out its seconds.
  AutomationOptions good;
  good.scriptFile = writeFile("good.json", R"([{"at": 0.5, "tap_op": "X.Y", "arg": 2}, {"at": 1, "key": "F"},
      {"at": 1, "hold_op": "X.Y", "seconds": 0.5}, {"at": 2, "back": true}, {"at": 2, "aim": "civilian", "seconds": 3},
      {"at": 3, "drag": {"from": [0.1, 0.5], "to": [0.9, 0.5], "seconds": 1}}, {"at": 9, "quit": true}])")
                        .string();
  EXPECT_NE(Automation::create(good, error), nullptr) << error;
}

// These scripts are well formed and fail only once they meet the world. Each run must end by
// itself with code 3 and a message that says what was missing.
TEST(AutomationScript, AStepThatCannotBeCarriedOutFailsTheRunWithExitCode3) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Times in the messages are rounded to two places and fall on frames: a tap due at 0.5 s is
  // reported at 0.52 s, which is frame 31 (31/60 = 0.5167). The scene wait starts at 0, so its
  // limit of 1 s is reported as 1.00 s.
  const Case cases[] = {
      {R"([{"at": 0.5, "tap_op": "GameUiManager.NoSuchOperation"}])",
       "step 0 (tap_op GameUiManager.NoSuchOperation) at 0.52 s: no active, interactable button is bound to "
       "GameUiManager.NoSuchOperation"},
      // The fire control exists but is hidden until play begins.
      {R"([{"at": 0.5, "hold_op": "GameUiManager.Shootnow", "seconds": 1}])",
       "no active, interactable button is bound to GameUiManager.Shootnow"},
      {R"([{"at": 1.5, "tap_op": "GameUiManager.StartTheGame", "arg": 3}])",
       "no active, interactable button is bound to GameUiManager.StartTheGame(3)"},
      // This level has no civilian.
      {R"([{"at": 0.2, "aim": "civilian", "seconds": 1}])", "no living target to aim at (civilian) within 1 s"},
      {R"([{"at": 0, "wait": "scene", "scene": "MenuScene", "seconds": 1}])",
       "step 0 (wait scene MenuScene) at 1.00 s: the scene 'MenuScene' was not active within 1 s (active: "
       "'GameScene')"},
      {R"([{"at": 0, "wait": "outcome", "seconds": 2}])", "the mission had no outcome within 2 s"},
  };
  for (const Case& c : cases) {
    // A fresh world for each case, so that a briefing already running or a button already pressed
    // can't affect the next one.
    HeadlessRun run;
    auto a = scripted("fails.json", c.script);
    run.play(*a, 10);
    EXPECT_TRUE(a->done()) << c.script;
    EXPECT_EQ(a->exitCode(), 3) << c.script;
    EXPECT_NE(a->failure().find(c.message), std::string::npos) << "script " << c.script << "\n gave: " << a->failure();
    // The slowest case is the outcome wait, which gives up after 2 s. A run that ignored its
    // failure would go on to the 10 s limit and be caught here.
    EXPECT_LT(run.runTime, 3) << "the run stops at the failing step";
  }
}

// Steps run one after another, so the shared time of 3 s is the earliest start of each and not the
// moment they all happen. Each shot begins only when its aim has finished, and the wait for the
// outcome begins only after the last aim.
std::string winningScript() {
  std::string s =
      R"([{"at": 0, "wait": "scene", "scene": "GameScene"}, {"at": 1.5, "tap_op": "GameUiManager.StartTheGame"},
                     {"at": 3, "tap_op": "GameUiManager.CheckZoomstatus"})";
  for (int i = 0; i < 4; ++i)  // two waves of two zombies; one body shot each
    s += R"(, {"at": 3, "aim": "body"}, {"at": 3, "hold_op": "GameUiManager.Shootnow", "seconds": 0.1})";
  // After the last kill: an optional aim finds no one and ends its step, and the outcome is waited for.
  return s + R"(, {"at": 3, "aim": "body", "optional": true, "seconds": 1}, {"at": 3, "wait": "outcome", "seconds": 20},
                 {"at": 40, "quit": true}])";
}

TEST(AutomationScript, AScriptThatAimsAndFiresWinsTheMission) {
  HeadlessRun run;
  auto a = scripted("win.json", winningScript(), "win-report.json");
  // The limit lies 20 s beyond the quit step, so reaching done() shows that the script ended the
  // run and not the clock.
  run.play(*a, 60);
  ASSERT_TRUE(a->done());
  EXPECT_EQ(a->exitCode(), 0) << a->failure();
  // The tolerance of 0.05 s is three frames at 60 fps.
  EXPECT_NEAR(run.runTime, 40, 0.05) << "the quit step ends the run";
  const json r = run.report(*a, "win-report.json");
  EXPECT_EQ(r["lastMission"]["outcome"], "won");
  EXPECT_EQ(r["lastMission"]["level"], 1);
  EXPECT_EQ(r["lastMission"]["kills"], 4);
  EXPECT_EQ(r["lastMission"]["resultTexts"]["Title"], "Mission Completed");
  // The total is taken from the report itself, so this checks that the page and the report agree
  // without fixing the number of targets.
  EXPECT_EQ(r["lastMission"]["resultTexts"]["Kills"],
            "number of targets killed : 4/" + std::to_string(r["lastMission"]["targets"].get<int>()));
  // Winning level 1 opens level 2 and pays that level's reward of 100 coins.
  EXPECT_EQ(r["profile"]["isLevelUnlocked"], 2);
  EXPECT_EQ(r["profile"]["totalCoins"], 100);
}

TEST(AutomationScript, ADragStepTurnsTheLookCameraThroughTheInputLayer) {
  HeadlessRun run;
  // The drag ends at 1 s and the quit comes at 2 s, which leaves the camera a full second to
  // settle before it is read.
  auto a = scripted("drag.json", R"([{"at": 0.5, "drag": {"from": [0.4, 0.6], "to": [0.6, 0.6], "seconds": 0.5}},
                                     {"at": 2, "quit": true}])");
  run.play(*a, 10);
  EXPECT_EQ(a->exitCode(), 0) << a->failure();
  ASSERT_TRUE(CamController::myScript);
  // 256 pixels to the right, one finger: half the field-of-view factor per pixel; none up or down.
  const float expected = 256 * CamController::_targetFieldOfView / 40 * 0.5f;
  // The drag covers 0.2 of the width, which is 256 pixels on a screen 1280 wide. With a field of
  // view of 40 the expected turn is 256 * 40 / 40 * 0.5 = 128, and 5% of that, 6.4, is allowed
  // either way.
  EXPECT_NEAR(CamController::myScript->rotationX, expected, expected * 0.05f);
  EXPECT_NEAR(CamController::myScript->rotationY, 0, 2);
}

// Keeps the report's order, so an index into the result means the same occurrence for events that
// come in pairs. A type that never occurred gives an empty array.
json eventsOf(const json& report, const std::string& type) {
  json out = json::array();
  for (const json& e : report["events"])
    if (e["event"] == type) out.push_back(e);
  return out;
}

AutomationOptions autoplay(int missions, const std::string& report) {
  AutomationOptions o;
  o.autoplay = true;
  o.missions = missions;
  o.reportFile = tempPath(report).string();
  return o;
}

// One automation plays both missions in the same world, so the second depends on what the first
// one saved: the opened level and the coins.
TEST(AutomationAutoplay, WinsTwoMissionsInARowAndOpensTheNextLevel) {
  HeadlessRun run;
  std::string error;
  auto a = Automation::create(autoplay(2, "autoplay-report.json"), error);
  ASSERT_NE(a, nullptr) << error;
  run.play(*a, 300);
  ASSERT_TRUE(a->done()) << "two missions in 300 s of run time";
  EXPECT_EQ(a->exitCode(), 0) << a->failure();
  const json r = run.report(*a, "autoplay-report.json");
  ASSERT_EQ(r["missions"].size(), 2u);
  EXPECT_EQ(r["missions"][0]["level"], 1);
  EXPECT_EQ(r["missions"][1]["level"], 2) << "the level the first win opened";
  for (const json& m : r["missions"]) {
    EXPECT_EQ(m["outcome"], "won");
    EXPECT_EQ(m["resultTexts"]["Title"], "Mission Completed");
  }
  // The last mission is reported twice, on its own and as the final entry of the list, and the two
  // must be identical.
  EXPECT_EQ(r["lastMission"], r["missions"][1]);
  EXPECT_EQ(r["profile"]["isLevelUnlocked"], 2) << "both levels of the fixture are open";
  EXPECT_EQ(r["profile"]["totalCoins"], 100 + 250) << "the two levels' rewards";
  // One load per mission: a third would mean that the run went on to load a level after its last
  // win.
  EXPECT_EQ(eventsOf(r, "scene_loaded").size(), 2u) << "the start, then the reload for level 2";
  const json won = eventsOf(r, "mission_won");
  ASSERT_EQ(won.size(), 2u);
  EXPECT_EQ(won[1]["level"], 2);
  const json coins = eventsOf(r, "coins_added");
  ASSERT_EQ(coins.size(), 2u);
  EXPECT_EQ(coins[0]["amount"], 100);
  EXPECT_EQ(coins[1]["amount"], 250);
  // The total is the balance after the payment: 100 from the first win and 250 from the second.
  EXPECT_EQ(coins[1]["total"], 350);
  // The comparison is strict, so a reward paid in the very frame of the win would fail it.
  EXPECT_LT(won[0]["time"].get<double>(), coins[0]["time"].get<double>()) << "paid on the result page";
}

// Outcomes come from the game events: a result page shown with neither outcome (the kill cam's page
// after a shot that decided nothing) is no outcome to wait for.
TEST(AutomationScript, AResultPageWithoutAnOutcomeIsNoOutcome) {
  HeadlessRun run;
  auto a = scripted("page-only.json", R"([{"at": 0, "wait": "outcome", "seconds": 3}, {"at": 0, "quit": true}])");
  // Stops 1 s in, while the wait still has 2 s to go, so that the page can be opened under it. If
  // the page counted as an outcome, the wait would end, the quit step would follow and the exit
  // code would be 0 instead of 3.
  run.play(*a, 1);
  ASSERT_TRUE(GameUiManager::instance);
  GameUiManager::instance->ShowResultPage();
  run.play(*a, 10);
  EXPECT_EQ(a->exitCode(), 3);
  EXPECT_NE(a->failure().find("the mission had no outcome within 3 s"), std::string::npos) << a->failure();
}

// The bot stops playing when the events tell the outcome, not when a page shows: a mission lost
// the moment play begins gets no shot, and a result page that never follows fails the run, naming
// the outcome and its reason.
TEST(AutomationAutoplay, TheBotStopsAtTheOutcomeTheEventsTell) {
  HeadlessRun run;
  std::string error;
  auto a = Automation::create(autoplay(1, "outcome-report.json"), error);
  ASSERT_NE(a, nullptr) << error;
  // Runs in stretches of half a second, so the loss below comes within about that time of play
  // beginning. The limit has to grow because play takes a point in run time; a fixed 0.5 would
  // return at once from the second pass on. The 60 s bound ends the loop if play never begins.
  for (double limit = 0.5; run.runTime < 60 && !(GameController::instance && GameController::instance->isGameStarted);
       limit += 0.5)
    run.play(*a, limit);
  ASSERT_TRUE(GameController::instance && GameController::instance->isGameStarted);
  // Ends the mission directly, as a loss with a reason of its own, so the failure text and the
  // report can be checked for exactly that reason.
  GameController::endMission(run.world, false, "Test loss");
  const double lostAt = run.runTime;
  run.play(*a, 400);
  ASSERT_TRUE(a->done());
  EXPECT_EQ(a->exitCode(), 3);
  EXPECT_NE(a->failure().find("the mission was lost (Test loss), but no result page showed within 30 s"),
            std::string::npos)
      << a->failure();
  // The bot's 30 s wait for a page is counted from the loss; 0.1 s allows for six frames.
  EXPECT_NEAR(run.runTime, lostAt + 30, 0.1);
  const json r = run.report(*a, "outcome-report.json");
  EXPECT_EQ(r["lastMission"]["outcome"], "lost");
  EXPECT_EQ(r["lastMission"]["reason"], "Test loss");
  EXPECT_EQ(r["lastMission"]["kills"], 0) << "no shot after the outcome";
}

// The script starts the mission and then does nothing until 150 s, by when the zombies have won. A
// lost mission isn't a failed script: every step was carried out, so the exit code is still 0.
TEST(AutomationReport, AMissionLeftToTheZombiesIsReportedLost) {
  HeadlessRun run;
  auto a = scripted("lose.json", R"([{"at": 1.5, "tap_op": "GameUiManager.StartTheGame"}, {"at": 150, "quit": true}])",
                    "lost-report.json");
  run.play(*a, 200);
  EXPECT_EQ(a->exitCode(), 0) << a->failure();
  const json r = run.report(*a, "lost-report.json");
  EXPECT_EQ(r["lastMission"]["outcome"], "lost");
  EXPECT_EQ(r["lastMission"]["kills"], 0);
  EXPECT_EQ(r["lastMission"]["resultTexts"]["Title"], "Mission Failed");
  EXPECT_EQ(r["lastMission"]["reason"], "Bitten to death");
  EXPECT_EQ(eventsOf(r, "mission_lost").size(), 1u);
  EXPECT_TRUE(eventsOf(r, "coins_added").empty());
  EXPECT_EQ(r["automation"]["mode"], "script");
}

// Both runs use seed 5 and a fresh world within one process, so static state left by the first run
// would show up as a difference. The two file names differ as well, so a report that held its own
// path would fail.
TEST(AutomationReport, TheSameRunTwiceGivesTheSameReportByteForByte) {
  std::string reports[2];
  for (int i = 0; i < 2; ++i) {
    HeadlessRun run(5);
    std::string error;
    const std::string name = "same-" + std::to_string(i) + ".json";
    auto a = Automation::create(autoplay(1, name), error);
    ASSERT_NE(a, nullptr) << error;
    run.play(*a, 200);
    ASSERT_TRUE(a->done());
    ASSERT_TRUE(a->writeReport(run.world, run.runTime, run.frames));
    reports[i] = readFile(tempPath(name));
  }
  // Two reports that couldn't be read would both be empty and compare equal, so one is checked for
  // content first.
  EXPECT_FALSE(reports[0].empty());
  EXPECT_EQ(reports[0], reports[1]);
}

}  // namespace
