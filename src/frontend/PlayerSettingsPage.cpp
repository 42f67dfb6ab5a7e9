/*
 * Changes follow one path: copy the current settings, alter the copy, hand it to the settings
 * service, then redraw the rows. Stepping does this within the button call, while a key binding is
 * spread over frames: Rebind records the action in waitingFor_, and onUpdate finishes the job when
 * a key goes down. Refresh reads waitingFor_ too, to show the prompt in the waiting row.
 */
#include "frontend/PlayerSettingsPage.h"

#include "frontend/SettingSteps.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/store/SettingsService.h"

namespace {
constexpr std::string_view kKeyPrefix = "key:";

ns::SettingsService* service(ns::World& world) { return world.system<ns::SettingsService>(); }
}  // namespace

void PlayerSettingsPage::onEnable() { Refresh(); }

void PlayerSettingsPage::Increase(const std::string& setting) { step(setting, 1); }

void PlayerSettingsPage::Decrease(const std::string& setting) { step(setting, -1); }

void PlayerSettingsPage::step(const std::string& setting, int direction) {
  ns::SettingsService* settings = service(world());
  if (!settings) {
    logError("no settings service; '{}' cannot be changed", setting);
    return;
  }
  // Work on a copy, so an unknown name returns without the service having seen a change.
  ns::Settings changed = settings->settings();
  if (!stepSetting(changed, setting, direction)) {
    logError("no setting named '{}'", setting);
    return;
  }
  settings->change(changed);
  Refresh();
}

void PlayerSettingsPage::Rebind(const std::string& action) {
  // A second Rebind before a key arrives replaces the waiting action; the first keeps its key.
  waitingFor_ = action;
  Refresh();
}

void PlayerSettingsPage::onUpdate() {
  if (waitingFor_.empty()) return;
  const ns::Input* input = world().system<ns::Input>();
  const ns::Key key = input ? input->firstKeyDown() : ns::Key::None;
  if (key == ns::Key::None) return;
  // Cleared before Refresh, which would otherwise still print the prompt, and so that the next key
  // press does not bind again. Escape also ends the wait.
  const std::string action = std::exchange(waitingFor_, "");
  if (key != ns::Key::Escape) bind(action, key);
  Refresh();
}

// A key already bound to another action is swapped with it, so no key serves two actions.
void PlayerSettingsPage::bind(const std::string& action, ns::Key key) {
  ns::SettingsService* settings = service(world());
  if (!settings) return;
  ns::Settings changed = settings->settings();
  const ns::Key previous = boundKey(changed, action);
  if (previous == ns::Key::None) {
    logError("no keyboard action named '{}'", action);
    return;
  }
  // With action A on W and B on S, pressing S for A gives B the old W here, and A gets S below.
  for (const auto& [other, defaultKey] : ns::Input::keyActions())
    if (other != action && boundKey(changed, other) == key) changed.keyBindings[other] = previous;
  changed.keyBindings[action] = key;
  // Bindings back on their default keys are left out of the file.
  for (const auto& [name, defaultKey] : ns::Input::keyActions())
    if (auto it = changed.keyBindings.find(name); it != changed.keyBindings.end() && it->second == defaultKey)
      changed.keyBindings.erase(it);
  settings->change(changed);
}

void PlayerSettingsPage::Refresh() {
  const ns::SettingsService* settings = service(world());
  for (const SettingRow& row : rows) {
    if (!row.valueText) continue;
    if (!settings) {
      row.valueText->text = "?";
    } else if (row.setting.starts_with(kKeyPrefix)) {
      // The action is what follows the prefix: "key:Jump" looks up "Jump".
      const std::string action = row.setting.substr(kKeyPrefix.size());
      row.valueText->text =
          action == waitingFor_ ? "PRESS A KEY" : std::string(ns::keyName(boundKey(settings->settings(), action)));
    } else {
      row.valueText->text = settingText(settings->settings(), row.setting);
    }
  }
}

NS_REGISTER_RECORD(SettingRow) {
  t.field("setting", &SettingRow::setting);
  t.field("valueText", &SettingRow::valueText);
}

NS_REGISTER_COMPONENT(PlayerSettingsPage) {
  t.field("rows", &PlayerSettingsPage::rows);
  t.op("Increase", &PlayerSettingsPage::Increase);
  t.op("Decrease", &PlayerSettingsPage::Decrease);
  t.op("Rebind", &PlayerSettingsPage::Rebind);
  t.op("Refresh", &PlayerSettingsPage::Refresh);
}
