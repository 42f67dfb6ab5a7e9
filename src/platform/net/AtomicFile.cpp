#include "platform/net/AtomicFile.h"

#include "platform/core/Files.h"

namespace ns {

// The one atomic writer of the engine (core/Files.h), with the file named in the message.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text, std::string& error) {
  if (writeFileAtomic(file, text, error)) return true;
  error = file.string() + ": " + error;
  return false;
}

}  // namespace ns
