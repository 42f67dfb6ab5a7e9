#pragma once
// A scratch folder for one fuzzing process: parsers that read files get each input as a file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace nsfuzz {

/// ns-fuzz-PID-NAME in memory-backed /dev/shm where there is one (the store syncs every write),
/// else in the temporary folder; created on first use.
inline std::filesystem::path scratchDir(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
  auto dir = base / ("ns-fuzz-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::create_directories(dir);
  return dir;
}

/// Replaces `file` with the input's bytes.
inline void writeInput(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace nsfuzz
