/*
 * Turns a scene's JSON file into detached object trees, in steps small enough to spread over
 * frames. step() goes through parse, which queues the root descriptions, then buildOne for each
 * queued object, then resolve. References are deferred until the last stage because they may name
 * objects further down the file. While values are read, where_ and field hold the current place,
 * which deferObjectRef saves for later messages. A failure leaves its text in error_ and drops the
 * roots built so far.
 */
#include "platform/core/SceneBuilder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/core/Files.h"
#include "platform/core/JsonDocument.h"
#include "platform/core/Layers.h"
#include "platform/core/Register.h"
#include "platform/core/Spelling.h"
#include "platform/core/World.h"

namespace ns {

namespace {
// The numbers repeat FogMode's enumerator values and must change with them.
NS_REGISTER_ENUM(FogMode, {{"Linear", 1}, {"Exponential", 2}, {"ExponentialSquared", 3}});

// A key that buildOne reads must be listed here too, or it is refused as unknown. "comment" is
// accepted and ignored.
const std::vector<std::string> kObjectKeys = {"name",  "id",       "tag",   "layer",    "active",
                                              "position", "rotation", "scale", "instance", "components",
                                              "children", "static", "comment"};

bool knownKey(const std::string& k) { return std::find(kObjectKeys.begin(), kObjectKeys.end(), k) != kObjectKeys.end(); }

// The names a near miss is matched against in the errors below.
std::vector<std::string_view> objectKeys() { return {kObjectKeys.begin(), kObjectKeys.end()}; }
std::vector<std::string_view> componentTypes() {
  std::vector<std::string_view> out;
  // Records have no factory and cannot be components, so they are not suggested.
  for (const TypeInfo* t : TypeRegistry::instance().all())
    if (t->create) out.push_back(t->name);
  return out;
}
std::vector<std::string_view> fieldsOf(const TypeInfo& info) {
  // readComponent handles these two itself, so no TypeInfo lists them.
  std::vector<std::string_view> out = {"enabled", "comment"};
  for (const TypeInfo* t = &info; t; t = t->base)
    for (const FieldInfo& f : t->fields) out.push_back(f.name);
  return out;
}
}  // namespace

SceneBuilder::SceneBuilder(World& world, std::filesystem::path file, std::string displayName)
    : world_(world), file_(std::move(file)), name_(std::move(displayName)) {}

Assets& SceneBuilder::assets() { return world_.assets(); }

void SceneBuilder::deferObjectRef(std::string ref, std::function<void(GameObject*)> set) {
  // The place is stored as text now, since where_ and `field` will have moved on when resolve()
  // runs.
  refs_.push_back({std::move(ref), std::move(set), where_ + ": field '" + field + "'"});
}

int SceneBuilder::countObjects(const nlohmann::json& list) {
  int n = 0;
  if (!list.is_array()) return 0;
  for (auto& o : list) {
    // An entry that is not an object still counts, as it takes a place in the queue too. A root
    // with two children gives 3.
    ++n;
    if (o.is_object() && o.contains("children")) n += countObjects(o["children"]);
  }
  return n;
}

float SceneBuilder::progress() const {
  switch (stage_) {
    case Stage::Parse: return 0;
    // With 2 of 4 objects built this gives 0.05 + 0.9 * 0.5 = 0.5. It ends at 0.95, where the
    // Resolve stage takes over, and an empty scene starts there.
    case Stage::Build: return total_ ? 0.05f + 0.9f * static_cast<float>(built_) / static_cast<float>(total_) : 0.95f;
    case Stage::Resolve: return 0.95f;
    case Stage::Done: return 1;
  }
  return 0;
}

void SceneBuilder::parse() {
  std::string why;
  const auto text = readRegularFile(file_, kMaxSceneBytes, why);
  if (!text) throw SceneError("the file " + why);
  auto parsed = parseJson(*text, kSceneJsonDepth, why);
  if (!parsed) throw SceneError(why);
  // Has to stay unchanged while building: each queued Work points at a description inside doc_.
  doc_ = std::move(*parsed);
  if (!doc_.is_object()) throw SceneError("the top level must be an object with \"objects\"");
  for (auto& [k, v] : doc_.items())
    if (k != "objects" && k != "settings" && k != "comment") throw SceneError("unknown top-level key '" + k + "'");
  if (!doc_.contains("objects") || !doc_["objects"].is_array()) throw SceneError("\"objects\" must be an array");
  if (doc_.contains("settings")) readSettings(doc_["settings"]);
  for (auto& o : doc_["objects"]) queue_.push_back({&o, nullptr, ""});
  total_ = countObjects(doc_["objects"]);
}

void SceneBuilder::readSettings(const nlohmann::json& j) {
  where_ = "settings";
  if (!j.is_object()) throw SceneError("\"settings\" must be an object");
  for (auto& [k, v] : j.items()) {
    field = k;
    // The unknown-key error is thrown inside the try as well, so it gets the same prefix:
    // "settings: 'fogg': unknown setting". Unlike a mistake in an object, one here ends the load,
    // because parse() does not collect errors.
    try {
      if (k == "fog") Codec<bool>::read(v, settings_.fog, *this);
      else if (k == "fogColor") settings_.fogColor = parseColor(v);
      else if (k == "fogMode") Codec<FogMode>::read(v, settings_.fogMode, *this);
      else if (k == "fogDensity") Codec<float>::read(v, settings_.fogDensity, *this);
      else if (k == "fogStart") Codec<float>::read(v, settings_.fogStart, *this);
      else if (k == "fogEnd") Codec<float>::read(v, settings_.fogEnd, *this);
      else if (k == "ambientLight") settings_.ambientLight = parseColor(v);
      else if (k == "clearColor") settings_.clearColor = parseColor(v);
      else throw SceneError("unknown setting");
    } catch (const SceneError& e) {
      throw SceneError("settings: '" + k + "': " + e.what());
    }
  }
}

// Builds one object without its children, which are only queued. `owned` keeps it until the end,
// so a throw on the way frees the unfinished object.
void SceneBuilder::buildOne(const Work& w) {
  const nlohmann::json& d = *w.desc;
  std::string where = "object #" + std::to_string(built_ + 1);
  if (!d.is_object()) throw SceneError(where + ": an object description must be a JSON object");
  if (!d.contains("name") || !d["name"].is_string() || d["name"].get<std::string>().empty())
    throw SceneError(where + ": needs a \"name\" string");
  const std::string name = d["name"].get<std::string>();
  // A child "Title" of "Menu" becomes "Menu/Title", used in messages and passed on to its own
  // children.
  const std::string path = w.path.empty() ? name : w.path + "/" + name;
  where = "object '" + path + "'";
  where_ = where;
  for (auto& [k, v] : d.items())
    if (!knownKey(k)) throw SceneError(where + ": unknown key '" + k + "'" + didYouMean(k, objectKeys()));

  std::unique_ptr<GameObject> owned;
  if (d.contains("instance")) {
    if (!d["instance"].is_string()) throw SceneError(where + ": \"instance\" must name a resource");
    const std::string res = d["instance"].get<std::string>();
    // Asked before the resource is fetched, so a cycle is reported with its chain and not as a
    // missing resource.
    if (const std::string cycle = world_.resourceCycle(res); !cycle.empty())
      throw SceneError(where + ": \"instance\" '" + res + "' makes a cycle of resources: " + cycle);
    const GameObject* tmpl = world_.resource(res);
    if (!tmpl) {
      const std::vector<std::string> known = world_.resourceNames();
      throw SceneError(where + ": no usable resource '" + res + "'" + didYouMean(res, {known.begin(), known.end()}));
    }
    // The keys read below override what the clone brings from its template; absent ones leave it
    // as it is.
    owned = world_.cloneDetached(*tmpl);
    owned->setName(name);
  } else {
    owned = world_.createDetached(name);
  }
  GameObject& obj = *owned;
  auto vec3 = [&](const char* key, Vec3 fallback) {
    if (!d.contains(key)) return fallback;
    field = key;
    Vec3 v;
    try {
      Codec<Vec3>::read(d[key], v, *this);
    } catch (const SceneError& e) {
      throw SceneError(where + ": '" + key + "': " + e.what());
    }
    return v;
  };
  obj.transform().setLocalPosition(vec3("position", obj.transform().localPosition()));
  // Set only when given: the zero fallback would wipe out the rotation of an instance's template.
  // Position and scale fall back to their current values instead.
  if (d.contains("rotation")) obj.transform().setLocalEulerAngles(vec3("rotation", Vec3(0)));
  obj.transform().setLocalScale(vec3("scale", obj.transform().localScale()));
  if (d.contains("tag")) {
    if (!d["tag"].is_string()) throw SceneError(where + ": 'tag' must be a string");
    obj.setTag(d["tag"].get<std::string>());
  }
  if (d.contains("layer")) {
    const auto& l = d["layer"];
    // The range is tested before narrowing to int. Otherwise 4294967296 would wrap to 0 and pass
    // as layer 0; here it becomes -1 and is refused.
    const bool number = l.is_number_integer() && std::in_range<int>(l.get<std::int64_t>());
    int layer = l.is_string() ? layerFromName(l.get<std::string>()) : (number ? l.get<int>() : -1);
    if (layer < 0 || layer >= kLayerCount) throw SceneError(where + ": unknown layer " + l.dump());
    obj.setLayer(layer);
  }
  if (d.contains("active")) {
    if (!d["active"].is_boolean()) throw SceneError(where + ": 'active' must be true or false");
    obj.setActive(d["active"].get<bool>());
  }
  if (d.contains("static")) {
    if (!d["static"].is_boolean()) throw SceneError(where + ": 'static' must be true or false");
    obj.setStatic(d["static"].get<bool>());
  }
  if (d.contains("id")) {
    if (!d["id"].is_string()) throw SceneError(where + ": 'id' must be a string");
    const std::string id = d["id"].get<std::string>();
    // If this object fails further on, its entry stays behind with a pointer to a freed object.
    // lookup() must therefore run only when no object failed, which step() ensures by skipping
    // Resolve.
    if (!ids_.emplace(id, &obj).second) throw SceneError(where + ": id '" + id + "' is used twice");
    obj.setSceneId(id);
  }
  if (d.contains("components")) {
    if (!d["components"].is_array()) throw SceneError(where + ": 'components' must be an array");
    for (auto& c : d["components"]) readComponent(obj, c, where);
  }
  if (d.contains("children")) {
    if (!d["children"].is_array()) throw SceneError(where + ": 'children' must be an array");
    // Children follow their parent directly, so building stays in file order.
    std::vector<Work> kids;
    for (auto& c : d["children"]) kids.push_back({&c, &obj, path});
    // next_ is already past this object, so its children land right behind it. With A and B
    // queued, building A with children A1 and A2 makes the order A, A1, A2, B. An object that
    // throws earlier never queues its children.
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(next_), kids.begin(), kids.end());
  }
  if (w.parent) {
    // Ownership moves but the object stays at its address, so the parent pointers in the queued
    // children remain valid.
    w.parent->adoptDetached(std::move(owned));
  } else {
    roots_.push_back(std::move(owned));
  }
  ++built_;
}

void SceneBuilder::readComponent(GameObject& obj, const nlohmann::json& desc, const std::string& where) {
  if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
    throw SceneError(where + ": each component needs a \"type\"");
  const std::string type = desc["type"].get<std::string>();
  const TypeInfo* info = TypeRegistry::instance().byName(type);
  // A registered record is refused here too, as it has no factory.
  if (!info || !info->create)
    throw SceneError(where + ": unknown component type '" + type + "'" + didYouMean(type, componentTypes()));
  const std::string cwhere = where + ": component '" + type + "'";
  where_ = cwhere;
  // An instance's existing component of that type is overridden; otherwise one is added.
  Component* comp = nullptr;
  for (auto& c : obj.components())
    if (&c->typeInfo() == info) comp = c.get();
  if (!comp) comp = &obj.addComponent(info->create(), info);
  // nlohmann::json keeps object keys sorted, so fields are set in alphabetical order and not as
  // the file lists them.
  for (auto& [k, v] : desc.items()) {
    if (k == "type" || k == "comment") continue;
    if (k == "enabled") {
      if (!v.is_boolean()) throw SceneError(cwhere + ": 'enabled' must be true or false");
      comp->setEnabled(v.get<bool>());
      continue;
    }
    const FieldInfo* f = info->field(k);
    if (!f) throw SceneError(cwhere + ": unknown field '" + k + "'" + didYouMean(k, fieldsOf(*info)));
    field = k;
    try {
      // The void* must come from a Component*, because fieldOwner casts back to that type before
      // going down to the component's own.
      f->read(static_cast<void*>(comp), v, *this);
    } catch (const SceneError& e) {
      throw SceneError(cwhere + ": field '" + k + "': " + e.what());
    }
  }
  where_ = where;
}

// Takes three forms: "#id" for an object of this file, "@name" for a resource, and otherwise a
// path whose first part is a root's name.
GameObject* SceneBuilder::lookup(const std::string& ref, const std::string& where) {
  if (ref.empty()) throw SceneError(where + ": empty reference");
  if (ref[0] == '#') {
    auto it = ids_.find(ref.substr(1));
    if (it == ids_.end()) throw SceneError(where + ": no object with id '" + ref.substr(1) + "'");
    return it->second;
  }
  if (ref[0] == '@') {
    if (const std::string cycle = world_.resourceCycle(ref.substr(1)); !cycle.empty())
      throw SceneError(where + ": '" + ref + "' makes a cycle of resources: " + cycle);
    const GameObject* t = world_.resource(ref.substr(1));
    if (!t) throw SceneError(where + ": no usable resource '" + ref.substr(1) + "'");
    // This is the shared template, not a copy. Changing it through the pointer would show in later
    // instances of the resource.
    return const_cast<GameObject*>(t);
  }
  const auto slash = ref.find('/');
  const std::string head = ref.substr(0, slash);
  // Roots may share a name, so the search goes on when the rest of the path is not found. For
  // "A/B", a first A without B is passed over and a second A with B is used.
  for (auto& r : roots_) {
    if (r->name() != head) continue;
    if (slash == std::string::npos) return r.get();
    if (GameObject* o = r->find(ref.substr(slash + 1))) return o;
  }
  throw SceneError(where + ": no object at path '" + ref + "'");
}

void SceneBuilder::resolve() {
  for (auto& r : refs_) {
    // Kept outside the try: lookup already puts r.where in its messages, and wrapping them would
    // repeat it.
    GameObject* obj = lookup(r.ref, r.where);
    try {
      r.set(obj);
    } catch (const SceneError& e) {
      throw SceneError(r.where + ": " + e.what());
    }
  }
  refs_.clear();
}

// `budget` limits objects only; parsing and resolving each take one whole step. The result turns
// true on failure as well, so the caller has to tell the two apart.
bool SceneBuilder::step(int budget) {
  if (finished()) return true;
  try {
    if (stage_ == Stage::Parse) {
      parse();
      stage_ = Stage::Build;
      return false;
    }
    if (stage_ == Stage::Build) {
      for (int i = 0; i < budget && next_ < queue_.size(); ++i) {
        // Copied, because buildOne inserts into queue_ and may move its elements.
        const Work w = queue_[next_++];
        // An object in error is left out (its children with it) and the others are still built, so
        // that one load reports every mistake of the file, up to kMaxErrors.
        try {
          buildOne(w);
        } catch (const SceneError& e) {
          errors_.push_back(name_ + ": " + e.what());
          // Skipping to the end of the queue stops the loop and leads straight to the report
          // below.
          if (errors_.size() >= kMaxErrors) next_ = queue_.size();
        }
      }
      if (next_ < queue_.size()) return false;
      if (!errors_.empty()) {
        failWith(errors_);  // references are not resolved: they would only repeat the objects left out
        return true;
      }
      stage_ = Stage::Resolve;
      return false;
    }
    if (stage_ == Stage::Resolve) {
      resolve();
      stage_ = Stage::Done;
    }
  } catch (const SceneError& e) {
    error_ = name_ + ": " + e.what();
    roots_.clear();
  } catch (const std::exception& e) {
    error_ = name_ + ": " + e.what();
    roots_.clear();
  }
  return finished();
}

void SceneBuilder::failWith(const std::vector<std::string>& errors) {
  error_.clear();
  for (const std::string& e : errors) error_ += (error_.empty() ? "" : "\n") + e;
  // Building stopped at this count, so it is unknown whether the rest of the file holds more
  // mistakes.
  if (errors.size() >= kMaxErrors)
    error_ += "\n" + name_ + ": more errors may follow; the first " + std::to_string(kMaxErrors) + " are shown";
  roots_.clear();
}

bool SceneBuilder::runAll() {
  // One pass covers up to 1,048,576 objects; a larger scene just takes more passes.
  while (!step(1 << 20)) {
  }
  return !failed();
}

}  // namespace ns
