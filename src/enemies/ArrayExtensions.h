#pragma once
// Random picks from arrays with the world's seeded generator.
#include "platform/core/Random.h"

struct ArrayExtensions {
  /// A uniformly random element (index in [0, size)); the container must not be empty.
  template <class C>
  static auto& RandomItem(ns::Random& random, C& items) {
    return random.item(items);
  }
};
