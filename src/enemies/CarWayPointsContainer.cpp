/*
 * Collects waypoints by a recursive walk over the objects below this one. FindObjectwithTag
 * empties the list first; GetChildObject only appends, so calling it directly adds to what is
 * already there.
 */
#include "enemies/CarWayPointsContainer.h"

#include "platform/core/Register.h"
#include "platform/core/Transform.h"

NS_REGISTER_COMPONENT(CarWayPointsContainer) {
  t.field("searchTag", &CarWayPointsContainer::searchTag);
  t.field("actors", &CarWayPointsContainer::actors);
  t.op("FindObjectwithTag", &CarWayPointsContainer::FindObjectwithTag);
}

void CarWayPointsContainer::onStart() {
  if (!searchTag.empty()) FindObjectwithTag(searchTag);
}

void CarWayPointsContainer::FindObjectwithTag(const std::string& _tag) {
  actors.clear();
  GetChildObject(transform(), _tag);
}

void CarWayPointsContainer::GetChildObject(const ns::Transform& parent, const std::string& _tag) {
  for (int i = 0; i < parent.gameObject().childCount(); ++i) {
    ns::GameObject* child = parent.gameObject().child(i);
    if (!child) continue;
    if (child->compareTag(_tag)) actors.emplace_back(*child);
    // Descends whether or not the child matched, so waypoints may sit under untagged grouping
    // objects.
    GetChildObject(child->transform(), _tag);
  }
}
