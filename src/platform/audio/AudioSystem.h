#pragma once
// The audio service: the global listener volume and the output back end (an SDL mixer device, or a
// silent one for headless runs). Play timing lives in each AudioSource and counts game time, so both
// back ends report the same positions; the device only follows it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/System.h"

namespace ns {

class AudioClip;
class AudioSource;
class World;

/// Which output to open.
enum class AudioOutput {
  Device,  ///< the sound device through SDL (default driver, then "dummy"), silent when both fail
  Silent,  ///< no device at all: headless runs and tests
};

/// A voice on the output back end; tests absent once the voice ended or was stopped.
struct AudioVoice {
  int slot = -1;
  std::uint32_t generation = 0;
  explicit operator bool() const { return slot >= 0; }
};

class AudioBackend;

class AudioSystem : public System {
 public:
  explicit AudioSystem(AudioOutput output = AudioOutput::Silent);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// Adds an audio system to `world` and registers the audio clip loader with its assets.
  static AudioSystem& install(World& world, AudioOutput output = AudioOutput::Silent);

  /// Global volume applied to every source, 0 (silent) to 1 (full); clamped.
  void setListenerVolume(float volume);
  float listenerVolume() const { return listenerVolume_; }

  /// "silent", or "sdl:<driver>" for a device.
  std::string backendName() const;
  /// True when sound reaches an SDL audio device (possibly the dummy driver).
  bool hasDevice() const;
  /// Voices the back end is mixing right now (always 0 for the silent back end).
  int deviceVoices() const;
  /// Bytes of clips converted to the device's format and kept for replays: what voices play, plus
  /// at most 2 MB of others (a random pitch per play makes a new copy each time).
  std::size_t deviceCachedBytes() const;

  // Frame phase: brings device voices in line with the sources' clocks and volumes.
  void animate(World& world, float dt) override;

  // Used by AudioSource.
  /// Starts `clip` at `offset` s (clip time) with `gain` (0..1, before the listener volume).
  AudioVoice startVoice(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop, float pitch, float gain);
  void stopVoice(AudioVoice& voice);
  void setVoiceGain(AudioVoice voice, float gain);
  void setVoicePaused(AudioVoice voice, bool paused);
  /// The source is brought in line every frame while it has voices.
  void track(AudioSource& source);

 private:
  std::unique_ptr<AudioBackend> backend_;
  float listenerVolume_ = 1;
  bool frozen_ = false;  // game time stood still last frame: device voices are paused
  std::vector<Ref<AudioSource>> tracked_;
};

}  // namespace ns
