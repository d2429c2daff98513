#include "runner/option_hint.h"

#include <algorithm>
#include <numeric>

namespace tivaloren::runner {
namespace {

constexpr size_t MaxEdits = 2;

// Levenshtein distance: insertions, deletions and substitutions.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string ClosestOption(const std::string& given, const std::vector<std::string>& known) {
  const std::string name = given.substr(0, given.find('='));  // "--frame=3"
  std::string best;
  size_t best_distance = MaxEdits + 1;
  for (const std::string& option : known) {
    const bool prefix = name.size() > 2 && option.starts_with(name);
    const size_t distance = prefix ? 1 : EditDistance(name, option);
    if (distance < best_distance) {
      best = option;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace tivaloren::runner
