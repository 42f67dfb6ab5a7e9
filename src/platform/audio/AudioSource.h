#pragma once
// A component that plays audio clips. Its clock counts game time times pitch, with or without a
// device: isPlaying() holds until the clip's length has elapsed at its pitch, and time() is the play
// position in the clip. With an AudioSystem in the world the device follows this clock.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"

namespace ns {

class AudioSource : public Component {
 public:
  Asset<AudioClip> clip;    ///< the main clip; assigning another one stops the main clip
  float volume = 1;         ///< 0..1
  float pitch = 1;          ///< play speed; 2 plays twice as fast (and half as long); below 0 counts as 0
  bool loop = false;        ///< the main clip starts over at its end
  bool playOnAwake = true;  ///< plays the main clip whenever the component becomes enabled
  bool mute = false;        ///< silent, the clock still runs
  /// Whose volume scales this source ("Effects", "Voice", "Interface", "Music" in scene files).
  SoundGroup group = SoundGroup::Effects;

  /// Plays the main clip from the start, or from a position set while stopped; a playing or paused
  /// main clip restarts. Only an enabled source on an active object plays.
  void play();
  /// Plays `oneShot` once on top of whatever plays; does not touch the main clip.
  void playOneShot(const Asset<AudioClip>& oneShot, float volumeScale = 1);
  /// Stops the main clip and every one-shot; the position goes back to 0.
  void stop();
  /// Holds the clock (main clip and one-shots) where it stands; unPause() continues.
  void pause();
  void unPause();

  /// True while the main clip or a one-shot plays (false while paused).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  /// Play position in the main clip, s (wraps when looping; 0 when stopped).
  float time() const;
  /// Moves the play position (clamped to the clip); while stopped it is where the next play() starts.
  void setTime(float seconds);
  /// One-shots still sounding.
  int oneShotCount() const;

  void onEnable() override;
  void onDisable() override;

  /// Advances the clock to the world's game time and lets the device follow (the AudioSystem calls it).
  /// False once nothing plays.
  bool syncDevice(AudioSystem& system);

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    float position = 0;  // s, in clip time
    float gainScale = 1;
    AudioVoice device;
  };
  void advance() const;
  float now() const;
  float effectivePitch() const { return pitch > 0 ? pitch : 0; }
  float gain() const { return mute ? 0 : std::clamp(volume, 0.0f, 1.0f); }
  AudioSystem* audio() const;
  void startMain(float offset);
  void stopDevice(Voice& v);

  void end(Voice& v) const;

  mutable std::optional<Voice> main_;
  mutable std::vector<Voice> oneShots_;
  mutable float lastSync_ = 0;             // game time the clock was last advanced to
  mutable std::vector<AudioVoice> ended_;  // device voices whose clock ran out, stopped at the next sync
  std::optional<float> seek_;
  bool paused_ = false;
  bool warnedNoClip_ = false;
};

}  // namespace ns
