#pragma once
// A soft dark blob on the ground under its object (a zombie, a civilian, a vehicle, a prop). The
// renderer draws every blob of a frame in one instanced call, after the opaque meshes: flat quads
// with a radial falloff, blended over what is drawn, depth-tested as if `clearance` higher so the
// ground under them does not show through. Nothing else casts or receives shadows.
//
// Scene fields: {"type": "BlobShadow", "radius": 0.8, "opacity": 0.5, "clearance": 0.1,
// "followsPose": false}; "enabled": false turns one off. With radius 0 the blob is an ellipse sized
// from the object's footprint. The blob always lies flat, however the object is turned
// (`groundFrame`).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ns {

class BlobShadow : public Component {
 public:
  /// In the object's own units (m at scale 1); 0: an ellipse around the footprint of the renderers
  /// under the object, else a circle of this radius under the object's origin.
  float radius = 0;
  /// Darkness at the centre, 0..1; it falls off smoothly to nothing at the rim.
  float opacity = 0.5f;
  /// m over the object's lowest point that the blob still shows above: a level's own ground
  /// (fields, roads, sidewalks) is drawn up to 10 cm over the collider the zombies walk on, and the
  /// blob stays where it lies on screen whatever this is.
  float clearance = 0.1f;
  /// Measure the footprint again at every draw, so that the blob follows a body whose shape changes
  /// for good (a zombie falling dead); a standing figure keeps its one measure, steady while its
  /// limbs swing.
  bool followsPose = false;

  /// Where the blob lies, in the object's ground frame (below; its own space while it stands upright).
  struct Footprint {
    Vec2 centre{0};       ///< x, z of the blob's middle
    Vec2 halfExtents{0};  ///< along the frame's x and z axes, in the object's units, rim included
    float ground = 0;     ///< y of the lowest point of the renderers: where the object meets the ground
  };
  /// The frame a blob lies in, from the object's local-to-world matrix: that matrix while the object
  /// stands upright (its up axis the world's), else the same place, heading and scale with the tilt
  /// taken out, so a prop lying on its side (a hay bale, a fallen log) has its blob flat on the
  /// ground under it. The heading is the object's forward axis on the ground, or its right axis
  /// turned a quarter when it points straight up or down.
  static glm::mat4 groundFrame(const glm::mat4& objectToWorld);
  /// Measured once, the first time it is asked (at every call with `followsPose`), from the lit
  /// renderers under the object as they stand then: unlit ones (eyes, lamp bulbs, health bars),
  /// billboards and the objects under another blob (riders on a vehicle) are left out. A set
  /// `radius` replaces the measured extent.
  Footprint footprint() const;

 private:
  mutable Footprint measuredFootprint_;
  mutable bool measured_ = false;
};

}  // namespace ns
