// The SDL mixer back end: one mixer channel per playing voice. Clips are converted once per pitch
// to the device format (resampling stands in for pitch), and voices start at an offset by playing a
// view into the converted buffer.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/detail/AudioBackend.h"
#include "platform/audio/detail/MasterLimiter.h"
#include "platform/core/HandlePool.h"
#include "platform/core/Log.h"

namespace ns {

namespace {

constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;
// Converted clips no voice plays are dropped past this: random pitches make one copy per pitch.
constexpr std::size_t kCacheBytes = 2u << 20;
// The master mix never goes past -1 dBFS; after a loud peak it recovers over 50 ms.
constexpr float kCeiling = 0.891f;
constexpr float kRelease = 0.05f;

bool openMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

struct ChunkDeleter {
  void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }  // views only: frees the header, not the data
};

class MixerBackend : public AudioBackend {
 public:
  MixerBackend() {
    int channels = 0;
    Mix_QuerySpec(&freq_, &format_, &channels);
    channels_ = channels;
    frameBytes_ = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(format_) / 8 * channels_);
    channelCount_ = Mix_AllocateChannels(kInitialChannels);
    driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?";
    limiter_ = std::make_unique<MasterLimiter>(kCeiling, kRelease, freq_);
    if (format_ == AUDIO_S16SYS) Mix_SetPostMix(&MixerBackend::limit, this);
  }
  ~MixerBackend() override {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    voices_ = {};
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  MixerBackend(const MixerBackend&) = delete;
  MixerBackend& operator=(const MixerBackend&) = delete;

  std::string name() const override { return "sdl:" + driver_; }

  // Runs on the mixer's thread, on each mixed buffer; only it touches the limiter.
  static void limit(void* self, Uint8* stream, int bytes) {
    auto& me = *static_cast<MixerBackend*>(self);
    const auto frames = static_cast<std::size_t>(bytes) / me.frameBytes_;
    me.limiter_->process(reinterpret_cast<std::int16_t*>(stream), frames, me.channels_);
  }
  bool hasDevice() const override { return true; }

  AudioVoice start(const std::shared_ptr<const AudioClip>& clip, float offset, bool loop, float pitch,
                   float gain) override {
    pitch = std::clamp(pitch, 0.05f, 4.0f);
    const std::shared_ptr<Buffer> buf = converted(clip, pitch);
    const std::size_t frames = buf->bytes.size() / frameBytes_;
    // Looping voices restart from the clip's beginning, so they play the whole buffer.
    const auto first = loop ? 0 : static_cast<std::size_t>(std::max(0.0f, offset) / pitch * static_cast<float>(freq_));
    if (first >= frames) return {};
    const std::size_t skip = first * frameBytes_;
    std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk(
        Mix_QuickLoad_RAW(buf->bytes.data() + skip, static_cast<Uint32>(buf->bytes.size() - skip)));
    if (!chunk) return {};
    // A voice's slot is its mixer channel: a free slot is a channel no voice holds.
    const Handle h = voices_.add();
    const int ch = static_cast<int>(h.index);
    if ((ch >= channelCount_ && !growChannels(ch + 1)) || Mix_PlayChannel(ch, chunk.get(), loop ? -1 : 0) < 0) {
      voices_.remove(h);
      return {};
    }
    Slot& s = voices_[h.index];
    s.chunk = std::move(chunk);
    s.buffer = buf;
    const AudioVoice v{ch, h.generation};
    setGain(v, gain);
    if (allPaused_) Mix_Pause(ch);
    return v;
  }

  void stop(AudioVoice v) override {
    if (slot(v)) {
      Mix_HaltChannel(v.slot);
      voices_.remove(handleOf(v));
    }
  }
  void setGain(AudioVoice v, float gain) override {
    Slot* s = slot(v);
    if (!s || std::abs(s->gain - gain) < 1e-3f) return;
    s->gain = gain;
    Mix_Volume(v.slot, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  }
  void setPaused(AudioVoice v, bool paused) override {
    Slot* s = slot(v);
    if (!s) return;
    s->pausedSelf = paused;
    if (paused)
      Mix_Pause(v.slot);
    else if (!allPaused_)
      Mix_Resume(v.slot);
  }
  void setAllPaused(bool paused) override {
    if (paused == allPaused_) return;
    allPaused_ = paused;
    for (std::size_t i = 0; i < voices_.slotCount(); ++i) {
      if (!voices_.liveAt(i)) continue;
      if (paused)
        Mix_Pause(static_cast<int>(i));
      else if (!voices_[i].pausedSelf)
        Mix_Resume(static_cast<int>(i));
    }
  }
  void collect() override {
    for (std::size_t i = 0; i < voices_.slotCount(); ++i)
      if (voices_.liveAt(i) && !Mix_Playing(static_cast<int>(i))) voices_.remove(voices_.handleAt(i));
    trimCache();
  }
  std::size_t convertedBytes() const override { return cacheBytes_; }
  int activeVoices() const override {
    int n = 0;
    for (std::size_t i = 0; i < voices_.slotCount(); ++i)
      if (voices_.liveAt(i) && Mix_Playing(static_cast<int>(i))) ++n;
    return n;
  }

 private:
  struct Buffer {
    std::vector<Uint8> bytes;  // device format
  };
  struct Slot {
    std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
    std::shared_ptr<Buffer> buffer;
    float gain = -1;
    bool pausedSelf = false;
  };
  struct CacheEntry {
    std::shared_ptr<const AudioClip> clip;  // keeps the key's address from being reused
    std::shared_ptr<Buffer> buffer;
  };

  static Handle handleOf(AudioVoice v) { return {static_cast<std::uint32_t>(v.slot), v.generation}; }
  Slot* slot(AudioVoice v) { return v.slot < 0 ? nullptr : voices_.get(handleOf(v)); }
  // Doubles the mixer's channels (up to kMaxChannels) until there are at least `need`.
  bool growChannels(int need) {
    int want = std::max(1, channelCount_);
    while (want < need) want *= 2;
    want = std::min(kMaxChannels, want);
    if (want < need) return false;
    channelCount_ = Mix_AllocateChannels(want);
    return channelCount_ >= need;
  }

  std::shared_ptr<Buffer> converted(const std::shared_ptr<const AudioClip>& clip, float pitch) {
    const auto key = std::make_pair(clip.get(), static_cast<int>(std::lround(pitch * 100)));
    if (auto it = cache_.find(key); it != cache_.end()) return it->second.buffer;
    auto buf = std::make_shared<Buffer>();
    const int srcRate = std::max(1, static_cast<int>(std::lround(clip->frequency() * key.second / 100.0)));
    SDL_AudioStream* s = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip->channels()), srcRate, format_,
                                            static_cast<Uint8>(channels_), freq_);
    if (s) {
      const auto& in = clip->samples();
      SDL_AudioStreamPut(s, in.data(), static_cast<int>(in.size() * sizeof(std::int16_t)));
      SDL_AudioStreamFlush(s);
      buf->bytes.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(s)));
      const int got = SDL_AudioStreamGet(s, buf->bytes.data(), static_cast<int>(buf->bytes.size()));
      buf->bytes.resize(static_cast<std::size_t>(std::max(0, got)));
      SDL_FreeAudioStream(s);
    } else {
      logSystem(LogLevel::Warn, "audio",
                fmt::format("cannot convert '{}' for the device: {}", clip->name(), SDL_GetError()));
    }
    cacheBytes_ += buf->bytes.size();
    cache_[key] = {clip, buf};
    return buf;
  }
  // Drops converted buffers no voice plays once the cache is over its budget.
  void trimCache() {
    for (auto it = cache_.begin(); it != cache_.end() && cacheBytes_ > kCacheBytes;) {
      if (it->second.buffer.use_count() == 1) {
        cacheBytes_ -= it->second.buffer->bytes.size();
        it = cache_.erase(it);
      } else {
        ++it;
      }
    }
  }

  int freq_ = 44100;
  Uint16 format_ = AUDIO_S16SYS;
  int channels_ = 2;
  std::size_t frameBytes_ = 4;
  std::string driver_;
  std::unique_ptr<MasterLimiter> limiter_;
  bool allPaused_ = false;
  HandlePool<Slot> voices_;  // index = mixer channel
  int channelCount_ = 0;
  std::map<std::pair<const AudioClip*, int>, CacheEntry> cache_;
  std::size_t cacheBytes_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> makeMixerBackend() {
  if (!openMixer()) {
    logSystem(LogLevel::Warn, "audio",
              fmt::format("cannot open the sound device ({}); trying the dummy driver", SDL_GetError()));
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool ok = openMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!ok) {
      logSystem(LogLevel::Warn, "audio", fmt::format("no audio driver opened ({}); sound is off", SDL_GetError()));
      return nullptr;
    }
  }
  return std::make_unique<MixerBackend>();
}

}  // namespace ns
