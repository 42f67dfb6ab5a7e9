/*
 * Plays one clip picked at random when the casing touches something; contacts made while it is
 * still sounding are ignored, so bounces don't restart it.
 */
#include "player/shell.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

NS_REGISTER_COMPONENT(shell) {
  t.field("waitTime", &shell::waitTime);
  t.field("myAudioSource", &shell::myAudioSource);
  t.field("shellsounds", &shell::shellsounds);
}

void shell::onCollisionEnter(const ns::Contact& /*contact*/) {
  if (!myAudioSource || myAudioSource->isPlaying() || shellsounds.empty()) return;
  myAudioSource->clip = world().random().item(shellsounds);
  myAudioSource->play();
}
