/*
 * Sends log lines to a coloured stderr logger, mapping the engine's levels to spdlog's and putting
 * bracketed tags ahead of the message.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace ns {

namespace {
spdlog::level::level_enum toSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warn: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}
}  // namespace

bool initLogging(const std::string& level) {
  const auto lvl = spdlog::level::from_str(level);
  // from_str answers off for a name it does not know, so off is accepted only when it was asked
  // for by name.
  if (lvl == spdlog::level::off && level != "off") return false;
  // Creating a second logger under a registered name throws, so set logging up only once.
  auto logger = spdlog::stderr_color_mt("nightscope");
  logger->set_pattern("%H:%M:%S.%e %^%-5l%$ %v");
  spdlog::set_default_logger(logger);
  spdlog::set_level(lvl);
  return true;
}

void logLine(LogLevel level, std::string_view component, std::string_view object, std::string_view message) {
  spdlog::log(toSpd(level), "[{}] [{}] {}", component, object, message);
}

void logSystem(LogLevel level, std::string_view service, std::string_view message) {
  spdlog::log(toSpd(level), "[{}] {}", service, message);
}

}  // namespace ns
