// Fuzzes the automation script parser: any text gives steps or an error naming the step, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto steps =
      automation::parseScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
  if (!steps && error.empty()) __builtin_trap();  // a refused script always says why
  return 0;
}
