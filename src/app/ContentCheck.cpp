#include "ContentCheck.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneBuilder.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/store/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

// Counts the error lines logged while it is attached to the default logger.
class ErrorCounter : public spdlog::sinks::base_sink<std::mutex> {
 public:
  int count() const { return count_; }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (msg.level < spdlog::level::err) return;
    // A file's errors come in one message, a line each.
    const std::string_view text(msg.payload.data(), msg.payload.size());
    count_ += 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
  void flush_() override {}

 private:
  int count_ = 0;
};

// Attaches a counter to the default logger for its lifetime.
class CountedErrors {
 public:
  CountedErrors() : counter_(std::make_shared<ErrorCounter>()) {
    spdlog::default_logger()->sinks().push_back(counter_);
  }
  ~CountedErrors() {
    auto& sinks = spdlog::default_logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), counter_), sinks.end());
  }
  CountedErrors(const CountedErrors&) = delete;
  CountedErrors& operator=(const CountedErrors&) = delete;
  int count() const { return counter_->count(); }

 private:
  std::shared_ptr<ErrorCounter> counter_;
};

}  // namespace

int checkContent(const fs::path& assets, std::ostream& out) {
  const CountedErrors errors;
  ns::World world({assets, 1});
  // The services the components of a scene look for as they are made; no profile, window, sound
  // device, network or navigation cache is touched.
  world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::EngineOptions engine;
  engine.offline = true;
  ns::installEngineServices(world, engine);

  int scenes = 0;
  if (world.scenes().loadBuildList()) {
    for (const std::string& name : world.scenes().buildList()) {
      ns::SceneBuilder builder(world, world.scenes().fileOf(name), "scenes/" + name + ".json");
      if (!builder.runAll()) spdlog::error("[scene] {}", builder.error());
      ++scenes;
    }
  }
  const std::vector<std::string> resources = world.resourceNames();
  for (const std::string& name : resources) world.resource(name);  // errors are logged

  const int found = errors.count();
  out << "checked " << scenes << " scenes and " << resources.size() << " resources in " << assets.string() << ": "
      << (found == 0 ? std::string("no errors") : std::to_string(found) + (found == 1 ? " error" : " errors")) << "\n";
  return found == 0 ? 0 : 1;
}
