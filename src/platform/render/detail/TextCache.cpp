#include "platform/render/detail/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/render/detail/GlObjects.h"

namespace ns {
namespace {

// Texts unused for this many frames lose their texture.
constexpr long kEvictAfterFrames = 120;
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
  };
  bool started = false;
  bool missingLogged = false;
  std::filesystem::path fontFile;
  std::map<int, std::unique_ptr<TTF_Font, FontCloser>> fonts;  // per pixel size
  std::map<Key, Entry> texts;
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
    fonts.clear();
    if (started) TTF_Quit();
  }

  TTF_Font* font(int px) {
    if (fontFile.empty()) {
      if (!missingLogged) logSystem(LogLevel::Error, "render", "text not drawn: no DejaVuSans.ttf in the font folders");
      missingLogged = true;
      return nullptr;
    }
    auto it = fonts.find(px);
    if (it != fonts.end()) return it->second.get();
    TTF_Font* f = TTF_OpenFont(fontFile.c_str(), px);
    if (!f && !missingLogged) {
      logSystem(LogLevel::Error, "render", "text not drawn: cannot open " + fontFile.string() + ": " + TTF_GetError());
      missingLogged = true;
    }
    // A failed size is remembered as null so it is not retried every frame.
    return fonts.emplace(px, std::unique_ptr<TTF_Font, FontCloser>(f)).first->second.get();
  }

  Entry render(TTF_Font* f, const std::string& text, int wrap, TextJustify justify) {
    Entry e;
    TTF_SetFontWrappedAlign(f, justify == TextJustify::Left     ? TTF_WRAPPED_ALIGN_LEFT
                               : justify == TextJustify::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT);
    std::unique_ptr<SDL_Surface, SurfaceFree> s(
        TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap)));
    if (!s) return e;
    std::unique_ptr<SDL_Surface, SurfaceFree> rgba(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba || rgba->w <= 0 || rgba->h <= 0) return e;
    // Rows of an SDL surface may be padded; the texture wants them packed.
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
      std::copy(row, row + rgba->w * 4, packed.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    e.texture = uploadTexture(rgba->w, rgba->h, packed.data());
    e.image = {e.texture.id(), rgba->w, rgba->h};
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
  }
  it->second.lastUsed = impl_->frame;
  return it->second.texture ? &it->second.image : nullptr;
}

void TextCache::endFrame() {
  ++impl_->frame;
  const long frame = impl_->frame;
  std::erase_if(impl_->texts, [frame](const auto& kv) { return frame - kv.second.lastUsed > kEvictAfterFrames; });
}

std::size_t TextCache::size() const { return impl_->texts.size(); }

}  // namespace ns
