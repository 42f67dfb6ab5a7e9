#pragma once
// The groan stream of a mission and the death cry at each kill.
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"

class RandomZombieSounds : public ns::Component {
 public:
  inline static ns::Ref<RandomZombieSounds> instance;
  ns::Ref<ns::AudioSource> zombieRandomSrc;
  ns::Ref<ns::AudioSource> zombieDieSrc;
  std::vector<ns::Asset<ns::AudioClip>> allSoundClips;
  std::vector<ns::Asset<ns::AudioClip>> zombieDieClips;

  void PlayZombieDieSound();

  void onCreate() override;
  void onUpdate() override;

 private:
  int randomSounds = 0;
  bool warned_ = false;  // the missing groan set-up is logged once, not every frame
};
