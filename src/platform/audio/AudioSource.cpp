/*
 * Plays one main clip and any number of overlapping one-shots, keeping their positions on the game
 * clock instead of asking the audio device. advance() moves the positions by the time since its
 * last call, and the methods that start, pause, seek or query run it first. Device voices are
 * optional: without an AudioSystem the positions still run, so isPlaying() and time() keep
 * working. Voices that run out are queued in ended_ and stopped on the device by syncDevice().
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ns {

NS_REGISTER_ENUM(SoundGroup, {{"Effects", 0}, {"Voice", 1}, {"Interface", 2}, {"Music", 3}});
NS_REGISTER_COMPONENT(AudioSource) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.field("mute", &AudioSource::mute);
  t.field("group", &AudioSource::group);
  t.op("Play", &AudioSource::play);
  t.op("Stop", &AudioSource::stop);
  t.op("Pause", &AudioSource::pause);
  t.op("UnPause", &AudioSource::unPause);
}

float AudioSource::now() const { return gameObject().world().time().time; }

AudioSystem* AudioSource::audio() const { return gameObject().world().system<AudioSystem>(); }

// Only queues the handle, since this runs from const queries; syncDevice() stops it later.
// Clearing the handle keeps it from being queued twice.
void AudioSource::end(Voice& v) const {
  if (v.device) ended_.push_back(v.device);
  v.device = {};
}

// Moves every voice on by the game time since the last call. A pitch set in between counts for that
// whole interval: the clock is brought up to date every frame, so that is at most one frame.
void AudioSource::advance() const {
  const float t = now();
  const float step = std::max(0.0f, t - lastSync_) * effectivePitch();
  // Updated before the paused return below, so paused time is dropped: paused at 10 s and resumed
  // at 15 s, a voice stays where it was.
  lastSync_ = t;
  if (main_ && main_->clip != clip.ptr) {  // another clip was put on the source
    end(*main_);
    main_.reset();
  }
  if (paused_) return;
  if (main_) {
    const float len = main_->clip->length();
    main_->position += step;
    if (main_->position >= len && loop) {
      // Keeps the overshoot, so a 2 s clip reaching 2.2 goes on at 0.2. The length is above 0
      // because startMain() refuses clips without frames.
      main_->position = std::fmod(main_->position, len);
    } else if (main_->position >= len) {
      end(*main_);
      main_.reset();
    }
  }
  for (auto& v : oneShots_) {
    v.position += step;
    if (v.position >= v.clip->length()) end(v);
  }
  // Uses the same test as the loop above, so the voices removed are those whose handles were just
  // queued.
  std::erase_if(oneShots_, [](const Voice& v) { return v.position >= v.clip->length(); });
}

void AudioSource::stopDevice(Voice& v) {
  if (!v.device) return;
  if (AudioSystem* a = audio()) a->stopVoice(v.device);
  v.device = {};
}

// Needs a non-null clip, which play() checks first. The old voice is stopped even when the new
// clip turns out to have no frames.
void AudioSource::startMain(float offset) {
  if (main_) stopDevice(*main_);
  main_.reset();
  if (clip.ptr->frames() == 0) return;
  main_ = Voice{clip.ptr, offset, 1, {}};
  if (AudioSystem* a = audio()) {
    main_->device = a->startVoice(clip.ptr, offset, loop, effectivePitch(), gain(), group);
    a->track(*this);
  }
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    logWarn("cannot play: the source is disabled or its object is inactive");
    return;
  }
  // Brings the sync point up to now; otherwise the new voice would be moved on by time that passed
  // before it started.
  advance();
  if (!clip) {
    if (!warnedNoClip_) logWarn("play: no clip is set");
    warnedNoClip_ = true;
    return;
  }
  // The pause covers the whole source, so playing also resumes paused one-shots.
  if (paused_) unPause();
  // A position set while nothing played is used for one start only. Playing again over a running
  // clip begins at 0.
  const float offset = seek_.value_or(0);
  seek_.reset();
  startMain(offset);
}

void AudioSource::playOneShot(const Asset<AudioClip>& oneShot, float volumeScale) {
  if (!isActiveAndEnabled()) {
    logWarn("cannot play a one-shot: the source is disabled or its object is inactive");
    return;
  }
  if (!oneShot || oneShot->frames() == 0) return;
  advance();
  Voice v{oneShot.ptr, 0, std::max(0.0f, volumeScale), {}};
  if (AudioSystem* a = audio()) {
    v.device = a->startVoice(oneShot.ptr, 0, false, effectivePitch(), gain() * v.gainScale, group);
    // A one-shot added during a pause waits on the device too, matching its position, which
    // advance() holds still.
    if (paused_) a->setVoicePaused(v.device, true);
    a->track(*this);
  }
  oneShots_.push_back(std::move(v));
}

void AudioSource::stop() {
  if (main_) stopDevice(*main_);
  for (auto& v : oneShots_) stopDevice(v);
  main_.reset();
  oneShots_.clear();
  seek_.reset();
  paused_ = false;
}

void AudioSource::pause() {
  if (paused_ || (!main_ && oneShots_.empty())) return;
  // Must come before the flag is set, or the time since the last sync would be lost.
  advance();
  paused_ = true;
  if (AudioSystem* a = audio()) {
    if (main_) a->setVoicePaused(main_->device, true);
    for (auto& v : oneShots_) a->setVoicePaused(v.device, true);
  }
}

void AudioSource::unPause() {
  if (!paused_) return;
  advance();  // a paused clock only moves its sync point
  paused_ = false;
  if (AudioSystem* a = audio()) {
    if (main_) a->setVoicePaused(main_->device, false);
    for (auto& v : oneShots_) a->setVoicePaused(v.device, false);
  }
}

bool AudioSource::isPlaying() const {
  advance();
  return !paused_ && (main_ || !oneShots_.empty());
}

float AudioSource::time() const {
  advance();
  if (main_) return main_->position;
  return seek_.value_or(0);
}

void AudioSource::setTime(float seconds) {
  advance();
  const float len = main_ ? main_->clip->length() : (clip ? clip->length() : 0);
  // Just short of the end, so a clip set to its length still reports playing for this frame.
  const float t = std::clamp(seconds, 0.0f, std::max(0.0f, std::nextafter(len, 0.0f)));
  // Without a main voice, the position is stored for the next play() and reported by time() until
  // then.
  if (!main_) {
    seek_ = t;
    return;
  }
  main_->position = t;
  // The device voice is replaced by one starting at the new position, and paused again if the
  // source is paused.
  stopDevice(*main_);
  if (AudioSystem* a = audio()) {
    main_->device = a->startVoice(main_->clip, t, loop, effectivePitch(), gain(), group);
    if (paused_) a->setVoicePaused(main_->device, true);
  }
}

int AudioSource::oneShotCount() const {
  advance();
  return static_cast<int>(oneShots_.size());
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

// Stopping also clears the pause and any stored position, so enabling the source again doesn't
// resume the old sound.
void AudioSource::onDisable() { stop(); }

bool AudioSource::syncDevice(AudioSystem& system) {
  // Runs first so that voices ending now are stopped in this same call.
  advance();
  for (AudioVoice& v : ended_) system.stopVoice(v);
  ended_.clear();
  // Gain and group are sent on each call, so changes also reach voices already playing. The result
  // says whether any voice is left.
  if (main_) system.setVoiceGain(main_->device, gain(), group);
  for (auto& v : oneShots_) system.setVoiceGain(v.device, gain() * v.gainScale, group);
  return main_ || !oneShots_.empty();
}

}  // namespace ns
