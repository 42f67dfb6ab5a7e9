#pragma once
// What the settings pages show and how their - and + buttons step each setting, by the setting's
// name as settings.json writes it ("lookSensitivity", "resolution"...). Numbers step within the
// ranges the settings file accepts; switches flip; lists (resolutions, frame caps, crosshair
// colours) go round.
#include <string>
#include <string_view>

#include "platform/store/Settings.h"

/// Steps `setting` once up (`direction` > 0) or down; false for an unknown setting.
bool stepSetting(ns::Settings& settings, std::string_view setting, int direction);
/// The key a keyboard action is bound to in `settings` (its default key when not moved);
/// Key::None for an unknown action.
ns::Key boundKey(const ns::Settings& settings, std::string_view action);
/// The shown value of `setting` ("1.5", "70 %", "ON", "1280 x 720", "NONE", "#C8FF00"); "?" when unknown.
std::string settingText(const ns::Settings& settings, std::string_view setting);
