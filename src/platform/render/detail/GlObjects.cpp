/*
 * Creates and frees GL objects by kind, and builds textures and the offscreen frame on top of
 * that. A handle remembers its kind because GL has a separate delete call for each, and id 0 means
 * it owns nothing. These functions change the context's current bindings and do not restore them.
 */
#include "platform/render/detail/GlObjects.h"

#include <epoxy/gl.h>

namespace ns {

GlHandle GlHandle::create(GlKind kind) {
  GlHandle h;
  h.kind_ = kind;
  GLuint id = 0;
  switch (kind) {
    case GlKind::Buffer:
      glGenBuffers(1, &id);
      break;
    case GlKind::VertexArray:
      glGenVertexArrays(1, &id);
      break;
    case GlKind::Texture:
      glGenTextures(1, &id);
      break;
    case GlKind::Framebuffer:
      glGenFramebuffers(1, &id);
      break;
    case GlKind::Renderbuffer:
      glGenRenderbuffers(1, &id);
      break;
  }
  h.id_ = id;
  return h;
}

void GlHandle::reset() {
  if (!id_) return;
  const GLuint id = id_;
  switch (kind_) {
    case GlKind::Buffer:
      glDeleteBuffers(1, &id);
      break;
    case GlKind::VertexArray:
      glDeleteVertexArrays(1, &id);
      break;
    case GlKind::Texture:
      glDeleteTextures(1, &id);
      break;
    case GlKind::Framebuffer:
      glDeleteFramebuffers(1, &id);
      break;
    case GlKind::Renderbuffer:
      glDeleteRenderbuffers(1, &id);
      break;
  }
  // Makes a second reset, or the destructor after one, do nothing.
  id_ = 0;
}

namespace {
GlHandle upload(GLint internal, GLenum format, int width, int height, const std::uint8_t* pixels) {
  GlHandle t = GlHandle::create(GlKind::Texture);
  glBindTexture(GL_TEXTURE_2D, t.id());
  // Rows are tightly packed. With GL's default alignment of 4, a coverage row 5 bytes wide would
  // be read as 8 and the image would skew.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  // GL's default minifying filter wants mipmaps; with level 0 alone the texture would be
  // incomplete and not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}
}  // namespace

GlHandle uploadTexture(int width, int height, const std::uint8_t* rgba) {
  return upload(GL_RGBA8, GL_RGBA, width, height, rgba);
}

GlHandle uploadCoverageTexture(int width, int height, const std::uint8_t* coverage) {
  GlHandle t = upload(GL_R8, GL_RED, width, height, coverage);
  const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  // Works on the texture upload() left bound. The four swizzle enums are consecutive, so i runs
  // through R, G, B and A.
  for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, swizzle[i]);
  return t;
}

void GlFrame::bind(int w, int h) {
  // Assigning new handles frees the old objects, so a resize drops the previous picture and the
  // new storage starts undefined.
  if (!framebuffer || w != width || h != height) {
    framebuffer = GlHandle::create(GlKind::Framebuffer);
    color = GlHandle::create(GlKind::Renderbuffer);
    depth = GlHandle::create(GlKind::Renderbuffer);
    width = w;
    height = h;
    glBindRenderbuffer(GL_RENDERBUFFER, color.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.id());
  }
  // Needed when the size is unchanged and the block above was skipped. The viewport is not set
  // here.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
}

}  // namespace ns
