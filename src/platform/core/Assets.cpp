/*
 * Loads assets through type-erased loaders and caches them by type and path. A loader set on this
 * instance wins over the shared default, and tryLoadErased() turns the exceptions of loadErased()
 * into a log line and null.
 */
#include "platform/core/Assets.h"

#include <stdexcept>

#include "platform/core/Log.h"

namespace ns {

// Built on first use, so static initialisers in other files can register loaders in any order.
std::map<std::type_index, Assets::Loader>& Assets::defaultLoaders() {
  static std::map<std::type_index, Loader> loaders;
  return loaders;
}

std::shared_ptr<const void> Assets::loadErased(std::type_index t, const std::string& path) {
  const auto key = std::make_pair(t, path);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto loader = loaders_.find(t);
  if (loader == loaders_.end()) {
    loader = defaultLoaders().find(t);
    if (loader == defaultLoaders().end()) throw std::runtime_error("asset '" + path + "': no loader for its type");
  }
  if (path.find("..") != std::string::npos || (!path.empty() && path[0] == '/'))
    throw std::runtime_error("asset '" + path + "': paths stay inside the assets folder");
  const auto full = resolve(path);
  std::shared_ptr<const void> asset;
  try {
    asset = loader->second(full);
  } catch (const std::exception& e) {
    throw std::runtime_error("asset '" + path + "': " + e.what());
  }
  // A loader that throws never gets here, so a failed path is tried again on the next call.
  cache_[key] = asset;
  return asset;
}

std::shared_ptr<const void> Assets::tryLoadErased(std::type_index t, const std::string& path) {
  try {
    return loadErased(t, path);
  } catch (const std::exception& e) {
    logSystem(LogLevel::Error, "assets", e.what());
    return nullptr;
  }
}

}  // namespace ns
