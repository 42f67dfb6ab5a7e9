// Near misses of known names: the suggestion a scene file's error gives.
#include <gtest/gtest.h>

#include "platform/core/Spelling.h"

namespace {

TEST(Spelling, TheNearestKnownNameWithinASlipOfTheKeys) {
  const std::vector<std::string_view> components = {"BoxCollider", "CapsuleCollider", "SphereCollider", "Animator"};
  const std::vector<std::string_view> keys = {"position", "rotation", "scale", "static"};
  struct Case {
    const char* wanted;
    const std::vector<std::string_view>* among;
    const char* expected;  // worked out by hand
  };
  const std::vector<std::string_view> short3 = {"abc", "abef"};
  const std::vector<std::string_view> far2 = {"abef"};
  const std::vector<std::string_view> twins = {"boy", "bow"};
  const Case cases[] = {
      {"CapsuleColider", &components, "CapsuleCollider"},  // a letter dropped
      {"boxcollider", &components, "BoxCollider"},         // letter case alone
      {"Animtaor", &components, "Animator"},               // two neighbours swapped: one edit
      {"SphereColliderX", &components, "SphereCollider"},  // a letter added
      {"BoxColider2", &components, "BoxCollider"},         // two edits in a long name
      {"Zombie", &components, ""},                         // nothing near
      {"positon", &keys, "position"},
      {"stattic", &keys, "static"},
      {"sacle", &keys, "scale"},  // swapped
      {"ab", &short3, "abc"},     // short names: one edit
      {"abcd", &far2, ""},        // abef is two edits from it: too many for four letters
      {"box", &twins, ""},        // boy and bow are one edit each: no guess
  };
  for (const Case& c : cases) EXPECT_EQ(ns::closestSpelling(c.wanted, *c.among), c.expected) << c.wanted;
  EXPECT_EQ(ns::didYouMean("positon", keys), " (did you mean 'position'?)");
  EXPECT_EQ(ns::didYouMean("Zombie", components), "");
  EXPECT_EQ(ns::closestSpelling("x", {}), "");
}

}  // namespace
