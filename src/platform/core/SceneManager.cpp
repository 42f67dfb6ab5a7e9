/*
 * Swaps the world's scene for one built from a JSON file, in one go or over several frames. A
 * plain load only notes a name, which applyPending later builds and switches to; loadAsync creates
 * a builder that advanceAsync feeds with slices of building and then preparation, until
 * applyPending finds it ready. Both routes end in switchTo, which reads active_, so its callers
 * set that first. New objects stay detached until then, so a failed build leaves the running scene
 * in place.
 */
#include "platform/core/SceneManager.h"

#include <fmt/format.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/Files.h"
#include "platform/core/JsonDocument.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/SliceBudget.h"
#include "platform/core/World.h"

namespace ns {

namespace {
constexpr int kObjectsPerSlice = 40;  // objects built per frame by an asynchronous load
constexpr float kHeldProgress = 0.9f;
constexpr float kBuiltProgress = 0.6f;  // progress once the objects are built; preparation takes it to 0.9

void sceneLog(LogLevel l, const std::string& m) { logSystem(l, "scene", m); }
}  // namespace

SceneManager::SceneManager(World& world, std::filesystem::path scenesDir) : world_(world), dir_(std::move(scenesDir)) {}
// Defined here, where SceneBuilder is a complete type, because the unique_ptr member has to delete
// it; the header only forward-declares the class.
SceneManager::~SceneManager() = default;

bool SceneManager::loadBuildList() {
  const auto file = dir_ / "build.json";
  std::string why;
  const auto text = readRegularFile(file, kMaxSceneBytes, why);
  const auto doc = text ? parseJson(*text, kSceneJsonDepth, why) : std::nullopt;
  if (!doc) {
    sceneLog(LogLevel::Error, file.string() + ": " + why);
    return false;
  }
  try {
    const auto& j = *doc;
    // Names gather in a local list first: a missing key, a non-string entry or an empty array
    // throws before build_ changes, so the previous list survives a failure.
    std::vector<std::string> names;
    for (auto& n : j.at("scenes")) names.push_back(n.get<std::string>());
    if (names.empty()) throw std::runtime_error("no scenes listed");
    build_ = std::move(names);
    return true;
  } catch (const std::exception& e) {
    sceneLog(LogLevel::Error, file.string() + ": expected {\"scenes\": [names...]}: " + e.what());
    return false;
  }
}

int SceneManager::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < build_.size(); ++i)
    if (build_[i] == name) return static_cast<int>(i);
  return -1;
}

std::filesystem::path SceneManager::fileOf(std::string_view name) const { return dir_ / (std::string(name) + ".json"); }

namespace {
// Searches depth first: an object's own components, then its children, then its next sibling. A
// list that is missing or not an array counts as having no match.
const nlohmann::json* findComponent(const nlohmann::json& objects, std::string_view type) {
  if (!objects.is_array()) return nullptr;
  for (const auto& obj : objects) {
    if (!obj.is_object()) continue;
    if (auto it = obj.find("components"); it != obj.end() && it->is_array())
      for (const auto& c : *it)
        if (c.is_object() && c.value("type", "") == type) return &c;
    if (auto it = obj.find("children"); it != obj.end())
      if (const nlohmann::json* found = findComponent(*it, type)) return found;
  }
  return nullptr;
}
}  // namespace

std::optional<std::size_t> SceneManager::fieldLength(std::string_view scene, std::string_view type,
                                                     std::string_view field) const {
  const std::filesystem::path file = fileOf(scene);
  std::string why;
  const auto text = readRegularFile(file, kMaxSceneBytes, why);
  const auto parsed = text ? parseJson(*text, kSceneJsonDepth, why) : std::nullopt;
  if (!parsed || !parsed->is_object()) {
    sceneLog(LogLevel::Error, file.string() + ": not readable as a scene file" + (why.empty() ? "" : ": " + why));
    return std::nullopt;
  }
  const nlohmann::json& doc = *parsed;
  const auto objects = doc.find("objects");
  const nlohmann::json* component = objects == doc.end() ? nullptr : findComponent(*objects, type);
  const auto it = component ? component->find(field) : nlohmann::json::const_iterator();
  if (!component || it == component->end() || !it->is_array()) {
    sceneLog(LogLevel::Error, fmt::format("{}: no {} with an array '{}'", file.string(), type, field));
    return std::nullopt;
  }
  return it->size();
}

bool SceneManager::load(std::string_view name) {
  if (indexOf(name) < 0) {
    sceneLog(LogLevel::Error, "no scene named '" + std::string(name) + "' in the build list");
    return false;
  }
  pending_ = std::string(name);
  return true;
}

bool SceneManager::load(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size())) {
    sceneLog(LogLevel::Error, "no scene at build index " + std::to_string(buildIndex));
    return false;
  }
  return load(build_[static_cast<std::size_t>(buildIndex)]);
}

std::shared_ptr<SceneLoad> SceneManager::loadAsync(std::string_view name) {
  auto op = std::make_shared<SceneLoad>();
  op->name_ = std::string(name);
  if (indexOf(name) < 0) {
    // An unknown name still yields a handle, already failed and done, and an asynchronous load in
    // progress carries on untouched.
    op->fail("no scene named '" + std::string(name) + "' in the build list");
    sceneLog(LogLevel::Error, op->error());
    return op;
  }
  if (asyncOp_) asyncOp_->fail("replaced by the load of '" + std::string(name) + "'");  // one at a time
  async_ = std::make_unique<SceneBuilder>(world_, fileOf(name), "scenes/" + std::string(name) + ".json");
  asyncOp_ = op;
  prepared_ = false;
  preparedInFrame_ = -1;
  objectCost_ = {};
  return op;
}

bool SceneManager::loadNow(std::string_view name) {
  SceneBuilder b(world_, fileOf(name), "scenes/" + std::string(name) + ".json");
  if (!b.runAll()) {
    sceneLog(LogLevel::Error, b.error());
    return false;
  }
  active_ = std::string(name);
  return switchTo(b);
}

// In a timed slice objectCost_ decides when to stop: with 8 ms allowed and a longest recent piece
// of 6 ms, halved to 3 at the slice's start, another object starts only up to 5 ms in, unless a
// longer piece raises the estimate meanwhile.
void SceneManager::buildSlice(const SliceBudget& budget) {
  if (!budget.isTimed()) {
    async_->step(kObjectsPerSlice);
    return;
  }
  // One object (or the parse, or the reference pass) at a time, while the longest recent one still
  // fits: an object that first loads a resource or a clip costs far more than a plain one.
  budget.runPieces(
      objectCost_, [&] { return !async_->finished(); }, [&] { async_->step(1); });
}

void SceneManager::advanceAsync() {
  if (!async_) return;
  const SliceBudget budget = sliceMs_ > 0 ? SliceBudget::timed(sliceMs_) : SliceBudget();
  // Taken before the slice runs, so that further down it tells whether this frame already spent
  // time on building.
  const bool building = !async_->finished();
  if (building) buildSlice(budget);
  // Failure is tested first because finished() is also true for a failed builder.
  if (async_->failed()) {
    sceneLog(LogLevel::Error, async_->error());
    asyncOp_->fail(async_->error());
    async_.reset();
    asyncOp_.reset();
    return;
  }
  if (!async_->finished()) {
    asyncOp_->progress_ = std::min(kBuiltProgress, async_->progress() * kBuiltProgress);
    return;
  }
  // Built: the services prepare it (the navigation mesh) in this and the following slices.
  // A timed slice that finished the building lets the services begin only with time left over.
  if (!prepared_ && budget.allows(0, !building)) {
    const float done = world_.prepareScene(asyncOp_->name_, async_->roots(), budget);
    prepared_ = done >= 1;
    if (prepared_ && budget.isTimed()) preparedInFrame_ = world_.frameCount();
    // Preparation half done gives 0.6 + 0.3 * 0.5 = 0.75.
    asyncOp_->progress_ = kBuiltProgress + (kHeldProgress - kBuiltProgress) * std::min(1.0f, done);
  }
}

// The order matters: services hear of the unloading while the old objects still exist, the hook
// edits the new roots before they are attached, and services hear of the loaded scene last.
bool SceneManager::switchTo(SceneBuilder& built) {
  world_.notifySceneUnloading();
  world_.destroySceneObjects();
  world_.renderSettings() = built.settings();
  auto roots = built.takeRoots();
  if (prepare_) prepare_(active_, roots);
  for (auto& root : roots) world_.attach(std::move(root));
  sceneLog(LogLevel::Info, "loaded " + active_);
  world_.notifySceneLoaded(active_);
  return true;
}

void SceneManager::applyPending() {
  // A timed load switches in a frame of its own: the switch (the new scene's hooks, the services'
  // scene-loaded work) would not fit beside a full slice.
  if (async_ && async_->finished() && prepared_ && asyncOp_->allowSceneActivation &&
      world_.frameCount() > preparedInFrame_) {
    prepared_ = false;
    // Moved into locals before the switch, so that a loadAsync called from a hook during it starts
    // from empty members and its handle is not the one marked done below.
    auto builder = std::move(async_);
    auto op = std::move(asyncOp_);
    active_ = op->name_;
    // A plain load still waiting at this point is dropped in favour of this one.
    pending_.clear();
    switchTo(*builder);
    op->progress_ = 1;
    op->done_ = true;
    return;
  }
  if (pending_.empty()) return;
  // Emptied before loading, so a failing scene is not retried every frame and a load requested
  // during the switch waits for the next call.
  const std::string name = std::exchange(pending_, {});
  loadNow(name);
}

}  // namespace ns
