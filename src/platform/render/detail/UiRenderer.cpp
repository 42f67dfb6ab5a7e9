/*
 * Draws the overlay of a world's canvases as textured, alpha-blended quads over whatever the
 * framebuffer already holds, and works out which part of the screen the scene can still show
 * through. Both jobs share one walk over the active objects of the sorted root canvases, which
 * hands each object's matrix and rectangle to a callback. Images and texts end in the same
 * unit-square draw, with a shader variant chosen by fill kind. That variant has to be made
 * current, and its colour and texture set, before the quad is issued, because the quad writes its
 * uniforms into the current program.
 */
#include "platform/render/detail/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/detail/GpuCache.h"
#include "platform/render/detail/Shaders.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace ns {
namespace {

// An inactive object hides its whole subtree, while a disabled canvas is passed over and the
// search goes on among its children.
void collectRootCanvases(GameObject& obj, std::vector<Canvas*>& out) {
  if (!obj.activeInHierarchy()) return;
  if (Canvas* c = obj.getComponent<Canvas>(); c && c->enabled()) {
    out.push_back(c);
    return;  // canvases inside it draw as part of it
  }
  for (const auto& ch : obj.children()) collectRootCanvases(*ch, out);
}

std::vector<Canvas*> rootCanvases(const World& world) {
  std::vector<Canvas*> out;
  for (const auto& root : world.roots()) collectRootCanvases(*root, out);
  // Canvases with equal sortingOrder keep their hierarchy order, so the later one is drawn over
  // the earlier one.
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

// Every active object of every root canvas, pre-order, with its matrix (own units to pixels) and its
// rectangle, each layout placed against its parent's rectangle on the way.
template <class F>
void forEachPlaced(const World& world, F&& fn) {
  auto visit = [&](auto& self, GameObject& obj, const glm::mat4& parentWorld, const Rect& parentRect,
                   const Rect& canvasRect) -> void {
    if (!obj.activeInHierarchy()) return;
    const RectTransform* rt = obj.getComponent<RectTransform>();
    // An object without a RectTransform takes the whole canvas rectangle, not its parent's, and
    // its children are then laid out against that.
    const Rect rect = rt ? rt->placeIn(parentRect) : canvasRect;
    const glm::mat4 m = parentWorld * obj.transform().localMatrix();
    fn(obj, m, rect);
    for (const auto& ch : obj.children()) self(self, *ch, m, rect, canvasRect);
  };
  for (Canvas* c : rootCanvases(world)) {
    c->apply();
    GameObject& root = c->gameObject();
    const Rect rect = c->rect();
    // A root canvas may sit below ordinary objects; their transforms enter here, once, as the
    // start of the matrix chain.
    const glm::mat4 parent = root.parent() ? root.parent()->transform().localToWorldMatrix() : glm::mat4(1);
    visit(visit, root, parent, rect, rect);
  }
}

// Pixels per own unit of an overlay object: the length of its matrix's x axis.
float pixelScale(const glm::mat4& world) { return std::max(1e-4f, glm::length(Vec2(world[0]))); }

// The box (u0, v0, u1, v1 over the quad, v up) holding every pixel of `sprite` that is not opaque;
// an empty box (u0 > u1) for a fully opaque picture.
Vec4 seeThroughBox(const Sprite& sprite) {
  const int w = sprite.width(), h = sprite.height();
  const auto& px = sprite.pixels();
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[(static_cast<std::size_t>(y) * w + x) * 4 + 3] < 255)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  if (x1 < 0) return {1, 1, 0, 0};
  // Rows run from the top; the quad's v runs up. One pixel of margin for filtering.
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // x1 and y1 are inclusive, so +2 means one past the end plus the margin. In a picture 100 pixels
  // high, see-through rows 10 to 19 give v from (100 - 21) / 100 = 0.79 to (100 - 9) / 100 = 0.91.
  return {static_cast<float>(std::max(0, x0 - 1)) / fw, static_cast<float>(h - std::min(h, y1 + 2)) / fh,
          static_cast<float>(std::min(w, x1 + 2)) / fw, static_cast<float>(h - std::max(0, y0 - 1)) / fh};
}

}  // namespace

// The result is x, y, width and height in pixels, y upward. It is empty when no picture covers the
// screen, and has zero size when a covering picture is fully opaque.
std::optional<Vec4> UiRenderer::sceneWindow(World& world, int width, int height) {
  std::optional<Vec4> window;
  const Vec2 screen(static_cast<float>(width), static_cast<float>(height));
  forEachPlaced(world, [&](const GameObject& obj, const glm::mat4& m, const Rect& rect) {
    const UIImage* img = obj.getComponent<UIImage>();
    // A filled picture may be drawn only in part and a translucent tint shows the scene
    // everywhere, so neither can bound the window.
    if (img && img->enabled() && img->sprite && img->imageType != ImageType::Filled && img->drawColor().a >= 1) {
      auto& [known, box] = seeThrough_[img->sprite.ptr.get()];
      // The map is keyed by address, which a new sprite may reuse after an old one dies; the lock
      // then no longer matches and the box is measured again.
      if (known.lock() != img->sprite.ptr) known = img->sprite.ptr, box = seeThroughBox(*img->sprite.ptr);
      const Vec4 uv = box;
      // Only an upright picture over the whole screen hides the scene around its see-through box.
      const Vec2 lo(m * Vec4(rect.min, 0, 1)), hi(m * Vec4(rect.max(), 0, 1));
      const bool upright = std::abs(m[0].y) < 1e-4f && std::abs(m[1].x) < 1e-4f && m[0].x > 0 && m[1].y > 0;
      if (upright && lo.x <= 0 && lo.y <= 0 && hi.x >= screen.x && hi.y >= screen.y) {
        const Vec2 a = lo + (hi - lo) * Vec2(uv.x, uv.y), b = lo + (hi - lo) * Vec2(uv.z, uv.w);
        // Clipped to the screen: on a 1000 pixel wide screen, a picture from x = -100 to 1100 open
        // over u 0 to 0.5 spans -100 to 500, giving x = 0 and width 500.
        Vec4 open(glm::max(a, Vec2(0)), glm::max(glm::min(b, screen) - glm::max(a, Vec2(0)), Vec2(0)));
        if (window) {  // inside every such picture's box
          const Vec2 l = glm::max(Vec2(*window), Vec2(open));
          // Corners are intersected, then turned back into a size: (0, 0, 500, 600) with (300,
          // 100, 400, 300) leaves (300, 100, 200, 300).
          const Vec2 h = glm::min(Vec2(*window) + Vec2(window->z, window->w), Vec2(open) + Vec2(open.z, open.w));
          open = Vec4(l, glm::max(h - l, Vec2(0)));
        }
        window = open;
      }
    }
  });
  return window;
}

UiRenderer::UiRenderer(TextureCache& textures)
    : textures_(textures), vao_(GlHandle::create(GlKind::VertexArray)), vbo_(GlHandle::create(GlKind::Buffer)) {
  screenSetIn_.fill(-1);
  // The plain kind is built now, so a driver that cannot build the overlay is known at start.
  if (!use(0)) return;
  const std::uint8_t white[4] = {255, 255, 255, 255};
  white_ = uploadTexture(1, 1, white);
  // Two triangles covering the unit square, shared by every quad; only uModel and uRect differ
  // between draws.
  const float corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The vertex array records the buffer bound at this moment, so drawing later needs only the
  // vertex array.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
}

// Builds the variant on first need and tries only once, so a failed build costs nothing in later
// frames; the caller gets nullptr and skips its draw.
GlProgram* UiRenderer::use(int kind) {
  GlProgram& p = programs_[kind];
  if (!p.ok() && !tried_[kind]) {
    tried_[kind] = true;
    // GLSL wants #version ahead of everything else, so the FILL define goes between it and the
    // shared body.
    const std::string fragment =
        "#version 330 core\n#define FILL " + std::to_string(kind) + "\n" + shaders::kUiFragmentBody;
    p = GlProgram(shaders::kUiVertex, fragment.c_str());
    if (kind == 0)
      error_ = p.error();
    else if (!p.ok())  // only filled images go missing
      logSystem(LogLevel::Error, "render", "filled images not drawn: " + p.error());
  }
  if (!p.ok()) return nullptr;
  if (current_ != &p) p.use();
  current_ = &p;
  // Uniforms belong to each program, so every variant needs the screen size itself, once a frame,
  // and only after it has been made current.
  if (screenSetIn_[kind] != frame_) {
    screenSetIn_[kind] = frame_;
    p.set("uScreen", screen_);
    p.set("uTexture", 0);
  }
  return &p;
}

void UiRenderer::quad(const glm::mat4& world, const Vec4& rect, FrameStats& stats) {
  current_->set("uModel", world);
  current_->set("uRect", rect);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  ++stats.drawCalls;
  ++stats.uiElements;
}

void UiRenderer::drawImage(const UIImage& img, const glm::mat4& world, const Rect& rect, FrameStats& stats) {
  const Color c = img.drawColor();
  const bool filled = img.imageType == ImageType::Filled;
  if (c.a <= 0 || (filled && img.fillAmount <= 0)) return;
  const unsigned tex = img.sprite ? textures_.bySprite(img.sprite.ptr) : 0;
  // 0 is a plain picture, 1 a fill along a line, 2 a radial fill; the number becomes FILL in the
  // shader.
  const int kind = !filled ? 0 : img.fillMethod == FillMethod::Radial360 ? 2 : 1;
  GlProgram* p = use(kind);
  if (!p) return;
  p->set("uColor", Vec4(c.r, c.g, c.b, c.a));
  glBindTexture(GL_TEXTURE_2D, tex ? tex : white_.id());
  if (kind) p->set("uFill", img.fillAmount.value());
  if (kind == 1) {
    const bool vertical = img.fillMethod == FillMethod::Vertical;
    // The first two parts pick the axis and the third marks origin 1: a horizontal fill from
    // origin 1 sends (1, 0, 1).
    p->set("uFillLine", Vec3(vertical ? 0 : 1, vertical ? 1 : 0, img.fillOrigin == 1 ? 1 : 0));
  } else if (kind == 2) {
    p->set("uFillOrigin", img.fillOrigin);
    p->set("uClockwise", img.fillClockwise ? 1 : 0);
  }
  quad(world, Vec4(rect.min, rect.size), stats);
}

void UiRenderer::drawText(const UIText& txt, const glm::mat4& world, const Rect& rect, FrameStats& stats) {
  const Color c = txt.drawColor();
  if (c.a <= 0 || txt.text.empty()) return;
  const float scale = pixelScale(world);
  // The alignment counts through a 3 by 3 grid from the top left: 5 gives column 2, row 1, so
  // right and middle. The cast below relies on TextJustify listing left, center, right in that
  // order.
  const int column = static_cast<int>(txt.alignment) % 3, row = static_cast<int>(txt.alignment) / 3;
  const auto justify = static_cast<TextJustify>(column);
  // A width that rounds to 0 pixels turns wrapping off, leaving only the text's own line breaks.
  const int wrap = std::max(0, static_cast<int>(std::lround(rect.size.x * scale)));
  const int px = static_cast<int>(std::lround(static_cast<float>(txt.fontSize) * scale));
  // While the text is a prefix of fullText, it is laid out as the full text with the rest hidden;
  // otherwise it is drawn as ordinary text.
  const bool typed = !txt.fullText.empty() && txt.fullText.starts_with(txt.text);
  const TextImage* image =
      typed ? text_.getTyped(txt.fullText, txt.text.size(), px, wrap, justify) : text_.get(txt.text, px, wrap, justify);
  if (!image) return;
  // The text's block in own units, placed in the rectangle by the alignment.
  const Vec2 size(static_cast<float>(image->width) / scale, static_cast<float>(image->height) / scale);
  const float x = column == 0 ? rect.min.x : column == 1 ? rect.center().x - size.x * 0.5f : rect.max().x - size.x;
  const float y = row == 0 ? rect.max().y - size.y : row == 1 ? rect.center().y - size.y * 0.5f : rect.min.y;
  GlProgram* p = use(0);
  if (!p) return;
  p->set("uColor", Vec4(c.r, c.g, c.b, c.a));
  glBindTexture(GL_TEXTURE_2D, image->texture);
  quad(world, Vec4(x, y, size), stats);
}

void UiRenderer::draw(World& world, int width, int height, FrameStats& stats) {
  ++frame_;
  // Other code may have bound its own program since the last frame, so the first quad must bind
  // again.
  current_ = nullptr;
  if (ok()) {
    glViewport(0, 0, width, height);
    // Without a depth test, draw order alone decides what covers what: children over their parent,
    // later siblings over earlier ones.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    screen_ = Vec2(static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_.id());

    forEachPlaced(world, [&](const GameObject& obj, const glm::mat4& m, const Rect& rect) {
      for (const auto& comp : obj.components()) {
        if (comp->destroyed() || !comp->enabled()) continue;
        if (const auto* img = dynamic_cast<const UIImage*>(comp.get()))
          drawImage(*img, m, rect, stats);
        else if (const auto* txt = dynamic_cast<const UIText*>(comp.get()))
          drawText(*txt, m, rect, stats);
      }
    });
    // Depth testing and culling stay off and the viewport stays as set here, so later passes must
    // set what they need.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }
  // Runs even when nothing could be drawn, and only after the walk, since eviction can free the
  // entries that image pointers refer to.
  text_.endFrame();
}

}  // namespace ns
