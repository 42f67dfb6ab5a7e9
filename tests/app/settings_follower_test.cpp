// The settings outside the scenes follow a change made on a settings page.
#include <gtest/gtest.h>

#include "SettingsFollower.h"
#include "platform/engine/EngineServices.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsService.h"
#include "support/TestWorld.h"

namespace {

TEST(SettingsFollower, KeyBindingsReachTheInputAtStartAndAfterEachChange) {
  nstest::TestWorld tw;
  ns::Settings start;
  // G differs from the default F, so the first check cannot pass unless the follower has carried
  // the setting over.
  start.keyBindings["Fire"] = ns::Key::G;
  auto& service = tw.world.addSystem(std::make_unique<ns::SettingsService>("", start));
  ns::installEngineServices(tw.world);
  tw.world.addSystem(std::make_unique<SettingsFollower>(nullptr));
  auto* input = tw.world.system<ns::Input>();
  tw.frames(1);
  EXPECT_EQ(input->keyBinding("Fire"), ns::Key::G);

  ns::Settings changed = start;
  // Erasing the entry, rather than setting F, tests that a binding missing from the new settings
  // is undone in the input and does not linger as G.
  changed.keyBindings.erase("Fire");
  changed.keyBindings["Jump"] = ns::Key::J;
  service.change(changed);
  // The change is looked for after one frame, as at the start.
  tw.frames(1);
  EXPECT_EQ(input->keyBinding("Fire"), ns::Key::F) << "back on its default key";
  EXPECT_EQ(input->keyBinding("Jump"), ns::Key::J);
}

}  // namespace
