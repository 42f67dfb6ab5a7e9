#include "platform/render/detail/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/detail/GlObjects.h"

namespace ns {
namespace {

// Texts unused for this many frames lose their texture.
constexpr long kEvictAfterFrames = 120;
// Past this many bytes of texture, the texts unused longest go first even if recent: a text typed out
// letter by letter or a counting score makes a new texture each frame.
constexpr std::size_t kBudgetBytes = 2u << 20;  // one byte a pixel
constexpr int kMaxPixelSize = 512;

std::filesystem::path findFont(const char* file) {
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                          "/usr/local/share/fonts", "/usr/share/fonts/truetype"}) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(dir) / file;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

struct TextCache::Impl {
  using Key = std::tuple<std::string, int, int, TextJustify>;
  struct Entry {
    GlHandle texture;
    TextImage image;
    long lastUsed = 0;
    std::size_t bytes() const { return static_cast<std::size_t>(image.width) * image.height; }
  };
  bool started = false;
  bool missingLogged = false;
  std::filesystem::path fontFile;
  // One font whose size is set per text drawn: a text whose scale is animated asks for a new pixel
  // size each frame, and a font per size would keep a face and a glyph cache for each.
  std::unique_ptr<TTF_Font, FontCloser> face;
  bool faceTried = false;
  bool sizeLogged = false;
  int faceSize = 0;
  std::map<Key, Entry> texts;
  std::size_t bytes = 0;  // of every cached texture
  long rendered = 0;
  long frame = 0;

  Impl() {
    fontFile = findFont("DejaVuSans.ttf");
    if (fontFile.empty()) return;
    if (TTF_Init() != 0) {
      logSystem(LogLevel::Error, "render",
                std::string("text not drawn: cannot start the font library: ") + TTF_GetError());
      fontFile.clear();
      missingLogged = true;
      return;
    }
    started = true;
  }
  ~Impl() {
    face.reset();
    if (started) TTF_Quit();
  }

  TTF_Font* font(int px) {
    if (fontFile.empty()) {
      if (!missingLogged) logSystem(LogLevel::Error, "render", "text not drawn: no DejaVuSans.ttf in the font folders");
      missingLogged = true;
      return nullptr;
    }
    if (!faceTried) {  // a font that fails to open is not retried every frame
      faceTried = true;
      face.reset(TTF_OpenFont(fontFile.c_str(), px));
      faceSize = px;
      if (!face) {
        logSystem(LogLevel::Error, "render",
                  "text not drawn: cannot open " + fontFile.string() + ": " + TTF_GetError());
        missingLogged = true;
      }
    }
    if (!face) return nullptr;
    if (px != faceSize && TTF_SetFontSize(face.get(), px) != 0) {
      if (!sizeLogged)
        logSystem(LogLevel::Warn, "render", "text not drawn at " + std::to_string(px) + " px: " + TTF_GetError());
      sizeLogged = true;
      faceSize = 0;  // unknown now: set again next time
      return nullptr;
    }
    faceSize = px;
    return face.get();
  }

  Entry render(TTF_Font* f, const std::string& text, int wrap, TextJustify justify) {
    Entry e;
    TTF_SetFontWrappedAlign(f, justify == TextJustify::Left     ? TTF_WRAPPED_ALIGN_LEFT
                               : justify == TextJustify::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT);
    std::unique_ptr<SDL_Surface, SurfaceFree> s(
        TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap)));
    if (!s || s->w <= 0 || s->h <= 0) return e;
    // The glyphs are white: only their coverage is kept, read straight from the surface's alpha
    // (rows of a surface may be padded; the texture wants them packed).
    std::unique_ptr<SDL_Surface, SurfaceFree> own;
    if (s->format->BytesPerPixel != 4 || s->format->Amask == 0) {
      own.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
      if (!own) return e;
    }
    const SDL_Surface& src = own ? *own : *s;
    const Uint32 mask = src.format->Amask;
    const int shift = src.format->Ashift;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(src.w) * src.h);
    for (int y = 0; y < src.h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(src.pixels) +
                                                        static_cast<std::ptrdiff_t>(y) * src.pitch);
      std::uint8_t* out = coverage.data() + static_cast<std::ptrdiff_t>(y) * src.w;
      for (int x = 0; x < src.w; ++x) out[x] = static_cast<std::uint8_t>((row[x] & mask) >> shift);
    }
    e.texture = uploadCoverageTexture(src.w, src.h, coverage.data());
    e.image = {e.texture.id(), src.w, src.h};
    return e;
  }
};

TextCache::TextCache() : impl_(std::make_unique<Impl>()) {}
TextCache::~TextCache() = default;

const TextImage* TextCache::get(const std::string& text, int pixelSize, int wrapWidth, TextJustify justify) {
  if (text.empty()) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  Impl::Key key{text, pixelSize, std::max(0, wrapWidth), justify};
  auto it = impl_->texts.find(key);
  if (it == impl_->texts.end()) {
    TTF_Font* f = impl_->font(pixelSize);
    if (!f) return nullptr;
    it = impl_->texts.emplace(std::move(key), impl_->render(f, text, std::max(0, wrapWidth), justify)).first;
    impl_->bytes += it->second.bytes();
    ++impl_->rendered;
  }
  it->second.lastUsed = impl_->frame;
  return it->second.texture ? &it->second.image : nullptr;
}

void TextCache::endFrame() {
  Impl& m = *impl_;
  const long frame = m.frame++;
  std::erase_if(m.texts, [&](const auto& kv) {
    const bool stale = frame - kv.second.lastUsed >= kEvictAfterFrames;
    if (stale) m.bytes -= kv.second.bytes();
    return stale;
  });
  if (m.bytes <= kBudgetBytes) return;
  // Oldest first; what this frame drew stays whatever it costs.
  std::vector<std::map<Impl::Key, Impl::Entry>::iterator> old;
  for (auto it = m.texts.begin(); it != m.texts.end(); ++it)
    if (it->second.lastUsed != frame) old.push_back(it);
  std::sort(old.begin(), old.end(), [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
  for (auto it : old) {
    if (m.bytes <= kBudgetBytes) break;
    m.bytes -= it->second.bytes();
    m.texts.erase(it);
  }
}

std::size_t TextCache::size() const { return impl_->texts.size(); }
std::size_t TextCache::bytes() const { return impl_->bytes; }
long TextCache::rendered() const { return impl_->rendered; }
std::size_t TextCache::budgetBytes() { return kBudgetBytes; }

}  // namespace ns
