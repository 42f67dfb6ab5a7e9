#pragma once
// What one drawn frame cost.

namespace ns {

struct FrameStats {
  int cameras = 0;      ///< cameras drawn
  int meshes = 0;       ///< renderers drawn, summed over cameras
  int drawCalls = 0;    ///< scene and overlay draw calls
  long triangles = 0;   ///< scene triangles submitted (before clipping and culling)
  int uiElements = 0;   ///< images and texts drawn
  int blobShadows = 0;  ///< blob shadows drawn, summed over cameras (one draw call a camera)
};

}  // namespace ns
