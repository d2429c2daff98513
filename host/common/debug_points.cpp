#include "host/common/debug_points.h"

#include <algorithm>

#include "host/common/point_entry.h"

namespace tivaloren::host {

bool DebugPointList::AnyEnabled() const {
  return std::any_of(points_.begin(), points_.end(), [](const SessionPoint& point) { return point.enabled; });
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
  for (const SessionPoint& point : points_) {
    const int id = debugger.Add(DebugPoint{.kind = point.kind,
                                           .address = point.address,
                                           .last = point.last,
                                           .value = point.value,
                                           .when = point.when});
    if (!point.enabled) debugger.SetEnabled(id, false);
  }
}

}  // namespace tivaloren::host
