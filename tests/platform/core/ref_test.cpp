// Refs: each reads its target until the target expires, then null, however Refs to it were copied,
// moved, reassigned, stored in growing containers or dropped in any order.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/core/Ref.h"

namespace {

struct Target : ns::Trackable {
  int id = 0;
};
struct Derived : Target {};

TEST(Ref, ClearsEveryCopyWhenItsTargetGoes) {
  auto t = std::make_unique<Target>();
  ns::Ref<Target> a = t.get();
  ns::Ref<Target> b = a;                   // copied
  ns::Ref<Target> c = ns::Ref<Target>(a);  // copied, then moved
  ns::Ref<Target> moved = std::move(b);
  std::vector<ns::Ref<Target>> many(40, a);  // grows below: every Ref moves
  for (int i = 0; i < 200; ++i) many.push_back(moved);
  ns::Ref<Target> self = a;
  self = self;  // self-assignment keeps it
  EXPECT_EQ(b.get(), nullptr) << "a moved-from Ref is empty";
  for (const auto& r : many) ASSERT_EQ(r.get(), t.get());
  EXPECT_EQ(self.get(), t.get());
  many.erase(many.begin() + 10, many.begin() + 120);  // drops links from the middle of the list
  t.reset();
  for (const auto* r : {&a, &c, &moved, &self}) EXPECT_EQ(r->get(), nullptr);
  for (const auto& r : many) ASSERT_EQ(r.get(), nullptr);
}

TEST(Ref, ExpiredTargetsCopiesAndConversions) {
  Derived d;
  ns::Ref<Target> base = ns::Ref<Derived>(d);  // through the converting constructor
  EXPECT_EQ(base.get(), &d);
  Derived copy = d;  // a copy is a new identity: Refs to the original do not follow it
  ns::Ref<Derived> toCopy = copy;
  d.expireRefs();
  EXPECT_EQ(base.get(), nullptr);
  EXPECT_FALSE(static_cast<bool>(ns::Ref<Target>(&d))) << "a Ref set after expiry reads null";
  EXPECT_EQ(toCopy.get(), &copy);
  std::optional<ns::Ref<Derived>> outlives;
  {
    Derived brief;
    outlives.emplace(brief);
  }
  EXPECT_EQ(outlives->get(), nullptr) << "the target's destructor clears it";
  outlives.reset();  // and the cleared Ref leaves no list behind
}

// A random mix of operations checked against a plain model: which target each Ref points at.
TEST(Ref, RandomOperationsAgreeWithAModel) {
  std::mt19937 rng(7);
  std::vector<std::unique_ptr<Target>> targets;
  for (int i = 0; i < 12; ++i) targets.push_back(std::make_unique<Target>());
  std::vector<ns::Ref<Target>> refs(64);
  std::vector<Target*> model(64, nullptr);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int step = 0; step < 20000; ++step) {
    const std::size_t i = pick(refs.size()), j = pick(refs.size()), k = pick(targets.size());
    switch (rng() % 6) {
      case 0:
        refs[i].reset(targets[k].get());
        model[i] = targets[k].get();
        break;
      case 1:
        refs[i] = refs[j];
        model[i] = model[j];
        break;
      case 2:
        if (i != j) {
          refs[i] = std::move(refs[j]);
          model[i] = model[j];
          model[j] = nullptr;
        }
        break;
      case 3:
        refs[i].reset();
        model[i] = nullptr;
        break;
      case 4:  // a target goes and a new one takes its place
        for (auto& m : model)
          if (m == targets[k].get()) m = nullptr;
        targets[k] = std::make_unique<Target>();
        break;
      case 5:  // swap through a temporary (move construction and two move assignments)
        std::swap(refs[i], refs[j]);
        std::swap(model[i], model[j]);
        break;
    }
    ASSERT_EQ(refs[i].get(), model[i]) << "step " << step;
    ASSERT_EQ(refs[j].get(), model[j]) << "step " << step;
  }
  for (std::size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(refs[i].get(), model[i]);
  targets.clear();
  for (const auto& r : refs) EXPECT_EQ(r.get(), nullptr);
}

}  // namespace
