#include "platform/render/RenderSystem.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/detail/GpuCache.h"
#include "platform/render/detail/SceneRenderer.h"
#include "platform/render/detail/UiRenderer.h"
#include "platform/ui/UISystem.h"

namespace ns {
namespace {

// Longest wait for the previous frame (ns): a hung driver costs a stutter, not a frozen game.
constexpr GLuint64 kFrameWaitNs = 1'000'000'000;

}  // namespace

struct RenderSystem::Impl {
  // Declared first so it goes last: the GL objects below are freed while its context lives.
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<TextureCache> textures;
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<UiRenderer> ui;
  // A hidden window draws here: a screenshot reads the frame whatever the hidden surface does,
  // and the frame follows resizes the surface cannot. A shown window draws straight into its back
  // buffer (no frame to keep in memory, no copy to the window each frame); null then.
  std::unique_ptr<GlFrame> frame;
  bool presented = false;  // the frame drawn last has been swapped to the front
  // Set after each drawn frame; the next frame waits on it so at most one frame is queued behind
  // the one being built. A software driver otherwise piles up every frame drawn without a swap.
  GLsync lastFrame = nullptr;
  FrameStats stats;
  int width = 0;
  int height = 0;

  World* lastWorld = nullptr;  // drawn last, to draw again for a screenshot once shown

  void drawFrame(World& world) {
    if (lastFrame) {
      glClientWaitSync(lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
      glDeleteSync(lastFrame);
      lastFrame = nullptr;
    }
    stats = {};
    if (frame)
      frame->bind(width, height);
    else
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    lastWorld = &world;
    presented = false;
    scene->draw(world, width, height, stats, ui->sceneWindow(world, width, height));
    ui->draw(world, width, height, stats);
    lastFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();  // start the frame's work now
  }

  ~Impl() {
    if (window) window->makeCurrent();
    if (lastFrame) glDeleteSync(lastFrame);
    frame.reset();
    ui.reset();
    scene.reset();
    textures.reset();
  }
};

Color FrameImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

std::unique_ptr<RenderSystem> RenderSystem::create(const WindowSettings& settings) {
  auto impl = std::make_unique<Impl>();
  impl->window = std::make_unique<GlWindow>(settings);
  if (!impl->window->ok()) {
    logSystem(LogLevel::Error, "render", impl->window->error());
    return nullptr;
  }
  impl->textures = std::make_unique<TextureCache>();
  impl->scene = std::make_unique<SceneRenderer>(*impl->textures);
  impl->ui = std::make_unique<UiRenderer>(*impl->textures);
  if (settings.hidden) impl->frame = std::make_unique<GlFrame>();
  for (const std::string* err : {&impl->scene->error(), &impl->ui->error()}) {
    if (err->empty()) continue;
    logSystem(LogLevel::Error, "render", "shaders do not build: " + *err);
    return nullptr;
  }
  logSystem(LogLevel::Info, "render",
            std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  impl->width = impl->window->width();
  impl->height = impl->window->height();
  return std::unique_ptr<RenderSystem>(new RenderSystem(std::move(impl)));
}

RenderSystem::RenderSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RenderSystem::~RenderSystem() = default;

GlWindow& RenderSystem::window() { return *impl_->window; }
int RenderSystem::width() const { return impl_->width; }
int RenderSystem::height() const { return impl_->height; }
const FrameStats& RenderSystem::stats() const { return impl_->stats; }

void RenderSystem::updateSize(World& world) {
  impl_->width = std::max(1, impl_->window->width());
  impl_->height = std::max(1, impl_->window->height());
  if (UISystem* ui = world.system<UISystem>())
    ui->setScreenSize(Vec2(static_cast<float>(impl_->width), static_cast<float>(impl_->height)));
}

void RenderSystem::beginFrame(World& world, float) { updateSize(world); }

void RenderSystem::draw(World& world) {
  impl_->window->makeCurrent();
  updateSize(world);
  impl_->drawFrame(world);
}

void RenderSystem::present() {
  impl_->window->makeCurrent();
  if (impl_->frame && impl_->frame->framebuffer) {
    const GlFrame& f = *impl_->frame;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffer.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  impl_->window->present();
  impl_->presented = true;
}

void RenderSystem::finish() const {
  impl_->window->makeCurrent();
  glFinish();
}

FrameImage RenderSystem::readFrame() const {
  impl_->window->makeCurrent();
  FrameImage img;
  if (impl_->frame) {
    const GlFrame& f = *impl_->frame;
    if (!f.framebuffer) return img;
    img.width = f.width;
    img.height = f.height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f.framebuffer.id());
  } else {
    if (!impl_->lastWorld) return img;
    // A swap leaves the back buffer undefined (and the front one cannot be read back everywhere):
    // the world has not moved since, so the same frame is drawn again to be read.
    if (impl_->presented) impl_->drawFrame(*impl_->lastWorld);
    img.width = impl_->width;
    img.height = impl_->height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
  }
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // The window has no use for alpha: a screenshot is opaque.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool RenderSystem::saveScreenshot(const std::filesystem::path& png) const {
  const FrameImage img = readFrame();
  const std::size_t rowBytes = static_cast<std::size_t>(img.width) * 4;
  // PNG rows run from the top.
  std::vector<std::uint8_t> flipped(img.rgba.size());
  for (int y = 0; y < img.height; ++y)
    std::copy_n(img.rgba.begin() + static_cast<std::ptrdiff_t>(y * rowBytes), rowBytes,
                flipped.begin() + static_cast<std::ptrdiff_t>((img.height - 1 - y) * rowBytes));
  if (stbi_write_png(png.c_str(), img.width, img.height, 4, flipped.data(), static_cast<int>(rowBytes)) == 0) {
    logSystem(LogLevel::Error, "render", "cannot write the screenshot " + png.string());
    return false;
  }
  return true;
}

bool drawWorldToPng(World& world, const std::filesystem::path& png, int width, int height) {
  WindowSettings s;
  s.width = width;
  s.height = height;
  s.hidden = true;
  s.vsync = false;
  const auto r = RenderSystem::create(s);
  if (!r) return false;
  r->draw(world);
  return r->saveScreenshot(png);
}

}  // namespace ns
