// A hint for a mistyped option: the option meant, when one is close.
#pragma once

#include <string>
#include <vector>

namespace tivaloren::runner {

// The known option nearest to given ("--frame" -> "--frames"), or an empty string when none is
// close: a prefix of one option, or at most two edits away.
std::string ClosestOption(const std::string& given, const std::vector<std::string>& known);

}  // namespace tivaloren::runner
