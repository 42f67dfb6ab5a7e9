#pragma once
// The player's settings on a page (the menu's settings page, the game's pause page): each row shows
// one setting and steps it with its - and + buttons, or binds a keyboard action to the next key
// pressed; every change is written to settings.json at once.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/UIText.h"

/// One row: the setting's name as settings.json writes it, or "key:ACTION" for a key binding.
struct SettingRow {
  static constexpr bool kIsRecord = true;
  std::string setting;
  ns::Ref<ns::UIText> valueText;
};

class PlayerSettingsPage : public ns::Component {
 public:
  std::vector<SettingRow> rows;

  void Increase(const std::string& setting);
  void Decrease(const std::string& setting);
  /// Waits for the next key and binds `action` to it; Escape keeps the binding it has.
  void Rebind(const std::string& action);
  /// Writes every row's value.
  void Refresh();

  void onEnable() override;
  void onDisable() override { waitingFor_.clear(); }
  void onUpdate() override;

 private:
  void step(const std::string& setting, int direction);
  void bind(const std::string& action, ns::Key key);
  std::string waitingFor_;  // the action waiting for its key, or ""
};
