// The profile store on a disk that fills up: the game plays on from memory, no saved value is lost,
// the file stays where it is, and the values reach it once space returns.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/store/KeyValueStore.h"
#include "support/FullDiskVfs.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;
using Fill = nstest::FullDiskVfs::Fill;

// Runs the key-value store on a simulated disk that a test can fill and empty again, once for each
// way a refused write can land. Stores live in inner scopes whose ends close them, so a store
// opened afterwards shows what really reached the file and not what an earlier one held in memory.
// One test lets space return while the store is open, the other closes it while the disk is still
// full.
struct Folder {
  explicit Folder(const std::string& name) : path(nstest::tempPath(name)) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  // Matches part of a name among the folder's direct entries; each match adds 1.
  int entriesNamed(const std::string& part) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(path))
      n += e.path().filename().string().find(part) != std::string::npos;
    return n;
  }
  fs::path path;
};

struct FullDiskCase {
  const char* name;
  Fill fill;
};
constexpr FullDiskCase kFills[] = {{"nothing of a refused write lands", Fill::NothingLands},
                                   {"half of each refused write lands", Fill::HalfLands}};

TEST(StoreFullDisk, PlaysOnFromMemoryAndSavesOnceSpaceReturns) {
  for (const auto& c : kFills) {
    SCOPED_TRACE(c.name);
    // The store is never handed this object, so it is set up before any store opens. Being
    // declared first, it also outlives the stores and the folder.
    nstest::FullDiskVfs disk;
    Folder dir("store-full-disk");
    const auto file = dir.path / "profile.db";
    {
      ns::KeyValueStore s(file);
      ASSERT_TRUE(s.setInt("totalCoins", 1500));
      ASSERT_TRUE(s.setString("vehicleBought", "11000"));

      // Both values above are committed by now, so what follows tests only later writes.
      disk.fill(c.fill);
      EXPECT_FALSE(s.setInt("totalCoins", 1600)) << "the write reports that it was not saved";
      EXPECT_GT(disk.refused(), 0) << "the write reached the full disk";
      EXPECT_FALSE(s.canSave());
      EXPECT_NE(s.saveProblem().find("full"), std::string::npos) << s.saveProblem();
      EXPECT_EQ(s.getInt("totalCoins"), 1600) << "the game plays on with the value it wrote";
      EXPECT_EQ(s.getString("vehicleBought"), "11000") << "and every value saved before";
      // A new key, where the refused write before it changed an existing one. The carry-over has
      // to handle both.
      EXPECT_FALSE(s.setInt("currentlevel", 4)) << "a later write on the full disk is kept in memory too";
      EXPECT_FALSE(s.canSave());
      EXPECT_FALSE(s.quarantined().has_value());
      EXPECT_EQ(dir.entriesNamed(".corrupt-"), 0) << "a full disk is no damaged file: nothing is moved aside";
      EXPECT_TRUE(fs::exists(file));

      disk.makeRoom();
      // This one write must also bring along the pending 1600 and level 4, which the reopened
      // store checks below.
      EXPECT_TRUE(s.setString("FB", "true")) << "the first write after space returns reaches the file";
      EXPECT_TRUE(s.canSave());
    }
    ns::KeyValueStore again(file);
    EXPECT_TRUE(again.canSave());
    EXPECT_EQ(again.getInt("totalCoins"), 1600) << "values kept in memory were carried over";
    EXPECT_EQ(again.getInt("currentlevel"), 4);
    EXPECT_EQ(again.getString("FB"), "true");
    EXPECT_EQ(again.getString("vehicleBought"), "11000");
    EXPECT_EQ(dir.entriesNamed(".corrupt-"), 0);
  }
}

TEST(StoreFullDisk, ClosingWhileTheDiskIsFullKeepsEverySavedValue) {
  for (const auto& c : kFills) {
    SCOPED_TRACE(c.name);
    nstest::FullDiskVfs disk;
    Folder dir("store-full-close");
    const auto file = dir.path / "profile.db";
    {
      ns::KeyValueStore s(file);
      ASSERT_TRUE(s.setInt("totalCoins", 1500));
      ASSERT_TRUE(s.setInt("currentlevel", 3));
      disk.fill(c.fill);
      // 1600 now exists only in memory and goes with this store, so the later checks expect 1500.
      // Where half a write landed, that half must not surface as a value.
      EXPECT_FALSE(s.setInt("totalCoins", 1600));
    }  // the last try at closing meets the full disk as well
    {
      ns::KeyValueStore reopened(file);  // a new run, the disk still full
      EXPECT_EQ(reopened.getInt("totalCoins"), 1500) << "the value saved before the disk filled up is there";
      EXPECT_EQ(reopened.getInt("currentlevel"), 3);
      EXPECT_FALSE(reopened.quarantined().has_value());
    }
    disk.makeRoom();
    ns::KeyValueStore later(file);
    EXPECT_TRUE(later.canSave());
    EXPECT_EQ(later.getInt("totalCoins"), 1500);
    EXPECT_EQ(later.getInt("currentlevel"), 3);
    EXPECT_TRUE(later.setInt("totalCoins", 1700));
    // A second store on the same file reads the committed 1700, not the memory of the one still
    // open.
    EXPECT_EQ(ns::KeyValueStore(file).getInt("totalCoins"), 1700);
    EXPECT_EQ(dir.entriesNamed(".corrupt-"), 0) << "the file was never moved aside";
  }
}

}  // namespace
