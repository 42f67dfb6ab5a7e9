// Fuzzes the configuration document reader with any text: it reads what it can, names the rest,
// and never takes more than the first three numbers of a level list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "promo/AdsetupDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const AdsetupDocument d = AdsetupDocument::read(text, "fuzz");
  if (!d.parsed && (d.MenuAdActive != 0 || d.MenuAdImageUrl || d.RateData)) __builtin_trap();  // refused: no value
  if (d.RateData && d.RateData->size() < 3) __builtin_trap();
  if (d.ShareData && d.ShareData->size() < 3) __builtin_trap();
  return 0;
}
