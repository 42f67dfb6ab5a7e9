#pragma once
// Forward declarations of the scene-loading and copying contexts.
namespace ns {
class LoadContext;
class CopyContext;
}  // namespace ns
