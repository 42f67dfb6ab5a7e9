// The on-screen line while the profile cannot be saved.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

#include "SaveNotice.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"
#include "support/FullDiskVfs.h"
#include "support/TempPath.h"
#include "support/TestWorld.h"

namespace {

// What keeps the profile from being saved: `block` starts it and returns what lifts it.
struct Blocked {
  const char* name;
  // Gets the profile's file and returns the function that ends the obstacle. Whatever the obstacle
  // needs is captured in that function, so it must be kept until the store is done.
  std::function<std::function<void()>(const std::filesystem::path& file)> block;
};

TEST(SaveNotice, ShowsWhileTheProfileCannotBeSavedAndGoesOnceItCanAgain) {
  const Blocked cases[] = {
      {"another program holds the file",
       [](const std::filesystem::path& file) -> std::function<void()> {
         sqlite3* other = nullptr;
         EXPECT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
         // BEGIN EXCLUSIVE takes the file lock at once, and the transaction is left open, so the
         // lock stays until lift() closes this connection and SQLite rolls the empty transaction
         // back.
         EXPECT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
                   SQLITE_OK);
         return [other] { sqlite3_close_v2(other); };
       }},
      {"the disk is full",
       [](const std::filesystem::path&) -> std::function<void()> {
         // The returned lambda shares ownership, so the VFS outlives this call and is destroyed
         // when `lift` is cleared.
         auto disk = std::make_shared<nstest::FullDiskVfs>();
         disk->fill();
         return [disk] { disk->makeRoom(); };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = nstest::tempPath("save-notice");
    std::filesystem::remove_all(dir);
    const auto file = dir / "profile.db";
    // A temporary store creates the file with 10 coins and is gone before the block starts, so the
    // obstacle meets an existing database.
    ns::KeyValueStore(file).setInt("totalCoins", 10);
    auto lift = c.block(file);
    {
      nstest::TestWorld tw(nstest::gameAssets());
      auto& store = tw.world.addSystem(std::make_unique<ns::KeyValueStore>(file));
      auto& notice = tw.world.addSystem(std::make_unique<SaveNotice>());
      store.setInt("totalCoins", 15);  // the first write meets the block
      tw.frames(1);
      ASSERT_NE(notice.shown(), nullptr);
      EXPECT_EQ(notice.shown()->text, "Your progress cannot be saved right now");
      tw.world.scenes().loadBuildList();
      tw.world.scenes().loadNow("MenuScene");
      tw.frames(1);
      EXPECT_NE(notice.shown(), nullptr) << "it stays over every scene";

      lift();
      EXPECT_TRUE(store.setInt("totalCoins", 20));
      // The notice is checked after a frame has run, here as above, because it is a system of the
      // world and follows the store from there.
      tw.frames(1);
      EXPECT_EQ(notice.shown(), nullptr);
    }
    // The inner scope has already destroyed the world and its store, which must come first.
    lift = nullptr;  // the full-disk VFS goes once no connection uses it any more
    // A new store reads the file itself, so 20 proves the value reached the disk and not just the
    // memory of the first store.
    EXPECT_EQ(ns::KeyValueStore(file).getInt("totalCoins"), 20);
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
