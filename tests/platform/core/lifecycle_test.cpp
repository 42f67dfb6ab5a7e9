// The component lifecycle: hook order for load, activation, copy and destroy.
#include <gtest/gtest.h>

#include "Probe.h"
#include "support/TestWorld.h"

using nstest::journal;
using nstest::Probe;

namespace {

// Takes a small scene through load, activation, copying and destruction, comparing the order of
// component hooks with a journal that the probes write to. The journal outlives a single test, so
// SetUp empties it before loading the build list and then the scene; what the load logs is still
// there when a test body begins. take() hands over the entries so far and leaves the journal
// empty, so an expectation covers just the steps since the last take(). Enable and disable hooks
// are logged at once, while starts, updates and destruction wait for tw.frames or tw.seconds.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    ASSERT_TRUE(tw.world.scenes().loadBuildList());
    ASSERT_TRUE(tw.world.scenes().loadNow("Lifecycle"));
  }
  // The path must name an existing object that carries a Probe, since neither lookup is tested
  // before use.
  Probe& probe(const char* path) { return *tw.world.find(path)->getComponent<Probe>(); }
  std::vector<std::string> take() { return std::exchange(journal(), {}); }
  nstest::TestWorld tw;
};

using Log = std::vector<std::string>;

TEST_F(Lifecycle, LoadCreatesAndEnablesEverythingBeforeAnyStart) {
  // Pre-order; the inactive subtree gets nothing; the disabled component is created only.
  EXPECT_EQ(take(), (Log{"a:create", "a:enable", "b:create", "b:enable", "c:create"}));
  tw.frames(1);
  EXPECT_EQ(take(), (Log{"a:start", "b:start"}));
  tw.frames(3);
  EXPECT_TRUE(take().empty());
  // One frame and then three more make four updates, so the first update falls in the same frame
  // as the start.
  EXPECT_EQ(probe("A").updates, 4);
  EXPECT_EQ(probe("C").updates, 0);
}

TEST_F(Lifecycle, ActivatingAnInactiveSubtreeCreatesOnFirstActivationOnly) {
  take();
  auto* hidden = tw.world.find("A/Hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->activeInHierarchy());
  hidden->setActive(true);
  EXPECT_EQ(take(), (Log{"hidden:create", "hidden:enable", "deep:create", "deep:enable"}));
  tw.frames(1);
  // No frame has run since the load, so A and B are still waiting for their start and come ahead
  // of the two newly created components.
  EXPECT_EQ(take(), (Log{"a:start", "b:start", "hidden:start", "deep:start"}));
  tw.world.find("A")->setActive(false);  // an ancestor counts
  EXPECT_EQ(take(), (Log{"a:disable", "hidden:disable", "deep:disable"}));
  EXPECT_FALSE(tw.world.find("A/Hidden/Deep")->activeInHierarchy());
  // The object's own flag is untouched by its ancestor; that is what lets Deep come back when A is
  // activated again.
  EXPECT_TRUE(tw.world.find("A/Hidden/Deep")->activeSelf());
  tw.world.find("A")->setActive(true);
  // Create is not repeated for components that already exist: only enable runs again, parent
  // before child.
  EXPECT_EQ(take(), (Log{"a:enable", "hidden:enable", "deep:enable"}));
}

// The passes and isActiveAndEnabled read each component's copy of its object's state: it follows
// every activation, an ancestor's included, and components added later start with it.
TEST_F(Lifecycle, UpdatesFollowTheObjectsActivationThroughItsAncestors) {
  Probe& deep = probe("A/Hidden/Deep");
  ns::GameObject& hidden = *tw.world.find("A/Hidden");
  ns::GameObject& a = *tw.world.find("A");
  // One Probe joins an inactive object and the other an active one, so a wrong starting state
  // shows whichever way it errs.
  Probe& lateInHidden = hidden.addComponent<Probe>();
  Probe& lateInA = a.addComponent<Probe>();
  EXPECT_FALSE(deep.isActiveAndEnabled());
  EXPECT_FALSE(lateInHidden.isActiveAndEnabled());
  EXPECT_TRUE(lateInA.isActiveAndEnabled());
  tw.frames(1);
  EXPECT_EQ(deep.updates, 0);
  hidden.setActive(true);
  EXPECT_TRUE(deep.isActiveAndEnabled());
  EXPECT_TRUE(lateInHidden.isActiveAndEnabled());
  tw.frames(2);
  EXPECT_EQ(deep.updates, 2);
  a.setActive(false);
  EXPECT_FALSE(deep.isActiveAndEnabled());
  EXPECT_FALSE(lateInA.isActiveAndEnabled());
  tw.frames(2);
  EXPECT_EQ(deep.updates, 2) << "an inactive ancestor stops the updates";
  a.setActive(true);
  tw.frames(1);
  EXPECT_EQ(deep.updates, 3);
  EXPECT_EQ(lateInA.updates, 4) << "active for 1 + 2 frames, then 1 after 2 inactive ones";
}

TEST_F(Lifecycle, EnablingAComponentRunsEnableThenStartBeforeItsFirstUpdate) {
  take();
  probe("C").setEnabled(true);
  EXPECT_EQ(take(), (Log{"c:enable"}));
  tw.frames(1);
  EXPECT_EQ(take(), (Log{"a:start", "b:start", "c:start"}));
  EXPECT_EQ(probe("C").updates, 1);
  probe("C").setEnabled(false);
  EXPECT_EQ(take(), (Log{"c:disable"}));
}

TEST_F(Lifecycle, SceneFieldsReferencesAndSettingsAreApplied) {
  Probe& a = probe("A");
  Probe& b = probe("B");
  EXPECT_EQ(a.target.get(), tw.world.find("C"));
  EXPECT_EQ(a.peer.get(), &b);
  ASSERT_EQ(b.items.size(), 3u);
  EXPECT_EQ(b.items[0].get(), tw.world.find("A"));
  EXPECT_EQ(b.items[1].get(), tw.world.find("C"));
  // An empty reference keeps its place in the list: the size stays 3 and the entries before it
  // keep their indexes.
  EXPECT_FALSE(b.items[2]);
  EXPECT_EQ(b.count, 7);
  auto* B = tw.world.find("B");
  EXPECT_EQ(B->tag(), "Enemy");
  EXPECT_EQ(B->layer(), 10);
  EXPECT_NEAR(B->transform().eulerAngles().y, 90, 1e-3);
  // A yaw of 90 degrees turns forward from +Z to +X, so this checks that the angle from the scene
  // reaches the pose with the right sign.
  EXPECT_NEAR(B->transform().forward().x, 1, 1e-5);
  EXPECT_TRUE(tw.world.renderSettings().fog);
  EXPECT_EQ(tw.world.renderSettings().fogMode, ns::FogMode::Linear);
  EXPECT_FLOAT_EQ(tw.world.renderSettings().fogEnd, 80);
}

TEST_F(Lifecycle, CopyRunsHooksAtOnceAndRemapsReferencesInsideTheCopy) {
  take();
  auto& copy = tw.world.instantiate(*tw.world.find("A"), ns::Vec3(4, 0, 0), ns::Quat(1, 0, 0, 0));
  // The inactive child is copied inactive, and gets no hooks.
  EXPECT_EQ(take(), (Log{"a:create", "a:enable"}));
  EXPECT_EQ(copy.transform().position(), ns::Vec3(4, 0, 0));
  Probe& cp = *copy.getComponent<Probe>();
  EXPECT_EQ(cp.target.get(), tw.world.find("C")) << "references outside the copy keep their target";
  EXPECT_EQ(cp.peer.get(), &probe("B"));
  ASSERT_NE(copy.find("Hidden"), nullptr);
  EXPECT_FALSE(copy.find("Hidden")->activeSelf());

  // The counterpart of the case above: A's references lead outside the copied tree and stay, while
  // the crate's target is its own Lid and must lead to the Lid of the new copy.
  const ns::GameObject* crate = tw.world.resource("Crate");
  ASSERT_NE(crate, nullptr);
  auto& c1 = tw.world.instantiate(*crate);
  EXPECT_EQ(c1.getComponent<Probe>()->target.get(), c1.find("Lid")) << "references inside are remapped";
  EXPECT_EQ(c1.getComponent<Probe>()->count, 3);
  tw.frames(1);
  const Log after = take();
  // A, B and the copy of A are also waiting for their start in this frame, so the test looks for
  // the crate's entry instead of fixing the whole log.
  EXPECT_NE(std::find(after.begin(), after.end(), "crate:start"), after.end());
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
  take();
  // Uses up the pending starts, so that the log taken after the destroy holds nothing but the
  // hooks of B's removal.
  tw.frames(1);
  take();
  ns::Ref<ns::GameObject> b = tw.world.find("B");
  ns::Ref<Probe> bp = b->getComponent<Probe>();
  tw.world.destroy(*b);
  EXPECT_TRUE(b) << "still there until the end of the frame";
  EXPECT_TRUE(take().empty());
  tw.frames(1);
  EXPECT_EQ(take(), (Log{"b:disable", "b:destroy"}));
  EXPECT_FALSE(b);
  EXPECT_FALSE(bp);
  EXPECT_FALSE(probe("A").peer) << "references to a destroyed component test absent";
  EXPECT_EQ(tw.world.find("B"), nullptr);
}

TEST_F(Lifecycle, DestroyAfterDelayAndNeverActivatedObjectsGetNoHooks) {
  take();
  tw.world.destroy(*tw.world.find("A/Hidden"));  // never active: no hooks at all
  tw.world.destroy(*tw.world.find("C"), 0.5f);
  tw.frames(1);
  EXPECT_EQ(take(), (Log{"a:start", "b:start"}));
  EXPECT_EQ(tw.world.find("A/Hidden"), nullptr);
  // The two waits bracket the delay of 0.5 s: C must still be there after 0.4 s and be gone after
  // 0.6 s, with room for the frame already run.
  tw.seconds(0.4f);
  EXPECT_NE(tw.world.find("C"), nullptr);
  tw.seconds(0.2f);
  EXPECT_EQ(take(), (Log{"c:destroy"})) << "a disabled component gets on-destroy but no on-disable";
  EXPECT_EQ(tw.world.find("C"), nullptr);
}

TEST_F(Lifecycle, RunOperationByNameReachesEveryComponentThatHasIt) {
  auto* a = tw.world.find("A");
  auto& second = a->addComponent<Probe>();
  second.label = "a2";
  second.setEnabled(false);
  // Drops the load's entries together with whatever adding and disabling the second Probe has
  // logged.
  take();
  EXPECT_EQ(a->sendMessage("Ping"), 2) << "a disabled component still receives it";
  EXPECT_EQ(take(), (Log{"a:ping", "a2:ping"}));
  EXPECT_EQ(a->sendMessage("Say", std::string("hi")), 2);
  EXPECT_EQ(second.lastArg, "hi");
  // The result counts the components reached, so a name that none of them has gives 0 and is no
  // error.
  EXPECT_EQ(a->sendMessage("NoSuchOperation"), 0);
}

TEST_F(Lifecycle, FindersSeeOnlyActiveObjects) {
  EXPECT_EQ(tw.world.findWithTag("Enemy"), tw.world.find("B"));
  tw.world.find("B")->setActive(false);
  EXPECT_EQ(tw.world.findWithTag("Enemy"), nullptr);
  auto probes = tw.world.findObjectsOfType<Probe>();
  EXPECT_EQ(probes.size(), 1u) << "A only: B is inactive, C disabled, Hidden inactive";
  // The search includes A itself. By default the inactive Hidden and Deep are left out, giving 1;
  // passing true takes them in, giving 1 + 2 = 3.
  auto inChildren = tw.world.find("A")->getComponentsInChildren<Probe>();
  EXPECT_EQ(inChildren.size(), 1u);
  EXPECT_EQ(tw.world.find("A")->getComponentsInChildren<Probe>(true).size(), 3u);
  EXPECT_EQ(tw.world.find("A")->child(0), tw.world.find("A/Hidden"));
  EXPECT_EQ(tw.world.find("A")->child(1), nullptr);
  EXPECT_EQ(&tw.world.find("A/Hidden/Deep")->root(), tw.world.find("A"));
}

}  // namespace
