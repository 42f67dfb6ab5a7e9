#include "platform/store/KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace ns {

namespace fs = std::filesystem;

namespace {
void storeLog(LogLevel l, const std::string& m) { logSystem(l, "store", m); }

// How long a statement waits for another connection's lock: on the first try of a write, and on
// the tries of a file that already failed (kept short, as they happen during play).
constexpr int kBusyMs = 2000;
constexpr int kRetryBusyMs = 250;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, is_int INTEGER NOT NULL,"
    " int_value INTEGER, text_value TEXT);";
constexpr const char* kUpsert =
    "INSERT INTO kv (key, is_int, int_value, text_value) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT(key) DO UPDATE SET is_int = excluded.is_int, int_value = excluded.int_value,"
    " text_value = excluded.text_value";

// Only these say the file itself is broken; every other failure leaves it alone.
bool damagedCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string describe(sqlite3* db, int rc) {
  std::string s = sqlite3_errstr(rc);
  if (db && sqlite3_errcode(db) == rc && s != sqlite3_errmsg(db)) s += std::string(": ") + sqlite3_errmsg(db);
  return s;
}

// One statement, finalized on scope exit. Keys and values are always bound, never spliced.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// A statement prepared once and kept; each use binds afresh and resets on scope exit, which ends
// the read it took part in (so the next read sees every write, ours or another connection's).
class CachedStmt {
 public:
  CachedStmt() = default;
  ~CachedStmt() { sqlite3_finalize(s_); }
  CachedStmt(const CachedStmt&) = delete;
  CachedStmt& operator=(const CachedStmt&) = delete;
  sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    if (!s_) sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
    return s_;
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

class StmtUse {
 public:
  explicit StmtUse(sqlite3_stmt* s) : s_(s) {}
  ~StmtUse() {
    if (!s_) return;
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StmtUse(const StmtUse&) = delete;
  StmtUse& operator=(const StmtUse&) = delete;
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
  void bind(int i, std::string_view t) {
    sqlite3_bind_text(s_, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  void bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }

 private:
  sqlite3_stmt* s_;
};

// close_v2: the connection is freed even if a statement outlives it by mistake.
struct Connection {
  sqlite3* handle = nullptr;
  ~Connection() {
    if (handle) sqlite3_close_v2(handle);
  }
};

int exec(sqlite3* db, const char* sql, std::string& why) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) why = describe(db, rc);
  sqlite3_free(err);
  return rc;
}

std::string_view columnText(sqlite3_stmt* s, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string_view();
}

// Our table with our columns, and a passing quick check; SQLITE_OK or the failure's code.
int checkStore(sqlite3* db, std::string& why) {
  {
    Stmt layout(db, "SELECT key, is_int, int_value, text_value FROM kv LIMIT 1");
    const int rc = layout ? sqlite3_step(layout.get()) : sqlite3_errcode(db);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      why = "its table kv is not a profile's (" + describe(db, rc) + ")";
      return rc;
    }
  }
  // The full check, not the quick one: a profile is a few pages, and the quick check passes an
  // index that no longer matches its table (lookups by key then miss rows a scan still sees).
  Stmt check(db, "PRAGMA integrity_check(20)");
  int rc = check ? sqlite3_step(check.get()) : sqlite3_errcode(db);
  if (rc != SQLITE_ROW) {
    why = "the integrity check could not run (" + describe(db, rc) + ")";
    return rc;
  }
  if (columnText(check.get(), 0) != "ok") {
    why = "the integrity check failed (" + std::string(columnText(check.get(), 0)) + ")";
    bool indexOnly = true;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(check.get()))
      indexOnly = indexOnly && columnText(check.get(), 0).find(" index ") != std::string_view::npos;
    return indexOnly && rc == SQLITE_DONE ? SQLITE_CORRUPT_INDEX : SQLITE_CORRUPT;
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    why = "the file can only be read";
    return SQLITE_READONLY;
  }
  return SQLITE_OK;
}

// Copies every row of the table in `src` into `dst` (rows `dst` refuses, such as a missing key,
// are left out); false when `src` could not be read to the end.
bool copyRows(sqlite3* src, sqlite3* dst) {
  Stmt read(src, "SELECT key, is_int, int_value, text_value FROM kv");
  Stmt put(dst, "INSERT OR REPLACE INTO kv (key, is_int, int_value, text_value) VALUES (?1, ?2, ?3, ?4)");
  if (!read || !put) return false;
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
    for (int c = 0; c < 4; ++c) sqlite3_bind_value(put.get(), c + 1, sqlite3_column_value(read.get(), c));
    sqlite3_step(put.get());
    sqlite3_reset(put.get());
  }
  return rc == SQLITE_DONE;
}

// A path as an SQLite file URI, so it can carry open options.
std::string fileUri(const fs::path& file, const char* options) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : fs::absolute(file).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?" + options;
}

// True when this process may not write `file` (its permissions, a read-only file system).
bool cannotWrite(const fs::path& file) { return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0; }

std::string keyText(std::string_view key) { return "'" + std::string(key) + "'"; }
}  // namespace

struct KeyValueStore::Db {
  Connection conn;
  sqlite3*& handle = conn.handle;
  // Reads run every frame (coins, settings): their statements are parsed once. Declared after the
  // connection so they are finalized before it closes.
  CachedStmt hasStmt, intStmt, stringStmt, writeStmt;
  StmtUse use(CachedStmt& c, const char* sql) { return StmtUse(c.prepare(handle, sql)); }

  /// Upserts one value; false (with the reason) when the database refuses it.
  bool put(std::string_view key, bool isInt, std::int64_t i, std::string_view t, std::string& why) {
    StmtUse s = use(writeStmt, kUpsert);
    if (!s) {
      why = describe(handle, sqlite3_errcode(handle));
      return false;
    }
    s.bind(1, key);
    s.bind(2, static_cast<std::int64_t>(isInt ? 1 : 0));
    if (isInt) {
      s.bind(3, i);
    } else {
      s.bind(4, t);
    }
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) return true;
    why = describe(handle, rc);
    return false;
  }

  /// Copies the rows of `keys` from `from` in one transaction; false (rolled back) on failure.
  bool carryOver(Db& from, const std::set<std::string>& keys, std::string& why) {
    if (exec(handle, "BEGIN IMMEDIATE", why) != SQLITE_OK) return false;
    Stmt read(from.handle, "SELECT is_int, int_value, text_value FROM kv WHERE key = ?1");
    for (const std::string& key : keys) {
      sqlite3_reset(read.get());
      sqlite3_bind_text(read.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(read.get()) != SQLITE_ROW) continue;
      const bool isInt = sqlite3_column_int(read.get(), 0) != 0;
      if (!put(key, isInt, sqlite3_column_int64(read.get(), 1), columnText(read.get(), 2), why)) {
        std::string ignored;
        exec(handle, "ROLLBACK", ignored);
        return false;
      }
    }
    return exec(handle, "COMMIT", why) == SQLITE_OK;
  }
};

std::unique_ptr<KeyValueStore::Db> KeyValueStore::memoryDb() {
  auto db = std::make_unique<Db>();
  std::string why;
  if (sqlite3_open_v2(":memory:", &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      exec(db->handle, kSchema, why) != SQLITE_OK)
    return nullptr;
  return db;
}

std::filesystem::path defaultProfileDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "nightscope";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/nightscope";
  return std::filesystem::current_path() / "profile";
}

KeyValueStore::KeyValueStore() : db_(memoryDb()) {}

KeyValueStore::KeyValueStore(const std::filesystem::path& file) : file_(file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::string why;
  const Opened opened = connect(kBusyMs, why);
  if (opened == Opened::Ok) return;
  if (opened == Opened::Damaged && startFresh(why)) return;
  playFromCopy(why);
}

KeyValueStore::~KeyValueStore() {
  if (pending_.empty() || file_.empty() || retryFile()) return;
  std::string keys;
  for (const auto& k : pending_) keys += (keys.empty() ? "" : ", ") + keyText(k);
  storeLog(LogLevel::Error, "the profile store " + file_.string() + " still cannot be written (" + problem_ +
                                "); these values of this run are lost: " + keys);
}

KeyValueStore::Opened KeyValueStore::connect(int busyMs, std::string& why) {
  auto db = std::make_unique<Db>();
  // Never through a symlink: the profile is written only where it is.
  int rc = sqlite3_open_v2(file_.c_str(), &db->handle,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    why = describe(db->handle, rc);
  } else if (sqlite3_db_readonly(db->handle, "main") == 1) {
    // Asked before any statement runs: reading a file we may not write would create its -wal and
    // -shm with the file's own read-only mode, and they would block every write after the file
    // becomes writable again.
    why = "the file can only be read";
    rc = SQLITE_READONLY;
  } else {
    sqlite3_busy_timeout(db->handle, busyMs);
    // WAL with synchronous FULL: a finished write survives a crash and a power cut.
    rc = exec(db->handle, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", why);
    if (rc == SQLITE_OK) rc = exec(db->handle, kSchema, why);
    if (rc == SQLITE_OK) rc = checkStore(db->handle, why);
  }
  if (rc == SQLITE_CORRUPT_INDEX) rc = rebuildIndex(*db, why);
  if (rc != SQLITE_OK) return damagedCode(rc) ? Opened::Damaged : Opened::Unusable;
  sqlite3_busy_timeout(db->handle, kBusyMs);
  db_ = std::move(db);
  return Opened::Ok;
}

bool KeyValueStore::keepCopy(std::string& why) {
  const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
  const fs::path aside(file_.string() + ".corrupt-" + std::to_string(stamp));
  std::error_code ec;
  for (const char* side : {"", "-wal"}) {
    const fs::path from(file_.string() + side);
    if (*side && !fs::exists(from, ec)) continue;
    if (!fs::copy_file(from, fs::path(aside.string() + side), ec)) {
      why += "; no copy of it can be kept (" + ec.message() + ")";
      return false;
    }
  }
  quarantined_ = aside;
  return true;
}

int KeyValueStore::rebuildIndex(Db& db, std::string& why) {
  // Every row is still in the table: the index is rebuilt from it, after a copy of the file is kept.
  std::string again;
  if (!keepCopy(why) || exec(db.handle, "REINDEX kv", again) != SQLITE_OK || checkStore(db.handle, again) != SQLITE_OK)
    return SQLITE_CORRUPT;
  storeLog(LogLevel::Error, "store file " + file_.string() + ": " + why +
                                "; its index was rebuilt from its rows (a copy "
                                "of the file as it was is kept at " +
                                quarantined_->string() + ")");
  return SQLITE_OK;
}

bool KeyValueStore::startFresh(std::string& why) {
  // The damaged file goes only once a copy of it (and of its journal) is kept.
  if (!keepCopy(why)) return false;
  const fs::path aside = *quarantined_;
  quarantined_.reset();
  std::error_code ec;
  for (const char* side : {"", "-wal", "-shm"}) {
    if (!fs::remove(file_.string() + side, ec) && ec) {
      why += "; it cannot be removed (" + ec.message() + ")";
      return false;
    }
  }
  quarantined_ = aside;
  storeLog(LogLevel::Error, "store file " + file_.string() + " is damaged (" + why + "); a copy is kept at " +
                                aside.string() + ", starting a fresh profile");
  return connect(kBusyMs, why) == Opened::Ok;
}

void KeyValueStore::playFromCopy(const std::string& why) {
  db_ = memoryDb();
  bool copied = false;
  // A read-only open creates the -wal and -shm that are missing, with the file's mode: for a file
  // we may not write they would be read-only too and block writes once it is writable again.
  // Without a -wal every value is in the file itself, and an immutable read needs neither.
  std::error_code ec;
  const bool onlyImmutable = cannotWrite(file_) && !fs::exists(file_.string() + "-wal", ec);
  const std::vector<const char*> opens =
      onlyImmutable ? std::vector<const char*>{"immutable=1"} : std::vector<const char*>{"mode=ro", "immutable=1"};
  for (const char* options : opens) {
    Connection src;
    if (sqlite3_open_v2(fileUri(file_, options).c_str(), &src.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK)
      continue;
    sqlite3_busy_timeout(src.handle, kRetryBusyMs);
    if (db_ && copyRows(src.handle, db_->handle)) {
      copied = true;
      break;
    }
  }
  keepInMemory(why + (copied ? "" : "; none of its values could be read"));
}

void KeyValueStore::keepInMemory(const std::string& why) {
  problem_ = why;
  storeLog(LogLevel::Error, "the profile store " + file_.string() + " cannot be written (" + why +
                                "): progress cannot be saved right now. The game plays on from the values in "
                                "memory and tries the file again at each write; the file is left as it is");
}

bool KeyValueStore::retryFile() {
  auto memory = std::move(db_);
  std::string why;
  Opened opened = connect(kRetryBusyMs, why);
  if (opened == Opened::Damaged && startFresh(why)) opened = Opened::Ok;
  if (opened == Opened::Ok && db_->carryOver(*memory, pending_, why)) {
    pending_.clear();
    problem_.clear();
    storeLog(LogLevel::Info, "the profile store " + file_.string() + " can be written again; progress is saved");
    return true;
  }
  db_ = std::move(memory);
  return false;
}

bool KeyValueStore::hasKey(std::string_view key) const {
  if (!db_) return false;
  StmtUse s = db_->use(db_->hasStmt, "SELECT 1 FROM kv WHERE key = ?1");
  if (!s) return false;
  s.bind(1, key);
  return sqlite3_step(s.get()) == SQLITE_ROW;
}

void KeyValueStore::reportOnce(const std::string& key, const std::string& message) const {
  if (reported_.insert(key + '\n' + message).second) storeLog(LogLevel::Error, message);
}

int KeyValueStore::getInt(std::string_view key, int fallback) const {
  if (!db_) return fallback;
  StmtUse s = db_->use(db_->intStmt, "SELECT int_value FROM kv WHERE key = ?1 AND is_int = 1");
  if (!s) return fallback;
  s.bind(1, key);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return fallback;
  const std::string k(key);
  if (sqlite3_column_type(s.get(), 0) != SQLITE_INTEGER) {
    reportOnce(k, "store: " + keyText(key) + " is marked as an integer but holds none; it reads as " +
                      std::to_string(fallback));
    return fallback;
  }
  const std::int64_t v = sqlite3_column_int64(s.get(), 0);
  const auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (v < lo || v > hi) {
    const int saturated = v < lo ? lo : hi;
    reportOnce(k, "store: " + keyText(key) + " holds " + std::to_string(v) + ", outside 32 bits; it reads as " +
                      std::to_string(saturated));
    return saturated;
  }
  return static_cast<int>(v);
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) const {
  if (!db_) return std::string(fallback);
  StmtUse s = db_->use(db_->stringStmt, "SELECT text_value FROM kv WHERE key = ?1 AND is_int = 0");
  if (!s) return std::string(fallback);
  s.bind(1, key);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::string(fallback);
  const std::string_view t = columnText(s.get(), 0);
  if (!validUtf8(t)) {
    reportOnce(std::string(key), "store: the text under " + keyText(key) + " is not valid UTF-8; it reads as \"" +
                                     std::string(fallback) + "\"");
    return std::string(fallback);
  }
  return std::string(t);
}

bool KeyValueStore::setInt(std::string_view key, std::int64_t value) {
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    storeLog(LogLevel::Error, "store: " + std::to_string(value) + " for " + keyText(key) +
                                  " is outside 32 bits and is not stored; the value stays " +
                                  std::to_string(getInt(key)));
    return false;
  }
  return write(key, true, value, {});
}

bool KeyValueStore::setString(std::string_view key, std::string_view value) { return write(key, false, 0, value); }

bool KeyValueStore::write(std::string_view key, bool isInt, std::int64_t i, std::string_view t) {
  if (!db_) return false;
  ++writes_;
  if (!problem_.empty() && !file_.empty()) retryFile();
  std::string why;
  if (problem_.empty()) {
    // A failed write is tried once more (a lock just released, a transient I/O error), waiting
    // less for a lock the first try already waited for.
    if (db_->put(key, isInt, i, t, why)) return true;
    sqlite3_busy_timeout(db_->handle, kRetryBusyMs);
    const bool retried = db_->put(key, isInt, i, t, why);
    sqlite3_busy_timeout(db_->handle, kBusyMs);
    if (retried) return true;
    if (file_.empty()) {
      storeLog(LogLevel::Error, "write of " + keyText(key) + " failed: " + why);
      return false;
    }
    // From now on the values live in memory, starting from those the file holds.
    auto memory = memoryDb();
    if (memory && !copyRows(db_->handle, memory->handle)) {
      memory.reset();
      db_.reset();
      playFromCopy("a write of " + keyText(key) + " failed: " + why);
    } else {
      if (memory) db_ = std::move(memory);
      keepInMemory("a write of " + keyText(key) + " failed: " + why);
    }
    if (!db_) return false;
  }
  pending_.insert(std::string(key));
  if (!db_->put(key, isInt, i, t, why)) storeLog(LogLevel::Error, "write of " + keyText(key) + " failed: " + why);
  return false;
}

std::vector<KeyValueStore::Entry> KeyValueStore::entries() const {
  std::vector<Entry> out;
  if (!db_) return out;
  Stmt s(db_->handle, "SELECT rowid, key, is_int, int_value, text_value FROM kv ORDER BY key");
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    const std::string row = "row " + std::to_string(sqlite3_column_int64(s.get(), 0));
    const std::string_view key = columnText(s.get(), 1);
    const std::int64_t kind = sqlite3_column_int64(s.get(), 2);
    const int valueType = sqlite3_column_type(s.get(), kind == 1 ? 3 : 4);
    const char* bad = nullptr;
    if (sqlite3_column_type(s.get(), 1) != SQLITE_TEXT || !validUtf8(key)) {
      bad = "has no valid text key";
    } else if (sqlite3_column_type(s.get(), 2) != SQLITE_INTEGER || (kind != 0 && kind != 1)) {
      bad = "is of an unknown kind";
    } else if (kind == 1 && valueType != SQLITE_INTEGER) {
      bad = "is marked as an integer but holds none";
    } else if (kind == 0 && valueType != SQLITE_NULL &&
               (valueType != SQLITE_TEXT || !validUtf8(columnText(s.get(), 4)))) {
      bad = "holds no valid UTF-8 text";
    }
    if (bad) {
      reportOnce(row, "store: " + row + " of " + (file_.empty() ? "the memory store" : file_.string()) + " " + bad +
                          " and is skipped");
      continue;
    }
    Entry e{std::string(key), kind == 1, 0, {}};
    if (e.isInt) {
      e.intValue = getInt(key);
    } else {
      e.stringValue = std::string(columnText(s.get(), 4));
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace ns
