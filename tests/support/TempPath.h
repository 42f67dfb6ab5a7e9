#pragma once
// Temporary paths that differ per test process, so tests running in parallel never share a file.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace nstest {

/// temp/ns-PID-NAME: unique to this process.
inline std::filesystem::path tempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("ns-" + std::to_string(::getpid()) + "-" + name);
}

}  // namespace nstest
