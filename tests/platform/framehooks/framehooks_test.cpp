// The per-frame passes visit only the component types that override a hook: every way a registered
// type can override one (public, private, through a base) must still be called, in creation order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Register.h"
#include "support/TestWorld.h"

namespace {
// Shared by the tests in this file, so each one clears it before it builds its world.
std::vector<std::string> calls;  // hook calls of the current test, "<object>.<hook>"

class HookLogger : public ns::Component {
 protected:
  void note(const char* hook) { calls.push_back(gameObject().name() + "." + hook); }
};
}  // namespace

class FhLateOnly : public HookLogger {
 public:
  void onLateUpdate() override { note("late"); }
};

// C++ checks access against the static type of the call, so a virtual call through a base class
// still reaches these private overrides.
class FhPrivateUpdate : public HookLogger {
 private:
  void onUpdate() override { note("update"); }
  void onFixedUpdate() override { note("fixed"); }
};

class FhUpdateBase : public HookLogger {
 public:
  void onUpdate() override { note("update"); }
};

// Declares no hook itself, so its update bit can only come from the override it inherits.
class FhInheritsUpdate : public FhUpdateBase {};

// onStart is not a per-frame hook: the type's frameHooks must be zero, yet its start must still be
// logged.
class FhIdle : public HookLogger {
 public:
  void onStart() override { note("start"); }
};

namespace ns {
// Registration also lets the test below add this type by its name as a string.
NS_REGISTER_COMPONENT(FhLateOnly) {}
NS_REGISTER_COMPONENT(FhPrivateUpdate) {}
NS_REGISTER_COMPONENT(FhUpdateBase) {}
NS_REGISTER_COMPONENT(FhInheritsUpdate) {}
NS_REGISTER_COMPONENT(FhIdle) {}
}  // namespace ns

namespace {

TEST(FrameHooks, EveryKindOfOverrideIsCalledAndIdleTypesAreLeftOut) {
  calls.clear();
  nstest::TestWorld tw;
  auto& world = tw.world;
  world.createObject("late").addComponent<FhLateOnly>();
  world.createObject("private").addComponent<FhPrivateUpdate>();
  world.createObject("inherits").addComponent<FhInheritsUpdate>();
  world.createObject("idle").addComponent<FhIdle>();
  // Adding by name gives a null pointer on failure. This component must join the same late pass as
  // the one added by type, after it in creation order.
  ASSERT_NE(world.createObject("byName").addComponent("FhLateOnly"), nullptr);

  EXPECT_EQ(ns::typeInfoFor<FhIdle>().frameHooks, 0u);
  EXPECT_EQ(ns::typeInfoFor<FhLateOnly>().frameHooks, unsigned{ns::kHookLateUpdate});
  EXPECT_EQ(ns::typeInfoFor<FhPrivateUpdate>().frameHooks, unsigned{ns::kHookUpdate | ns::kHookFixedUpdate});
  EXPECT_EQ(ns::typeInfoFor<FhInheritsUpdate>().frameHooks, unsigned{ns::kHookUpdate});

  tw.frames(1, 0.02f);  // exactly one fixed step
  // The order is by pass first and by creation second: "private" logs its fixed step before any
  // update, and "late" comes after "inherits" although it was created first.
  const std::vector<std::string> expected{"idle.start",      "private.fixed", "private.update",
                                          "inherits.update", "late.late",     "byName.late"};
  EXPECT_EQ(calls, expected);
}

TEST(FrameHooks, ComponentsAddedOrDestroyedLaterJoinAndLeaveThePasses) {
  calls.clear();
  nstest::TestWorld tw;
  auto& world = tw.world;
  auto& first = world.createObject("first");
  first.addComponent<FhUpdateBase>();
  tw.frames(1);
  world.createObject("second").addComponent<FhUpdateBase>();
  // The destroyed object still updates in the next frame and is gone from the one after, so these
  // two frames log first, second, second.
  world.destroy(first);
  tw.frames(2);
  auto& inactive = world.createObject("inactive");
  inactive.addComponent<FhLateOnly>();
  // Deactivated before any frame has run, so its late hook never shows up and the last frame logs
  // only second.update.
  inactive.setActive(false);
  tw.frames(1);
  const std::vector<std::string> expected{"first.update", "first.update", "second.update", "second.update",
                                          "second.update"};
  EXPECT_EQ(calls, expected);
}

}  // namespace
