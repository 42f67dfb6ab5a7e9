#pragma once
// Files from and to the player's disk: reads take regular files of a bounded size only (never a
// folder, a device or a pipe that would block), writes replace a file whole or not at all.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

/// The bytes of `file`, a regular file of at most `maxBytes`; nullopt with `error` saying what was
/// wrong ("is a folder, not a file", "is larger than 1 MiB", the system's reason).
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& error);

/// Writes `bytes` to a temporary file beside `file`, syncs it to disk and renames it over `file`
/// (creating the folder), so a crash or a full disk leaves the old file or the new one, never a
/// part. A symlink or anything but a regular file in the way is refused, never written through.
/// False with `error` (the reason, without the file name) on failure; the old file is then unchanged.
bool writeFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace ns
