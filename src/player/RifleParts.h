#pragma once
// What both rifle controllers (sniper and automatic) do alike: hand their tuning to the shot
// resolver on their aim point, pass a shot on to it, and play a rifle sound once from a position.
#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"

namespace ns {
class Component;
}

struct RifleTuning {
  int projectilecount = 1;
  float inaccuracy = 0;
  int damage = 0;
  float range = 0;
  float force = 0;
};

/// Copies `tuning` into the `raycastfire` on `rayfirer`; logs through `rifle` when there is none.
void handTuning(const ns::Component& rifle, const ns::Ref<ns::GameObject>& rayfirer, const RifleTuning& tuning);
/// Asks `rayfirer` to run "fire" (every component there that has it); logs when it is unset or is
/// the rifle itself (which would fire again).
void passShot(const ns::Component& rifle, const ns::Ref<ns::GameObject>& rayfirer);
/// Plays `clip` once on `source` at full volume from `seconds` in; nothing without a source.
void playFrom(ns::AudioSource* source, const ns::Asset<ns::AudioClip>& clip, float seconds);
