#include "host/common/point_entry.h"

#include <cctype>
#include <optional>

#include "host/common/address_entry.h"

namespace tivaloren::host {
namespace {

// R0-R15 (or the bare number), as the register view names them.
std::optional<uint8_t> RegisterNumber(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && (text.front() == 'R' || text.front() == 'r')) text.remove_prefix(1);
  if (text.empty() || text.size() > 2) return std::nullopt;
  unsigned number = 0;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number > 15) return std::nullopt;
  return static_cast<uint8_t>(number);
}

PointPlace Range(const AddressEntry& first, const AddressEntry& last) {
  PointPlace place;
  place.ok = true;
  place.first = first.address;
  place.last = last.address;
  place.names_a_label = first.names_a_label || last.names_a_label;
  return place;
}

// FIRST..LAST, or FIRST-LAST where both sides read as addresses in order; otherwise a '-' is the
// expression's minus (LOOP-2).
std::optional<PointPlace> ReadRange(std::string_view where, const SymbolTable& symbols) {
  if (const size_t dots = where.find(".."); dots != std::string_view::npos) {
    const AddressEntry first = ReadAddress(where.substr(0, dots), symbols);
    const AddressEntry last = ReadAddress(where.substr(dots + 2), symbols);
    if (!first.ok || !last.ok) {
      PointPlace place;
      place.problem = first.ok ? "after '..': " + last.problem : "before '..': " + first.problem;
      return place;
    }
    return Range(first, last);
  }
  for (size_t dash = where.find('-'); dash != std::string_view::npos; dash = where.find('-', dash + 1)) {
    const AddressEntry first = ReadAddress(where.substr(0, dash), symbols);
    const AddressEntry last = ReadAddress(where.substr(dash + 1), symbols);
    if (first.ok && last.ok && first.address <= last.address) return Range(first, last);
  }
  return std::nullopt;
}

}  // namespace

PointPlace ReadPointPlace(WatchKind kind, std::string_view where, const SymbolTable& symbols) {
  PointPlace place;
  if (!RuleOf(kind).takes_address) {
    place.ok = Trimmed(where).empty();
    if (!place.ok) place.problem = "this kind of point takes no address: leave it empty";
    return place;
  }
  if (kind == WatchKind::RegisterValue) {
    const auto number = RegisterNumber(where);
    if (!number) {
      place.problem = "a register watch needs a register: R0 to R15";
      return place;
    }
    place.ok = true;
    place.first = place.last = *number;
    return place;
  }
  if (auto range = ReadRange(where, symbols)) return *range;
  const AddressEntry entry = ReadAddress(where, symbols);
  place.ok = entry.ok;
  place.first = place.last = entry.address;
  place.names_a_label = entry.names_a_label;
  place.problem = entry.problem;
  return place;
}

PointEntry ReadPointEntry(WatchKind kind, std::string_view where, std::string_view value,
                          std::string_view condition, const SymbolTable& symbols) {
  PointEntry entry;
  const PointPlace place = ReadPointPlace(kind, where, symbols);
  if (!place.ok) {
    entry.problem = place.problem;
    return entry;
  }
  entry.point.kind = kind;
  entry.point.address = place.first;
  entry.point.last = place.last;
  entry.names_a_label = place.names_a_label;
  if (!Trimmed(value).empty()) {
    if (!RuleOf(kind).takes_value) {
      entry.problem = "value: this kind of point takes none; leave it empty";
      return entry;
    }
    const AddressEntry read = ReadAddress(value, symbols);
    if (!read.ok) {
      entry.problem = "value: " + read.problem;
      return entry;
    }
    entry.point.value = read.address;
  }
  if (const std::string_view text = Trimmed(condition); !text.empty()) {
    const size_t equals = text.find('=');
    const auto number = RegisterNumber(text.substr(0, equals));
    const AddressEntry read =
        equals == std::string_view::npos ? AddressEntry{} : ReadAddress(text.substr(equals + 1), symbols);
    if (!number || !read.ok) {
      entry.problem = "condition: write a register and its value, as R3=0005";
      return entry;
    }
    entry.point.when = RegisterCondition{*number, read.address};
  }
  entry.problem = Debugger::PointProblem(entry.point);
  entry.ok = entry.problem.empty();
  return entry;
}

}  // namespace tivaloren::host
