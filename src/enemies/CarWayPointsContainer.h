#pragma once
// The waypoints of a vehicle's loop. The list is stored with the scene, so a vehicle that starts
// before its container still finds it; when `searchTag` is set, the container's start rebuilds it
// from its descendants with that tag, depth-first in child order (a parent before its children).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class CarWayPointsContainer : public ns::Component {
 public:
  std::string searchTag;                        ///< tag of the waypoint objects; empty: keep the stored list
  std::vector<ns::Ref<ns::GameObject>> actors;  ///< waypoints in loop order

  /// Rebuilds `actors` from the container's descendants tagged `_tag` (the container itself excluded).
  void FindObjectwithTag(const std::string& _tag);
  /// The recursive step: appends each child of `parent` tagged `_tag`, then searches its children.
  void GetChildObject(const ns::Transform& parent, const std::string& _tag);

  void onStart() override;
};
