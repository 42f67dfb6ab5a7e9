#pragma once
// Builds detached object trees from a scene or resource file, a slice at a time.
//
// File format (JSON):
//   { "settings": { "fog": true, "fogColor": "#8090a0", "fogMode": "Exponential", ... },
//     "objects": [ OBJECT, ... ] }
// OBJECT:
//   { "name": "Zombie", "id": "z1", "tag": "Enemy", "layer": "Enemy", "active": true,
//     "position": [x, y, z], "rotation": [pitch, yaw, roll] (degrees), "scale": [x, y, z],
//     "static": true (level geometry: navigation meshes are built from its colliders),
//     "instance": "ResourceName" (start from a copy of a resource, then apply the rest),
//     "components": [ { "type": "ZombieBehaviour", "enabled": true, "health": 100, ... } ],
//     "children": [ OBJECT, ... ] }
// References are "#id", a slash path from the file's roots ("Level1/Start"), or "@Resource".
// Each component type documents its own fields in its header; e.g. a soft shadow under an object is
//   {"type": "BlobShadow", "radius": 0 (m; 0 sizes it from the object's renderers), "opacity": 0.5,
//    "clearance": 0.1 (m), "enabled": false (turns it off)}   (platform/render/BlobShadow.h).
// An error names the file, the object's path and the component and field; an unknown key, type or
// field also names the known one it is a slip away from, if any ("did you mean 'position'?"). Every
// object in error is reported, a line each, and the file's load fails.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/RenderSettings.h"

namespace ns {

class World;

class SceneBuilder : public LoadContext {
 public:
  SceneBuilder(World& world, std::filesystem::path file, std::string displayName);
  /// Does up to `budget` objects of work; true when finished (or failed).
  bool step(int budget);
  /// Builds everything at once; false on error.
  bool runAll();
  /// 0..1 of the building work done.
  float progress() const;
  bool finished() const { return stage_ == Stage::Done || failed(); }
  bool failed() const { return !error_.empty(); }
  /// "file: object 'A/B': component 'C': field 'd': what was wrong", a line for each object in
  /// error (up to kMaxErrors); a file that cannot be parsed, or a reference, stops at its first.
  const std::string& error() const { return error_; }
  static constexpr std::size_t kMaxErrors = 20;
  std::vector<std::unique_ptr<GameObject>> takeRoots() { return std::move(roots_); }
  /// The built roots, before takeRoots().
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  const RenderSettings& settings() const { return settings_; }
  const std::string& displayName() const { return name_; }

  void deferObjectRef(std::string ref, std::function<void(GameObject*)> set) override;
  Assets& assets() override;

 private:
  enum class Stage { Parse, Build, Resolve, Done };
  struct Work {
    const nlohmann::json* desc;
    GameObject* parent;
    std::string path;
  };
  struct PendingRef {
    std::string ref;
    std::function<void(GameObject*)> set;
    std::string where;
  };
  void parse();
  void buildOne(const Work& w);
  void readComponent(GameObject& obj, const nlohmann::json& desc, const std::string& where);
  void readSettings(const nlohmann::json& j);
  void resolve();
  void failWith(const std::vector<std::string>& errors);
  GameObject* lookup(const std::string& ref, const std::string& where);
  static int countObjects(const nlohmann::json& list);

  World& world_;
  std::filesystem::path file_;
  std::string name_;
  Stage stage_ = Stage::Parse;
  std::string error_;
  std::vector<std::string> errors_;  // of the objects left out so far
  nlohmann::json doc_;
  std::vector<Work> queue_;
  std::size_t next_ = 0;
  int total_ = 0;
  int built_ = 0;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::unordered_map<std::string, GameObject*> ids_;
  std::vector<PendingRef> refs_;
  std::string where_;  // the object and component being read, for deferred references
  RenderSettings settings_;
};

}  // namespace ns
