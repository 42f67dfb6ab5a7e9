// The handle pool: handles test absent once their slot is freed or renewed, also after reuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/HandlePool.h"

namespace {

// Exercises a pool whose handles pair a slot index with a generation, checking that a handle stops
// matching once its slot is freed or renewed. The first test collects live, stale and made-up
// handles and puts the same two queries to each; the second follows a freed slot through iteration
// and reuse. The order of adds and removals matters, since it decides which slot a later add
// takes.
TEST(HandlePool, StaleHandlesTestAbsent) {
  ns::HandlePool<std::string> pool;
  const ns::Handle a = pool.add("a");
  const ns::Handle b = pool.add("b");
  ASSERT_TRUE(pool.remove(a));
  const ns::Handle reused = pool.add("c");  // takes a's slot
  const ns::Handle renewedFrom = pool.add("d");
  // One slot thus yields both a stale handle and a live one for the table below.
  const ns::Handle renewed = pool.renew(renewedFrom);
  struct Case {
    const char* what;
    ns::Handle handle;
    bool alive;
  };
  const std::vector<Case> cases = {
      {"the default handle", {}, false},
      {"a freed handle", a, false},
      {"a live handle", b, true},
      {"the handle of the reused slot", reused, true},
      {"a handle from before a renewal", renewedFrom, false},
      {"the handle a renewal gave", renewed, true},
      {"an index beyond the table", {99, 1}, false},
      {"a live slot with generation 0", {b.index, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pool.alive(c.handle), c.alive) << c.what;
    EXPECT_EQ(pool.get(c.handle) != nullptr, c.alive) << c.what;
  }
  EXPECT_EQ(reused.index, a.index);
  EXPECT_EQ(*pool.get(reused), "c");
  EXPECT_EQ(*pool.get(renewed), "d") << "a renewal keeps the value";
  EXPECT_FALSE(pool.remove(a)) << "freeing twice is refused";
  EXPECT_FALSE(pool.remove(renewedFrom));
  EXPECT_EQ(pool.renew(a), ns::Handle{}) << "a stale handle renews nothing";
  // Four adds less one removal leave b, c and d; the refused calls above must not change the
  // count.
  EXPECT_EQ(pool.size(), 3u);
}

TEST(HandlePool, FreedSlotsAreResetAndSkippedByLoops) {
  ns::HandlePool<std::vector<int>> pool;
  const ns::Handle first = pool.add({1, 2, 3});
  pool.add({4});
  pool.add({5, 6});
  pool.remove(first);
  // Indexing by slot number involves no generation, so the freed slot can still be looked at.
  EXPECT_TRUE(pool[first.index].empty()) << "the freed value is released at once";
  std::vector<int> seen;
  pool.forEach([&](ns::Handle h, std::vector<int>& v) {
    EXPECT_TRUE(pool.alive(h));
    seen.insert(seen.end(), v.begin(), v.end());
  });
  EXPECT_EQ(seen, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(pool.slotCount(), 3u);
  EXPECT_FALSE(pool.liveAt(first.index));
  const ns::Handle again = pool.add();
  EXPECT_TRUE(pool.get(again)->empty()) << "a reused slot starts from a fresh value";
}

}  // namespace
