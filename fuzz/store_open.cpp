// Fuzzes opening and reading the profile store from a damaged file: the store opens (or moves the
// file aside and starts afresh), every read answers, and a write after it lands.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzFile.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = ns::initLogging("off");
  static const auto dir = nsfuzz::scratchDir("store");
  (void)quiet;
  for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
  const auto file = dir / "profile.db";
  nsfuzz::writeInput(file, data, size);
  {
    ns::KeyValueStore store(file);
    for (const auto& e : store.entries()) (void)store.hasKey(e.key);
    (void)store.getInt("totalCoins");
    (void)store.getString("vehicleBought");
    store.setInt("totalCoins", 7);
    if (!store.file().empty() && store.getInt("totalCoins") != 7) __builtin_trap();  // a write is visible at once
  }
  return 0;
}
