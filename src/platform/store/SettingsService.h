#pragma once
// The player's settings while the game runs: read once at start, changed by the settings pages,
// written back at once. Services that follow a setting compare revision() with the one they saw.
#include <cstdint>
#include <filesystem>

#include "platform/core/System.h"
#include "platform/store/Settings.h"

namespace ns {

class SettingsService : public System {
 public:
  /// Keeps `current` (as read from `file`); an empty `file` keeps changes in memory only.
  SettingsService(std::filesystem::path file, Settings current)
      : file_(std::move(file)), current_(std::move(current)) {}

  const Settings& settings() const { return current_; }
  /// Takes `changed` and writes it to the file at once; false (logged) when the file cannot be
  /// written (the change holds for this run all the same).
  bool change(const Settings& changed);
  /// Counts the changes so far (0 at start).
  std::uint64_t revision() const { return revision_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  Settings current_;
  std::uint64_t revision_ = 0;
};

}  // namespace ns
