// The profile store: durable, typed, safe with any key, and recovering from a damaged file.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/store/KeyValueStore.h"

namespace {

struct TempDir {
  TempDir() {
    path = std::filesystem::temp_directory_path() / ("ns_store_" + std::to_string(::getpid()) + "_" +
                                                     std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
  static inline int counter = 0;
};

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
  EXPECT_EQ(s.entries().size(), 3u);
}

TEST(Store, KeysAndValuesAreDataNeverSql) {
  ns::KeyValueStore s;
  const std::string nasty = "k'); DROP TABLE kv; --";
  s.setString(nasty, "v'\"; DELETE FROM kv; --");
  s.setInt("other", 3);
  EXPECT_EQ(s.getString(nasty), "v'\"; DELETE FROM kv; --");
  EXPECT_EQ(s.getInt("other"), 3);
  const std::string withNul("a\0b", 3);
  s.setString("nul", withNul);
  EXPECT_EQ(s.getString("nul"), withNul);
}

TEST(Store, ADamagedFileIsMovedAsideAndAFreshProfileStarts) {
  for (const char* content : {"this is not a database at all, just text", "SQLite format 3\0garbage garbage"}) {
    TempDir dir;
    const auto file = dir.path / "profile.db";
    std::ofstream(file, std::ios::binary) << content << std::string(5000, 'x');
    ns::KeyValueStore s(file);
    ASSERT_TRUE(s.quarantined().has_value());
    EXPECT_TRUE(std::filesystem::exists(*s.quarantined())) << "the damaged file is kept for inspection";
    EXPECT_EQ(s.file(), file);
    EXPECT_FALSE(s.hasKey("totalCoins"));
    s.setInt("totalCoins", 5);
    ns::KeyValueStore again(file);
    EXPECT_EQ(again.getInt("totalCoins"), 5);
    EXPECT_FALSE(again.quarantined().has_value());
  }
}

}  // namespace
