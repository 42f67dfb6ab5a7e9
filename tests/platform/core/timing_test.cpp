// Timed calls, routines, fixed steps, time scale and scene loads over frames (fixed and timed slices).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Probe.h"
#include "platform/core/Routine.h"
#include "support/TestWorld.h"

using nstest::Probe;

namespace {

struct Timing : ::testing::Test {
  nstest::TestWorld tw;
  Probe& make(const char* name) {
    auto& p = tw.world.createObject(name).addComponent<Probe>();
    p.label = name;
    return p;
  }
};

TEST_F(Timing, TimedCallsFollowGameTimeAndStandStillAtTimeScaleZero) {
  struct Case {
    float scale;
    float delay;
    int framesRun;
    int expectedPings;
  };
  for (const Case c : {Case{1, 0.5f, 29, 0}, Case{1, 0.5f, 31, 1}, Case{0, 0.5f, 200, 0}, Case{0.5f, 0.5f, 59, 0},
                       Case{0.5f, 0.5f, 61, 1}}) {
    nstest::TestWorld w;
    auto& p = w.world.createObject("P").addComponent<Probe>();
    w.world.time().timeScale = c.scale;
    p.invoke("Ping", c.delay);
    w.frames(c.framesRun);
    EXPECT_EQ(p.pings, c.expectedPings) << "scale " << c.scale << " frames " << c.framesRun;
  }
}

TEST_F(Timing, ADelayZeroCallNeverRunsInsideTheCallThatAskedForIt) {
  Probe& p = make("p");
  p.invoke("Ping", 0);
  EXPECT_EQ(p.pings, 0);
  EXPECT_TRUE(p.isInvoking("Ping"));
  tw.frames(1);
  EXPECT_EQ(p.pings, 1);
  EXPECT_FALSE(p.isInvoking("Ping"));
}

TEST_F(Timing, ManyCallsRunInDueOrderWithAskingOrderBreakingTies) {
  // Falling delays (more distinct ones than the queue keeps runs for), rising ones and equal ones.
  std::vector<float> delays;
  for (int i = 0; i < 12; ++i) delays.push_back(1.23f - 0.1f * static_cast<float>(i));
  for (int i = 0; i < 12; ++i) delays.push_back(0.05f + 0.1f * static_cast<float>(i));
  for (int i = 0; i < 6; ++i) delays.push_back(0.5f);
  nstest::journal().clear();
  for (std::size_t i = 0; i < delays.size(); ++i) make(("c" + std::to_string(i)).c_str()).invoke("Ping", delays[i]);
  std::vector<std::size_t> order(delays.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return delays[a] < delays[b]; });
  tw.frames(90);
  std::vector<std::string> pings, expected;
  for (const std::string& line : nstest::journal())
    if (line.ends_with(":ping")) pings.push_back(line);
  for (std::size_t i : order) expected.push_back("c" + std::to_string(i) + ":ping");
  EXPECT_EQ(pings, expected);
}

TEST_F(Timing, RepeatingCallsCancelByNameAndUnknownNames) {
  Probe& p = make("p");
  Probe& q = make("q");
  p.invokeRepeating("Ping", 0.1f, 0.2f);
  q.invokeRepeating("Ping", 0.1f, 0.2f);
  tw.seconds(1.0f);  // 0.1, 0.3, 0.5, 0.7, 0.9
  EXPECT_EQ(p.pings, 5);
  p.invoke("Ping", 0.05f);
  p.cancelInvoke("Ping");  // every pending call of that name on p, none of q's
  tw.seconds(1.0f);
  EXPECT_EQ(p.pings, 5);
  EXPECT_EQ(q.pings, 10);
  p.invoke("NoSuchOp", 0.1f);  // logged, nothing scheduled
  EXPECT_FALSE(p.isInvoking("NoSuchOp"));
}

// Hundreds of components asking for calls, some cancelling by name and some destroyed, in an order
// that makes their records share and change places: every survivor keeps exactly its own calls.
TEST_F(Timing, ManyComponentsKeepTheirOwnCallsThroughCancelsAndDestruction) {
  constexpr int kProbes = 300;
  std::vector<Probe*> probes;
  std::vector<ns::Ref<Probe>> refs;
  for (int i = 0; i < kProbes; ++i) {
    probes.push_back(&make(("m" + std::to_string(i)).c_str()));
    refs.emplace_back(probes.back());
    probes.back()->invokeRepeating("Ping", 0.1f, 0.1f);
    if (i % 2 == 0) probes.back()->invoke("Say", 5);  // a second record for half of them
  }
  tw.seconds(0.5f);  // pings at 0.1 .. 0.5
  for (int i = 0; i < kProbes; ++i) {
    if (i % 3 == 0) tw.world.destroy(probes[i]->gameObject());
    if (i % 5 == 1) probes[i]->cancelInvoke("Ping");
  }
  tw.frames(1);
  for (int i = 0; i < kProbes; ++i)
    if (i % 7 == 2 && refs[i]) probes[i]->invoke("Ping", 0.25f);  // asked again after the shuffle
  tw.seconds(0.5f);
  std::size_t pending = 0;
  for (int i = 0; i < kProbes; ++i) {
    if (i % 3 == 0) {
      EXPECT_FALSE(refs[i]) << i;
      continue;
    }
    const Probe& p = *probes[i];
    const bool repeats = i % 5 != 1;
    const int expected = 5 + (repeats ? 5 : 0) + (i % 7 == 2 ? 1 : 0);
    EXPECT_EQ(p.pings, expected) << "probe " << i;
    EXPECT_EQ(p.isInvoking("Ping"), repeats) << "probe " << i;
    EXPECT_EQ(p.isInvoking("Say"), i % 2 == 0) << "probe " << i;
    pending += (repeats ? 1u : 0u) + (i % 2 == 0 ? 1u : 0u);
  }
  EXPECT_EQ(tw.world.timers().size(), pending);
}

TEST_F(Timing, TimedCallsRunOnInactiveObjectsAndDieWithTheirObject) {
  Probe& p = make("p");
  Probe& q = make("q");
  p.invoke("Ping", 0.1f);
  q.invoke("Ping", 0.1f);
  p.gameObject().setActive(false);
  ns::Ref<Probe> qr = &q;
  tw.world.destroy(q.gameObject());
  tw.frames(1);
  EXPECT_FALSE(qr);
  tw.seconds(0.2f);
  EXPECT_EQ(p.pings, 1);
  EXPECT_EQ(tw.world.timers().size(), 0u);
}

ns::Routine counter(int& n, float every) {
  for (;;) {
    co_await ns::waitSeconds(every);
    ++n;
  }
}

TEST_F(Timing, RoutinesWaitGameTimeAndStopByNameOrWithTheirObject) {
  Probe& p = make("p");
  int a = 0, b = 0;
  p.startRoutine(counter(a, 0.25f), "A");
  p.startRoutine(counter(b, 0.25f), "B");
  tw.seconds(1.01f);
  EXPECT_GE(a, 3);  // a wait counts from the frame it resumed in, so whole frames may add up
  EXPECT_LE(a, 4);
  const int frozen = a;
  tw.world.time().timeScale = 0;
  tw.seconds(2);
  EXPECT_EQ(a, frozen) << "time scale 0 freezes routines";
  tw.world.time().timeScale = 1;
  p.stopRoutines("A");
  const int bBefore = b;
  tw.seconds(0.6f);
  EXPECT_EQ(a, frozen);
  EXPECT_GE(b, bBefore + 2);
  const int bStopped = b;
  p.gameObject().setActive(false);  // routines stop when their object becomes inactive
  p.gameObject().setActive(true);
  tw.seconds(0.5f);
  EXPECT_EQ(b, bStopped);
  EXPECT_EQ(tw.world.routines().size(), 0u);
}

TEST_F(Timing, RoutineWaitsForFramesEndOfFrameAndPredicates) {
  Probe& p = make("p");
  std::vector<std::string> seen;
  bool flag = false;
  auto r = [&]() -> ns::Routine {
    seen.push_back("begin " + std::to_string(tw.world.frameCount()));
    co_await ns::nextFrame();
    seen.push_back("next " + std::to_string(tw.world.frameCount()));
    co_await ns::endOfFrame();
    seen.push_back("end " + std::to_string(tw.world.frameCount()) + " updates " + std::to_string(p.updates));
    co_await ns::waitUntil([&] { return flag; });
    seen.push_back("flag " + std::to_string(tw.world.frameCount()));
  };
  p.startRoutine(r());
  EXPECT_EQ(seen, (std::vector<std::string>{"begin 0"})) << "runs to its first wait at once";
  tw.frames(3);
  flag = true;
  tw.frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"begin 0", "next 1", "end 1 updates 1", "flag 4"}));
}

struct FixedCounter : ns::Component {
  int steps = 0;
  void onFixedUpdate() override { ++steps; }
};

TEST_F(Timing, FixedStepsAreBoundedAndFrozenAtTimeScaleZero) {
  auto& f = tw.world.createObject("f").addComponent<FixedCounter>();
  tw.frames(60);  // one second: 50 steps of 0.02 s
  EXPECT_NEAR(f.steps, 50, 1);
  tw.world.time().timeScale = 0;
  tw.frames(60);
  EXPECT_NEAR(f.steps, 50, 1);
  EXPECT_EQ(tw.world.time().deltaTime, 0);
  tw.world.time().timeScale = 1;
  const int before = f.steps;
  tw.world.step(5.0f);  // a frame of seconds cannot run hundreds of steps
  EXPECT_LE(f.steps - before, ns::Time::kMaxFixedStepsPerFrame);
}

TEST_F(Timing, ALostFocusStopsTheClockWithoutTouchingTimeScale) {
  Probe& p = make("p");
  p.invoke("Ping", 0.1f);
  tw.world.setClockRunning(false);
  tw.seconds(1);
  EXPECT_EQ(p.pings, 0);
  EXPECT_EQ(tw.world.time().timeScale, 1);
  tw.world.setClockRunning(true);
  tw.seconds(0.2f);
  EXPECT_EQ(p.pings, 1);
}

struct Scenes : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(tw.world.scenes().loadBuildList());
    ASSERT_TRUE(tw.world.scenes().loadNow("Boot"));
  }
  nstest::TestWorld tw;
};

TEST_F(Scenes, AnObjectKeptAcrossScenesKeepsItsTimedCallsAndRoutines) {
  auto* keeper = tw.world.find("Keeper");
  keeper->keepAcrossScenes();
  Probe& k = *keeper->getComponent<Probe>();
  int ticks = 0;
  k.startRoutine(counter(ticks, 0.1f));
  k.invoke("Ping", 0.5f);
  tw.world.createObject("Temp");
  EXPECT_TRUE(tw.world.scenes().load("Lifecycle"));
  EXPECT_NE(tw.world.find("Temp"), nullptr) << "the switch waits for the end of the frame";
  tw.frames(1);
  EXPECT_EQ(tw.world.scenes().activeName(), "Lifecycle");
  EXPECT_EQ(tw.world.find("Temp"), nullptr);
  EXPECT_NE(tw.world.find("A"), nullptr);
  ASSERT_EQ(tw.world.find("Keeper"), keeper);
  tw.seconds(0.6f);
  EXPECT_EQ(k.pings, 1);
  EXPECT_GE(ticks, 5);
  EXPECT_EQ(tw.world.scenes().indexOf("Lifecycle"), 1);
  EXPECT_TRUE(tw.world.scenes().load(2));
  tw.frames(1);
  EXPECT_EQ(tw.world.scenes().activeName(), "Other");
  EXPECT_FALSE(tw.world.scenes().load("Nowhere"));
}

TEST_F(Scenes, AsyncLoadReportsProgressAndHoldsTheSwitchAtPointNine) {
  auto op = tw.world.scenes().loadAsync("Big");
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 30; ++i) {
    tw.frames(1);
    progress.push_back(op->progress());
  }
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(std::count_if(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 0.9f; }), 3)
      << "the work is spread over several frames";
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(tw.world.scenes().activeName(), "Boot");

  bool resumed = false;
  auto& p = tw.world.find("Keeper")->getComponent<Probe>()->gameObject();
  p.keepAcrossScenes();
  // The lambda must outlive its routine: the routine reads the captures through it.
  auto waiter = [&]() -> ns::Routine {
    co_await ns::waitDone(op);
    resumed = true;
  };
  p.getComponent<Probe>()->startRoutine(waiter());
  op->allowSceneActivation = true;
  tw.frames(2);
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1);
  EXPECT_EQ(tw.world.scenes().activeName(), "Big");
  EXPECT_NE(tw.world.find("N399"), nullptr);
  tw.frames(1);
  EXPECT_TRUE(resumed);
}

}  // namespace

namespace {

// A service whose preparation is `pieces` pieces of work, done as a slice allows; it records the
// frames it worked in and the frame the scene went live in.
struct PieceService : ns::System {
  int pieces = 5;
  int done = 0;
  std::vector<int> perCall;
  std::vector<long> frames;
  long liveFrame = -1;
  float prepareScene(ns::World& w, const std::string&, const std::vector<std::unique_ptr<ns::GameObject>>&,
                     const ns::SliceBudget& budget) override {
    int now = 0;
    for (bool first = true; done < pieces && (budget.isTimed() ? budget.allows(0, first) : now < 1); first = false) {
      ++done;
      ++now;
    }
    perCall.push_back(now);
    frames.push_back(w.frameCount());
    return static_cast<float>(done) / static_cast<float>(pieces);
  }
  void sceneLoaded(ns::World& w, const std::string&) override { liveFrame = w.frameCount(); }
};

}  // namespace

// Timed slices: however small the budget, each frame does a piece of every kind of work (the load
// ends), however large, the switch comes in a frame after the last slice; the scene is the same.
TEST_F(Scenes, TimedSlicesEndWhateverTheBudgetAndSwitchInAFrameOfTheirOwn) {
  struct Case {
    double ms;
    long frames;  // the parse, 400 objects, the references, 5 service pieces, the switch
    int piecesPerCall;
  };
  for (const Case c : {Case{1e-9, 1 + 400 + 1 + 5 + 1, 1}, Case{1e9, 1 + 1, 5}}) {
    nstest::TestWorld w;
    ASSERT_TRUE(w.world.scenes().loadBuildList());
    auto& service = w.world.addSystem(std::make_unique<PieceService>());
    w.world.scenes().setSliceBudget(c.ms);
    auto op = w.world.scenes().loadAsync("Big");
    std::vector<float> progress;
    const long first = w.world.frameCount() + 1;
    while (!op->isDone() && progress.size() < 1000) {
      w.frames(1);
      progress.push_back(op->progress());
    }
    ASSERT_TRUE(op->isDone()) << c.ms;
    EXPECT_EQ(w.world.frameCount() - first + 1, c.frames) << "budget " << c.ms << " ms";
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::all_of(service.perCall.begin(), service.perCall.end(), [&](int n) {
      return n == c.piecesPerCall;
    })) << c.ms;
    ASSERT_FALSE(service.frames.empty());
    EXPECT_EQ(service.liveFrame, service.frames.back() + 1) << "the switch has a frame of its own";
    EXPECT_EQ(w.world.scenes().activeName(), "Big");
    EXPECT_NE(w.world.find("N399"), nullptr);
  }
}

// Fixed slices (the default) keep their amounts and switch in the last slice's frame, so a seeded
// run repeats frame for frame.
TEST_F(Scenes, FixedSlicesSwitchInTheFrameOfTheLastSlice) {
  auto& service = tw.world.addSystem(std::make_unique<PieceService>());
  auto op = tw.world.scenes().loadAsync("Big");
  const long first = tw.world.frameCount() + 1;
  for (int i = 0; i < 100 && !op->isDone(); ++i) tw.frames(1);
  ASSERT_TRUE(op->isDone());
  // The parse, ten slices of 40 objects, then the references with the first piece, four more pieces.
  EXPECT_EQ(tw.world.frameCount() - first + 1, 1 + 10 + 1 + 4);
  EXPECT_EQ(service.liveFrame, service.frames.back());
}
