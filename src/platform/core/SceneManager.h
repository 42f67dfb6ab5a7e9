#pragma once
// Scenes by build index and name; loads happen after the current frame, or over several frames
// when asynchronous (with the switch optionally held back at progress 0.9).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SliceBudget.h"

namespace ns {

class World;
class SceneBuilder;
class GameObject;

/// An asynchronous scene load. Progress runs 0..0.6 while the scene is built and on to 0.9 while the
/// services prepare it (System::prepareScene), stays at 0.9 while the switch is held back, and
/// becomes 1 (done) once the switch has happened. With fixed slices (the default) the switch happens
/// at the end of the frame the last slice ran in, so a seeded run repeats frame for frame; with timed
/// ones in a later frame, so that no frame does both a slice and the switch.
class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// Whether the switch may happen once building is finished (true unless the caller holds it).
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return name_; }
  bool failed() const { return failed_; }
  /// Why it failed, as logged (the scene file and what in it was wrong); "" while it has not.
  const std::string& error() const { return error_; }

 private:
  friend class SceneManager;
  void fail(std::string why) {
    failed_ = done_ = true;
    error_ = std::move(why);
  }
  std::string name_;
  std::string error_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

class SceneManager {
 public:
  SceneManager(World& world, std::filesystem::path scenesDir);
  ~SceneManager();

  /// Reads scenes/build.json: an array of scene names, index 0 first. False (logged) on error.
  bool loadBuildList();
  void setBuildList(std::vector<std::string> names) { build_ = std::move(names); }
  const std::vector<std::string>& buildList() const { return build_; }
  /// Build index of a scene name, or -1.
  int indexOf(std::string_view name) const;
  const std::filesystem::path& scenesDir() const { return dir_; }
  std::filesystem::path fileOf(std::string_view name) const;
  /// The number of entries of the array field `field` of the first component of type `type` in the
  /// scene file of `scene` (objects walked in file order), read without building the scene; nullopt
  /// (logged, naming the file) when the file cannot be read or has no such component or array.
  std::optional<std::size_t> fieldLength(std::string_view scene, std::string_view type, std::string_view field) const;

  /// Replaces the current scene after this frame. False (logged) for an unknown scene.
  bool load(std::string_view name);
  bool load(int buildIndex);
  /// Starts building the scene now, a slice per frame; the switch follows when done and allowed.
  std::shared_ptr<SceneLoad> loadAsync(std::string_view name);
  /// Milliseconds of work an asynchronous load does each frame (SliceBudget; at least one piece of
  /// work a frame). 0, the default: fixed slices (40 objects a frame, then each service's own amount).
  void setSliceBudget(double ms) { sliceMs_ = ms; }
  double sliceBudget() const { return sliceMs_; }
  /// The budget of a player's window: half a 60 Hz frame, so the loading page draws in the rest.
  static constexpr double kWindowSliceMs = 8;
  /// Loads and switches to a scene at once (start-up, tests). False (logged) on error.
  bool loadNow(std::string_view name);

  /// Called with a scene's name and its built, not yet live, root objects just before the switch:
  /// the executable uses it to set designer values of a scene started directly (level, gun).
  using PrepareHook = std::function<void(const std::string& scene, std::vector<std::unique_ptr<GameObject>>& roots)>;
  void setPrepareHook(PrepareHook hook) { prepare_ = std::move(hook); }
  /// The hook in use (empty when none), so that another one can be chained to it.
  const PrepareHook& prepareHook() const { return prepare_; }

  const std::string& activeName() const { return active_; }
  int activeIndex() const { return indexOf(active_); }

  // Driven by the world.
  void advanceAsync();  ///< one slice of asynchronous building (routine phase)
  void applyPending();  ///< the scene change requested this frame, at the end of the frame

 private:
  bool switchTo(SceneBuilder& built);
  void buildSlice(const SliceBudget& budget);
  World& world_;
  std::filesystem::path dir_;
  std::vector<std::string> build_;
  std::string active_;
  std::string pending_;
  std::unique_ptr<SceneBuilder> async_;
  std::shared_ptr<SceneLoad> asyncOp_;
  bool prepared_ = false;              // the services have prepared the built scene of the asynchronous load
  long preparedInFrame_ = -1;          // with timed slices, the frame the preparation ended in: no switch in it
  SliceBudget::PieceCost objectCost_;  // of an object (or the parse, or the reference pass) of this load
  double sliceMs_ = 0;
  PrepareHook prepare_;
};

}  // namespace ns
