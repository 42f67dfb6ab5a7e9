#pragma once
// `nightscope --check-content`: a level designer's check of the files a game loads. Every scene of
// the build list and every resource of the resources folder is built as a load builds it, without
// starting the game, its profile or a window; each error is printed as the game logs it (file,
// object, component, field) and a closing line counts them.
#include <filesystem>
#include <iosfwd>

/// 0 when every file builds cleanly, 1 otherwise. The summary goes to `out`; the errors to the log.
int checkContent(const std::filesystem::path& assets, std::ostream& out);
