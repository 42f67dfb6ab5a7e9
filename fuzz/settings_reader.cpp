// Fuzzes the settings reader with any settings.json: the defaults stand in for every bad key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "Settings.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = ns::initLogging("off");
  static const auto file = nsfuzz::scratchDir("settings") / "settings.json";
  (void)quiet;
  nsfuzz::writeInput(file, data, size);
  std::vector<std::string> problems;
  const Settings s = loadSettings(file, &problems);
  if (s.masterVolume < 0 || s.masterVolume > 1 || s.width < 320) __builtin_trap();  // only valid values pass
  return 0;
}
