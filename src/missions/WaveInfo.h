#pragma once
// One wave of targets of a level.
#include <vector>

#include "platform/core/GameObject.h"

class ZombieBehaviour;

struct WaveInfo {
  static constexpr bool kIsRecord = true;
  /// Root whose descendants are the wave's zombies.
  ns::Ref<ns::GameObject> zombieObj;
  /// One entry is removed per kill: its length is the number of kills still needed.
  std::vector<ns::Ref<ZombieBehaviour>> zombieList;
};
