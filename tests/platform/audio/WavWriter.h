/*
 * Builds a WAV image in memory from a spec, a 44-byte header followed by samples, and saves it to
 * disk. The spec's values run from wavBytes into writeFile; writeWav joins the two, while a test
 * that wants damaged data can alter the bytes between them. The helpers append low byte first, as
 * RIFF requires whatever the host's byte order.
 */
#pragma once
// Writes small PCM WAV files by hand, so tests control every header field.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nstest {

struct WavSpec {
  float seconds = 0.5f;
  int frequency = 22050;
  int channels = 1;
  int bits = 16;           ///< 8 or 16
  float toneHz = 0;        ///< 0: silence
  long claimedBytes = -1;  ///< data size written in the header; -1: the real size
};

inline void put32(std::vector<char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void put16(std::vector<char>& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

// The frame count is rounded, so the defaults give 11025 frames of one 16-bit sample, 22050 data
// bytes. A claimedBytes of 0 or more changes only the two size fields, never the samples written.
inline std::vector<char> wavBytes(const WavSpec& s) {
  const auto frames = static_cast<std::uint32_t>(std::lround(s.seconds * static_cast<float>(s.frequency)));
  const std::uint32_t bytesPerSample = static_cast<std::uint32_t>(s.bits / 8);
  const std::uint32_t dataBytes = frames * bytesPerSample * static_cast<std::uint32_t>(s.channels);
  const std::uint32_t claimed = s.claimedBytes < 0 ? dataBytes : static_cast<std::uint32_t>(s.claimedBytes);
  std::vector<char> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8 leading bytes: 44 header bytes less 8 is 36.
  put32(out, 36 + claimed);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, static_cast<std::uint16_t>(s.channels));
  put32(out, static_cast<std::uint32_t>(s.frequency));
  put32(out, static_cast<std::uint32_t>(s.frequency) * bytesPerSample * static_cast<std::uint32_t>(s.channels));
  put16(out, static_cast<std::uint16_t>(bytesPerSample * static_cast<std::uint32_t>(s.channels)));
  put16(out, static_cast<std::uint16_t>(s.bits));
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, claimed);
  for (std::uint32_t f = 0; f < frames; ++f) {
    const double v = s.toneHz > 0 ? 0.5 * std::sin(2 * M_PI * s.toneHz * f / s.frequency) : 0.0;
    for (int c = 0; c < s.channels; ++c) {
      // 8-bit WAV samples are unsigned with silence at 128, so a half-scale tone spans 64 to 192;
      // 16-bit samples are signed around 0.
      if (s.bits == 8)
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(128 + std::lround(v * 127))));
      else
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))));
    }
  }
  return out;
}

inline void writeFile(const std::filesystem::path& p, const std::vector<char>& bytes) {
  std::filesystem::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the file can be read on return.
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void writeWav(const std::filesystem::path& p, const WavSpec& s) { writeFile(p, wavBytes(s)); }

}  // namespace nstest
