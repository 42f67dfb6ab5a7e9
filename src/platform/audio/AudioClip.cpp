/*
 * Turns WAV and OGG Vorbis data into 16-bit interleaved samples and refuses input that is too
 * large, too long, cut short or of an unsupported format. load() reads a whole file and passes it
 * to decode(), which picks a decoder by extension and falls back to the leading bytes. Both
 * decoders check the format, bound the length, convert the samples and hand them to the AudioClip
 * constructor, which checks the frame layout once more. Decoding problems are reported through
 * fail(), which puts the source name in the message.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/core/Assets.h"

// The library is linked in compiled form; this include only declares it.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace ns {

namespace {

// Being [[noreturn]], it lets callers go on without an else branch, and lets decode() end on it
// without returning a value.
[[noreturn]] void fail(std::string_view what, const std::string& why) {
  throw std::runtime_error("audio clip '" + std::string(what) + "': " + why);
}

// The limit is counted in frames, not samples, so it doesn't depend on the channel count: 600 s at
// 44100 Hz gives 26460000.
std::size_t maxFrames(int frequency) {
  return static_cast<std::size_t>(AudioClip::kMaxSeconds * static_cast<float>(frequency));
}

// Both decoders call this before they divide by the channel count or size a buffer from it.
void checkFormat(std::string_view what, int channels, int frequency) {
  if (channels < 1 || channels > AudioClip::kMaxChannels)
    fail(what, fmt::format("{} channels (1 to {} are supported)", channels, AudioClip::kMaxChannels));
  if (frequency < 1000 || frequency > 192000) fail(what, fmt::format("unsupported sample rate {} Hz", frequency));
}

std::string lowerExtension(std::string_view what) {
  std::string ext = std::filesystem::path(what).extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// The top byte is widened to unsigned before the shift, since shifting it as an int could reach
// the sign bit. The bytes 24 08 00 00 (hex) give 0x0824, which is 2084.
std::uint32_t readLe32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// SDL accepts a data chunk cut short; a clip that silently lost its end is refused here instead.
void checkWavData(const std::uint8_t* data, std::size_t size, std::string_view what) {
  // Data without a RIFF/WAVE header is passed over here and left for SDL to reject with its own
  // message.
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return;
  std::size_t off = 12;
  while (off + 8 <= size) {
    const std::uint32_t len = readLe32(data + off + 4);
    if (std::memcmp(data + off, "data", 4) == 0) {
      // The loop condition guarantees off + 8 <= size, so this subtraction can't wrap below zero.
      if (len > size - off - 8)
        fail(what, fmt::format("truncated: the data chunk declares {} bytes, {} are present", len, size - off - 8));
      return;
    }
    // Chunks are padded to an even size, so a 5-byte chunk advances by 8 + 5 + 1 = 14. A 16-byte
    // chunk at offset 12 puts the next header at 36.
    off += 8 + static_cast<std::size_t>(len) + (len & 1u);
  }
}

// WAV in any format SDL reads (PCM 8/16/32, float, ADPCM), converted to 16-bit at its own rate.
std::shared_ptr<const AudioClip> decodeWav(const std::uint8_t* data, std::size_t size, std::string_view what) {
  checkWavData(data, size, what);
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_AudioSpec wav{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // The argument 1 makes SDL close the stream itself, on failure too, so it must not be closed
  // again here.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &buf, &len))
    fail(what, std::string("not a readable WAV file: ") + SDL_GetError());
  // Takes ownership at once, because the checks below leave by throwing and the buffer has to go
  // back through SDL_FreeWAV.
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(buf, &SDL_FreeWAV);
  checkFormat(what, wav.channels, wav.freq);
  // Bytes per frame over all channels: 16-bit stereo gives 16 / 8 * 2 = 4.
  const std::size_t frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8u * wav.channels;
  if (frameBytes == 0 || len / frameBytes > maxFrames(wav.freq))
    fail(what, fmt::format("longer than {} s", AudioClip::kMaxSeconds));

  SDL_AudioCVT cvt;
  // Channels and rate are the same on both sides, so only the sample format changes.
  if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels, wav.freq) < 0)
    fail(what, std::string("unsupported sample format: ") + SDL_GetError());
  // SDL converts in place, so the buffer must hold the largest intermediate result. Going from
  // 8-bit to 16-bit, for example, doubles the data.
  std::vector<Uint8> work(static_cast<std::size_t>(len) * std::max(1, cvt.len_mult));
  std::copy(buf, buf + len, work.begin());
  cvt.buf = work.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) fail(what, std::string("conversion failed: ") + SDL_GetError());
  // len_cvt is filled in by the conversion; when none was needed, the loaded length is the result.
  const std::size_t outBytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : len;
  std::vector<std::int16_t> samples(outBytes / sizeof(std::int16_t));
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(std::int16_t));
  if (samples.empty()) fail(what, "no audio data");
  return std::make_shared<AudioClip>(std::move(samples), wav.channels, wav.freq, std::string(what));
}

std::string vorbisError(int code) {
  switch (code) {
    case VORBIS_unexpected_eof:
      return "unexpected end of data";
    case VORBIS_invalid_setup:
      return "invalid setup header";
    case VORBIS_invalid_stream:
      return "invalid stream";
    case VORBIS_missing_capture_pattern:
      return "no Ogg page found";
    case VORBIS_invalid_first_page:
      return "invalid first page";
    case VORBIS_outofmem:
      return "out of memory";
    default:
      return fmt::format("decoder error {}", code);
  }
}

std::shared_ptr<const AudioClip> decodeOgg(const std::uint8_t* data, std::size_t size, std::string_view what) {
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
  if (!v) fail(what, fmt::format("not a readable OGG Vorbis file ({}; truncated or corrupt)", vorbisError(error)));
  std::unique_ptr<stb_vorbis, decltype(&stb_vorbis_close)> owned(v, &stb_vorbis_close);
  const stb_vorbis_info info = stb_vorbis_get_info(v);
  checkFormat(what, info.channels, static_cast<int>(info.sample_rate));
  const std::size_t limit = maxFrames(static_cast<int>(info.sample_rate));
  // Counted per channel, like the limit, and 0 when the last page can't be found. The reservation
  // below is bounded because longer streams are refused first.
  const std::size_t announced = stb_vorbis_stream_length_in_samples(v);
  if (announced > limit) fail(what, fmt::format("longer than {} s", AudioClip::kMaxSeconds));

  const auto ch = static_cast<std::size_t>(info.channels);
  std::vector<std::int16_t> samples;
  samples.reserve(announced * ch);
  std::vector<short> block(4096 * ch);
  for (;;) {
    // The buffer size is passed in shorts, but the result is in frames per channel, hence the
    // multiplication by ch when copying.
    const int got =
        stb_vorbis_get_samples_short_interleaved(v, info.channels, block.data(), static_cast<int>(block.size()));
    if (got <= 0) break;
    samples.insert(samples.end(), block.begin(),
                   block.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(got) * ch));
    // The announced length is only what the stream declares, so the decoded amount is held to the
    // same limit while it grows.
    if (samples.size() / ch > limit) fail(what, fmt::format("longer than {} s", AudioClip::kMaxSeconds));
  }
  // The length comes from the last page; a file cut short has none, or decodes to less than it announces.
  const int late = stb_vorbis_get_error(v);
  if (announced == 0 || late == VORBIS_cant_find_last_page || late == VORBIS_unexpected_eof)
    fail(what,
         fmt::format("truncated: the stream ends without its last page ({} sample frames read)", samples.size() / ch));
  // Allows a shortfall of 10 ms. At 44100 Hz that is 441 frames, so of 100000 announced, 99559
  // decoded are accepted and 99558 refused.
  if (samples.size() / ch + info.sample_rate / 100 < announced)
    fail(what, fmt::format("truncated: {} of {} sample frames decoded", samples.size() / ch, announced));
  return std::make_shared<AudioClip>(std::move(samples), info.channels, static_cast<int>(info.sample_rate),
                                     std::string(what));
}

bool startsWith(const std::uint8_t* data, std::size_t size, std::string_view magic) {
  // The size is compared first because std::equal reads as many bytes as the magic has.
  return size >= magic.size() && std::equal(magic.begin(), magic.end(), data);
}

}  // namespace

AudioClip::AudioClip(std::vector<std::int16_t> samples, int channels, int frequency, std::string name)
    : samples_(std::move(samples)), channels_(channels), frequency_(frequency), name_(std::move(name)) {
  // This check comes before the modulo below, which would divide by zero for 0 channels. Messages
  // use name_ because the parameter has been moved from.
  if (channels_ < 1 || channels_ > kMaxChannels || frequency_ <= 0)
    throw std::invalid_argument("audio clip '" + name_ + "': bad channel count or frequency");
  if (samples_.size() % static_cast<std::size_t>(channels_) != 0)
    throw std::invalid_argument("audio clip '" + name_ + "': sample count is not a whole number of frames");
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& file) {
  const std::string what = file.string();
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // The error_code overload keeps a missing file from throwing a filesystem_error, so it is
  // reported like other failures. The size is checked before memory is allocated for it.
  if (ec) fail(what, "cannot read the file: " + ec.message());
  if (size > kMaxFileBytes) fail(what, fmt::format("file of {} bytes is larger than {} bytes", size, kMaxFileBytes));
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    fail(what, "cannot read the file");
  return decode(bytes.data(), bytes.size(), what);
}

std::shared_ptr<const AudioClip> AudioClip::decode(const std::uint8_t* data, std::size_t size, std::string_view what) {
  if (size == 0) fail(what, "empty file");
  if (size > kMaxFileBytes) fail(what, fmt::format("{} bytes is larger than {} bytes", size, kMaxFileBytes));
  const std::string ext = lowerExtension(what);
  // A known extension decides alone: OGG data named .wav goes to the WAV decoder and fails there.
  // The header is looked at only for other extensions.
  if (ext == ".wav") return decodeWav(data, size, what);
  if (ext == ".ogg") return decodeOgg(data, size, what);
  if (startsWith(data, size, "RIFF")) return decodeWav(data, size, what);
  if (startsWith(data, size, "OggS")) return decodeOgg(data, size, what);
  fail(what, "neither a WAV nor an OGG file");
}

void registerAudioClipLoader(Assets& assets) {
  assets.setLoader<AudioClip>([](const std::filesystem::path& p) { return AudioClip::load(p); });
}

}  // namespace ns
