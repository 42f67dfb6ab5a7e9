#pragma once
// A per-test assets folder with generated WAV files and the OGG fixture copied in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "WavWriter.h"
#include "support/TestWorld.h"

namespace nstest {

inline std::filesystem::path audioTestDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const auto dir = std::filesystem::temp_directory_path() / ("ns_audio_" + std::to_string(getpid())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(fixtures() / "audio" / "tone.ogg", dir / "tone.ogg");
  writeWav(dir / "half.wav", {});  // 0.5 s of silence
  writeWav(dir / "tone.wav", {.seconds = 0.5f, .frequency = 44100, .channels = 2, .toneHz = 440});
  return dir;
}

}  // namespace nstest
