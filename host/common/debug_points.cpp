#include "host/common/debug_points.h"

#include <algorithm>

#include "host/common/address_entry.h"
#include "host/common/point_entry.h"

namespace tivaloren::host {

bool DebugPointList::AnyEnabled() const {
  return std::any_of(points_.begin(), points_.end(), [](const SessionPoint& point) { return point.enabled; });
}

SessionPoint PointFromEntry(const PointEntry& entry, std::string_view where) {
  return {.kind = entry.point.kind,
          .address = entry.point.address,
          .label_text = entry.names_a_label ? std::string(Trimmed(where)) : std::string(),
          .enabled = true,
          .last = entry.point.last,
          .value = entry.point.value,
          .when = entry.point.when};
}

int DebugPointList::Add(SessionPoint point) {
  point.id = next_id_++;
  points_.push_back(std::move(point));
  return points_.back().id;
}

int DebugPointList::AddAt(WatchKind kind, uint16_t address, const SymbolTable& symbols) {
  const std::string* name = RuleOf(kind).cpu_addresses ? symbols.NameOf(address) : nullptr;
  return Add({.kind = kind, .address = address, .label_text = name != nullptr ? *name : std::string()});
}

int DebugPointList::IndexOf(int id) const {
  for (size_t i = 0; i < points_.size(); ++i)
    if (points_[i].id == id) return static_cast<int>(i);
  return -1;
}

void DebugPointList::Delete(size_t index) {
  if (index < points_.size()) points_.erase(points_.begin() + static_cast<std::ptrdiff_t>(index));
}

int DebugPointList::BreakpointAt(uint16_t address) const {
  for (size_t i = 0; i < points_.size(); ++i)
    if (points_[i].kind == WatchKind::Breakpoint && points_[i].address == address) return static_cast<int>(i);
  return -1;
}

void DebugPointList::FollowLabels(const SymbolTable& symbols) {
  for (SessionPoint& point : points_) {
    if (point.label_text.empty()) continue;
    const PointPlace place = ReadPointPlace(point.kind, point.label_text, symbols);
    if (!place.ok) continue;
    point.address = place.first;
    point.last = place.last;
  }
}

void DebugPointList::AddTo(Debugger& debugger) const {
  debugger_ids_.clear();
  for (const SessionPoint& point : points_) {
    const int id = debugger.Add(DebugPoint{.kind = point.kind,
                                           .address = point.address,
                                           .last = point.last,
                                           .value = point.value,
                                           .when = point.when});
    if (!point.enabled) debugger.SetEnabled(id, false);
    debugger_ids_.emplace_back(id, point.id);
  }
}

int DebugPointList::IdOfDebuggerPoint(int debugger_id) const {
  for (const auto& [in_debugger, in_list] : debugger_ids_)
    if (in_debugger == debugger_id) return in_list;
  return 0;
}

void DebugPointList::ReplaceIn(Debugger& debugger) const {
  debugger.DeleteAll();
  AddTo(debugger);
}

}  // namespace tivaloren::host
