/*
 * Passes voice requests from audio sources to one output back end, chosen at construction, scaling
 * each gain by group and listener volume on the way. Each frame animate() first holds or releases
 * the device, then syncs the tracked sources, then frees finished voices. track() adds a source to
 * that pass; it drops out once it is gone or its syncDevice() returns false.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/detail/AudioBackend.h"
#include "platform/core/World.h"

namespace ns {

namespace {

class SilentBackend : public AudioBackend {
 public:
  std::string name() const override { return "silent"; }
  bool hasDevice() const override { return false; }
  // The empty voice has slot -1, so it tests false.
  AudioVoice start(const std::shared_ptr<const AudioClip>&, float, bool, float, float) override { return {}; }
  void stop(AudioVoice) override {}
  void setGain(AudioVoice, float) override {}
  void setPaused(AudioVoice, bool) override {}
  void setAllPaused(bool) override {}
  void collect() override {}
  int activeVoices() const override { return 0; }
  std::size_t convertedBytes() const override { return 0; }
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() { return std::make_unique<SilentBackend>(); }

AudioSystem::AudioSystem(AudioOutput output) {
  if (output == AudioOutput::Device) backend_ = makeMixerBackend();
  // makeMixerBackend() returns null when no driver opens; past this line backend_ is set, so the
  // other methods use it unchecked.
  if (!backend_) backend_ = makeSilentBackend();
}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::install(World& world, AudioOutput output) {
  registerAudioClipLoader(world.assets());
  return world.addSystem(std::make_unique<AudioSystem>(output));
}

void AudioSystem::setListenerVolume(float volume) { listenerVolume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioSystem::setGroupVolume(SoundGroup group, float volume) {
  groupVolumes_[static_cast<std::size_t>(group)] = std::clamp(volume, 0.0f, 1.0f);
}

std::string AudioSystem::backendName() const { return backend_->name(); }
bool AudioSystem::hasDevice() const { return backend_->hasDevice(); }
int AudioSystem::deviceVoices() const { return backend_->activeVoices(); }
std::size_t AudioSystem::deviceCachedBytes() const { return backend_->convertedBytes(); }

void AudioSystem::animate(World&, float dt) {
  // Game time standing still (time scale 0, lost focus) holds the device too, so it stays in step.
  const bool frozen = dt <= 0;
  if (frozen != frozen_) backend_->setAllPaused(frozen);
  frozen_ = frozen;
  // syncDevice() runs while tracked_ is being walked, so it must not call track(), which can
  // reallocate the vector.
  std::erase_if(tracked_, [this](const Ref<AudioSource>& r) { return !r || !r->syncDevice(*this); });
  backend_->collect();
}

AudioVoice AudioSystem::startVoice(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop, float pitch,
                                   float gain, SoundGroup group) {
  if (!clip) return {};
  // A gain of 0.5 in a group at 0.8 under a listener volume of 0.5 starts at 0.2.
  return backend_->start(clip, offset, loop, pitch, outputGain(gain, group));
}

void AudioSystem::stopVoice(AudioVoice& voice) {
  backend_->stop(voice);
  // Clears the caller's handle, so it tests absent at once.
  voice = {};
}

void AudioSystem::setVoiceGain(AudioVoice voice, float gain, SoundGroup group) {
  backend_->setGain(voice, outputGain(gain, group));
}

void AudioSystem::setVoicePaused(AudioVoice voice, bool paused) { backend_->setPaused(voice, paused); }

void AudioSystem::track(AudioSource& source) {
  // A source listed twice would sync twice per frame.
  for (const auto& r : tracked_)
    if (r == &source) return;
  tracked_.emplace_back(&source);
}

}  // namespace ns
