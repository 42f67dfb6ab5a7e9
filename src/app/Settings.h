#pragma once
// The player's settings live in the engine layer (the settings pages change them); the executable
// reads them by these names.
#include "platform/store/Settings.h"
#include "platform/store/SettingsService.h"

using ns::colorToHex;
using ns::loadSettings;
using ns::saveSettings;
using ns::Settings;
using ns::settingsFile;
