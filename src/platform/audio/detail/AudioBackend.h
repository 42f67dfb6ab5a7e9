#pragma once
// Internal to the audio service: what an output back end does. Voices are handles into the back
// end's own table; a stale handle is ignored.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"

namespace ns {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;
  virtual bool hasDevice() const = 0;
  /// `gain` already includes the listener volume.
  virtual AudioVoice start(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop, float pitch,
                           float gain) = 0;
  virtual void stop(AudioVoice voice) = 0;
  virtual void setGain(AudioVoice voice, float gain) = 0;
  virtual void setPaused(AudioVoice voice, bool paused) = 0;
  /// Holds (or releases) every voice at once, while game time stands still.
  virtual void setAllPaused(bool paused) = 0;
  /// Frees voices that finished on their own.
  virtual void collect() = 0;
  virtual int activeVoices() const = 0;
  /// Bytes of clips converted for the device and kept for replays, playing or not.
  virtual std::size_t convertedBytes() const = 0;
};

/// No output; every call is accepted and does nothing.
std::unique_ptr<AudioBackend> makeSilentBackend();
/// The SDL mixer on the default driver, then the "dummy" driver; nullptr (logged) when both fail.
std::unique_ptr<AudioBackend> makeMixerBackend();

}  // namespace ns
