// Decoding WAV and OGG clips, and the errors for files that cannot be played.
#include <gtest/gtest.h>

#include "AudioTestDir.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"

namespace {

using nstest::WavSpec;

// Each case compares the clip with the format its file was made with. The length has a tolerance
// because a file holds whole frames: 0.25 s at 11025 Hz is 2756.25 frames, stored as 2756.
TEST(AudioClip, DecodesWavAndOggToPcmWithTheirFormat) {
  const auto dir = nstest::audioTestDir();
  nstest::writeWav(dir / "u8.wav", {.seconds = 0.25f, .frequency = 11025, .channels = 2, .bits = 8, .toneHz = 300});
  struct Case {
    const char* file;
    float length;
    int channels, frequency;
  };
  const Case cases[] = {{"half.wav", 0.5f, 1, 22050},
                        {"tone.wav", 0.5f, 2, 44100},
                        {"u8.wav", 0.25f, 2, 11025},
                        {"tone.ogg", 0.3f, 1, 22050}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto clip = ns::AudioClip::load(dir / c.file);
    EXPECT_NEAR(clip->length(), c.length, 0.002f);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.frequency);
    // A frame holds one sample per channel, so a stereo clip has twice as many samples as frames.
    EXPECT_EQ(clip->samples().size(), clip->frames() * static_cast<std::size_t>(c.channels));
  }
  // 8-bit samples are widened to 16 bits: a half-scale tone peaks near half of full scale.
  const auto u8 = ns::AudioClip::load(dir / "u8.wav");
  const auto peak = *std::max_element(u8->samples().begin(), u8->samples().end());
  // The highest 8-bit value is 192, which is 64 above the midpoint; times 256 that is 16384,
  // inside the tolerance. Samples left unscaled would peak near 64.
  EXPECT_NEAR(peak, 16256, 400);
  const auto ogg = ns::AudioClip::load(dir / "tone.ogg");
  EXPECT_GT(*std::max_element(ogg->samples().begin(), ogg->samples().end()), 10000);  // sox writes a full-scale sine
}

// A file that cannot be opened gives an empty vector, so callers that cut pieces out of the result
// need the file to exist.
std::vector<char> readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each broken file fails at a different stage, and the message must give both the file's name and
// that stage's reason. The files are written first, then each is loaded directly, which throws,
// and through the asset store, which returns null.
TEST(AudioClip, UnplayableFilesGiveAnErrorNamingTheFile) {
  const auto dir = nstest::audioTestDir();
  auto ogg = readAll(dir / "tone.ogg");
  auto wav = nstest::wavBytes({});
  nstest::writeFile(dir / "garbage.wav", std::vector<char>(200, 'x'));
  nstest::writeFile(dir / "garbage.ogg", std::vector<char>(200, 'x'));
  nstest::writeFile(dir / "empty.wav", {});
  // 30 bytes end inside the 44-byte header, so there is no format to read.
  nstest::writeFile(dir / "cut.wav", std::vector<char>(wav.begin(), wav.begin() + 30));
  // Nine tenths of the file keeps the headers whole and loses the end of the stream, which must be
  // told apart from a file that never opens.
  nstest::writeFile(dir / "cut.ogg",
                    std::vector<char>(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() * 9 / 10)));
  nstest::writeFile(dir / "header.ogg", std::vector<char>(ogg.begin(), ogg.begin() + 60));
  nstest::writeFile(dir / "noise.mp3", std::vector<char>(300, 'y'));
  // One second past the limit; the low rate and 8 bits keep the file near 601 kB.
  nstest::writeWav(dir / "long.wav", {.seconds = 601, .frequency = 1000, .bits = 8});
  // The header promises 1048576 data bytes where 22050 follow.
  nstest::writeWav(dir / "shortdata.wav", {.seconds = 0.5f, .claimedBytes = 1 << 20});
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {{"garbage.wav", "not a readable WAV"},
                        {"garbage.ogg", "not a readable OGG"},
                        {"empty.wav", "empty file"},
                        {"cut.wav", "not a readable WAV"},
                        {"cut.ogg", "truncated"},
                        {"header.ogg", "not a readable OGG"},
                        {"noise.mp3", "neither a WAV nor an OGG"},
                        {"long.wav", "longer than 600 s"},
                        {"shortdata.wav", "truncated"},
                        {"missing.ogg", "cannot read"}};
  ns::World world({dir});
  ns::registerAudioClipLoader(world.assets());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      ns::AudioClip::load(dir / c.file);
      // Reached only if nothing was thrown. An exception of another type than runtime_error
      // escapes the catch and fails the test.
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(world.assets().tryLoad<ns::AudioClip>(c.file), nullptr);  // logged, no throw
  }
}

// No loader is registered by hand here, so the load works only if install did it. Equal pointers
// show that the second load came from the cache.
TEST(AudioClip, InstallRegistersTheLoaderForAssetFields) {
  const auto dir = nstest::audioTestDir();
  ns::World world({dir});
  ns::AudioSystem::install(world);
  const auto a = world.assets().load<ns::AudioClip>("tone.ogg");
  EXPECT_EQ(a, world.assets().load<ns::AudioClip>("tone.ogg"));  // decoded once
  EXPECT_NEAR(a->length(), 0.3f, 0.002f);
}

}  // namespace

namespace {

// Looks only at the folder itself, not at subfolders, and skips other extensions. The count keeps
// the test from passing when no sound was found.
TEST(AudioClip, EveryGameSoundDecodes) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(nstest::gameAssets() / "sounds")) {
    if (e.path().extension() != ".ogg" && e.path().extension() != ".wav") continue;
    SCOPED_TRACE(e.path().filename().string());
    const auto clip = ns::AudioClip::load(e.path());
    EXPECT_GT(clip->length(), 0.01f);
    EXPECT_LT(clip->length(), 120.0f);
    ++n;
  }
  EXPECT_GT(n, 0);
}

}  // namespace
