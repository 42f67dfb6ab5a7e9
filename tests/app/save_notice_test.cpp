// The on-screen line while the profile cannot be saved.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "SaveNotice.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"
#include "support/TempPath.h"
#include "support/TestWorld.h"

namespace {

TEST(SaveNotice, ShowsWhileTheProfileCannotBeSavedAndGoesOnceItCanAgain) {
  const auto dir = nstest::tempPath("save-notice");
  std::filesystem::remove_all(dir);
  const auto file = dir / "profile.db";
  ns::KeyValueStore(file).setInt("totalCoins", 10);
  sqlite3* other = nullptr;  // another program holding the file
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    nstest::TestWorld tw(nstest::gameAssets());
    auto& store = tw.world.addSystem(std::make_unique<ns::KeyValueStore>(file));
    auto& notice = tw.world.addSystem(std::make_unique<SaveNotice>());
    tw.frames(1);
    ASSERT_NE(notice.shown(), nullptr);
    EXPECT_EQ(notice.shown()->text, "Your progress cannot be saved right now");
    tw.world.scenes().loadBuildList();
    tw.world.scenes().loadNow("MenuScene");
    tw.frames(1);
    EXPECT_NE(notice.shown(), nullptr) << "it stays over every scene";

    sqlite3_close_v2(other);
    other = nullptr;
    EXPECT_TRUE(store.setInt("totalCoins", 20));
    tw.frames(1);
    EXPECT_EQ(notice.shown(), nullptr);
  }
  sqlite3_close_v2(other);
  EXPECT_EQ(ns::KeyValueStore(file).getInt("totalCoins"), 20);
  std::filesystem::remove_all(dir);
}

}  // namespace
