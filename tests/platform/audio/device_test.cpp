// The SDL mixer back end: on the "dummy" driver voices follow the sources' clocks; on the "disk"
// driver the mixed output is written to a file, which shows the listener volume reaching the device.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "AudioTestDir.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "support/TestWorld.h"

namespace {

struct DeviceWorld {
  DeviceWorld() : tw(nstest::audioTestDir()), audio(ns::AudioSystem::install(tw.world, ns::AudioOutput::Device)) {}
  ns::AudioSource& source(const std::string& path) {
    auto& s = tw.world.createObject("Speaker").addComponent<ns::AudioSource>();
    s.clip = clip(path);
    return s;
  }
  ns::Asset<ns::AudioClip> clip(const std::string& path) { return {path, tw.world.assets().load<ns::AudioClip>(path)}; }
  nstest::TestWorld tw;
  ns::AudioSystem& audio;
};

TEST(AudioDevice, VoicesFollowTheSourceClocks) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DeviceWorld w;
  ASSERT_TRUE(w.audio.hasDevice());
  EXPECT_EQ(w.audio.backendName(), "sdl:dummy");
  auto& s = w.source("tone.wav");
  s.play();
  s.playOneShot(w.clip("tone.ogg"));
  EXPECT_EQ(w.audio.deviceVoices(), 2);
  // Headless frames run faster than real time; the game clock ends the voices, not the device.
  w.tw.seconds(0.35f);
  EXPECT_EQ(w.audio.deviceVoices(), 1);
  w.tw.seconds(0.2f);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(w.audio.deviceVoices(), 0);

  s.loop = true;
  s.play();
  w.tw.seconds(2);
  EXPECT_EQ(w.audio.deviceVoices(), 1);
  s.stop();
  EXPECT_EQ(w.audio.deviceVoices(), 0);

  // More voices than the mixer starts with.
  for (int i = 0; i < 40; ++i) s.playOneShot(w.clip("tone.wav"));
  EXPECT_EQ(w.audio.deviceVoices(), 40);
  w.tw.world.destroy(s.gameObject());
  w.tw.frames(2);
  EXPECT_EQ(w.audio.deviceVoices(), 0);
}

// A voice's handle goes stale when it is stopped; the voice that takes its channel next is not
// reachable through the old handle.
TEST(AudioDevice, AStoppedVoicesHandleDoesNotReachTheVoiceOnItsChannel) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DeviceWorld w;
  ASSERT_TRUE(w.audio.hasDevice());
  const auto clip = w.clip("tone.wav");
  ns::AudioVoice first = w.audio.startVoice(clip.ptr, 0, true, 1, 1, ns::SoundGroup::Effects);
  ASSERT_TRUE(first);
  ns::AudioVoice stale = first;
  w.audio.stopVoice(first);
  ns::AudioVoice second = w.audio.startVoice(clip.ptr, 0, true, 1, 1, ns::SoundGroup::Effects);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.slot, stale.slot) << "the freed channel is taken again";
  w.audio.stopVoice(stale);
  EXPECT_EQ(w.audio.deviceVoices(), 1) << "the old handle stopped nothing";
  w.audio.stopVoice(second);
  EXPECT_EQ(w.audio.deviceVoices(), 0);
}

// A random pitch per shot converts the clip anew each time; copies no voice plays are dropped past
// the budget instead of piling up over a mission.
TEST(AudioDevice, ClipsConvertedAtManyPitchesStayUnderTheBudget) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DeviceWorld w;
  ASSERT_TRUE(w.audio.hasDevice());
  auto& s = w.source("tone.wav");
  const auto tone = w.clip("tone.wav");
  for (int i = 0; i < 150; ++i) {  // about 12 MB of copies in all
    s.pitch = 0.5f + 0.01f * static_cast<float>(i);
    s.playOneShot(tone);
    w.tw.frames(1);
  }
  w.tw.seconds(2);
  EXPECT_EQ(w.audio.deviceVoices(), 0);
  EXPECT_LE(w.audio.deviceCachedBytes(), std::size_t{2} << 20);
  EXPECT_GT(w.audio.deviceCachedBytes(), 0u) << "recent copies stay for replays";
}

// Mean absolute sample value of 16-bit samples in [from, end) of a file.
double loudness(const std::filesystem::path& file, std::size_t from) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = from & ~std::size_t{1}; i + 1 < bytes.size(); i += 2, ++n) {
    std::int16_t v;
    std::memcpy(&v, &bytes[i], 2);
    sum += std::abs(static_cast<double>(v));
  }
  return n ? sum / static_cast<double>(n) : -1;
}

// Every sample of a file of 16-bit samples from byte `from` on: the loudest, and how many sit at
// full scale.
std::pair<int, int> peakAndClipped(const std::filesystem::path& file, std::size_t from) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  int peak = 0, clipped = 0;
  for (std::size_t i = from & ~std::size_t{1}; i + 1 < bytes.size(); i += 2) {
    std::int16_t v;
    std::memcpy(&v, &bytes[i], 2);
    peak = std::max(peak, std::abs(static_cast<int>(v)));
    clipped += v == 32767 || v == -32768;
  }
  return {peak, clipped};
}

// The shipped gunshots, each and all four at once over a loud tone: the master mix stays under
// -1 dBFS (29197 of 32768) and never sits at full scale.
TEST(AudioDevice, GunshotsMixUnderOneDecibelBelowFullScale) {
  const auto out = std::filesystem::temp_directory_path() / ("ns_audio_shots_" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  {
    nstest::TestWorld tw(nstest::gameAssets());
    ns::AudioSystem& audio = ns::AudioSystem::install(tw.world, ns::AudioOutput::Device);
    ASSERT_EQ(audio.backendName(), "sdl:disk");
    auto& s = tw.world.createObject("Rifle").addComponent<ns::AudioSource>();
    for (const char* shot :
         {"sounds/shot_sniper1.ogg", "sounds/shot_sniper2.ogg", "sounds/shot_sniper3.ogg", "sounds/shot_sniper4.ogg"})
      s.playOneShot({shot, tw.world.assets().load<ns::AudioClip>(shot)});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto [peak, clipped] = peakAndClipped(out, 0);
    EXPECT_GT(peak, 8000) << "the shots were heard";
    EXPECT_LE(peak, 29197);
    EXPECT_EQ(clipped, 0);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::filesystem::remove(out);
}

// A source's group volume bounds it: a source that sets its own volume to 1 (as the rifle does on
// ready and reload) stays at its group's level, another group's volume does not touch it, and the
// listener volume silences everything.
TEST(AudioDevice, GroupAndListenerVolumesReachTheMixedOutput) {
  const auto out = std::filesystem::temp_directory_path() / ("ns_audio_disk_" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  {
    DeviceWorld w;
    ASSERT_EQ(w.audio.backendName(), "sdl:disk");
    auto& s = w.source("tone.wav");
    s.loop = true;
    s.play();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double full = loudness(out, std::filesystem::file_size(out) / 2);
    EXPECT_GT(full, 3000);  // a half-scale sine averages about 10400
    // The loudness of what is mixed from the next frame on.
    const auto next = [&] {
      w.tw.frames(1);
      const auto start = std::filesystem::file_size(out) + 8192;  // past what was already queued
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_GT(std::filesystem::file_size(out), start);
      return loudness(out, start);
    };

    w.audio.setGroupVolume(ns::SoundGroup::Voice, 0);
    w.audio.setGroupVolume(ns::SoundGroup::Effects, 0.25f);
    s.volume = 1;
    EXPECT_NEAR(next() / full, 0.25, 0.06);
    w.audio.setGroupVolume(ns::SoundGroup::Music, 7);
    EXPECT_FLOAT_EQ(w.audio.groupVolume(ns::SoundGroup::Music), 1) << "clamped";

    w.audio.setListenerVolume(0);
    EXPECT_EQ(next(), 0);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::filesystem::remove(out);
}

}  // namespace
