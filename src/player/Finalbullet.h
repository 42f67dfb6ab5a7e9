#pragma once
// Hand-off values of the kill cam, written by shot resolution on a "HitBox" hit.
#include "platform/core/Math.h"

struct Finalbullet {
  inline static ns::Vec3 Finalcharacterpos{0};
  inline static ns::Vec3 Finalcampos{0};
  inline static ns::Vec3 Finalcamrot{0};
};
