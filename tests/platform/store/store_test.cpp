// The profile store: durable, typed, safe with any key, and recovering from a damaged file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "platform/store/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// Exercises the key-value store on real SQLite files, whole, damaged, locked or filled by someone
// else. The usual path is to prepare a file in a temporary folder, open a store on it, check its
// values and whether it can save, then open another store to see what was persisted. Damaged files
// must yield a copy and a usable store, while healthy but blocked files must stay in place and be
// played from memory. A raw SQLite connection supplies the locks and rows the store itself would
// not produce.
struct TempDir {
  TempDir() {
    // The process id keeps parallel test runs apart, and the counter keeps folders within one run
    // apart.
    path = fs::temp_directory_path() / ("ns_store_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
  static inline int counter = 0;
};

// A file that cannot be opened gives an empty string, not an error.
std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Another program's connection to the store file, for locks and rows the game never writes.
struct OtherConnection {
  // sqlite3_open creates a database that does not exist yet, which the test with foreign rows
  // relies on.
  explicit OtherConnection(const fs::path& file) { sqlite3_open(file.c_str(), &db); }
  // Closing a null handle does nothing, so a test may close early as long as it also clears db.
  ~OtherConnection() { sqlite3_close_v2(db); }
  // Runs all statements in the string in turn, stops at the first error and returns its code.
  int exec(const std::string& sql) const { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
  sqlite3* db = nullptr;
};

// A profile with coins, closed cleanly.
fs::path savedProfile(const TempDir& dir) {
  const auto file = dir.path / "profile.db";
  ns::KeyValueStore s(file);
  s.setInt("totalCoins", 1500);
  s.setString("vehicleBought", "11000");
  return file;
}

int corruptCopies(const TempDir& dir) {
  int n = 0;
  // Searches the whole path, so the temporary folder's own name must never contain this text.
  for (const auto& e : fs::directory_iterator(dir.path)) n += e.path().string().find(".corrupt-") != std::string::npos;
  return n;
}

TEST(Store, ValuesSurviveAReopenAndKeepTheirType) {
  TempDir dir;
  const auto file = dir.path / "profile.db";
  {
    ns::KeyValueStore s(file);
    s.setInt("totalCoins", 1500);
    s.setString("vehicleBought", "10000");
    s.setString("isFbLike", "false");
    EXPECT_EQ(s.getInt("totalCoins"), 1500) << "visible to the next read at once";
  }
  ns::KeyValueStore s(file);
  EXPECT_TRUE(s.canSave());
  EXPECT_EQ(s.getInt("totalCoins"), 1500);
  EXPECT_EQ(s.getString("vehicleBought"), "10000");
  EXPECT_TRUE(s.hasKey("isFbLike"));
  EXPECT_FALSE(s.hasKey("currentlevel"));
  EXPECT_EQ(s.getInt("currentlevel"), 0);
  EXPECT_EQ(s.getInt("currentlevel", 1), 1);
  EXPECT_EQ(s.getString("FB"), "");
  EXPECT_EQ(s.getInt("vehicleBought", -1), -1) << "a string key read as an integer gives the default";
  s.setString("totalCoins", "x");
  EXPECT_EQ(s.getString("totalCoins"), "x");
  // Asking for absent keys added no rows, and storing text under totalCoins replaced its integer
  // row, so the three original keys remain.
  EXPECT_EQ(s.entries().size(), 3u);
}

TEST(Store, KeysAndValuesAreDataNeverSql) {
  ns::KeyValueStore s;
  const std::string nasty = "k'); DROP TABLE kv; --";
  s.setString(nasty, "v'\"; DELETE FROM kv; --");
  s.setInt("other", 3);
  EXPECT_EQ(s.getString(nasty), "v'\"; DELETE FROM kv; --");
  EXPECT_EQ(s.getInt("other"), 3);
  // The explicit length of 3 keeps the part after the NUL; without it the string would be just
  // "a".
  const std::string withNul("a\0b", 3);
  s.setString("nul", withNul);
  EXPECT_EQ(s.getString("nul"), withNul);
}

TEST(Store, ADamagedFileIsCopiedAsideBeforeAFreshProfileStarts) {
  const std::string notADatabase = "this is not a database at all, just text" + std::string(5000, 'x');
  // The length 31 is 15 letters of the SQLite signature, its NUL and 15 bytes of garbage. This
  // file therefore passes for a database by its first 16 bytes and fails on what follows, while
  // the other fails at once.
  const std::string brokenHeader = std::string("SQLite format 3\0garbage garbage", 31) + std::string(5000, 'x');
  for (const std::string& content : {notADatabase, brokenHeader}) {
    TempDir dir;
    const auto file = dir.path / "profile.db";
    std::ofstream(file, std::ios::binary) << content;
    ns::KeyValueStore s(file);
    ASSERT_TRUE(s.quarantined().has_value());
    EXPECT_EQ(bytesOf(*s.quarantined()), content) << "the damaged file is kept byte for byte";
    EXPECT_EQ(s.file(), file);
    EXPECT_TRUE(s.canSave());
    EXPECT_FALSE(s.hasKey("totalCoins"));
    s.setInt("totalCoins", 5);
    // Opened while the first store is still alive, so the 5 must already be in the file.
    ns::KeyValueStore again(file);
    EXPECT_EQ(again.getInt("totalCoins"), 5);
    EXPECT_FALSE(again.quarantined().has_value());
  }
}

TEST(Store, ATornPageFailsTheQuickCheckAndIsCopiedAside) {
  TempDir dir;
  const auto file = dir.path / "profile.db";
  {
    ns::KeyValueStore s(file);
    // 400 values of 200 bytes make 80,000 bytes, about 20 pages of 4096, so the third page is
    // certain to be in use.
    for (int i = 0; i < 400; ++i) s.setString("key" + std::to_string(i), std::string(200, 'v'));
  }
  // Read only after the scope has closed the store, so no later write of its own can change the
  // bytes.
  std::string bytes = bytesOf(file);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  // Overwrites offsets 8200 to 8791, which is 592 bytes inside the third page. The file header and
  // the page's first 8 bytes stay intact, so the file still looks like a database and only a check
  // of its contents finds the damage.
  for (std::size_t i = 2 * 4096 + 8; i < 2 * 4096 + 600; ++i) bytes[i] = '\x7f';
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  ns::KeyValueStore s(file);
  ASSERT_TRUE(s.quarantined().has_value());
  EXPECT_EQ(bytesOf(*s.quarantined()), bytes);
  EXPECT_TRUE(s.canSave());
}

// Found by fuzzing: the table is whole but its key index lost rows, which the quick check passes
// (lookups by key then miss values a scan still sees, and a write is not read back).
TEST(Store, ADamagedIndexIsRebuiltFromTheRowsAfterACopyIsKept) {
  TempDir dir;
  const auto file = dir.path / "profile.db";
  const auto damaged = fs::path(NS_TESTS_DIR) / "fixtures/store/index-damaged.db";
  // Works on a copy, because opening the store repairs the file and would use up the fixture.
  fs::copy_file(damaged, file);
  {
    ns::KeyValueStore s(file);
    EXPECT_TRUE(s.canSave());
    // Here a copy does not mean a fresh start: the store keeps the rows and rebuilds around them,
    // so the old values are expected below.
    ASSERT_TRUE(s.quarantined().has_value());
    EXPECT_EQ(fs::file_size(*s.quarantined()), fs::file_size(damaged)) << "a copy of the file is kept";
    EXPECT_EQ(s.getInt("totalCoins"), 1500) << "no coin is lost";
    EXPECT_EQ(s.getString("vehicleBought"), "11000");
    // With a broken index this write could land where a lookup by key does not find it, so the
    // read after it is the real test.
    s.setInt("totalCoins", 7);
    EXPECT_EQ(s.getInt("totalCoins"), 7) << "a write is read back";
  }
  ns::KeyValueStore again(file);
  EXPECT_FALSE(again.quarantined().has_value()) << "the file is whole again";
  EXPECT_EQ(again.getInt("totalCoins"), 7);
}

// A healthy profile that merely cannot be opened for writing stays where it is, untouched; the game
// plays on from its values and saves again once the file can be written.
struct Unwritable {
  const char* name;
  // Called before the store opens. The function it returns is called while the store is still
  // open, so recovery must happen without a restart.
  std::function<std::function<void()>(const fs::path& file)> block;  // returns what lifts the block
};

TEST(Store, AHealthyFileThatCannotBeWrittenIsKeptAndPlayedFromMemory) {
  const std::vector<Unwritable> cases = {
      {"another program holds an exclusive lock",
       [](const fs::path& file) -> std::function<void()> {
         // Shared, because the returned function must keep the connection, and with it the lock,
         // alive after this lambda ends. std::function also needs a callable that can be copied.
         auto other = std::make_shared<OtherConnection>(file);
         other->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
         return [other] {  // the other program ends
           sqlite3_close_v2(other->db);
           // Cleared so that the destructor does not close the same handle twice.
           other->db = nullptr;
         };
       }},
      {"the write-ahead log is a symlink",
       [](const fs::path& file) -> std::function<void()> {
         // create_symlink throws if the name is taken, so this needs the store in savedProfile to
         // be closed with no log left behind.
         fs::create_symlink(file.parent_path() / "elsewhere", file.string() + "-wal");
         return [file] { fs::remove(file.string() + "-wal"); };
       }},
      {"the store file is a symlink",
       [](const fs::path& file) -> std::function<void()> {
         const auto real = file.parent_path() / "real.db";
         fs::rename(file, real);
         fs::create_symlink(real, file);
         // fs::remove deletes the link and not what it points to, so the real database can move
         // back to its old name.
         return [file, real] { fs::remove(file), fs::rename(real, file); };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = savedProfile(dir);
    const auto lift = c.block(file);
    {
      ns::KeyValueStore s(file);
      EXPECT_FALSE(s.canSave());
      EXPECT_FALSE(s.saveProblem().empty());
      EXPECT_FALSE(s.quarantined().has_value());
      EXPECT_EQ(corruptCopies(dir), 0) << "nothing is moved aside";
      EXPECT_EQ(s.getInt("totalCoins"), 1500) << "the game plays on from the file's values";
      EXPECT_EQ(s.getString("vehicleBought"), "11000");
      EXPECT_FALSE(s.setInt("totalCoins", 1600)) << "the write is kept in memory only";
      EXPECT_EQ(s.getInt("totalCoins"), 1600) << "and visible to the next read";
      lift();
      // The write of FB also has to carry over the pending 1600, which the reopened store
      // confirms.
      EXPECT_TRUE(s.setString("FB", "true")) << "the next write reaches the file again";
      EXPECT_TRUE(s.canSave());
    }
    ns::KeyValueStore again(file);
    EXPECT_EQ(again.getInt("totalCoins"), 1600) << "the value kept in memory was carried over";
    EXPECT_EQ(again.getString("FB"), "true");
    EXPECT_EQ(again.getString("vehicleBought"), "11000");
  }
}

TEST(Store, WritesBlockedByAHeldWriteLockAreKeptAndSavedOnceItIsReleased) {
  TempDir dir;
  const auto file = savedProfile(dir);
  auto other = std::make_unique<OtherConnection>(file);
  {
    ns::KeyValueStore s(file);
    // The store opens normally and the lock is taken only afterwards, unlike the cases above,
    // where the block is there from the start.
    ASSERT_TRUE(s.canSave());
    // BEGIN IMMEDIATE takes the write lock without changing anything, and it is held until the
    // transaction ends.
    ASSERT_EQ(other->exec("BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_FALSE(s.setInt("totalCoins", 1700));
    EXPECT_FALSE(s.canSave()) << "a write that could not be saved is reported";
    EXPECT_FALSE(s.setInt("currentlevel", 4));
    EXPECT_EQ(s.getInt("totalCoins"), 1700);
    EXPECT_EQ(s.getInt("currentlevel"), 4);
    // Closing the connection rolls back its transaction and frees the lock. No further write
    // follows, so closing the store is the last chance to save 1700 and 4.
    other.reset();  // the other program ends its transaction
  }                 // closing the store saves what memory held
  ns::KeyValueStore again(file);
  EXPECT_EQ(again.getInt("totalCoins"), 1700) << "no write was dropped";
  EXPECT_EQ(again.getInt("currentlevel"), 4);
}

TEST(Store, IntegersStayWithin32Bits) {
  TempDir dir;
  const auto file = savedProfile(dir);
  {
    OtherConnection other(file);
    other.exec(
        "INSERT INTO kv VALUES ('big', 1, 1099511627776, NULL), ('small', 1, -1099511627776, NULL),"
        " ('edge', 1, 2147483647, NULL)");
  }
  ns::KeyValueStore s(file);
  const int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  // The low 32 bits of 2^40 are all zero, so plain narrowing to int would give 0.
  EXPECT_EQ(s.getInt("big"), hi) << "2^40 reads as its saturated value, not as 0";
  EXPECT_EQ(s.getInt("small"), lo);
  EXPECT_EQ(s.getInt("edge"), hi);
  // Widened before adding, because hi + 1 in int would overflow.
  EXPECT_FALSE(s.setInt("totalCoins", std::int64_t{hi} + 1)) << "a value past 32 bits is refused";
  EXPECT_FALSE(s.setInt("totalCoins", std::int64_t{lo} - 1));
  EXPECT_EQ(s.getInt("totalCoins"), 1500) << "and the old value stays";
  // The lowest 32-bit value itself is still accepted; only values beyond it are refused.
  EXPECT_TRUE(s.setInt("totalCoins", lo));
  EXPECT_EQ(s.getInt("totalCoins"), lo);
  // Stays false if the row is missing from the entries as well as if its value is wrong.
  bool sawBig = false;
  for (const auto& e : s.entries())
    if (e.key == "big") sawBig = e.intValue == hi;
  EXPECT_TRUE(sawBig) << "reports read the same saturated value";
}

TEST(Store, RowsTheGameDidNotWriteAreSkipped) {
  TempDir dir;
  const auto file = dir.path / "profile.db";
  {
    OtherConnection other(file);
    // The same columns without the constraints, as another tool might have made them.
    other.exec(
        "CREATE TABLE kv (key TEXT, is_int INTEGER, int_value INTEGER, text_value TEXT);"
        "INSERT INTO kv VALUES (NULL, 1, 5, NULL), ('totalCoins', 1, 900, NULL),"
        " (CAST(x'ff41' AS TEXT), 0, NULL, 'x'), ('bad', 0, NULL, CAST(x'c328' AS TEXT)),"
        " ('kind', 7, 1, 'y'), ('noint', 1, 'many', NULL), ('FB', 0, NULL, 'false')");
  }
  ns::KeyValueStore s(file);
  EXPECT_TRUE(s.canSave());
  std::vector<std::string> keys;
  for (const auto& e : s.entries()) keys.push_back(e.key);
  // Of seven rows two remain. Dropped are the NULL key, the key and the text that are not UTF-8,
  // the kind 7 that is neither 0 nor 1, and the integer row holding text. FB comes first although
  // it was inserted last, so the entries are sorted by key.
  EXPECT_EQ(keys, (std::vector<std::string>{"FB", "totalCoins"}));
  EXPECT_EQ(s.getString("bad", "fallback"), "fallback") << "invalid UTF-8 reads as the default";
  EXPECT_EQ(s.getInt("noint", 3), 3);
  EXPECT_EQ(s.getInt("totalCoins"), 900);
}

TEST(Store, OpeningDamagedFilesLeaksNoConnection) {
  TempDir dir;
  const auto file = dir.path / "profile.db";
  auto openDamaged = [&] {
    // Rewrites the file on each call, since the opening before it replaced the damaged one with a
    // fresh profile.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "SQLite format 3" << std::string(3000, '\x01');
    ns::KeyValueStore s(file);
  };
  // Must run before the baseline is taken, or allocations made once would count as growth.
  openDamaged();  // SQLite's own one-time allocations
  const auto before = sqlite3_memory_used();
  for (int i = 0; i < 20; ++i) openDamaged();
  // The bound leaves 16384 / 20, about 819 bytes, for each opening. Losing even 1 KiB each time
  // would add up to 20480 and fail.
  EXPECT_LT(sqlite3_memory_used() - before, 16 * 1024) << "each damaged file's connection is closed";
}

}  // namespace
