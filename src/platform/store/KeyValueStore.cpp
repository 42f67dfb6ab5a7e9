#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"

namespace ns {

namespace {
void storeLog(LogLevel l, const std::string& m) { logSystem(l, "store", m); }

// One statement, finalized on scope exit. Keys and values are always bound, never spliced.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
  void bind(int i, std::string_view t) {
    sqlite3_bind_text(s_, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
  void bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }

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

struct Connection {
  sqlite3* handle = nullptr;
  ~Connection() {
    if (handle) sqlite3_close(handle);
  }
};
}  // namespace

struct KeyValueStore::Db {
  Connection conn;
  sqlite3*& handle = conn.handle;
  // Reads run every frame (coins, settings): their statements are parsed once. Declared after the
  // connection so they are finalized before it closes.
  CachedStmt hasStmt, intStmt, stringStmt, writeStmt;
  StmtUse use(CachedStmt& c, const char* sql) { return StmtUse(c.prepare(handle, sql)); }
};

std::filesystem::path defaultProfileDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "nightscope";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/nightscope";
  return std::filesystem::current_path() / "profile";
}

KeyValueStore::KeyValueStore() { open(":memory:"); }

KeyValueStore::KeyValueStore(const std::filesystem::path& file) : file_(file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (open(file)) return;
  // Damaged or foreign file: keep it for inspection, start afresh.
  const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
  const auto aside = std::filesystem::path(file.string() + ".corrupt-" + std::to_string(stamp));
  std::filesystem::rename(file, aside, ec);
  for (const char* side : {"-wal", "-shm"}) std::filesystem::remove(file.string() + side, ec);
  if (!ec) {
    quarantined_ = aside;
    storeLog(LogLevel::Error, "store file " + file.string() + " is damaged or not a store; moved to " + aside.string() +
                                  ", starting a fresh profile");
    if (open(file)) return;
  }
  storeLog(LogLevel::Error, "cannot use " + file.string() + "; this run keeps its profile in memory only");
  file_.clear();
  open(":memory:");
}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::open(const std::filesystem::path& file) {
  db_ = std::make_unique<Db>();
  if (sqlite3_open_v2(file.c_str(), &db_->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    db_.reset();
    return false;
  }
  sqlite3_busy_timeout(db_->handle, 2000);
  // WAL with synchronous FULL: a finished write survives a crash and a power cut.
  const char* setup =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, is_int INTEGER NOT NULL,"
      " int_value INTEGER, text_value TEXT);";
  char* err = nullptr;
  if (sqlite3_exec(db_->handle, setup, nullptr, nullptr, &err) != SQLITE_OK) {
    sqlite3_free(err);
    db_.reset();
    return false;
  }
  // A file that opens but holds someone else's table of that name is not ours either.
  Stmt check(db_->handle, "SELECT key, is_int, int_value, text_value FROM kv LIMIT 1");
  if (!check || (sqlite3_step(check.get()) != SQLITE_ROW && sqlite3_errcode(db_->handle) != SQLITE_DONE &&
                 sqlite3_errcode(db_->handle) != SQLITE_OK)) {
    db_.reset();
    return false;
  }
  Stmt integrity(db_->handle, "PRAGMA quick_check");
  if (!integrity || sqlite3_step(integrity.get()) != SQLITE_ROW ||
      std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(integrity.get(), 0))) != "ok") {
    db_.reset();
    return false;
  }
  return true;
}

bool KeyValueStore::hasKey(std::string_view key) const {
  if (!db_) return false;
  StmtUse s = db_->use(db_->hasStmt, "SELECT 1 FROM kv WHERE key = ?1");
  if (!s) return false;
  s.bind(1, key);
  return sqlite3_step(s.get()) == SQLITE_ROW;
}

int KeyValueStore::getInt(std::string_view key, int fallback) const {
  if (!db_) return fallback;
  StmtUse s = db_->use(db_->intStmt, "SELECT int_value FROM kv WHERE key = ?1 AND is_int = 1");
  if (!s) return fallback;
  s.bind(1, key);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return fallback;
  return static_cast<int>(sqlite3_column_int64(s.get(), 0));
}

std::string KeyValueStore::getString(std::string_view key, std::string_view fallback) const {
  if (!db_) return std::string(fallback);
  StmtUse s = db_->use(db_->stringStmt, "SELECT text_value FROM kv WHERE key = ?1 AND is_int = 0");
  if (!s) return std::string(fallback);
  s.bind(1, key);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::string(fallback);
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0))) : std::string();
}

void KeyValueStore::setInt(std::string_view key, int value) { write(key, true, value, {}); }
void KeyValueStore::setString(std::string_view key, std::string_view value) { write(key, false, 0, value); }

void KeyValueStore::write(std::string_view key, bool isInt, std::int64_t i, std::string_view t) {
  if (!db_) return;
  ++writes_;
  StmtUse s = db_->use(db_->writeStmt,
                       "INSERT INTO kv (key, is_int, int_value, text_value) VALUES (?1, ?2, ?3, ?4)"
                       " ON CONFLICT(key) DO UPDATE SET is_int = excluded.is_int, int_value = excluded.int_value,"
                       " text_value = excluded.text_value");
  if (!s) {
    storeLog(LogLevel::Error, "write of '" + std::string(key) + "' failed: " + sqlite3_errmsg(db_->handle));
    return;
  }
  s.bind(1, key);
  s.bind(2, static_cast<std::int64_t>(isInt ? 1 : 0));
  if (isInt) {
    s.bind(3, i);
  } else {
    s.bind(4, t);
  }
  if (sqlite3_step(s.get()) != SQLITE_DONE)
    storeLog(LogLevel::Error, "write of '" + std::string(key) + "' failed: " + sqlite3_errmsg(db_->handle));
}

std::vector<KeyValueStore::Entry> KeyValueStore::entries() const {
  std::vector<Entry> out;
  if (!db_) return out;
  Stmt s(db_->handle, "SELECT key, is_int, int_value, text_value FROM kv ORDER BY key");
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    Entry e;
    e.key = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    e.isInt = sqlite3_column_int(s.get(), 1) != 0;
    e.intValue = sqlite3_column_int64(s.get(), 2);
    if (const auto* t = sqlite3_column_text(s.get(), 3)) e.stringValue = reinterpret_cast<const char*>(t);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace ns
