#pragma once
// The profile's persistent key-value store: integers and strings under string keys, one SQLite
// file. Every write is durable and visible to the next read at once.
//
// What happens when the file is not usable:
// - damaged (SQLite reports corruption or "not a database", or the integrity check fails): a copy
//   is kept beside it (profile.db.corrupt-STAMP), then the file is removed and a fresh store
//   started; when only the key index is damaged it is rebuilt from the rows instead, after the copy;
// - any other failure (locked, busy, read-only, full disk, an I/O error, a symlink, a foreign
//   table): the file stays as it is; the store plays on from an in-memory copy of the values it
//   could read, says so once in the log and through canSave(), and tries the real file again at
//   each write, carrying over every value written meanwhile.
// A write that fails on the file is retried once and, failing again, kept in memory the same way.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/System.h"

namespace ns {

/// Reached by game code as world.system<KeyValueStore>().
class KeyValueStore : public System {
 public:
  /// Opens (or creates) the store file; see the top of this header for a file that is not usable.
  explicit KeyValueStore(const std::filesystem::path& file);
  /// A store in memory only (tests, or when no profile folder can be written).
  KeyValueStore();
  /// Tries once more to save values only memory holds, and logs the keys that are lost if it cannot.
  ~KeyValueStore() override;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  bool hasKey(std::string_view key) const;
  /// The integer under `key`; `fallback` when absent or when it holds a string. A stored value
  /// outside 32 bits reads as the nearest 32-bit value (logged once).
  int getInt(std::string_view key, int fallback = 0) const;
  /// Stores a 32-bit value; a value outside that range is refused (logged, the old value stays).
  /// False when the value is refused or lives in memory only for now.
  bool setInt(std::string_view key, std::int64_t value);
  /// The string under `key`; `fallback` when absent, when it holds an integer, or when the stored
  /// text is not valid UTF-8 (logged once).
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  /// False when the value lives in memory only for now.
  bool setString(std::string_view key, std::string_view value);

  struct Entry {
    std::string key;
    bool isInt;
    std::int64_t intValue;
    std::string stringValue;
  };
  /// Every key with its value, sorted by key (reports). Rows the game cannot have written (no key,
  /// invalid UTF-8, an unknown kind) are left out, each logged once.
  std::vector<Entry> entries() const;
  /// Writes made through this store so far: a watcher that saw the same count needs no new read.
  std::uint64_t writeCount() const { return writes_; }
  /// The file in use, or empty for a memory store.
  const std::filesystem::path& file() const { return file_; }
  /// Where the copy of a damaged file was kept, if one was.
  const std::optional<std::filesystem::path>& quarantined() const { return quarantined_; }
  /// False while writes cannot reach the file (values are kept in memory and retried at each write).
  bool canSave() const { return problem_.empty(); }
  /// Why the file cannot be written right now; empty while it can.
  const std::string& saveProblem() const { return problem_; }

 private:
  struct Db;
  static std::unique_ptr<Db> memoryDb();
  enum class Opened { Ok, Damaged, Unusable };
  Opened connect(int busyMs, std::string& why);
  bool keepCopy(std::string& why);
  int rebuildIndex(Db& db, std::string& why);
  bool startFresh(std::string& why);
  void playFromCopy(const std::string& why);
  bool retryFile();
  bool write(std::string_view key, bool isInt, std::int64_t i, std::string_view s);
  void keepInMemory(const std::string& why);
  void reportOnce(const std::string& key, const std::string& message) const;
  std::unique_ptr<Db> db_;
  std::filesystem::path file_;
  std::uint64_t writes_ = 0;
  std::optional<std::filesystem::path> quarantined_;
  std::string problem_;
  std::set<std::string> pending_;           // keys written while only memory held the values
  mutable std::set<std::string> reported_;  // problems already logged, each once
};

/// The profile folder: $XDG_DATA_HOME/nightscope, else ~/.local/share/nightscope.
std::filesystem::path defaultProfileDir();

}  // namespace ns
