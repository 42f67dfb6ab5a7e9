/*
 * Compiles and links a shader pair into one owned program, and sets its uniforms by name.
 * Construction stops at the first failing step, leaving the driver's log in error_; id_ is taken
 * only from a program that linked. The setters go through location(), which caches lookups, and
 * they write to whichever program is current, so use() must come before them.
 */
#include "platform/render/detail/GlProgram.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <utility>

namespace ns {

namespace {
GLuint compile(GLenum kind, const char* src, std::string& error) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // A longer log is cut to fit, and GL still ends it with a null.
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::GlProgram(const char* vs, const char* fs) {
  const GLuint v = compile(GL_VERTEX_SHADER, vs, error_);
  if (!v) return;
  const GLuint f = compile(GL_FRAGMENT_SHADER, fs, error_);
  if (!f) {
    glDeleteShader(v);
    return;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it once the program is gone. This also
  // covers the failed link below.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error_ = std::string("link: ") + log;
    glDeleteProgram(p);
    return;
  }
  id_ = p;
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

// The source's id becomes 0, so its destructor does not delete the program that moved here.
GlProgram::GlProgram(GlProgram&& o) noexcept
    : id_(std::exchange(o.id_, 0)), error_(std::move(o.error_)), locations_(std::move(o.locations_)) {}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
  if (this != &o) {
    if (id_) glDeleteProgram(id_);
    id_ = std::exchange(o.id_, 0);
    error_ = std::move(o.error_);
    // Locations belong to one linked program, so the cache must travel with the id.
    locations_ = std::move(o.locations_);
  }
  return *this;
}

void GlProgram::use() const { glUseProgram(id_); }

int GlProgram::location(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  // A name the linked program does not use gives -1, which is cached as well. GL silently ignores
  // writes to -1, so a misspelt uniform shows no error.
  const int loc = glGetUniformLocation(id_, name);
  locations_.emplace(name, loc);
  return loc;
}

void GlProgram::set(const char* n, int v) { glUniform1i(location(n), v); }
void GlProgram::set(const char* n, float v) { glUniform1f(location(n), v); }
void GlProgram::set(const char* n, const Vec2& v) { glUniform2fv(location(n), 1, glm::value_ptr(v)); }
void GlProgram::set(const char* n, const Vec3& v) { glUniform3fv(location(n), 1, glm::value_ptr(v)); }
void GlProgram::set(const char* n, const Vec4& v) { glUniform4fv(location(n), 1, glm::value_ptr(v)); }
void GlProgram::set(const char* n, const glm::mat4& m) {
  // GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
  glUniformMatrix4fv(location(n), 1, GL_FALSE, glm::value_ptr(m));
}
void GlProgram::set(const char* n, const glm::mat3& m) {
  glUniformMatrix3fv(location(n), 1, GL_FALSE, glm::value_ptr(m));
}

void GlProgram::setArray(const char* n, const Vec4* v, int count) {
  // The guard keeps v[0] from being read when there are no elements.
  if (count > 0) glUniform4fv(location(n), count, glm::value_ptr(v[0]));
}

}  // namespace ns
