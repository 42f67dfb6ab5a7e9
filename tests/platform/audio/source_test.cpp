// Audio source clocks without a device: play length at pitch, loops, one-shots, time scale, stop, seek.
#include <gtest/gtest.h>

#include <fstream>

#include "AudioTestDir.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneBuilder.h"

namespace {

// A world with the audio system installed on its default output, which opens no device, so only
// the game clock moves the sources. The member order matters: tw must be built before audio, which
// is a reference obtained from its world.
struct AudioWorld {
  AudioWorld() : tw(nstest::audioTestDir()), audio(ns::AudioSystem::install(tw.world)) {}
  ns::Asset<ns::AudioClip> clip(const std::string& path) { return {path, tw.world.assets().load<ns::AudioClip>(path)}; }
  /// A source with `path` on it, not yet playing.
  ns::AudioSource& source(const std::string& path = "half.wav") {
    auto& s = tw.world.createObject("Speaker").addComponent<ns::AudioSource>();
    s.clip = clip(path);
    return s;
  }
  nstest::TestWorld tw;
  ns::AudioSystem& audio;
};

// The clip runs out after length / pitch: at pitch 2 the 0.5 s last 0.25 s. The checks fall 0.05 s
// either side of that end. time() counts seconds of the clip, not of the game, so 0.2 s at pitch 2
// reads 0.4, and it returns to 0 once the clip is over.
TEST(AudioSource, PlaysForTheClipLengthAtItsPitch) {
  struct Case {
    float pitch;
    float seconds;  // 0.5 s clip
  };
  for (const Case c : {Case{1, 0.5f}, Case{2, 0.25f}, Case{0.5f, 1.0f}}) {
    SCOPED_TRACE(c.pitch);
    AudioWorld w;
    auto& s = w.source();
    s.pitch = c.pitch;
    s.play();
    EXPECT_TRUE(s.isPlaying());
    w.tw.seconds(c.seconds - 0.05f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), (c.seconds - 0.05f) * c.pitch, 0.02f);
    w.tw.seconds(0.1f);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
  }
}

TEST(AudioSource, WorksWithoutAnAudioSystem) {
  nstest::TestWorld tw(nstest::audioTestDir());
  ns::registerAudioClipLoader(tw.world.assets());
  auto& s = tw.world.createObject("Speaker").addComponent<ns::AudioSource>();
  s.clip = {"tone.ogg", tw.world.assets().load<ns::AudioClip>("tone.ogg")};
  s.play();
  tw.seconds(0.25f);
  EXPECT_TRUE(s.isPlaying());
  tw.seconds(0.1f);
  EXPECT_FALSE(s.isPlaying());
}

// The position has to be added up step by step. Computed as elapsed time times the current pitch,
// it would be 0.25 * 3 = 0.75 s, and the clip would already be over at the first check.
TEST(AudioSource, PitchChangeMidwayCountsFromThen) {
  AudioWorld w;
  auto& s = w.source();
  s.play();
  w.tw.seconds(0.2f);
  s.pitch = 3;
  w.tw.seconds(0.05f);  // 0.2 + 0.15 = 0.35 s into the clip
  EXPECT_NEAR(s.time(), 0.35f, 0.02f);
  w.tw.seconds(0.1f);  // 0.65 s: over
  EXPECT_FALSE(s.isPlaying());
}

// 1.7 s are three full rounds of 0.5 s and 0.2 s of the fourth. With the loop turned off there,
// 0.3 s remain, so 0.35 s more pass the end.
TEST(AudioSource, LoopKeepsPlayingAndTheTimeWraps) {
  AudioWorld w;
  auto& s = w.source();
  s.loop = true;
  s.play();
  w.tw.seconds(1.7f);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.2f, 0.02f);
  s.loop = false;  // ends at the end of the current round
  w.tw.seconds(0.35f);
  EXPECT_FALSE(s.isPlaying());
}

// One-shots have clocks of their own. Started at 0.1 s, both are still counted at 0.3 s and gone
// at 0.45 s, while the main clip runs on to 0.5 s. isPlaying() covers both kinds; time() and clip
// describe the main clip alone.
TEST(AudioSource, OneShotPlaysOverTheMainClipWithoutTouchingIt) {
  AudioWorld w;
  auto& s = w.source();  // 0.5 s
  s.play();
  w.tw.seconds(0.1f);
  s.playOneShot(w.clip("tone.ogg"), 0.5f);  // 0.3 s, ends at 0.4 s
  s.playOneShot(w.clip("tone.ogg"));
  EXPECT_EQ(s.oneShotCount(), 2);
  EXPECT_EQ(s.clip.path, "half.wav");
  w.tw.seconds(0.2f);
  EXPECT_NEAR(s.time(), 0.3f, 0.02f);
  EXPECT_EQ(s.oneShotCount(), 2);
  w.tw.seconds(0.15f);
  EXPECT_EQ(s.oneShotCount(), 0);
  EXPECT_TRUE(s.isPlaying());
  w.tw.seconds(0.1f);
  EXPECT_FALSE(s.isPlaying());

  // A one-shot alone counts as playing; the main clip's position stays 0.
  s.playOneShot(w.clip("tone.ogg"));
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);
  w.tw.seconds(0.35f);
  EXPECT_FALSE(s.isPlaying());
}

// seconds() steps unscaled time, so two seconds pass here while the position stands still, and the
// source still counts as playing. At half speed, 0.55 s bring it to 0.475 s and the next 0.1 s to
// 0.525 s, past the end.
TEST(AudioSource, TimeScaleZeroFreezesThePlayPosition) {
  AudioWorld w;
  auto& s = w.source();
  s.play();
  w.tw.seconds(0.2f);
  w.tw.world.time().timeScale = 0;
  w.tw.seconds(2);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.2f, 0.02f);
  w.tw.world.time().timeScale = 0.5f;  // the clip advances at half speed: 0.3 s left take 0.6 s
  w.tw.seconds(0.55f);
  EXPECT_TRUE(s.isPlaying());
  w.tw.seconds(0.1f);
  EXPECT_FALSE(s.isPlaying());
}

// stop() ends the one-shots along with the main clip and puts the position back to 0.
TEST(AudioSource, StopSeekAndRestart) {
  AudioWorld w;
  auto& s = w.source();
  s.playOneShot(w.clip("tone.ogg"));
  s.play();
  w.tw.seconds(0.2f);
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);
  EXPECT_EQ(s.oneShotCount(), 0);

  s.setTime(0.4f);  // while stopped: where the next play starts
  EXPECT_NEAR(s.time(), 0.4f, 1e-6f);
  // Starts at 0.4 s, so 0.1 s is left: still playing after 0.05 s, over after 0.15 s. The seek
  // serves this one play.
  s.play();
  w.tw.seconds(0.05f);
  EXPECT_TRUE(s.isPlaying());
  w.tw.seconds(0.1f);
  EXPECT_FALSE(s.isPlaying());

  s.play();  // a new play starts from 0 again
  w.tw.seconds(0.2f);
  s.play();  // restarts a playing clip
  EXPECT_NEAR(s.time(), 0, 1e-6f);
  // The clamp lands just short of the end, not on it, so the source still plays until the next
  // frame carries it over.
  s.setTime(10);  // clamped into the clip
  EXPECT_LT(s.time(), 0.5f);
  EXPECT_TRUE(s.isPlaying());
  w.tw.frames(1);
  EXPECT_FALSE(s.isPlaying());
}

TEST(AudioSource, PauseHoldsTheClock) {
  AudioWorld w;
  auto& s = w.source();
  s.play();
  w.tw.seconds(0.2f);
  s.pause();
  w.tw.seconds(1);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.2f, 0.02f);
  s.unPause();
  w.tw.seconds(0.25f);
  EXPECT_TRUE(s.isPlaying());
  w.tw.seconds(0.1f);
  EXPECT_FALSE(s.isPlaying());
}

// Assigning the field is enough; isPlaying() turns false without a frame in between. The new clip
// starts from 0: had the old 0.1 s carried over, the 0.3 s clip would be over at the first check.
TEST(AudioSource, AnotherClipStopsTheMainClip) {
  AudioWorld w;
  auto& s = w.source();
  s.play();
  w.tw.seconds(0.1f);
  s.clip = w.clip("tone.ogg");
  EXPECT_FALSE(s.isPlaying());
  s.play();
  w.tw.seconds(0.25f);
  EXPECT_TRUE(s.isPlaying());
  w.tw.seconds(0.1f);
  EXPECT_FALSE(s.isPlaying());
}

// A refused play() is not remembered; it is playOnAwake that starts the source on activation. The
// flag is cleared before the source is enabled again, so that enabling alone is seen to start
// nothing.
TEST(AudioSource, EnableDisableAndPlayOnAwake) {
  AudioWorld w;
  auto& obj = w.tw.world.createObject("Speaker");
  obj.setActive(false);
  auto& s = obj.addComponent<ns::AudioSource>();
  s.clip = w.clip("half.wav");
  s.play();  // inactive object: refused
  EXPECT_FALSE(s.isPlaying());
  obj.setActive(true);  // playOnAwake
  EXPECT_TRUE(s.isPlaying());
  s.setEnabled(false);  // disabling stops it
  EXPECT_FALSE(s.isPlaying());
  s.playOnAwake = false;
  s.setEnabled(true);
  EXPECT_FALSE(s.isPlaying());
  s.playOneShot({});  // no clip: nothing
  s.clip = {};
  s.play();
  EXPECT_FALSE(s.isPlaying());
}

// Goes the way a scene takes: build from JSON, take the roots, attach them to the world, which
// triggers playOnAwake. Each temporary stream closes at its semicolon, so the builder reads a
// complete file. A clip that cannot be loaded fails the build and is named in the error, so the
// scene does not come up with a mute source.
TEST(AudioSource, SceneFilesSetClipAndSettings) {
  AudioWorld w;
  const auto file = w.tw.world.assets().root() / "Speaker.json";
  std::ofstream(file) << R"({"objects":[{"name":"Amb","components":[{"type":"AudioSource","clip":"tone.ogg",
      "volume":0.4,"pitch":2,"loop":true,"playOnAwake":true,"mute":true}]}]})";
  ns::SceneBuilder b(w.tw.world, file, "Speaker.json");
  ASSERT_TRUE(b.runAll()) << b.error();
  auto roots = b.takeRoots();
  auto& obj = w.tw.world.attach(std::move(roots.at(0)));
  auto* s = obj.getComponent<ns::AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->volume, 0.4f);
  EXPECT_TRUE(s->mute);
  EXPECT_TRUE(s->isPlaying());  // played on awake, muted
  w.tw.seconds(0.2f);           // 0.4 s of a looping 0.3 s clip at pitch 2
  EXPECT_NEAR(s->time(), 0.1f, 0.02f);

  std::ofstream(file) << R"({"objects":[{"name":"A","components":[{"type":"AudioSource","clip":"nope.ogg"}]}]})";
  ns::SceneBuilder bad(w.tw.world, file, "Speaker.json");
  EXPECT_FALSE(bad.runAll());
  EXPECT_NE(bad.error().find("nope.ogg"), std::string::npos) << bad.error();
}

// Values outside 0 to 1 go to the nearer bound. Exact comparison works because 0, 0.25 and 1 have
// exact float forms.
TEST(AudioSystem, ListenerVolumeIsClamped) {
  AudioWorld w;
  EXPECT_EQ(w.audio.listenerVolume(), 1);
  for (auto [in, out] : {std::pair{-1.0f, 0.0f}, {0.25f, 0.25f}, {3.0f, 1.0f}}) {
    w.audio.setListenerVolume(in);
    EXPECT_EQ(w.audio.listenerVolume(), out);
  }
  EXPECT_EQ(w.audio.backendName(), "silent");
  EXPECT_FALSE(w.audio.hasDevice());
}

}  // namespace
