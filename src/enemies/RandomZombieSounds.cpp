/*
 * Keeps the groans going by polling: the frame update starts another random clip whenever the
 * groan source has fallen silent, until the level is complete or failed. Death cries go through a
 * second source, so they do not interrupt the groans, and are requested through `instance`.
 */
#include "enemies/RandomZombieSounds.h"

#include "missions/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

NS_REGISTER_COMPONENT(RandomZombieSounds) {
  t.field("zombieRandomSrc", &RandomZombieSounds::zombieRandomSrc);
  t.field("zombieDieSrc", &RandomZombieSounds::zombieDieSrc);
  t.field("allSoundClips", &RandomZombieSounds::allSoundClips);
  t.field("zombieDieClips", &RandomZombieSounds::zombieDieClips);
  t.op("PlayZombieDieSound", &RandomZombieSounds::PlayZombieDieSound);
}

void RandomZombieSounds::onCreate() { instance = this; }

void RandomZombieSounds::onUpdate() {
  // The end of a level only keeps the next groan from starting; one already playing is not stopped
  // here.
  if (GameController::isLevelComplete || GameController::isLevelFail) return;
  ns::AudioSource* src = zombieRandomSrc.get();
  if (!src || allSoundClips.empty()) {
    if (!warned_) logError("field 'zombieRandomSrc' or 'allSoundClips' is empty; no groans are played");
    warned_ = true;
    return;
  }
  if (src->isPlaying()) return;
  // Drawn without regard to the previous pick, so the same clip may play twice running.
  randomSounds = world().random().range(0, static_cast<int>(allSoundClips.size()));
  src->clip = allSoundClips[static_cast<std::size_t>(randomSounds)];
  src->play();
}

// The cry source holds one clip at a time, so a second death in the same moment cuts the first cry off.
void RandomZombieSounds::PlayZombieDieSound() {
  ns::AudioSource* src = zombieDieSrc.get();
  if (!src || zombieDieClips.empty()) {
    logError("field 'zombieDieSrc' or 'zombieDieClips' is empty; the death cry is skipped");
    return;
  }
  src->clip = world().random().item(zombieDieClips);
  src->play();
}
