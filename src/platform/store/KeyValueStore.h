#pragma once
// The profile's persistent key-value store: integers and strings under string keys, one SQLite
// file. Every write is durable and visible to the next read at once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/System.h"

namespace ns {

/// Reached by game code as world.system<KeyValueStore>().
class KeyValueStore : public System {
 public:
  /// Opens (or creates) the store file. A file that is corrupt or not a store is moved aside
  /// (logged) and a fresh store started; when even that fails the store lives in memory only.
  explicit KeyValueStore(const std::filesystem::path& file);
  /// A store in memory only (tests, or when no profile folder can be written).
  KeyValueStore();
  ~KeyValueStore() override;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  bool hasKey(std::string_view key) const;
  /// The integer under `key`; `fallback` when absent or when it holds a string.
  int getInt(std::string_view key, int fallback = 0) const;
  void setInt(std::string_view key, int value);
  /// The string under `key`; `fallback` when absent or when it holds an integer.
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  void setString(std::string_view key, std::string_view value);

  struct Entry {
    std::string key;
    bool isInt;
    std::int64_t intValue;
    std::string stringValue;
  };
  /// Every key with its value, sorted by key (reports).
  std::vector<Entry> entries() const;
  /// Writes made through this store so far: a watcher that saw the same count needs no new read.
  std::uint64_t writeCount() const { return writes_; }
  /// The file in use, or empty for a memory store.
  const std::filesystem::path& file() const { return file_; }
  /// Where a damaged file was moved, if one was.
  const std::optional<std::filesystem::path>& quarantined() const { return quarantined_; }

 private:
  struct Db;
  bool open(const std::filesystem::path& file);
  void write(std::string_view key, bool isInt, std::int64_t i, std::string_view s);
  std::unique_ptr<Db> db_;
  std::filesystem::path file_;
  std::uint64_t writes_ = 0;
  std::optional<std::filesystem::path> quarantined_;
};

/// The profile folder: $XDG_DATA_HOME/nightscope, else ~/.local/share/nightscope.
std::filesystem::path defaultProfileDir();

}  // namespace ns
