#pragma once
// The audio service: the global listener volume and the output back end (an SDL mixer device, or a
// silent one for headless runs). Play timing lives in each AudioSource and counts game time, so both
// back ends report the same positions; the device only follows it.
#include <algorithm>
#include <array>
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

/// What a sound is, for its loudness: every source belongs to one group, and each group has one
/// volume that scales all of its sources (a source's own volume only scales within it).
enum class SoundGroup { Effects, Voice, Interface, Music };
constexpr int kSoundGroupCount = 4;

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
  /// A group's volume, 0..1 (clamped); default 1. No source of the group sounds louder than this.
  void setGroupVolume(SoundGroup group, float volume);
  float groupVolume(SoundGroup group) const { return groupVolumes_[static_cast<std::size_t>(group)]; }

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
  /// Starts `clip` at `offset` s (clip time) with `gain` (0..1, before the group and listener volumes).
  AudioVoice startVoice(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop, float pitch, float gain,
                        SoundGroup group);
  void stopVoice(AudioVoice& voice);
  void setVoiceGain(AudioVoice voice, float gain, SoundGroup group);
  void setVoicePaused(AudioVoice voice, bool paused);
  /// The source is brought in line every frame while it has voices.
  void track(AudioSource& source);

 private:
  std::unique_ptr<AudioBackend> backend_;
  float listenerVolume_ = 1;
  std::array<float, kSoundGroupCount> groupVolumes_{1, 1, 1, 1};
  float outputGain(float gain, SoundGroup group) const {
    return std::clamp(gain, 0.0f, 1.0f) * groupVolume(group) * listenerVolume_;
  }
  bool frozen_ = false;  // game time stood still last frame: device voices are paused
  std::vector<Ref<AudioSource>> tracked_;
};

}  // namespace ns
