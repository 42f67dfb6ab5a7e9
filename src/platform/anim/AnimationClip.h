#pragma once
// A key-framed clip of the local transforms of an object's children, loaded from a JSON asset:
//
//   { "name": "Reload", "length": 1.2, "wrapMode": "once",
//     "tracks": [ { "path": "Arm/Hand", "property": "localPosition",
//                   "keys": [[0, 0, 0, 0], [0.6, 0, 0.1, 0], [1.2, 0, 0, 0]] } ],
//     "events": [ { "time": 0.6, "function": "ShellOut", "param": 1 } ] }
//
// "path" is relative to the animated object ("" is the object itself); "property" is localPosition,
// localEulerAngles (degrees) or localScale; each key is [time, x, y, z], times rising. Values between
// keys are linear; before the first key and after the last the end keys hold. "name" defaults to the
// file name without extension, "length" to the last key time, "wrapMode" (once, loop, pingPong,
// clampForever) to once. Events run the named operation on the animated object when play passes them.
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflect.h"

namespace ns {

class GameObject;

enum class WrapMode { Once, Loop, PingPong, ClampForever };
enum class TrackProperty { LocalPosition, LocalEulerAngles, LocalScale };

struct ClipKey {
  float time;
  Vec3 value;
};

struct ClipTrack {
  std::string path;
  TrackProperty property = TrackProperty::LocalPosition;
  std::vector<ClipKey> keys;
  /// The value at `time` (s), linear between keys, held beyond the ends.
  Vec3 sample(float time) const;
};

struct ClipEvent {
  float time;
  std::string function;
  OpArg param;
};

struct AnimationClip {
  std::string name;
  float length = 0;  ///< seconds
  WrapMode wrap = WrapMode::Once;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEvent> events;

  /// The clip time (s) that `time` seconds of play show under `mode` (loops wrap, pingPong turns).
  float wrapTime(float time, WrapMode mode) const;
  /// Reads a clip; throws std::runtime_error naming the element that is wrong ("tracks[2].keys[1]: ...").
  static AnimationClip fromJson(const nlohmann::json& j, const std::string& defaultName);
  /// Loads a clip file; throws std::runtime_error with the reason.
  static std::shared_ptr<const AnimationClip> load(const std::filesystem::path& file);
};

/// A clip's tracks resolved to the animated object's descendants, reused frame after frame.
class ClipBinding {
 public:
  /// Resolves the tracks of `clip` under `root`; the paths that name no object are returned.
  std::vector<std::string> bind(GameObject& root, const AnimationClip& clip);
  const AnimationClip* clip() const { return clip_; }
  /// Writes the clip's pose at clip time `time` (s) onto the bound objects.
  void apply(float time) const;
  /// Asks the memory system early for the list of bound objects `apply` walks. A hint only.
  void prefetchList() const;
  /// Asks early for the bound objects' lines `apply` writes; reads the list, so ask for it first.
  void prefetchObjects() const;

 private:
  const AnimationClip* clip_ = nullptr;
  std::vector<Ref<GameObject>> targets_;  // one per track; absent when the path was not found
};

/// Runs the events of `clip` whose times lie in (from, to] on `obj`.
void fireClipEvents(const AnimationClip& clip, GameObject& obj, float from, float to);

}  // namespace ns
