#pragma once
// Asset handles (clips, sprites, controllers...) loaded once per path from the assets folder.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace ns {

/// A designer-set reference to an asset by its path under assets/ ("sounds/shot.ogg").
template <class T>
struct Asset {
  std::string path;
  std::shared_ptr<const T> ptr;
  const T* get() const { return ptr.get(); }
  const T* operator->() const { return ptr.get(); }
  explicit operator bool() const { return static_cast<bool>(ptr); }
  bool operator==(const Asset& o) const { return ptr == o.ptr; }
};

/// Loads and caches assets; each asset type registers its loader (usually its service does).
class Assets {
 public:
  /// Loader: full file path to the loaded asset; throws std::runtime_error with a reason.
  using Loader = std::function<std::shared_ptr<const void>(const std::filesystem::path&)>;

  explicit Assets(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path resolve(const std::string& path) const { return root_ / path; }

  /// A loader for this world only (overrides the type's default loader).
  template <class T>
  void setLoader(std::function<std::shared_ptr<const T>(const std::filesystem::path&)> f) {
    loaders_[typeid(T)] = erase<T>(std::move(f));
  }
  /// The loader every world uses for T unless it sets its own; call from a static initialiser of
  /// the asset type's own file, so scene files can name such assets whatever services a world has.
  template <class T>
  static bool registerDefaultLoader(std::function<std::shared_ptr<const T>(const std::filesystem::path&)> f) {
    defaultLoaders()[typeid(T)] = erase<T>(std::move(f));
    return true;
  }
  /// Loads `path` once; throws std::runtime_error naming the path and the reason.
  template <class T>
  std::shared_ptr<const T> load(const std::string& path) {
    return std::static_pointer_cast<const T>(loadErased(typeid(T), path));
  }
  /// Same, logging the error and returning null instead of throwing.
  template <class T>
  std::shared_ptr<const T> tryLoad(const std::string& path) {
    return std::static_pointer_cast<const T>(tryLoadErased(typeid(T), path));
  }

 private:
  template <class T>
  static Loader erase(std::function<std::shared_ptr<const T>(const std::filesystem::path&)> f) {
    return [f = std::move(f)](const std::filesystem::path& p) -> std::shared_ptr<const void> { return f(p); };
  }
  static std::map<std::type_index, Loader>& defaultLoaders();
  std::shared_ptr<const void> loadErased(std::type_index t, const std::string& path);
  std::shared_ptr<const void> tryLoadErased(std::type_index t, const std::string& path);
  std::filesystem::path root_;
  std::map<std::type_index, Loader> loaders_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache_;
};

}  // namespace ns
