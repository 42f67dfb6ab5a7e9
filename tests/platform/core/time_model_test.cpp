// The time model: deltaTime inside fixed steps, drawing between fixed-step poses (and teleports not
// smeared), and routines that wait in real time.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Probe.h"
#include "platform/core/Component.h"
#include "platform/core/FrameStageClock.h"
#include "platform/core/Routine.h"
#include "platform/core/System.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

namespace {

// Moves its object 1 m along +X each fixed step and notes the clocks it saw there.
class StepMover : public ns::Component {
 public:
  void onFixedUpdate() override {
    transform().translate({1, 0, 0}, ns::Space::World);
    // Read inside the hook because deltaTime depends on who asks: here it should be the fixed
    // step, while onUpdate in the same frame should see the scaled frame time.
    fixedDeltas.push_back(world().time().deltaTime);
    ++steps;
  }
  void onUpdate() override { frameDeltas.push_back(world().time().deltaTime); }
  std::vector<float> fixedDeltas, frameDeltas;
  int steps = 0;
};

class Waiter : public ns::Component {
 public:
  // The flag is set only once the wait has resumed the routine, so a test can read it as "the wait
  // has ended". The routine must be started on this component, as startRoutine runs it up to the
  // co_await.
  ns::Routine waitReal(float s) {
    co_await ns::waitRealSeconds(s);
    realDone = true;
  }
  ns::Routine waitGame(float s) {
    co_await ns::waitSeconds(s);
    gameDone = true;
  }
  bool realDone = false, gameDone = false;
};

TEST(TimeModel, DeltaTimeReadsTheFixedStepInsideFixedStepsAndTheFrameOutside) {
  nstest::TestWorld tw;
  auto& mover = tw.world.createObject("Mover").addComponent<StepMover>();
  tw.world.time().timeScale = 0.5f;
  tw.frames(30);
  // Without this check the loop over fixedDeltas would pass on an empty list. Thirty frames of
  // 1/60 s at half speed give 0.25 s of game time, enough for about twelve steps of 0.02 s.
  ASSERT_GT(mover.steps, 0);
  for (float d : mover.fixedDeltas) EXPECT_FLOAT_EQ(d, 0.02f);
  for (float d : mover.frameDeltas) EXPECT_FLOAT_EQ(d, 0.5f / 60);
}

TEST(TimeModel, AtTimeScaleAQuarterFixedStepMotionIsDrawnAtANewPoseEveryFrame) {
  nstest::TestWorld tw;
  auto& obj = tw.world.createObject("Bullet");
  auto& child = tw.world.createObject("Trail", &obj);
  // The offset is along Y only, so the child's drawn x must equal its parent's and its drawn y
  // must stay 1, whatever the blend between steps.
  child.transform().setLocalPosition({0, 1, 0});
  auto& mover = obj.addComponent<StepMover>();
  tw.world.time().timeScale = 0.25f;
  tw.frames(10);  // the first steps are not interpolated: there is no pose before them
  std::vector<float> drawn, actual;
  for (int i = 0; i < 40; ++i) {
    tw.frames(1);
    drawn.push_back(obj.transform().drawPosition().x);
    actual.push_back(obj.transform().position().x);
    EXPECT_FLOAT_EQ(child.transform().drawPosition().x, drawn.back()) << "children follow the drawn pose";
    EXPECT_FLOAT_EQ(child.transform().drawPosition().y, 1);
  }
  // Forty frames at a quarter speed are about 0.167 s of game time, so the real position takes
  // only eight or nine values. This shows that the smooth motion checked below comes from the
  // drawn pose and not from extra steps.
  EXPECT_LT(std::set<float>(actual.begin(), actual.end()).size(), 12u) << "a step every 4.8 frames";
  for (std::size_t i = 1; i < drawn.size(); ++i) {
    EXPECT_GT(drawn[i], drawn[i - 1]) << "frame " << i << ": the drawn pose moves every frame";
    // One frame covers 1/240 s of game time, 0.208 of a 0.02 s step, so the drawn x should grow by
    // about 0.208 m. The bound works out at 0.2525 m, which still rejects a jump of a whole 1 m
    // step.
    EXPECT_LE(drawn[i] - drawn[i - 1], 0.25f * 60 / 60 * 1.01f) << "at the speed of the motion";
    EXPECT_LE(drawn[i], actual[i]) << "drawn between the last two poses, never ahead";
    // A step is 1 m, so a pose drawn between the last two steps trails the real one by at most
    // that much.
    EXPECT_GE(drawn[i], actual[i] - 1);
  }
  // The object starts at x = 0 and moves exactly 1 m a step, so its position doubles as a step
  // count: no step was lost or run twice, and drawing did not alter the real position.
  EXPECT_EQ(mover.steps, static_cast<int>(actual.back()));
}

TEST(TimeModel, AnObjectGameCodeMovesOutsideFixedStepsJumpsThereAndIsNotSmeared) {
  nstest::TestWorld tw;
  auto& obj = tw.world.createObject("Body");
  obj.addComponent<StepMover>();
  tw.world.time().timeScale = 0.25f;
  tw.frames(12);
  obj.transform().setPosition({100, 0, 0});  // a teleport by game code between frames
  EXPECT_FLOAT_EQ(obj.transform().drawPosition().x, 100) << "drawn where it was put";
  std::vector<float> drawn;
  for (int i = 0; i < 12; ++i) {
    tw.frames(1);
    drawn.push_back(obj.transform().drawPosition().x);
  }
  // By now the mover has made about two steps, so a blend from the old pose near x = 2 towards 100
  // would show up as a value below 100.
  for (float x : drawn) EXPECT_GE(x, 100) << "never drawn on the way from the old place";
  // Twelve more frames are 0.05 s of game time, room for at most three steps of 1 m after the
  // teleport.
  EXPECT_LE(drawn.back(), 103);
}

TEST(TimeModel, ARealTimeWaitFinishesWhileTheTimeScaleIsZeroAndAGameTimeWaitDoesNot) {
  nstest::TestWorld tw;
  auto& w = tw.world.createObject("Popup").addComponent<Waiter>();
  tw.world.time().timeScale = 0;
  w.startRoutine(w.waitReal(0.5f), "real");
  w.startRoutine(w.waitGame(0.5f), "game");
  // The 0.5 s wait is thirty frames of 1/60 s: 29 frames make 0.483 s, just short of it, and the
  // two after them make 0.517 s.
  tw.frames(29);
  EXPECT_FALSE(w.realDone);
  tw.frames(2);
  EXPECT_TRUE(w.realDone);
  tw.frames(120);
  EXPECT_FALSE(w.gameDone) << "game time stands still";
  tw.world.setClockRunning(false);
  // With the scale back at 1, only the stopped clock can still hold the game-time wait, which has
  // been pending since the first part of the test.
  tw.world.time().timeScale = 1;
  // The flag is still true from the first wait, so it must be reset for the second to prove
  // anything. Seven frames are 0.117 s, past the 0.1 s asked for.
  w.realDone = false;
  w.startRoutine(w.waitReal(0.1f), "real");
  tw.frames(7);
  EXPECT_TRUE(w.realDone) << "a stopped clock does not hold real-time waits";
  EXPECT_FALSE(w.gameDone);
}

// Notes each phase of the frame into the shared journal.
class PhaseProbe : public ns::Component {
 public:
  void onStart() override { startRoutine(phases(), "phases"); }
  void onFixedUpdate() override { nstest::journal().push_back("fixed update"); }
  void onUpdate() override { nstest::journal().push_back("update"); }
  void onLateUpdate() override { nstest::journal().push_back("late update"); }
  // Each turn of the loop spans one frame: it resumes once among the timed calls and once after
  // drawing, so a frame holds one "routine" and one "end of frame" entry.
  ns::Routine phases() {
    for (;;) {
      co_await ns::nextFrame();
      nstest::journal().push_back("routine");
      co_await ns::endOfFrame();
      nstest::journal().push_back("end of frame");
    }
  }
};

class PhaseSystem : public ns::System {
 public:
  void beginFrame(ns::World&, float) override { nstest::journal().push_back("input"); }
  void fixedStep(ns::World&, float) override { nstest::journal().push_back("physics"); }
  void animate(ns::World&, float) override { nstest::journal().push_back("animate"); }
  void draw(ns::World&) override { nstest::journal().push_back("draw"); }
};

TEST(TimeModel, OneFrameRunsItsPhasesInTheWorldsOrder) {
  nstest::TestWorld tw;
  tw.world.addSystem(std::make_unique<PhaseSystem>());
  tw.world.createObject("Phases").addComponent<PhaseProbe>();
  auto& timer = tw.world.createObject("Timer").addComponent<nstest::Probe>();
  timer.label = "timer";
  auto& doomed = tw.world.createObject("Doomed").addComponent<nstest::Probe>();
  doomed.label = "doomed";
  // These frames let onStart run and the routine settle into its loop, so that clearing the
  // journal leaves only the entries of one ordinary frame.
  tw.frames(2, 0.02f);
  nstest::journal().clear();
  timer.invoke("Ping", 0);
  // Destruction is put off to the end of the frame, which is why the doomed object's disable and
  // destroy entries come last in the expected list, even after "end of frame".
  tw.world.destroy(doomed.gameObject());
  tw.frames(1, 0.02f);  // one fixed step a frame at 0.02 s
  const std::vector<std::string> expected = {"input",      "fixed update", "physics",        "update",
                                             "timer:ping", "routine",      "animate",        "late update",
                                             "draw",       "end of frame", "doomed:disable", "doomed:destroy"};
  EXPECT_EQ(nstest::journal(), expected);
}

// Notes where each stage ends, with the animated system's place among the systems.
class StageJournal final : public ns::FrameStageClock {
 public:
  explicit StageJournal(const ns::World& w) : world_(w) {}
  void frameBegins() override { nstest::journal().push_back("[frame]"); }
  void stageEnded(Stage stage, const ns::System* system) override {
    std::string entry = "[" + std::string(name(stage));
    // The system is null for stages that belong to no single system. Otherwise PhaseSystem is told
    // by its address and gets " 1", and another system gets " 2", as in "[animate 2]".
    if (system) entry += system == world_.system<PhaseSystem>() ? " 1" : " 2";
    nstest::journal().push_back(entry + "]");
  }

 private:
  const ns::World& world_;
};

// A second system that animates makes the animate stage end twice in a frame, once for each
// system.
class SecondSystem : public ns::System {
 public:
  void animate(ns::World&, float) override { nstest::journal().push_back("animate 2"); }
};

// A profiling clock learns where each stage ends, between the phases it holds, once a frame.
TEST(TimeModel, AStageClockIsToldWhereEachStageOfTheFrameEnds) {
  nstest::TestWorld tw;
  tw.world.addSystem(std::make_unique<PhaseSystem>());
  tw.world.addSystem(std::make_unique<SecondSystem>());
  tw.world.createObject("Phases").addComponent<PhaseProbe>();
  auto& timer = tw.world.createObject("Timer").addComponent<nstest::Probe>();
  timer.label = "timer";
  tw.frames(2, 0.02f);
  StageJournal clock(tw.world);
  tw.world.setStageClock(&clock);
  nstest::journal().clear();
  timer.invoke("Ping", 0);
  tw.frames(1, 0.02f);
  // Bracketed entries come from the clock and close the phases listed before them: the ping and
  // the routine share "[timed calls]", and drawing and the end of the frame share the last stage.
  const std::vector<std::string> expected = {
      "[frame]",       "input",         "[input]",     "fixed update", "physics",
      "[fixed steps]", "update",        "[update]",    "timer:ping",   "routine",
      "[timed calls]", "animate",       "[animate 1]", "animate 2",    "[animate 2]",
      "late update",   "[late update]", "draw",        "end of frame", "[drawing and the rest]"};
  EXPECT_EQ(nstest::journal(), expected);
  // The clock is a local declared after the world, so it is destroyed first; it is detached here
  // while both are alive.
  tw.world.setStageClock(nullptr);
  nstest::journal().clear();
  tw.frames(1, 0.02f);
  for (const std::string& e : nstest::journal()) EXPECT_NE(e.front(), '[') << "a cleared clock hears nothing: " << e;
}

}  // namespace
