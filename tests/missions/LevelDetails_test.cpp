// The level director: registration of the waves, the kill count, waves opening 3 s apart, the win,
// the joystick flag, and the load-time checks of the level data.
#include "MissionScene.h"

using missiontest::MissionScene;

namespace {
// The cast lets sizes be compared with plain int literals without a signedness warning. The wave
// index counts from 0 and is not checked, so it must lie inside waveInfo.
int listSize(const LevelDetails& l, int wave) { return static_cast<int>(l.waveInfo[wave].zombieList.size()); }
}  // namespace

TEST(LevelDirector, RegistersActiveZombiesAfterStoredEntriesAndCountsTheTotal) {
  MissionScene s;
  s.frames(2);
  LevelDetails& l = s.level();
  EXPECT_EQ(LevelDetails::_instance.get(), &l);
  // An ASSERT, because the lines below index the list and must not run if it is shorter.
  ASSERT_EQ(listSize(l, 0), 2) << "the inactive 'Sleeper' is not registered";
  EXPECT_EQ(l.waveInfo[0].zombieList[0].get(), &s.zombie("Wave1/Z1"));
  EXPECT_EQ(l.waveInfo[0].zombieList[1].get(), &s.zombie("Wave1/Z2"));
  ASSERT_EQ(listSize(l, 1), 2) << "an inactive wave keeps only its stored entries";
  EXPECT_EQ(l.waveInfo[1].zombieList[0].get(), &s.zombie("Wave2/Z3"));
  // Two zombies registered from wave 1 plus two stored in wave 2 make 4.
  EXPECT_EQ(l.totalTargetWhenLevelStart, 4);
  EXPECT_EQ(s.shown("HUD/Remaining"), " 0/4");
  EXPECT_EQ(s.log.count({"error", "LevelDetails"}), 0) << s.log.text();
}

// Kills through the zombies themselves: each death counts, the next wave opens 3 s after wave 1 is
// cleared, and the last kill wins with the message for 2 s and the result page 3 s later.
TEST(LevelDirector, WavesOpenThreeSecondsApartAndTheLastKillWins) {
  MissionScene s;
  s.store().setInt("currentlevel", 0);
  s.frames(2);
  LevelDetails& l = s.level();
  s.zombie("Wave1/Z2").ApplyDamage(1000);  // which zombie dies does not matter
  EXPECT_EQ(s.shown("HUD/Remaining"), " 1/4");
  EXPECT_EQ(listSize(l, 0), 1);
  s.zombie("Wave1/Z1").ApplyDamage(1000);
  EXPECT_EQ(s.shown("HUD/Remaining"), " 2/4");
  // The wave index moves on at the kill itself, while the next wave's object stays inactive until
  // the delay has passed.
  EXPECT_EQ(l.currentWaveID, 1);
  ns::GameObject& wave2 = s.obj("Levels/Level1/Wave2");
  // The waits bracket the delay: still closed at 2.9 s, open at 2.9 + 0.15 = 3.05 s.
  s.play(2.9f);
  EXPECT_FALSE(wave2.activeSelf());
  s.play(0.15f);
  ASSERT_TRUE(wave2.activeInHierarchy()) << "wave 2 opens 3 s after wave 1 is cleared";

  s.frames(1);
  s.zombie("Wave2/Z3").ApplyDamage(1000);
  EXPECT_FALSE(GameController::isLevelComplete);
  s.zombie("Wave2/Z4").ApplyDamage(1000);
  EXPECT_TRUE(GameController::isLevelComplete);
  EXPECT_EQ(s.shown("HUD/Remaining"), " 4/4");
  ns::GameObject& extra = s.obj("HUD/Extra");
  EXPECT_TRUE(extra.activeSelf());
  EXPECT_EQ(s.shown("HUD/Extra"), "Great Job. Level Complete.");
  // Times count from the last kill: the message is still up at 1.95 s and gone at 2.05 s, and the
  // result page is open at 3.05 s.
  s.play(1.95f);
  EXPECT_TRUE(extra.activeSelf());
  s.play(0.1f);
  EXPECT_FALSE(extra.activeSelf()) << "the message shows for 2 s";
  EXPECT_FALSE(s.resultPage().activeSelf());
  s.play(1.0f);
  ASSERT_TRUE(s.resultPage().activeSelf()) << "the result page opens 3 s after the last kill";
  EXPECT_EQ(s.shown("HUD/ResultPage/Title"), "Mission Completed");
  EXPECT_EQ(s.shown("HUD/ResultPage/Kills"), "number of targets killed : 4/4");
}

TEST(LevelDirector, ASingleWaveLevelIsWonAtItsLastKillWithoutAWaveDelay) {
  MissionScene s;
  // Both lists are cut before the first frame, when the director counts its targets. allZombies
  // also holds wave 2's zombies, so it is emptied along with the wave, leaving a total of 2.
  s.level().waveInfo.pop_back();
  s.level().allZombies.clear();
  s.frames(2);
  LevelDetails& l = s.level();
  ASSERT_EQ(l.totalTargetWhenLevelStart, 2);
  // Called directly, each call counts one kill without a zombie having to die, so two calls reach
  // 2 of 2.
  l.CheckZombieCount();
  l.CheckZombieCount();
  EXPECT_TRUE(GameController::isLevelComplete);
  EXPECT_FALSE(l.isInvoking("EnableNextWave"));
  EXPECT_TRUE(s.hud().isInvoking("ShowResultPage"));
}

TEST(LevelDirector, TwelveTargetsReadOneOfTwelveAfterTheFirstKill) {
  MissionScene s;
  ns::GameObject& wave1 = s.obj("Levels/Level1/Wave1");
  // Wave 1 grows from 2 active zombies to 10, and the 2 stored in wave 2 bring the total to 12.
  // They must exist before the first frames, when registration happens.
  for (int i = 0; i < 8; ++i) s.w.createObject("Extra" + std::to_string(i), &wave1).addComponent<ZombieBehaviour>();
  s.frames(2);
  ASSERT_EQ(s.level().totalTargetWhenLevelStart, 12);
  s.level().CheckZombieCount();
  EXPECT_EQ(s.shown("HUD/Remaining"), " 1/12");
}

// A kill with nothing left to remove only counts: no removal, no wave change, no win.
TEST(LevelDirector, AKillOnAnEmptyWaveOnlyCounts) {
  MissionScene s;
  // The arrow has no zombies to register, so wave 1 ends up empty and the level total falls to
  // wave 2's two, which is why the text below reads 1/2.
  s.level().waveInfo[0].zombieObj = &s.obj("HUD/Arrow");  // inactive, nothing stored
  s.frames(2);
  LevelDetails& l = s.level();
  ASSERT_EQ(listSize(l, 0), 0);
  l.CheckZombieCount();
  EXPECT_EQ(l.zombiesKilledCount, 1);
  EXPECT_EQ(s.shown("HUD/Remaining"), " 1/2");
  EXPECT_EQ(l.currentWaveID, 0);
  // The next wave keeps both entries, so the extra kill is not taken from it either.
  EXPECT_EQ(listSize(l, 1), 2);
  EXPECT_FALSE(GameController::isLevelComplete);
  EXPECT_FALSE(l.isInvoking("EnableNextWave"));
  EXPECT_FALSE(s.hud().isInvoking("ShowResultPage"));
}

TEST(LevelDirector, JoystickFlagPlacesTheJoystickAndShowsTheArrowUntilPlayBegins) {
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag ? "enableJoyStick set" : "enableJoyStick cleared");
    MissionScene s;
    ns::GameObject& stick = s.obj("HUD/Controls/Joystick");
    // The player lives outside the scene, so its joystick and the shared player slot are wired by
    // hand. This has to follow the fixture's construction, which clears that slot, and precede the
    // first frames.
    s.player->_Joystickinput = &stick.addComponent<Virtualjoystick>();
    CharacterController::Obj = s.player;
    s.level().enableJoyStick = flag;
    s.frames(2);
    ns::GameObject& arrow = s.obj("HUD/Arrow");
    EXPECT_EQ(stick.transform().position(), flag ? ns::Vec3(300, 35, 0) : ns::Vec3(120, 80, 0));
    EXPECT_EQ(arrow.activeSelf(), flag);
    // Called directly, this skips the briefing and its one-second slide-out.
    s.hud().EnableControls();
    EXPECT_FALSE(arrow.activeSelf()) << "hidden the moment play begins";
  }
}

// Level data a designer gets wrong is reported at load time with the level and the wave.
TEST(LevelDirector, LoadTimeChecksNameTheLevelAndTheWave) {
  struct Case {
    const char* what;
    void (*breakIt)(MissionScene&);
    const char* says;
  };
  // Each lambda captures nothing, so it converts to the plain function pointer in Case. The
  // numbers in the texts follow from the scene: wave 2 already stores two zombies, so a null
  // pushed onto its list becomes entry 2. 'Z2' is active under wave 1 and is registered by itself,
  // so storing it as well makes it count twice.
  const Case cases[] = {
      {"an inactive wave with nothing stored", [](MissionScene& s) { s.level().waveInfo[1].zombieList.clear(); },
       "inactive at start"},
      {"a stored entry from another wave",
       [](MissionScene& s) { s.level().waveInfo[1].zombieList.push_back(&s.zombie("Wave1/Z1")); },
       "('Z1') is not under the wave's object 'Wave2'"},
      {"a stored entry that is also registered",
       [](MissionScene& s) { s.level().waveInfo[0].zombieList.push_back(&s.zombie("Wave1/Z2")); }, "counted twice"},
      {"a stored entry whose zombie is gone",
       [](MissionScene& s) { s.level().waveInfo[1].zombieList.push_back(nullptr); }, "entry 2 is absent"},
      {"no wave object", [](MissionScene& s) { s.level().waveInfo[1].zombieObj = nullptr; }, "zombieObj is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MissionScene s;
    // The data is damaged after the load but before the first frame, so the director's checks see
    // it.
    c.breakIt(s);
    s.frames(2);
    // All three fragments must stand on the same log line, and exactly one such line may appear,
    // so a repeated report fails too.
    EXPECT_EQ(s.log.count({"error", "level 'Level1': wave", c.says}), 1) << s.log.text();
  }
}
