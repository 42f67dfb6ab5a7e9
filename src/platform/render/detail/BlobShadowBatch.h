#pragma once
// Draws the blob shadows a camera sees, all in one instanced call: one quad a blob, flat on the
// ground, blended, depth-tested without writing depth, each corner pulled towards the eye along its
// view ray so the ground it lies on never wins the depth test (see kBlobVertex). No per-blob
// uniforms or state.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FrameStats.h"
#include "platform/render/detail/GlObjects.h"
#include "platform/render/detail/GlProgram.h"

namespace ns {

class BlobShadow;
class Camera;

class BlobShadowBatch {
 public:
  /// The camera's matrices and fog, as the mesh program takes them.
  struct View {
    glm::mat4 view{1}, proj{1};
    Vec3 fog{0};  ///< density, start, end
    int fogMode = 0;
  };

  /// Needs a current context; the program is built on the first frame that has a blob.
  BlobShadowBatch();
  /// Draws the blobs on layers `cam` draws and inside its view; counts them in `stats`.
  void draw(const std::vector<BlobShadow*>& blobs, const Camera& cam, const View& view, FrameStats& stats);

 private:
  struct Instance {
    float centre[4];  // xyz on the ground, w opacity
    float axes[4];    // the two half extents' world x, z
    float clearance;  // m
  };
  bool ready();

  GlHandle vao_, corners_, instances_;
  GlProgram program_;
  bool tried_ = false;
  std::vector<Instance> batch_;
};

}  // namespace ns
