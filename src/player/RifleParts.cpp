/*
 * Shared helpers for a rifle: copy its tuning into the shot resolver, send a shot on, and start a
 * sound at a chosen position.
 */
#include "player/RifleParts.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "player/raycastfire.h"

void handTuning(const ns::Component& rifle, const ns::Ref<ns::GameObject>& rayfirer, const RifleTuning& tuning) {
  raycastfire* resolver = rayfirer ? rayfirer->getComponent<raycastfire>() : nullptr;
  if (!resolver) {
    rifle.logError("field 'rayfirer' is not set or carries no raycastfire; the rifle's tuning is not handed over");
    return;
  }
  // The values are copied once, so a rifle that changes its tuning later must call this again.
  resolver->inaccuracy = tuning.inaccuracy;
  resolver->damage = tuning.damage;
  resolver->range = tuning.range;
  resolver->force = tuning.force;
  resolver->projectilecount = tuning.projectilecount;
}

void passShot(const ns::Component& rifle, const ns::Ref<ns::GameObject>& rayfirer) {
  if (!rayfirer) {
    rifle.logError("field 'rayfirer' is not set; the shot hits nothing");
  } else if (rayfirer.get() == &rifle.gameObject()) {
    rifle.logError("field 'rayfirer' names the rifle itself; the shot is not passed on");
  } else {
    // Sent by name, so the message also reaches a hole-making component beside the resolver.
    rayfirer->sendMessage("fire");
  }
}

void playFrom(ns::AudioSource* source, const ns::Asset<ns::AudioClip>& clip, float seconds) {
  if (!source) return;
  source->clip = clip;
  source->loop = false;
  source->volume = 1;
  // The position applies to the clip, so the clip is assigned first.
  source->setTime(seconds);
  source->play();
}
