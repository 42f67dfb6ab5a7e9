#pragma once
// Plays key-framed clips by name on its object and children: one clip at a time, each with its own
// play position and speed. Ticked by the AnimationSystem in the animate phase with the game frame time.
// A clip that plays "once" stops at its end (pose at the last key) and rewinds; "loop" and "pingPong"
// play until stopped; "clampForever" holds the last pose and keeps reporting playing.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"

namespace ns {

class ClipPlayer : public Component {
 public:
  Asset<AnimationClip> clip;                ///< the default clip (also played by play() without a name)
  std::vector<Asset<AnimationClip>> clips;  ///< every clip this player knows by name
  bool playAutomatically = true;            ///< plays the default clip when first enabled

  /// Starts the named clip (stopping the others) from its current position; false for an unknown name.
  bool play(const std::string& name);
  /// Plays the default clip.
  bool play();
  /// The named operation "play" (buttons, timed calls): play(name) without the result.
  void playNamed(std::string name) { play(name); }
  /// Stops every clip and rewinds it.
  void stop();
  void stop(std::string_view name);
  bool isPlaying() const;
  bool isPlaying(std::string_view name) const;

  /// Seconds of the named clip (0 for an unknown name).
  float length(std::string_view name);
  /// The play position of the named clip in seconds, and its setter (kept until the clip plays).
  float time(std::string_view name);
  void setTime(std::string_view name, float seconds);
  /// The play position as a fraction of the clip's length (beyond 1 for a looping clip).
  float normalizedTime(std::string_view name);
  void setNormalizedTime(std::string_view name, float fraction);
  /// Playback speed of the named clip (1 by default; 2 plays it in half the time).
  float speed(std::string_view name);
  void setSpeed(std::string_view name, float speed);

  /// One animation step of `dt` seconds of game time (the animation service calls it).
  void tick(float dt);

  void onCreate() override;
  void onEnable() override;

 private:
  friend class AnimationSystem;
  struct ClipState {
    const AnimationClip* clip;
    float time = 0;
    float speed = 1;
    bool playing = false;
  };
  ClipState* state(std::string_view name);
  void refresh();
  void finish(ClipState& s);

  std::vector<ClipState> states_;
  std::size_t knownClips_ = 0;
  int current_ = -1;
  long startedFrame_ = -1;
  ClipBinding binding_;
  std::unordered_set<std::string> reported_;
  bool registered_ = false;
};

}  // namespace ns
