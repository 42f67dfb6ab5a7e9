#pragma once
// Near misses in names a person typed (a scene file's component types, fields and keys): the
// error that refuses a name can say which known one was probably meant.
#include <string>
#include <string_view>
#include <vector>

namespace ns {

/// The candidate nearest to `wanted` when it is near enough to be a slip of the keys: at most one
/// edit (a letter added, dropped or changed, or two neighbours swapped) for names of up to four
/// letters, two for longer ones, letter case not counted. "" when none is that near, or when two
/// are equally near (no guess is better than a wrong one).
std::string closestSpelling(std::string_view wanted, const std::vector<std::string_view>& candidates);

/// " (did you mean 'X'?)" for the closest spelling, or "" when there is none; for error texts.
std::string didYouMean(std::string_view wanted, const std::vector<std::string_view>& candidates);

}  // namespace ns
