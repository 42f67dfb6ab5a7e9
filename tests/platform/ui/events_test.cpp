// The overlay hit test, pointer delivery, button bindings and the alpha cross-fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiRig.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"

namespace {

using ns::Vec2;
using uitest::UiRig;

// Records the operations buttons run on it.
class Recorder : public ns::Component {
 public:
  // Shared by all instances, so a test can read it without finding the component in the scene. It
  // outlives each test, which is why SetUp clears it.
  inline static std::vector<std::string> calls;
  void intOp(int v) { calls.push_back("Int " + std::to_string(v)); }
  // std::to_string writes six decimals, so 2.5 is recorded as "Float 2.500000".
  void floatOp(float v) { calls.push_back("Float " + std::to_string(v)); }
  void nameOp(std::string v) { calls.push_back("Name " + v); }
  void ping() { calls.push_back("Ping"); }
};

// Button bindings in the loaded scene reach the methods through these names.
NS_REGISTER_COMPONENT(Recorder) {
  t.op("Int", &Recorder::intOp);
  t.op("Float", &Recorder::floatOp);
  t.op("Name", &Recorder::nameOp);
  t.op("Ping", &Recorder::ping);
}

// Takes presses and records every pointer event it is handed.
class PointerProbe : public ns::Component {
 public:
  struct Seen {
    char kind;  // 'd'own, 'g' drag, 'u'p
    ns::PointerEvent e;
  };
  std::vector<Seen> seen;
  // Makes this component the one a press settles on when the search climbs from the hit object
  // towards its parents.
  bool takesPointer() const override { return true; }
  void onPointerDown(const ns::PointerEvent& e) override { seen.push_back({'d', e}); }
  void onDrag(const ns::PointerEvent& e) override { seen.push_back({'g', e}); }
  void onPointerUp(const ns::PointerEvent& e) override { seen.push_back({'u', e}); }
};

std::vector<std::string> names(const std::vector<ns::UIHit>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(h.gameObject->name());
  return out;
}

using Names = std::vector<std::string>;

TEST(RaycastAll, OverlappingImagesTopMostFirst) {
  UiRig r;
  ns::GameObject& back = r.box(r.canvas, "Back", {0, 0}, {400, 400});
  r.box(back, "Child", {0, 0}, {100, 100});
  ns::GameObject& front = r.box(r.canvas, "Front", {50, 0}, {200, 200});
  // Built by hand so that its only graphic is a text. Front is centred at x = 690, so the label
  // spans 625 to 675 and covers the test point at 640.
  ns::GameObject& text = r.world.createObject("Label", &front);
  auto& label = text.addComponent<ns::RectTransform>();
  label.sizeDelta = Vec2(50, 50);
  label.anchoredPosition = Vec2(-40, 0);
  text.addComponent<ns::UIText>();
  const Vec2 centre{640, 360};

  // Children lie over their parent and later siblings over earlier ones, along with everything
  // beneath them.
  EXPECT_EQ(names(r.ui.raycastAll(centre)), (Names{"Label", "Front", "Child", "Back"}));
  // Back spans x from 440 to 840, while Child and Front both begin at 590.
  EXPECT_EQ(names(r.ui.raycastAll({500, 360})), (Names{"Back"}));  // only the big one reaches there
  EXPECT_TRUE(r.ui.raycastAll({10, 10}).empty());

  // Two different ways out of the hit list: a graphic that declines raycasts and an object that is
  // inactive.
  front.getComponent<ns::UIImage>()->raycastTarget = false;
  text.setActive(false);
  EXPECT_EQ(names(r.ui.raycastAll(centre)), (Names{"Child", "Back"}));

  // A group that stops blocking raycasts hides its whole subtree from hits.
  auto& group = back.addComponent<ns::CanvasGroup>();
  group.blocksRaycasts = false;
  EXPECT_TRUE(r.ui.raycastAll(centre).empty());
  // Unless a group below ignores the groups above it.
  auto& inner = back.find("Child")->addComponent<ns::CanvasGroup>();
  inner.ignoreParentGroups = true;
  EXPECT_EQ(names(r.ui.raycastAll(centre)), (Names{"Child"}));
  // A disabled group no longer blocks anything, so Back can be hit again.
  group.setEnabled(false);
  EXPECT_EQ(names(r.ui.raycastAll(centre)), (Names{"Child", "Back"}));
  // Disabling the image removes Back's own hit only; its child does not depend on it.
  back.getComponent<ns::UIImage>()->setEnabled(false);
  EXPECT_EQ(names(r.ui.raycastAll(centre)), (Names{"Child"}));
}

TEST(RaycastAll, HigherSortingOrderCanvasLiesOnTop) {
  UiRig r;
  ns::GameObject& popup = r.world.createObject("Popup");
  popup.addComponent<ns::Canvas>().sortingOrder = 5;
  r.box(popup, "Dialog", {0, 0}, {100, 100});
  // Added after Dialog, yet listed below it, since the canvas order decides first.
  r.box(r.canvas, "Hud", {0, 0}, {100, 100});
  EXPECT_EQ(names(r.ui.raycastAll({640, 360})), (Names{"Dialog", "Hud"}));
  // Graphics outside any canvas are not part of the overlay.
  ns::GameObject& loose = r.world.createObject("Loose");
  loose.addComponent<ns::RectTransform>();
  loose.addComponent<ns::UIImage>();
  EXPECT_EQ(r.ui.raycastAll({640, 360}).size(), 2u);
  EXPECT_TRUE(r.ui.isPointerOverUI(Vec2(640, 360)));
}

TEST(RaycastAll, EveryGraphicOfAnObjectIsHitInComponentOrderReversed) {
  UiRig r;
  ns::GameObject& stack = r.box(r.canvas, "Stack", {0, 0}, {100, 100});  // one image already
  std::vector<ns::UIGraphic*> graphics{stack.getComponent<ns::UIImage>()};
  // Alternates image and text after the first image. The cast gives both branches of the
  // conditional a common pointer type.
  for (int i = 0; i < 6; ++i) graphics.push_back(i % 2 ? static_cast<ns::UIGraphic*>(&stack.addComponent<ns::UIText>())
                                                        : &stack.addComponent<ns::UIImage>());
  // Taken from the middle, to show that the others keep their order around the gap.
  graphics[5]->raycastTarget = false;
  std::vector<ns::UIGraphic*> hit;
  for (const ns::UIHit& h : r.ui.raycastAll({640, 360})) hit.push_back(h.graphic);
  const std::vector<ns::UIGraphic*> expected{graphics[6], graphics[4], graphics[3], graphics[2], graphics[1],
                                             graphics[0]};
  EXPECT_EQ(hit, expected);
}

struct ButtonScene : ::testing::Test {
  void SetUp() override {
    Recorder::calls.clear();
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may rely on the
    // scene being there.
    ASSERT_TRUE(r.world.scenes().loadNow("Buttons"));
    r.frame();
  }
  // Press and release get a frame each, so the button is seen held down in between.
  void tap(Vec2 at) {
    r.script.press(1, at);
    r.frame();
    r.script.release(1, at);
    r.frame();
  }
  UiRig r;
};

TEST_F(ButtonScene, PressAndReleaseRunTheBindingsWithTheirArguments) {
  tap({340, 360});
  // One binding for each kind of argument, run in the order they are listed.
  EXPECT_EQ(Recorder::calls, (Names{"Int 3", "Float 2.500000", "Name hi", "Ping"}));
  EXPECT_FALSE(r.world.find("Flag")->activeSelf());
}

TEST_F(ButtonScene, ATapShorterThanAFrameStillClicks) {
  r.script.press(0, {340, 360});
  // Both events arrive before the next frame; the press must not be lost because the pointer is
  // already up again.
  r.script.release(0, {340, 360});
  r.frame(2);
  EXPECT_EQ(Recorder::calls.size(), 4u);
}

TEST_F(ButtonScene, NonInteractableButtonsDoNotFire) {
  tap({640, 360});  // interactable off
  tap({940, 360});  // its canvas group is not interactable
  EXPECT_TRUE(Recorder::calls.empty());
  // The flag is changed while the scene runs and must count from the next tap on.
  auto* off = r.world.find("Canvas/Off")->getComponent<ns::UIButton>();
  off->interactable = true;
  tap({640, 360});
  EXPECT_EQ(Recorder::calls, (Names{"Ping"}));
}

TEST_F(ButtonScene, PressAndReleaseOnDifferentPlacesIsNoClick) {
  // Pointer 1 presses on the button and lets go elsewhere.
  r.script.press(1, {340, 360});
  r.frame();
  EXPECT_TRUE(r.world.find("Canvas/Fire")->getComponent<ns::UIButton>()->pressed());
  r.script.move(1, {640, 100});
  r.frame();
  r.script.release(1, {640, 100});
  r.frame();
  // Pointer 2 does the reverse: it presses on empty space and lets go over the button.
  r.script.press(2, {640, 100});
  r.frame();
  r.script.move(2, {340, 360});
  r.frame();
  r.script.release(2, {340, 360});
  r.frame();
  // Pointer 3 stays on the button, but its press is cancelled instead of released.
  r.script.press(3, {340, 360});
  r.frame();
  r.script.cancel(3);
  r.frame();
  EXPECT_TRUE(Recorder::calls.empty());
  EXPECT_FALSE(r.world.find("Canvas/Fire")->getComponent<ns::UIButton>()->pressed());
}

TEST_F(ButtonScene, BrokenBindingsAreSkippedAndTheRestStillRun) {
  tap({640, 560});
  // Only the working binding leaves a record, which shows that the failing ones did not end the
  // run.
  EXPECT_EQ(Recorder::calls, (Names{"Name after errors"}));
}

TEST(Pointer, DragAndReleaseGoToThePressedComponentEvenOffIt) {
  UiRig r;
  ns::GameObject& pad = r.box(r.canvas, "Pad", {-300, 0}, {200, 200});
  auto& probe = pad.addComponent<PointerProbe>();
  ns::GameObject& other = r.box(r.canvas, "Other", {300, 0}, {200, 200});
  auto& otherProbe = other.addComponent<PointerProbe>();

  r.script.press(2, {340, 360});
  r.frame();
  // Pad ends at x = 440, so this drag is already outside it.
  r.script.move(2, {500, 380});
  r.frame();
  r.script.move(2, {940, 360});  // over the other taker now
  r.frame();
  r.frame();  // resting: no drag
  r.script.release(2, {950, 350});
  r.frame();

  // Guards the indexing below. Four events also means that the resting frame added none.
  ASSERT_EQ(probe.seen.size(), 4u);
  EXPECT_TRUE(otherProbe.seen.empty());
  const char kinds[] = {'d', 'g', 'g', 'u'};
  const Vec2 positions[] = {{340, 360}, {500, 380}, {940, 360}, {950, 350}};
  // Each delta is measured from the previous event, not from the press: 940 - 500 = 440. The
  // release carries its own last movement of (10, -10) without a separate drag before it.
  const Vec2 deltas[] = {{0, 0}, {160, 20}, {440, -20}, {10, -10}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(probe.seen[i].kind, kinds[i]);
    EXPECT_EQ(probe.seen[i].e.pointerId, 2);
    EXPECT_EQ(probe.seen[i].e.position, positions[i]);
    EXPECT_EQ(probe.seen[i].e.delta, deltas[i]);
    EXPECT_EQ(probe.seen[i].e.pressPosition, Vec2(340, 360));
  }
  // The release lets go of the target, so the pointer's next press starts anew.
  EXPECT_EQ(r.ui.pressTarget(2), nullptr);
}

TEST(Pointer, PressWalksUpToATakerAndTheTopMostHitShieldsWhatLiesBelow) {
  UiRig r;
  ns::GameObject& stick = r.box(r.canvas, "Joystick", {0, 0}, {300, 300});
  auto& probe = stick.addComponent<PointerProbe>();
  r.box(stick, "Knob", {0, 0}, {50, 50});        // an image without a taker of its own
  r.box(r.canvas, "Cover", {100, 0}, {50, 50});  // a later sibling over part of the joystick

  r.script.press(0, {640, 360});  // on the knob
  r.script.press(1, {740, 360});  // on the cover
  r.frame();
  // Knob has no taker, so its press climbs to Joystick. The press on Cover finds none on its way
  // up and is dropped, not passed to the joystick beneath.
  ASSERT_EQ(probe.seen.size(), 1u);
  EXPECT_EQ(probe.seen[0].e.pointerId, 0);
  EXPECT_EQ(r.ui.pressTarget(0), &probe);
  EXPECT_EQ(r.ui.pressTarget(1), nullptr);
  // Being over the UI depends on a hit alone, so it holds even where no component took the press.
  EXPECT_TRUE(r.ui.isPointerOverUI(1));
  EXPECT_TRUE(r.ui.isPointerOverUI());
  r.script.move(1, {100, 100});
  r.frame();
  EXPECT_FALSE(r.ui.isPointerOverUI(1));
  // Each pointer is tracked by itself: moving the second away leaves the first over the knob.
  EXPECT_TRUE(r.ui.isPointerOverUI(0));
}

TEST(Pointer, TwoFingersPressTwoControlsAtOnce) {
  UiRig r;
  auto& left = r.box(r.canvas, "Left", {-300, 0}, {100, 100}).addComponent<PointerProbe>();
  auto& right = r.box(r.canvas, "Right", {300, 0}, {100, 100}).addComponent<PointerProbe>();
  r.script.press(0, {340, 360});
  r.script.press(1, {940, 360});
  r.frame();
  r.script.move(1, {945, 360});
  r.frame();
  // The left control has its press and nothing more, since only finger 1 moved.
  ASSERT_EQ(left.seen.size(), 1u);
  ASSERT_EQ(right.seen.size(), 2u);
  EXPECT_EQ(right.seen[1].kind, 'g');
  EXPECT_EQ(right.seen[1].e.pointerId, 1);
}

TEST(CrossFade, GameTimeFadeStandsStillAtTimeScaleZeroWhileRealTimeFadeGoesOn) {
  UiRig r;
  auto& game = *r.box(r.canvas, "Game", {0, 0}, {10, 10}).getComponent<ns::UIImage>();
  auto& real = *r.box(r.canvas, "Real", {0, 0}, {10, 10}).getComponent<ns::UIImage>();
  r.world.time().timeScale = 0;
  // The last argument chooses real time; with false the fade follows the time scale.
  game.crossFadeAlpha(0, 1, false);
  real.crossFadeAlpha(0, 1, true);
  r.frame(30);
  EXPECT_FLOAT_EQ(game.fadeAlpha(), 1);
  EXPECT_NEAR(real.fadeAlpha(), 0.5f, 1e-3);
  r.frame(30);
  EXPECT_NEAR(real.fadeAlpha(), 0, 1e-6);
  EXPECT_FALSE(real.fading());

  r.world.time().timeScale = 1;
  r.frame(15);
  // A quarter of the one-second fade. The 60 frames spent at time scale zero count for nothing.
  EXPECT_NEAR(game.fadeAlpha(), 0.75f, 1e-3);
  EXPECT_NEAR(game.drawColor().a, 0.75f, 1e-3);
  // A new fade starts from where the old one is; duration 0 sets the value at once.
  game.crossFadeAlpha(1, 0.5f, false);
  r.frame(15);
  // Half of the way from 0.75 to 1.
  EXPECT_NEAR(game.fadeAlpha(), 0.875f, 1e-3);
  game.crossFadeAlpha(0.2f, 0, false);
  EXPECT_FLOAT_EQ(game.fadeAlpha(), 0.2f);
  // The fade towards 1 was still running when the value was set; it must be dropped and not pull
  // the alpha up again.
  r.frame(30);
  EXPECT_FLOAT_EQ(game.fadeAlpha(), 0.2f);
}

TEST(CrossFade, DrawColourMultipliesColourFadeAndCanvasGroups) {
  UiRig r;
  ns::GameObject& panel = r.box(r.canvas, "Panel", {0, 0}, {10, 10}, ns::Vec2(0.5f), false);
  panel.addComponent<ns::CanvasGroup>().alpha = 0.5f;
  auto& img = *r.box(panel, "Img", {0, 0}, {10, 10}).getComponent<ns::UIImage>();
  img.color = {1, 0, 0, 0.8f};
  img.crossFadeAlpha(0.5f, 0, true);
  // 0.8 from the colour, 0.5 from the fade and 0.5 from the group above: 0.8 * 0.5 * 0.5 = 0.2. No
  // frame is needed, as the fade has duration 0.
  EXPECT_NEAR(img.drawColor().a, 0.2f, 1e-6);
  // Fade and group act on alpha only, so red stays 1.
  EXPECT_FLOAT_EQ(img.drawColor().r, 1);
}

}  // namespace
