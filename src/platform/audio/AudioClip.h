#pragma once
// A sound decoded once to 16-bit interleaved PCM, shared by every source that plays it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class Assets;

class AudioClip {
 public:
  /// Longer sounds and larger files are refused before decoding.
  static constexpr float kMaxSeconds = 600;
  static constexpr std::size_t kMaxFileBytes = 64u << 20;
  static constexpr int kMaxChannels = 8;

  /// `samples` interleaved, `channels` 1..8, `frequency` in Hz; throws std::invalid_argument otherwise.
  AudioClip(std::vector<std::int16_t> samples, int channels, int frequency, std::string name);

  /// Decodes a WAV or OGG Vorbis file; throws std::runtime_error naming the file and what was wrong.
  static std::shared_ptr<const AudioClip> load(const std::filesystem::path& file);
  /// Decodes encoded bytes; `what` names the source in errors, its extension (.wav/.ogg) picks the
  /// decoder (unknown extensions are sniffed from the header). Throws like load.
  static std::shared_ptr<const AudioClip> decode(const std::uint8_t* data, std::size_t size, std::string_view what);

  /// Play length at pitch 1, s.
  float length() const { return static_cast<float>(static_cast<double>(frames()) / frequency_); }
  int channels() const { return channels_; }
  /// Sample frames per second, Hz.
  int frequency() const { return frequency_; }
  /// Sample frames (one sample per channel each).
  std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
  /// Interleaved samples, frames() * channels() of them.
  const std::vector<std::int16_t>& samples() const { return samples_; }
  /// The file or source it came from.
  const std::string& name() const { return name_; }

 private:
  std::vector<std::int16_t> samples_;
  int channels_;
  int frequency_;
  std::string name_;
};

/// Lets fields of type Asset<AudioClip> (and Assets::load<AudioClip>) read WAV and OGG files.
void registerAudioClipLoader(Assets& assets);

}  // namespace ns
