// The settings pages: stepping each setting, writing settings.json at once, and key bindings.
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "frontend/PlayerSettingsPage.h"
#include "frontend/SettingSteps.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/store/SettingsService.h"
#include "support/TempPath.h"

namespace {

// Every step has to return true, including those past a limit, so the result says that the setting
// is known, not that its value moved. Numbers stop at their ends while lists wrap: masterVolume
// goes from 100 % to 70 % in three steps down, but one step back from the default resolution lands
// on 3840 x 2160.
TEST(SettingSteps, EachSettingStepsWithinItsRangeAndListsGoRound) {
  struct Case {
    const char* setting;
    int direction;
    int times;
    const char* shown;
  };
  const Case cases[] = {
      {"lookSensitivity", 1, 5, "1.5"},     {"lookSensitivity", -1, 20, "0.1"},
      {"scopeSensitivity", 1, 60, "5.0"},   {"masterVolume", -1, 3, "70 %"},
      {"effectsVolume", 1, 2, "100 %"},     {"voiceVolume", -1, 12, "0 %"},
      {"invertLook", 1, 1, "ON"},           {"vsync", -1, 2, "ON"},
      {"fullscreen", 1, 1, "ON"},           {"resolution", 1, 2, "1920 x 1080"},
      {"resolution", -1, 1, "3840 x 2160"}, {"frameCap", 1, 2, "60"},
      {"frameCap", -1, 1, "240"},           {"crosshairColor", 1, 1, "#FFFFFF"},
      {"crosshairColor", -1, 1, "#FFC400"},
  };
  for (const Case& c : cases) {
    // Direction times count gives a signed number, so a failing case reads like "lookSensitivity
    // x-20".
    SCOPED_TRACE(std::string(c.setting) + " x" + std::to_string(c.times * c.direction));
    // Each case starts from fresh defaults; otherwise the two crosshairColor rows would build on
    // each other.
    ns::Settings s;
    for (int i = 0; i < c.times; ++i) ASSERT_TRUE(stepSetting(s, c.setting, c.direction));
    EXPECT_EQ(settingText(s, c.setting), c.shown);
  }
  ns::Settings s;
  EXPECT_FALSE(stepSetting(s, "brightness", 1));
  EXPECT_EQ(s, ns::Settings{}) << "an unknown setting changes nothing";
}

class SettingsPageTest : public menutest::MenuWorld {
 protected:
  SettingsPageTest() {
    // Files left by an interrupted run must go before the service is created, or the tests would
    // not start from the defaults.
    std::filesystem::remove_all(dir);
    service = &tw.world.addSystem(std::make_unique<ns::SettingsService>(ns::settingsFile(dir), ns::Settings{}));
    ns::GameObject& obj = object("Settings");
    // The order here fixes the indexes passed to shown(): 0 is the volume, 1 is Fire and 2 is
    // Jump.
    for (const char* setting : {"masterVolume", "key:Fire", "key:Jump"})
      rows.push_back({setting, &label(obj, setting)});
    page = &obj.addComponent<PlayerSettingsPage>();
    page->rows = rows;
    page->Refresh();
  }
  ~SettingsPageTest() override { std::filesystem::remove_all(dir); }
  std::string shown(std::size_t row) const { return rows[row].valueText->text; }
  // Holds the key for one frame, so that the waiting page can see the press, then releases it for
  // another, so that the next call counts as a new press.
  void typeKey(ns::Key key) {
    auto& input = *tw.world.system<ns::Input>()->scripted();
    input.keyDown(key);
    tw.frames(1);
    input.keyUp(key);
    tw.frames(1);
  }

  std::filesystem::path dir = nstest::tempPath("settings-page");
  // The world owns the service; this pointer only borrows it.
  ns::SettingsService* service = nullptr;
  std::vector<SettingRow> rows;
  PlayerSettingsPage* page = nullptr;
};

TEST_F(SettingsPageTest, AStepIsShownAndWrittenToTheFileAtOnce) {
  EXPECT_EQ(shown(0), "100 %");
  page->Decrease("masterVolume");
  EXPECT_EQ(shown(0), "90 %");
  EXPECT_FLOAT_EQ(service->settings().masterVolume, 0.9f);
  // Loading the file afresh, without any save call in between, shows that the step itself wrote
  // it.
  EXPECT_FLOAT_EQ(ns::loadSettings(ns::settingsFile(dir)).masterVolume, 0.9f);
  EXPECT_EQ(service->revision(), 1u);
}

TEST_F(SettingsPageTest, RebindingTakesTheNextKeySwapsAClashAndEscapeKeepsTheBinding) {
  EXPECT_EQ(shown(1), "F");
  page->Rebind("Fire");
  // The prompt shows at once, before any frame has run.
  EXPECT_EQ(shown(1), "PRESS A KEY");
  typeKey(ns::Key::Space);  // Jump's key: the two swap
  EXPECT_EQ(shown(1), "Space");
  const ns::Settings saved = ns::loadSettings(ns::settingsFile(dir));
  EXPECT_EQ(saved.keyBindings.at("Fire"), ns::Key::Space);
  EXPECT_EQ(saved.keyBindings.at("Jump"), ns::Key::F);

  page->Rebind("Fire");
  typeKey(ns::Key::Escape);
  // Escape ends the wait and is not stored as a key itself.
  EXPECT_EQ(service->settings().keyBindings.at("Fire"), ns::Key::Space);
  EXPECT_EQ(shown(1), "Space");
}

}  // namespace
