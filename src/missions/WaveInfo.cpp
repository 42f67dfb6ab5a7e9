/*
 * Registers the wave record's two fields under their own names.
 */
#include "missions/WaveInfo.h"

#include "enemies/ZombieBehaviour.h"
#include "platform/core/Register.h"

NS_REGISTER_RECORD(WaveInfo) {
  t.field("zombieObj", &WaveInfo::zombieObj);
  t.field("zombieList", &WaveInfo::zombieList);
}
