#pragma once
// A linked GLSL program with cached uniform locations (GLSL 3.30 core; the same sources compile as GLSL ES 3.00 with
// its header).
#include <string>
#include <unordered_map>

#include "platform/core/Math.h"

namespace ns {

class GlProgram {
 public:
  GlProgram() = default;
  /// Compiles and links; on failure ok() is false and error() holds the driver's log.
  GlProgram(const char* vertexSource, const char* fragmentSource);
  ~GlProgram();
  GlProgram(GlProgram&& o) noexcept;
  GlProgram& operator=(GlProgram&& o) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  bool ok() const { return id_ != 0; }
  const std::string& error() const { return error_; }
  void use() const;
  void set(const char* name, int v);
  void set(const char* name, float v);
  void set(const char* name, const Vec2& v);
  void set(const char* name, const Vec3& v);
  void set(const char* name, const Vec4& v);
  void set(const char* name, const glm::mat4& m);
  void set(const char* name, const glm::mat3& m);
  /// A uniform array of `count` vec4s.
  void setArray(const char* name, const Vec4* values, int count);

 private:
  int location(const char* name);
  unsigned id_ = 0;
  std::string error_;
  std::unordered_map<std::string, int> locations_;
};

}  // namespace ns
