/*
 * Turns clip JSON into tracks and events, samples the tracks at a clip time and writes the results
 * onto scene objects. The readers check the input as they go and report the path of the bad
 * element through fail, so sampling and playback can rely on what fromJson let through.
 * ClipBinding::bind pairs each track with an object once, and apply then samples every track and
 * sets one transform property per track. The binding keeps a bare pointer to the clip, so the clip
 * must outlive it and its tracks must not change while bound.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/JsonRead.h"
#include "platform/core/GameObject.h"
#include "platform/core/Files.h"
#include "platform/core/JsonDocument.h"
#include "platform/core/Log.h"

namespace ns {

using namespace animjson;

namespace {

// The match is exact and case-sensitive. Nothing is returned after fail, here or in wrapNamed, so
// fail must not come back.
TrackProperty propertyNamed(const std::string& name, const std::string& where) {
  if (name == "localPosition") return TrackProperty::LocalPosition;
  if (name == "localEulerAngles") return TrackProperty::LocalEulerAngles;
  if (name == "localScale") return TrackProperty::LocalScale;
  fail(where, "unknown property '" + name + "' (localPosition, localEulerAngles or localScale)");
}

WrapMode wrapNamed(const std::string& name, const std::string& where) {
  if (name == "once") return WrapMode::Once;
  if (name == "loop") return WrapMode::Loop;
  if (name == "pingPong") return WrapMode::PingPong;
  if (name == "clampForever") return WrapMode::ClampForever;
  fail(where, "unknown wrap mode '" + name + "' (once, loop, pingPong or clampForever)");
}

ClipKey readKey(const nlohmann::json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 4) fail(where, "expected [time, x, y, z]");
  ClipKey k{number(j[0], at(where, 0u)), Vec3(0)};
  // Element 0 is the time, so component i comes from element i + 1: [0.6, 0, 0.1, 0] gives time
  // 0.6 and value (0, 0.1, 0).
  for (std::size_t i = 0; i < 3; ++i) k.value[static_cast<int>(i)] = number(j[i + 1], at(where, i + 1));
  return k;
}

ClipTrack readTrack(const nlohmann::json& j, const std::string& where) {
  onlyKeys(j, where, {"path", "property", "keys"});
  ClipTrack t;
  if (auto it = j.find("path"); it != j.end()) t.path = text(*it, at(where, "path"));
  t.property = propertyNamed(text(required(j, where, "property"), at(where, "property")), at(where, "property"));
  const auto& keys = list(required(j, where, "keys"), at(where, "keys"));
  // fromJson takes keys.back() of every track unchecked, so an empty list has to stop here.
  if (keys.empty()) fail(at(where, "keys"), "a track needs at least one key");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ClipKey k = readKey(keys[i], at(at(where, "keys"), i));
    // Equal times are refused as well: 0, 0.6, 0.6 fails at keys[2]. The rising order is what the
    // binary search in sample needs, and it makes the last key the track's latest.
    if (!t.keys.empty() && k.time <= t.keys.back().time)
      fail(at(at(where, "keys"), i), "key times must rise from key to key");
    t.keys.push_back(k);
  }
  return t;
}

ClipEvent readEvent(const nlohmann::json& j, const std::string& where) {
  onlyKeys(j, where, {"time", "function", "param"});
  ClipEvent e{number(required(j, where, "time"), at(where, "time")),
              text(required(j, where, "function"), at(where, "function")),
              {}};
  // Without "param" the event keeps an empty argument. Integers are tested before numbers in
  // general because is_number is true for both; so 1 arrives as an int and 1.0 as a float.
  if (auto it = j.find("param"); it != j.end()) {
    if (it->is_boolean())
      e.param = it->get<bool>();
    else if (it->is_number_integer())
      e.param = it->get<int>();
    else if (it->is_number())
      e.param = it->get<float>();
    else if (it->is_string())
      e.param = it->get<std::string>();
    else
      fail(at(where, "param"), "expected a number, true/false or a text");
  }
  return e;
}

}  // namespace

Vec3 ClipTrack::sample(float time) const {
  // A track built in code may have no keys, and front() and back() need one.
  if (keys.empty()) return Vec3(0);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The two returns above leave a time strictly between the first and last key, so the search
  // finds neither begin() nor end() and the key before it exists. With keys at 0, 0.6 and 1.2,
  // time 0.9 picks b at 1.2 and a at 0.6, a weight of 0.5.
  const auto next =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const ClipKey& k) { return t < k.time; });
  const ClipKey& b = *next;
  const ClipKey& a = *(next - 1);
  return glm::mix(a.value, b.value, (time - a.time) / (b.time - a.time));
}

float AnimationClip::wrapTime(float time, WrapMode mode) const {
  // fmod by zero would give NaN, which would then spread into the sampled pose.
  if (length <= 0) return 0;
  switch (mode) {
    case WrapMode::Loop:
      // Negative times count as 0. A time of exactly one length wraps to 0, so the end pose itself
      // is not shown.
      return std::fmod(std::max(0.0f, time), length);
    case WrapMode::PingPong: {
      // One period is there and back. With length 1.2, time 1.5 is past the turn and maps to 2.4 -
      // 1.5 = 0.9.
      const float t = std::fmod(std::max(0.0f, time), 2 * length);
      return t <= length ? t : 2 * length - t;
    }
    // Once and ClampForever both hold the end pose here.
    default:
      return std::clamp(time, 0.0f, length);
  }
}

AnimationClip AnimationClip::fromJson(const nlohmann::json& j, const std::string& defaultName) {
  onlyKeys(j, "", {"name", "length", "wrapMode", "tracks", "events"});
  AnimationClip c;
  c.name = defaultName;
  if (auto it = j.find("name"); it != j.end()) c.name = text(*it, "name");
  if (auto it = j.find("wrapMode"); it != j.end()) c.wrap = wrapNamed(text(*it, "wrapMode"), "wrapMode");
  const auto& tracks = list(required(j, "", "tracks"), "tracks");
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    c.tracks.push_back(readTrack(tracks[i], at("tracks", i)));
    // The length grows to the latest key of all tracks; with no tracks it stays 0.
    c.length = std::max(c.length, c.tracks.back().keys.back().time);
  }
  // Read after the tracks so that a written length replaces the measured one, whether shorter or
  // longer. Zero is allowed, and wrapTime then answers 0.
  if (auto it = j.find("length"); it != j.end()) {
    c.length = number(*it, "length");
    if (c.length < 0) fail("length", "must not be negative");
  }
  if (auto it = j.find("events"); it != j.end()) {
    const auto& events = list(*it, "events");
    for (std::size_t i = 0; i < events.size(); ++i) c.events.push_back(readEvent(events[i], at("events", i)));
  }
  return c;
}

// The stem is the fallback name: Reload.json gives "Reload" unless the JSON has its own "name".
std::shared_ptr<const AnimationClip> AnimationClip::load(const std::filesystem::path& file) {
  return std::make_shared<const AnimationClip>(fromJson(readFile(file), file.stem().string()));
}

std::vector<std::string> ClipBinding::bind(GameObject& root, const AnimationClip& clip) {
  clip_ = &clip;
  targets_.clear();
  std::vector<std::string> missing;
  for (const ClipTrack& t : clip.tracks) {
    GameObject* target = t.path.empty() ? &root : root.find(t.path);
    if (!target) missing.push_back(t.path);
    // A missing object still takes a slot, because apply pairs targets_[i] with tracks[i] by
    // index. A path used by two tracks is reported twice.
    targets_.emplace_back(target);
  }
  return missing;
}

// Does nothing before bind. Tracks are written in clip order, so if two drive the same property of
// one object, the later one wins.
void ClipBinding::apply(float time) const {
  if (!clip_) return;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    GameObject* target = targets_[i].get();
    if (!target) continue;
    const ClipTrack& track = clip_->tracks[i];
    const Vec3 v = track.sample(time);
    Transform& tr = target->transform();
    switch (track.property) {
      case TrackProperty::LocalPosition:
        tr.setLocalPosition(v);
        break;
      case TrackProperty::LocalEulerAngles:
        tr.setLocalEulerAngles(v);
        break;
      case TrackProperty::LocalScale:
        tr.setLocalScale(v);
        break;
    }
  }
}

// Steps through the list's storage in 64-byte strides by address alone, without reading a Ref; an
// empty list asks for nothing.
void ClipBinding::prefetchList() const {
  const char* p = reinterpret_cast<const char*>(targets_.data());
  for (std::size_t at = 0; at < targets_.size() * sizeof(Ref<GameObject>); at += 64) __builtin_prefetch(p + at);
}

void ClipBinding::prefetchObjects() const {
  for (const Ref<GameObject>& t : targets_) GameObject::prefetchLines(t.get());
}

// The open start lets back-to-back spans share a border: an event at 0.5 runs in (0, 0.5] and not
// again in (0.5, 1]. An event at 0 needs a from below 0. Nothing runs when to is not above from,
// so a span that wraps past the end takes two calls. Events run in list order, not time order.
void fireClipEvents(const AnimationClip& clip, GameObject& obj, float from, float to) {
  for (const ClipEvent& e : clip.events)
    if (e.time > from && e.time <= to) obj.sendMessage(e.function, e.param);
}

namespace animjson {

// Size and nesting depth are bounded by the scene limits, and either failure becomes a
// std::runtime_error carrying the reason.
nlohmann::json readFile(const std::filesystem::path& file) {
  std::string why;
  const auto text = readRegularFile(file, kMaxSceneBytes, why);
  if (!text) throw std::runtime_error("the file " + why);
  auto doc = parseJson(*text, kSceneJsonDepth, why);
  if (!doc) throw std::runtime_error(why);
  // Moved out, since returning *doc plainly would copy the whole tree.
  return std::move(*doc);
}

}  // namespace animjson

}  // namespace ns
