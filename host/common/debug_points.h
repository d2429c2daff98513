// The debug points the user has set, kept apart from any one debugger: a debugger lives only as long
// as one run of one build, the points as long as the session. A point typed as a label (LOOP, LOOP+4)
// or set on a labelled line follows that label into the next build of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/debugger.h"
#include "shared/symbol_file.h"

namespace tivaloren::host {

struct PointEntry;

struct SessionPoint {
  int id = 0;  // given by the list, stable while the point lives
  WatchKind kind = WatchKind::Breakpoint;
  uint16_t address = 0;
  std::string label_text;  // where, as typed: re-read against each new symbol table; empty: kept by address
  bool enabled = true;
  uint16_t last = address;  // a range's last address
  std::optional<uint16_t> value = std::nullopt;
  std::optional<RegisterCondition> when = std::nullopt;
};

// The point a read entry describes; typed with a label (where), it is kept by that label.
SessionPoint PointFromEntry(const PointEntry& entry, std::string_view where);

class DebugPointList {
 public:
  const std::vector<SessionPoint>& Points() const { return points_; }
  bool AnyEnabled() const;

  // Returns the new point's id.
  int Add(SessionPoint point);
  // A point at one address; a CPU address with a label is kept by that label.
  int AddAt(WatchKind kind, uint16_t address, const SymbolTable& symbols);
  void SetEnabled(size_t index, bool enabled) { points_.at(index).enabled = enabled; }
  void Delete(size_t index);
  void Clear() { points_.clear(); }
  // The index of the point with this id, or -1.
  int IndexOf(int id) const;
  // The index of the breakpoint at this address, or -1.
  int BreakpointAt(uint16_t address) const;

  // A new build: each point kept by label moves to where its label now is; one whose label has gone
  // stays where it was.
  void FollowLabels(const SymbolTable& symbols);
  // Adds each point to a debugger that has just attached, disabled ones disabled.
  void AddTo(Debugger& debugger) const;
  // Makes an attached debugger's points these (its history stays).
  void ReplaceIn(Debugger& debugger) const;
  // The id in this list of a point the debugger last given them (AddTo, ReplaceIn) knows by
  // debugger_id, or 0.
  int IdOfDebuggerPoint(int debugger_id) const;

 private:
  std::vector<SessionPoint> points_;
  int next_id_ = 1;
  mutable std::vector<std::pair<int, int>> debugger_ids_;  // (debugger's id, list's id)
};

}  // namespace tivaloren::host
