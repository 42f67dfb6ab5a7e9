/*
 * Finds the known name that a mistyped one is nearest to, or nothing. closestSpelling measures
 * each candidate with editDistance, keeps the nearest within the allowance and gives up on a tie;
 * didYouMean wraps the result as text to append to an error.
 */
#include "platform/core/Spelling.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace ns {

namespace {

char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits between a and b, letter case not counted, with a swap of two neighbouring letters as one
// edit (the optimal string alignment distance).
std::size_t editDistance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size(), m = b.size();
  // Cell (i, j) holds the cost of turning the first i letters of a into the first j of b.
  std::vector<std::size_t> d((n + 1) * (m + 1));
  const auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * (m + 1) + j]; };
  for (std::size_t i = 0; i <= n; ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= m; ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t change = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + change});
      // "Zombei" against "Zombie" costs 1 through this swap, not 2 by changing both letters; the
      // bounds keep the indices from going below zero.
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1]))
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  }
  return at(n, m);
}

}  // namespace

std::string closestSpelling(std::string_view wanted, const std::vector<std::string_view>& candidates) {
  const std::size_t allowed = wanted.size() <= 4 ? 1 : 2;
  std::size_t best = std::numeric_limits<std::size_t>::max();
  std::string_view found;
  bool tie = false;
  for (const std::string_view c : candidates) {
    const std::size_t d = editDistance(wanted, c);
    if (d > allowed) continue;
    if (d < best) {
      best = d;
      found = c;
      tie = false;
    } else if (d == best && c != found) {
      // A name listed twice is no tie; two different names at equal distance are, until a nearer
      // one clears it.
      tie = true;
    }
  }
  return found.empty() || tie ? std::string() : std::string(found);
}

std::string didYouMean(std::string_view wanted, const std::vector<std::string_view>& candidates) {
  const std::string near = closestSpelling(wanted, candidates);
  return near.empty() ? std::string() : " (did you mean '" + near + "'?)";
}

}  // namespace ns
