#pragma once
// Log lines through spdlog: one line per event, tagged with the component and object.
#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace ns {

/// Sets up the console logger; `level` is trace, debug, info, warn, error or off.
/// False when the level name is unknown.
bool initLogging(const std::string& level);
void logLine(LogLevel level, std::string_view component, std::string_view object, std::string_view message);
/// A line from an engine service ("scene", "store", ...).
void logSystem(LogLevel level, std::string_view service, std::string_view message);

}  // namespace ns
