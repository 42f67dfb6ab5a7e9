#pragma once
// Writing a whole file so that readers see the old contents or the new ones, never a part.
#include <filesystem>
#include <string>
#include <string_view>

namespace ns {

/// Writes `text` to a temporary file beside `file`, flushes it to the disk and renames it over
/// `file` (creating the folder). On failure the old file is untouched and `error` says why.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text, std::string& error);

}  // namespace ns
