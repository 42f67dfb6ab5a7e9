/*
 * Holds the one journal that all probes write to, and registers Probe's fields and operations
 * under the names by which data can reach them.
 */
#include "Probe.h"

#include "platform/core/Register.h"

namespace nstest {

// Built on the first call and kept between tests, so entries stay until a test clears them.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

}  // namespace nstest

using nstest::Probe;
NS_REGISTER_COMPONENT(Probe) {
  t.field("label", &Probe::label);
  t.field("target", &Probe::target);
  t.field("peer", &Probe::peer);
  t.field("items", &Probe::items);
  t.field("count", &Probe::count);
  t.field("speed", &Probe::speed);
  t.op("Ping", &Probe::Ping);
  t.op("Say", &Probe::Say);
}
