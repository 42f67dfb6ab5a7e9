/*
 * Advances one key-framed clip at a time and poses the object through a binding made for that
 * clip. Calls such as play(name) and setTime() find their clip through state(), which first runs
 * refresh() to match the play states to the clip fields. play() makes the found state current and
 * binds it; tick() then moves its time, applies the pose, fires the events passed and rewinds a
 * finished clip. Pointers into the state list hold only until refresh() next rebuilds it.
 */
#include "platform/anim/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ns {

NS_REGISTER_COMPONENT(ClipPlayer) {
  t.field("clip", &ClipPlayer::clip);
  t.field("clips", &ClipPlayer::clips);
  t.field("playAutomatically", &ClipPlayer::playAutomatically);
  t.op("play", &ClipPlayer::playNamed);
  // The cast picks the overload without arguments; the bare address of an overloaded method would
  // be ambiguous.
  t.op("stop", static_cast<void (ClipPlayer::*)()>(&ClipPlayer::stop));
}

namespace {
// Frame times summed in floats fall a hair short of a whole length; this much counts as the end.
constexpr float kEndSlack = 1e-4f;
}  // namespace

void ClipPlayer::onCreate() { refresh(); }

void ClipPlayer::onEnable() {
  if (!registered_) {
    if (AnimationSystem* s = world().system<AnimationSystem>()) {
      s->add(*this);
    } else if (reported_.insert("#service").second) {
      logWarn("no animation service in this world; clips stand still");
    }
  }
  // Runs at each enable, not just the first, and leaves a clip that is already playing alone.
  if (playAutomatically && clip && !isPlaying()) play();
}

// Keeps one play state per known clip, in the order default clip, then the list; positions survive.
void ClipPlayer::refresh() {
  std::vector<const AnimationClip*> want;
  if (clip) want.push_back(clip.get());
  for (const auto& c : clips)
    if (c && std::find(want.begin(), want.end(), c.get()) == want.end()) want.push_back(c.get());
  // Clips are compared by pointer and in order, so the list is rebuilt only when a clip was added,
  // removed, replaced or moved.
  const bool same = want.size() == states_.size() &&
                    std::equal(want.begin(), want.end(), states_.begin(), [](auto* c, auto& s) { return c == s.clip; });
  if (same) return;
  const AnimationClip* playing = current_ >= 0 ? states_[static_cast<std::size_t>(current_)].clip : nullptr;
  std::vector<ClipState> next;
  for (const AnimationClip* c : want) {
    auto old = std::find_if(states_.begin(), states_.end(), [&](const ClipState& s) { return s.clip == c; });
    next.push_back(old != states_.end() ? *old : ClipState{c});
  }
  states_ = std::move(next);
  // The index is found again by pointer because a rebuild can move the clip. If the clip is gone,
  // the index stays -1, the binding is dropped and tick() does nothing until the next play.
  current_ = -1;
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].clip == playing) current_ = static_cast<int>(i);
  if (current_ < 0) binding_ = {};
}

ClipPlayer::ClipState* ClipPlayer::state(std::string_view name) {
  refresh();
  for (ClipState& s : states_)
    if (s.clip->name == name) return &s;
  // Each unknown name is logged once per player. The same set holds the other one-time warnings
  // under keys that start with '#'.
  if (reported_.insert(std::string(name)).second) logError("no clip named '{}'", name);
  return nullptr;
}

bool ClipPlayer::play(const std::string& name) {
  ClipState* s = state(name);
  if (!s) return false;
  for (ClipState& other : states_)
    if (&other != s) other.playing = false, other.time = 0;
  const int index = static_cast<int>(s - states_.data());
  if (!s->playing) {
    // Only a "once" clip outside its range is rewound, so a position from setTime() survives: with
    // length 2, a time of 0.5 starts at 0.5 and a time of 2 starts at 0.
    if (s->clip->wrap == WrapMode::Once && (s->time >= s->clip->length || s->time < 0)) s->time = 0;
    s->playing = true;
    startedFrame_ = world().frameCount();
  }
  if (index != current_ || binding_.clip() != s->clip) {
    current_ = index;
    for (const std::string& path : binding_.bind(gameObject(), *s->clip))
      if (reported_.insert("#path " + path).second)
        logWarn("clip '{}' animates '{}', which is not under this object", s->clip->name, path);
  }
  return true;
}

bool ClipPlayer::play() {
  refresh();
  if (states_.empty()) {
    if (reported_.insert("#noclip").second) logError("no clip to play");
    return false;
  }
  return play(states_.front().clip->name);
}

void ClipPlayer::stop() {
  for (ClipState& s : states_) s.playing = false, s.time = 0;
}

void ClipPlayer::stop(std::string_view name) {
  if (ClipState* s = state(name)) s->playing = false, s->time = 0;
}

bool ClipPlayer::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const ClipState& s) { return s.playing; });
}

bool ClipPlayer::isPlaying(std::string_view name) const {
  return std::any_of(states_.begin(), states_.end(),
                     [&](const ClipState& s) { return s.playing && s.clip->name == name; });
}

float ClipPlayer::length(std::string_view name) {
  const ClipState* s = state(name);
  return s ? s->clip->length : 0.0f;
}
float ClipPlayer::time(std::string_view name) {
  const ClipState* s = state(name);
  return s ? s->time : 0.0f;
}
void ClipPlayer::setTime(std::string_view name, float seconds) {
  if (ClipState* s = state(name)) s->time = seconds;
}
float ClipPlayer::normalizedTime(std::string_view name) {
  const ClipState* s = state(name);
  return s && s->clip->length > 0 ? s->time / s->clip->length : 0.0f;
}
void ClipPlayer::setNormalizedTime(std::string_view name, float fraction) {
  if (ClipState* s = state(name)) s->time = fraction * s->clip->length;
}
float ClipPlayer::speed(std::string_view name) {
  const ClipState* s = state(name);
  return s ? s->speed : 1.0f;
}
void ClipPlayer::setSpeed(std::string_view name, float value) {
  if (ClipState* s = state(name)) s->speed = value;
}

void ClipPlayer::finish(ClipState& s) {
  s.playing = false;
  s.time = 0;
}

void ClipPlayer::tick(float dt) {
  refresh();
  if (current_ < 0) return;
  ClipState& s = states_[static_cast<std::size_t>(current_)];
  if (!s.playing) return;
  const AnimationClip& c = *s.clip;
  const float before = s.time;
  // A clip started earlier this frame starts its play with the next frame's time.
  if (startedFrame_ != world().frameCount()) s.time += dt * s.speed;
  // Playing backwards ends at 0 instead of at the length. Forwards, a clip of length 1 ends from
  // 0.9999 on, and the pose is then taken at exactly 1.
  const bool ended = c.wrap == WrapMode::Once && (s.speed >= 0 ? s.time >= c.length - kEndSlack : s.time <= 0);
  const float shown = ended ? (s.speed >= 0 ? c.length : 0.0f) : c.wrapTime(s.time, c.wrap);
  binding_.apply(shown);
  if (!c.events.empty() && s.time > before) {
    // A start of -1 puts time 0 strictly inside the range, so an event on the first key belongs to
    // the first step.
    const float from = before <= 0 ? -1.0f : c.wrapTime(before, c.wrap);
    // The step crossed the loop seam. With length 1, going from 0.9 to 1.1 shows 0.1, so events
    // fire from 0.9 to 1 and then from the start to 0.1.
    if (c.wrap == WrapMode::Loop && shown < from) {
      fireClipEvents(c, gameObject(), from, c.length);
      fireClipEvents(c, gameObject(), -1.0f, shown);
    } else {
      fireClipEvents(c, gameObject(), from, std::max(from, shown));
    }
  }
  if (ended) finish(s);
}

}  // namespace ns
