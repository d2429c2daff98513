// The debug points the user has set, kept apart from any one debugger: a debugger lives only as long
// as one run of one build, the points as long as the session. A point typed as a label (LOOP, LOOP+4)
// or set on a labelled line follows that label into the next build of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/debugger.h"
#include "shared/symbol_file.h"

namespace tivaloren::host {

struct SessionPoint {
  WatchKind kind = WatchKind::Breakpoint;
  uint16_t address = 0;
  std::string label_text;  // where, as typed: re-read against each new symbol table; empty: kept by address
  bool enabled = true;
  uint16_t last = address;  // a range's last address
  std::optional<uint16_t> value = std::nullopt;
  std::optional<RegisterCondition> when = std::nullopt;
};

class DebugPointList {
 public:
  const std::vector<SessionPoint>& Points() const { return points_; }
  bool AnyEnabled() const;

  void Add(SessionPoint point) { points_.push_back(std::move(point)); }
  void SetEnabled(size_t index, bool enabled) { points_.at(index).enabled = enabled; }
  void Delete(size_t index);
  // The index of the breakpoint at this address, or -1.
  int BreakpointAt(uint16_t address) const;

  // A new build: each point kept by label moves to where its label now is; one whose label has gone
  // stays where it was.
  void FollowLabels(const SymbolTable& symbols);
  // Adds each point to a debugger that has just attached, disabled ones disabled.
  void AddTo(Debugger& debugger) const;

 private:
  std::vector<SessionPoint> points_;
};

}  // namespace tivaloren::host
