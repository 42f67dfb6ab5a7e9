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

// A line of a typed text: its bytes in the whole text. A line that wraps keeps the space it wraps
// at, as the font library's wrapped lines do (their width, and so their centring, includes it).
struct LineSpan {
  std::size_t begin = 0, end = 0;
};

int widthOf(TTF_Font* f, const std::string& text) {
  int w = 0, h = 0;
  if (text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

// The lines of `text` wrapped at `wrap` pixels (0: only at line breaks): a line ends at the last
// space up to which, that space included, it fits, as the font library's wrap mostly breaks; a word
// wider than the line stands on a line of its own.
std::vector<LineSpan> wrapLines(TTF_Font* f, const std::string& text, int wrap) {
  std::vector<LineSpan> lines;
  const auto width = [&](std::size_t b, std::size_t e) { return widthOf(f, text.substr(b, e - b)); };
  for (std::size_t para = 0; para <= text.size();) {
    const std::size_t paraEnd = std::min(text.find('\n', para), text.size());
    std::size_t begin = para;
    while (wrap > 0 && begin < paraEnd && width(begin, paraEnd) > wrap) {
      std::size_t fit = std::string::npos;
      for (std::size_t at = text.find(' ', begin); at < paraEnd; at = text.find(' ', at + 1)) {
        if (width(begin, at + 1) > wrap) break;
        fit = at;
      }
      if (fit == std::string::npos) fit = text.find(' ', begin);
      if (fit >= paraEnd) break;
      lines.push_back({begin, fit + 1});
      begin = fit + 1;
    }
    lines.push_back({begin, paraEnd});
    para = paraEnd + 1;
  }
  return lines;
}

// `n` cut back to the start of a UTF-8 character of `s`.
std::size_t characterStart(const std::string& s, std::size_t n) {
  n = std::min(n, s.size());
  while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

struct TextCache::Impl {
  // Text, pixel size, wrap width, alignment, bytes shown (npos: all of an ordinary text).
  using Key = std::tuple<std::string, int, int, TextJustify, std::size_t>;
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

  // What a typed text hides: past `shown` bytes, the rest of its line and every line after it.
  struct Hidden {
    const std::string* whole = nullptr;
    const std::vector<LineSpan>* lines = nullptr;
    std::size_t shown = 0;
  };

  Entry render(TTF_Font* f, const std::string& text, int wrap, TextJustify justify, const Hidden* hidden = nullptr) {
    Entry e;
    TTF_SetFontWrappedAlign(f, justify == TextJustify::Left     ? TTF_WRAPPED_ALIGN_LEFT
                               : justify == TextJustify::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT);
    std::unique_ptr<SDL_Surface, SurfaceFree> s(
        TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap)));
    if (!s || s->w <= 0 || s->h <= 0) return e;
    if (hidden) hide(f, *s, justify, *hidden);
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

  // Clears the hidden glyphs of a typed text drawn line by line: line i fills the rows from i line
  // skips down, placed along the row as the font library places a wrapped line (its width from the
  // same measure, centred with the same rounding).
  static void hide(TTF_Font* f, SDL_Surface& s, TextJustify justify, const Hidden& h) {
    const int skip = std::max(1, TTF_FontLineSkip(f));
    const auto clear = [&s](int x0, int y0, int y1) {
      x0 = std::clamp(x0, 0, s.w);
      y0 = std::clamp(y0, 0, s.h);
      y1 = std::clamp(y1, 0, s.h);
      for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
        std::fill(row + static_cast<std::ptrdiff_t>(x0) * s.format->BytesPerPixel,
                  row + static_cast<std::ptrdiff_t>(s.w) * s.format->BytesPerPixel, std::uint8_t{0});
      }
    };
    if (SDL_MUSTLOCK(&s)) SDL_LockSurface(&s);
    const std::vector<LineSpan>& lines = *h.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LineSpan& line = lines[i];
      const int top = static_cast<int>(i) * skip;
      const int bottom = i + 1 == lines.size() ? s.h : top + skip;
      if (h.shown >= line.end) continue;
      int x = 0;
      if (h.shown > line.begin) {
        const int lineWidth = widthOf(f, h.whole->substr(line.begin, line.end - line.begin));
        const int start = justify == TextJustify::Left     ? 0
                          : justify == TextJustify::Center ? (s.w - lineWidth) / 2
                                                           : s.w - lineWidth;
        x = start + widthOf(f, h.whole->substr(line.begin, h.shown - line.begin));
      }
      clear(x, top, bottom);
    }
    if (SDL_MUSTLOCK(&s)) SDL_UnlockSurface(&s);
  }

  // The cached texture of `key`, drawn by `draw(font)` when missing.
  template <class Draw>
  const TextImage* cached(Key key, Draw&& draw) {
    auto it = texts.find(key);
    if (it == texts.end()) {
      TTF_Font* f = font(std::get<1>(key));
      if (!f) return nullptr;
      it = texts.emplace(std::move(key), draw(f)).first;
      bytes += it->second.bytes();
      ++rendered;
    }
    it->second.lastUsed = frame;
    return it->second.texture ? &it->second.image : nullptr;
  }

  Entry renderTyped(TTF_Font* f, const std::string& whole, std::size_t shown, int wrap, TextJustify justify) {
    const std::vector<LineSpan> lines = wrapLines(f, whole, wrap);
    // The lines broken here are drawn as they are, broken only at their line breaks (the font
    // library's own wrap would measure a line with the break that ends it, and break some again).
    // Each is placed in the block by its own width, so the block's width moves none of them.
    std::string broken;
    for (const LineSpan& line : lines) {
      if (&line != &lines.front()) broken += '\n';
      broken += whole.substr(line.begin, line.end - line.begin);
    }
    if (broken.find_first_not_of('\n') == std::string::npos) return {};
    const Hidden hidden{&whole, &lines, shown};
    return render(f, broken, 0, justify, &hidden);
  }
};

TextCache::TextCache() : impl_(std::make_unique<Impl>()) {}
TextCache::~TextCache() = default;

const TextImage* TextCache::get(const std::string& text, int pixelSize, int wrapWidth, TextJustify justify) {
  if (text.empty()) return nullptr;
  wrapWidth = std::max(0, wrapWidth);
  return impl_->cached({text, std::clamp(pixelSize, 1, kMaxPixelSize), wrapWidth, justify, std::string::npos},
                       [&](TTF_Font* f) { return impl_->render(f, text, wrapWidth, justify); });
}

const TextImage* TextCache::getTyped(const std::string& whole, std::size_t shownBytes, int pixelSize, int wrapWidth,
                                     TextJustify justify) {
  const std::size_t shown = characterStart(whole, shownBytes);
  if (shown == 0 || whole.find_first_not_of(" \n", 0) >= shown) return nullptr;
  wrapWidth = std::max(0, wrapWidth);
  return impl_->cached({whole, std::clamp(pixelSize, 1, kMaxPixelSize), wrapWidth, justify, shown},
                       [&](TTF_Font* f) { return impl_->renderTyped(f, whole, shown, wrapWidth, justify); });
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
