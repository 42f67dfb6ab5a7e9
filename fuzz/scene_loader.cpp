// Fuzzes the scene loader: any scene file gives detached objects or an error naming the file,
// object and field, never a crash. Resources come from the shipped assets, so "instance" and
// "@Name" reach real files.
#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = ns::initLogging("off");
  static const auto file = nsfuzz::scratchDir("scene") / "Fuzz.json";
  static ns::World world({NS_ASSETS_DIR, 1});
  (void)quiet;
  nsfuzz::writeInput(file, data, size);
  ns::SceneBuilder builder(world, file, "Fuzz.json");
  if (!builder.runAll() && builder.error().empty()) __builtin_trap();  // a refused scene always says why
  return 0;
}
