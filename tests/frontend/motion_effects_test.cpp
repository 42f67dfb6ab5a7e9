// The UI motion effects: blinking fades, the typewriter, the pulse, the timed self-hiders, drag to
// turn and the floating praise texts.
#include <glm/gtc/epsilon.hpp>

#include <functional>

#include "EffectsWorld.h"
#include "frontend/CrossFade.h"
#include "frontend/DestroyAfter.h"
#include "frontend/DisableExtraEffectText.h"
#include "frontend/Disableit.h"
#include "frontend/Pingpong.h"
#include "frontend/TouchRotateObject.h"
#include "frontend/TyperWriterEffect.h"
#include "missions/GameUiManager.h"
#include "missions/LevelDetails.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

using effectstest::EffectsWorld;

namespace {
constexpr float kFrameAlpha = 0.07f;  // one frame of a 0.5 s fade, and a little

// A HUD with a help label and the level's details, for the typewriter. The static slots are
// cleared on the way out, also when an assertion ends the test early.
struct HelpTextScene {
  explicit HelpTextScene(EffectsWorld& e, const std::string& labelText)
      : hudObj(e.make("HUD")),
        levelObj(e.make("Level")),
        hud(hudObj->addComponent<GameUiManager>()),
        level(levelObj->addComponent<LevelDetails>()),
        label(e.tw.world.createObject("Help").addComponent<ns::UIText>()) {
    label.text = labelText;
    hud.targetHelpText = &label;
    LevelDetails::_instance = &level;
  }
  ~HelpTextScene() {
    GameUiManager::instance = nullptr;
    LevelDetails::_instance = nullptr;
  }
  HelpTextScene(const HelpTextScene&) = delete;
  HelpTextScene& operator=(const HelpTextScene&) = delete;
  std::unique_ptr<ns::GameObject> hudObj, levelObj;
  GameUiManager& hud;
  LevelDetails& level;
  ns::UIText& label;
};
}  // namespace

// With both an image and a text, only the text fades; without loop it fades in once.
TEST(CrossFade, FadesTheTextInOnceAfterTheDelayAndLeavesTheImageAlone) {
  EffectsWorld e;
  auto obj = e.make("Hint");
  auto& img = obj->addComponent<ns::UIImage>();
  auto& text = obj->addComponent<ns::UIText>();
  obj->addComponent<CrossFade>();
  const float t0 = e.now();
  e.go(std::move(obj));
  EXPECT_EQ(text.fadeAlpha(), 0) << "hidden at once when enabled";
  e.until(t0, 0.45f);
  EXPECT_EQ(text.fadeAlpha(), 0) << "before delayTime";
  e.until(t0, 0.75f);
  EXPECT_NEAR(text.fadeAlpha(), 0.5f, kFrameAlpha) << "half-way through the fade-in";
  e.until(t0, 4);
  EXPECT_EQ(text.fadeAlpha(), 1) << "no loop: stays in";
  EXPECT_EQ(img.fadeAlpha(), 1) << "the image is not the graphic when there is a text";
}

// The loop's cycle: fade-in at 0.5, 2.0, 3.5 s; fade-out at 1.5, 3.0 s (waitTime 1, duration 0.5).
TEST(CrossFade, ALoopRepeatsFadeOutAndFadeInEveryWaitPlusDuration) {
  EffectsWorld e;
  auto obj = e.make("Blink");
  auto& img = obj->addComponent<ns::UIImage>();
  obj->addComponent<CrossFade>().loop = true;
  const float t0 = e.now();
  e.go(std::move(obj));
  const struct {
    float at, alpha;
  } samples[] = {{0.25f, 0}, {1.25f, 1},    {1.75f, 0.5f}, {2.0f, 0}, {2.25f, 0.5f},
                 {2.75f, 1}, {3.25f, 0.5f}, {3.75f, 0.5f}, {4.25f, 1}};
  // Each timed call of the chain lands on a frame, so by the fourth the cycle may lag a few frames.
  const float lag = 4 * kFrameAlpha;
  for (const auto& s : samples) {
    e.until(t0, s.at);
    EXPECT_NEAR(img.fadeAlpha(), s.alpha, lag) << "at " << s.at << " s";
  }
}

TEST(CrossFade, FadesInRealTimeAndBackToFullWhenDisabled) {
  EffectsWorld e;
  auto obj = e.make("Blink");
  auto& text = obj->addComponent<ns::UIText>();
  auto& fade = obj->addComponent<CrossFade>();
  fade.delayTime = 10;  // no fade-in of its own during the test
  ns::GameObject& live = e.go(std::move(obj));
  e.tw.world.time().timeScale = 0;
  fade.FadeIn();
  e.tw.seconds(0.6f);
  EXPECT_EQ(text.fadeAlpha(), 1) << "a paused game does not stop the fade";
  e.tw.world.time().timeScale = 1;
  text.crossFadeAlpha(0, 0, true);
  live.setActive(false);
  e.tw.seconds(0.25f);
  EXPECT_NEAR(text.fadeAlpha(), 0.5f, kFrameAlpha) << "fading back over duration";
  e.tw.seconds(0.35f);
  EXPECT_EQ(text.fadeAlpha(), 1);
}

// A three-letter text at 0.1 s per letter: "", "a", "ab", "abc" at 0.2, 0.3, 0.4, 0.5 s after start;
// the routine ends at 0.6 s.
TEST(TyperWriterEffect, TypesTheLevelsHelpTextIntoTheHudLabelOneLetterAtATime) {
  EffectsWorld e;
  HelpTextScene scene(e, "placeholder");
  ns::UIText& label = scene.label;
  scene.level.levelTargetHelp = "Kiß";  // one two-byte letter: a cut never splits it
  GameUiManager::instance = &scene.hud;

  auto obj = e.make("Typer");
  auto& typer = obj->addComponent<TyperWriterEffect>();
  e.go(std::move(obj));
  e.tw.frames(1);  // on-start
  const float t0 = e.now();
  const struct {
    float at;
    const char* shown;
  } samples[] = {{0.15f, "placeholder"}, {0.25f, ""}, {0.35f, "K"}, {0.45f, "Ki"}, {0.55f, "Kiß"}};
  for (const auto& s : samples) {
    e.until(t0, s.at);
    EXPECT_EQ(label.text, s.shown) << "at " << s.at << " s";
    EXPECT_EQ(typer.currentText, label.text == "placeholder" ? "" : label.text);
  }
  EXPECT_TRUE(e.tw.world.routines().running(typer, "typing"));
  e.until(t0, 0.65f);
  EXPECT_FALSE(e.tw.world.routines().running(typer, "typing")) << "ends after the last wait";
  EXPECT_EQ(typer.fullText, "Kiß");
  EXPECT_EQ(typer.description.get(), &label);
  EXPECT_EQ(label.fullText, "Kiß") << "the label is laid out for the whole text while it is typed";
}

TEST(TyperWriterEffect, AnEmptyHelpTextTypesOneEmptyStepAndNoHudTypesNothing) {
  EffectsWorld e;
  HelpTextScene scene(e, "old");
  ns::UIText& label = scene.label;

  auto lone = e.make("Typer");
  auto& noHud = lone->addComponent<TyperWriterEffect>();
  e.go(std::move(lone));
  e.tw.seconds(0.5f);
  EXPECT_EQ(label.text, "old") << "no HUD slot: nothing typed";
  EXPECT_FALSE(noHud.description);

  GameUiManager::instance = &scene.hud;
  auto obj = e.make("Typer");
  auto& typer = obj->addComponent<TyperWriterEffect>();
  e.go(std::move(obj));
  e.tw.seconds(0.35f);
  EXPECT_EQ(label.text, "");
  e.tw.seconds(0.1f);
  EXPECT_FALSE(e.tw.world.routines().running(typer, "typing"));
}

TEST(Pingpong, PulsesTheXAndYScaleEndlesslyAfterStartAfter) {
  EffectsWorld e;
  auto obj = e.make("Pulse");
  obj->transform().setLocalScale({1, 1, 2});
  obj->addComponent<Pingpong>();
  ns::GameObject& live = e.go(std::move(obj));
  e.tw.seconds(0.9f);
  EXPECT_FALSE(ns::tween::isTweening(live)) << "waits startAfter";
  EXPECT_EQ(live.transform().localScale(), ns::Vec3(1, 1, 2));
  e.tw.seconds(0.2f);
  ASSERT_TRUE(ns::tween::isTweening(live));
  float lowest = 1;
  for (int i = 0; i < 180; ++i) {
    e.tw.frames(1);
    const ns::Vec3 s = live.transform().localScale();
    EXPECT_FLOAT_EQ(s.x, s.y);
    EXPECT_EQ(s.z, 2) << "z is not pulsed";
    lowest = std::min(lowest, s.x);
  }
  EXPECT_LT(lowest, 0.9f) << "pulses towards 0.8";
  e.tw.seconds(10);
  EXPECT_TRUE(ns::tween::isTweening(live)) << "endless";
}

// Disableit and DestroyAfter are one behaviour: hide 0.15 s after every enable, never destroy.
TEST(TimedHiders, HideTheirObjectAfterTheDelayEachTimeItIsShown) {
  const struct {
    const char* name;
    std::function<void(ns::GameObject&)> add;
    const char* call;
  } hiders[] = {
      {"Disableit", [](ns::GameObject& o) { o.addComponent<Disableit>(); }, "Disableobjnow"},
      {"DestroyAfter", [](ns::GameObject& o) { o.addComponent<DestroyAfter>(); }, "Setfalse"},
  };
  for (const auto& h : hiders) {
    SCOPED_TRACE(h.name);
    EffectsWorld e;
    auto obj = e.make("Mark");
    h.add(*obj);
    ns::Ref<ns::GameObject> live = &e.go(std::move(obj));
    for (int shown = 0; shown < 2; ++shown) {
      const float t0 = e.now();
      EXPECT_TRUE(live->components().front()->isInvoking(h.call));
      e.until(t0, 0.12f);
      EXPECT_TRUE(live->activeSelf());
      e.until(t0, 0.18f);
      ASSERT_TRUE(live) << "deactivated, not destroyed";
      EXPECT_FALSE(live->activeSelf());
      e.tw.seconds(0.5f);
      live->setActive(true);
    }
  }
}

TEST(TimedHiders, TheDelayFieldsSetTheTime) {
  EffectsWorld e;
  auto a = e.make("A");
  a->addComponent<Disableit>().Timedelay = 3;
  auto b = e.make("B");
  b->addComponent<DestroyAfter>().destroyAfter = 1;
  const float t0 = e.now();
  ns::GameObject& liveA = e.go(std::move(a));
  ns::GameObject& liveB = e.go(std::move(b));
  e.until(t0, 0.9f);
  EXPECT_TRUE(liveB.activeSelf());
  e.until(t0, 1.1f);
  EXPECT_FALSE(liveB.activeSelf());
  e.until(t0, 2.9f);
  EXPECT_TRUE(liveA.activeSelf());
  e.until(t0, 3.1f);
  EXPECT_FALSE(liveA.activeSelf());
}

// A drag turns the object about the world up axis through itself, against the pointer movement:
// the angle is -(Mouse X * rotateSpeed * 57.29578) degrees.
TEST(TouchRotateObject, TurnsAboutWorldUpAgainstTheHorizontalMovement) {
  EffectsWorld e;
  auto obj = e.make("Display");
  obj->transform().setPosition({2, 1, 5});
  obj->transform().setEulerAngles({30, 0, 0});  // tilted: world up is not its own up
  auto& turn = obj->addComponent<TouchRotateObject>();
  turn.rotateSpeed = 0.5f;
  ns::GameObject& live = e.go(std::move(obj));
  EXPECT_TRUE(turn.takesPointer());
  auto* input = e.tw.world.system<ns::Input>();
  for (float mouseX : {0.2f, -0.7f}) {
    SCOPED_TRACE(mouseX);
    input->scripted()->setAxisRaw("Mouse X", mouseX);
    e.tw.frames(1);
    ASSERT_FLOAT_EQ(input->getAxis("Mouse X"), mouseX);
    const ns::Quat before = live.transform().rotation();
    turn.onDrag(ns::PointerEvent{});
    const float degrees = -(mouseX * 0.5f * 57.29578f);
    const ns::Quat want = glm::angleAxis(glm::radians(degrees), ns::Vec3(0, 1, 0)) * before;
    EXPECT_TRUE(glm::all(glm::epsilonEqual(live.transform().forward(), want * ns::Vec3(0, 0, 1), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(live.transform().up(), want * ns::Vec3(0, 1, 0), 1e-4f)));
    EXPECT_EQ(live.transform().position(), ns::Vec3(2, 1, 5));
  }
  // A positive movement turns to the left (negative yaw) seen from above.
  live.transform().setEulerAngles({0, 0, 0});
  input->scripted()->setAxisRaw("Mouse X", 0.01f);
  e.tw.frames(1);
  turn.onDrag(ns::PointerEvent{});
  EXPECT_LT(live.transform().forward().x, 0);
}

namespace {
/// A praise text under a parent, as the game controller makes it.
struct PraiseTexts {
  EffectsWorld e;
  ns::GameObject& hud = e.tw.world.createObject("HUD");

  ns::GameObject& show(ns::Vec3 scale = ns::Vec3(1)) {
    auto obj = e.make("KillText");
    obj->addComponent<ns::UIText>().text = "Awsome.";
    obj->addComponent<DisableExtraEffectText>();
    obj->transform().setLocalScale(scale);
    return e.go(std::move(obj), &hud);
  }
};
}  // namespace

TEST(DisableExtraEffectText, PopsInFromThreeTimesItsScale) {
  PraiseTexts p;
  ns::GameObject& t = p.show({1.5f, 1.5f, 1});
  EXPECT_EQ(t.transform().localScale(), ns::Vec3(3, 3, 1));
  p.e.tw.seconds(0.15f);
  EXPECT_TRUE(glm::all(glm::epsilonEqual(t.transform().localScale(), ns::Vec3(1.5f, 1.5f, 1), 1e-5f)));
}

// Successive texts drift sideways, upwards, sideways; an index that is neither 1 nor 2 stays put.
TEST(DisableExtraEffectText, SuccessiveTextsAlternateSidewaysAndUpwardDrifts) {
  PraiseTexts p;
  DisableExtraEffectText::randumIndex = 1;
  const struct {
    int indexBefore, indexAfter;
    bool sideways, upwards;
  } rows[] = {{1, 2, true, false}, {2, 1, false, true}, {1, 2, true, false}, {7, 7, false, false}};
  for (const auto& r : rows) {
    DisableExtraEffectText::randumIndex = r.indexBefore;
    ns::GameObject& t = p.show();
    t.transform().setLocalPosition({0, 88, 0});
    p.e.tw.seconds(0.15f);
    EXPECT_EQ(DisableExtraEffectText::randumIndex, r.indexBefore) << "the drift starts at 0.2 s";
    p.e.tw.seconds(0.6f);
    EXPECT_EQ(DisableExtraEffectText::randumIndex, r.indexAfter);
    const ns::Vec3 moved = t.transform().localPosition() - ns::Vec3(0, 88, 0);
    EXPECT_EQ(moved.z, 0);
    if (r.sideways) {
      EXPECT_EQ(moved.y, 0);
      EXPECT_GE(moved.x, -100);
      EXPECT_LE(moved.x, 99);
      EXPECT_EQ(moved.x, std::round(moved.x)) << "a whole number of units";
    } else if (r.upwards) {
      EXPECT_EQ(moved.x, 0);
      EXPECT_GE(moved.y, 0);
      EXPECT_LE(moved.y, 99);
      EXPECT_EQ(moved.y, std::round(moved.y));
    } else {
      EXPECT_EQ(moved, ns::Vec3(0));
    }
  }
  DisableExtraEffectText::randumIndex = 1;
}

// With the default destroyTime the fade starts at 0.5 s and the text is gone at 1.5 s.
TEST(DisableExtraEffectText, FadesAndIsGoneOneAndAHalfSecondsAfterItAppeared) {
  PraiseTexts p;
  const float t0 = p.e.now();
  ns::Ref<ns::GameObject> t = &p.show();
  ns::UIText& text = *t->getComponent<ns::UIText>();
  p.e.until(t0, 0.45f);
  EXPECT_EQ(text.fadeAlpha(), 1);
  p.e.until(t0, 0.75f);
  EXPECT_NEAR(text.fadeAlpha(), 0.5f, kFrameAlpha);
  p.e.until(t0, 1.1f);
  EXPECT_EQ(text.fadeAlpha(), 0);
  p.e.until(t0, 1.45f);
  EXPECT_TRUE(t);
  p.e.until(t0, 1.52f);
  EXPECT_FALSE(t) << "destroyed";
  EXPECT_EQ(p.hud.childCount(), 0);
}

TEST(DisableExtraEffectText, ALongerDestroyTimeStretchesTheEndPhase) {
  PraiseTexts p;
  auto obj = p.e.make("KillText");
  obj->addComponent<ns::UIText>();
  obj->addComponent<DisableExtraEffectText>().destroyTime = 2;
  const float t0 = p.e.now();
  ns::Ref<ns::GameObject> t = &p.e.go(std::move(obj), &p.hud);
  p.e.until(t0, 1.45f);
  EXPECT_EQ(t->getComponent<ns::UIText>()->fadeAlpha(), 1);
  p.e.until(t0, 3.45f);
  EXPECT_TRUE(t);
  p.e.until(t0, 3.55f);
  EXPECT_FALSE(t);
}
