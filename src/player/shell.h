#pragma once
// An ejected casing that clinks when it lands.
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"

class shell : public ns::Component {
 public:
  float waitTime = 2;
  ns::Ref<ns::AudioSource> myAudioSource;
  std::vector<ns::Asset<ns::AudioClip>> shellsounds;

  void onCollisionEnter(const ns::Contact& contact) override;
};
