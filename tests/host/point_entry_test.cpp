#include "host/common/point_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/common/debug_points.h"

namespace tivaloren::host {
namespace {

SymbolTable Symbols(const std::string& text) {
  SymbolTable symbols;
  std::string problem;
  EXPECT_TRUE(symbols.Parse(text, problem)) << problem;
  return symbols;
}

// Every field of the point list read as the user types it: ranges beside expressions that use a
// minus, registers, values and conditions, and a reason for each refusal naming the field.
TEST(PointEntryTest, FieldsReadAsTyped) {
  const SymbolTable symbols = Symbols("LOOP >4010 a.asm:3\nBUF >F000 a.asm:9\n");
  struct Case {
    WatchKind kind;
    const char* where;
    const char* value;
    const char* condition;
    uint16_t first, last;
    std::optional<uint16_t> wanted_value;
    std::optional<RegisterCondition> when;
    const char* problem;  // a part of the reason; empty: the point is set
  };
  const Case cases[] = {
      {WatchKind::Breakpoint, "LOOP", "", "", 0x4010, 0x4010, {}, {}, ""},
      {WatchKind::Breakpoint, "LOOP-2", "", "", 0x400E, 0x400E, {}, {}, ""},  // a minus, not a range
      {WatchKind::DataWrite, "F000..F01F", "", "", 0xF000, 0xF01F, {}, {}, ""},
      {WatchKind::DataWrite, ">F000->F01F", "", "", 0xF000, 0xF01F, {}, {}, ""},
      {WatchKind::DataAccess, "BUF .. BUF+7", "00FF", "", 0xF000, 0xF007, 0x00FF, {}, ""},
      {WatchKind::Breakpoint, "LOOP", "", " r3 = >0005 ", 0x4010, 0x4010, {}, RegisterCondition{3, 5}, ""},
      {WatchKind::RegisterValue, "R15", "BUF", "", 15, 15, 0xF000, {}, ""},
      {WatchKind::Report, "", "", "R0=0", 0, 0, {}, RegisterCondition{0, 0}, ""},
      {WatchKind::VdpRegisterWrite, "0..7", "", "", 0, 7, {}, {}, ""},
      {WatchKind::Breakpoint, "NOWHERE", "", "", 0, 0, {}, {}, "NOWHERE"},
      {WatchKind::DataWrite, "F01F..F000", "", "", 0, 0, {}, {}, "ends before it starts"},
      {WatchKind::DataWrite, "F000..", "", "", 0, 0, {}, {}, "after '..'"},
      {WatchKind::VdpRegisterWrite, "8", "", "", 0, 0, {}, {}, "0 to 7"},
      {WatchKind::VramWrite, "4000", "", "", 0, 0, {}, {}, ">3FFF"},
      {WatchKind::RegisterValue, "R16", "1", "", 0, 0, {}, {}, "R0 to R15"},
      {WatchKind::RegisterValue, "R3", "", "", 0, 0, {}, {}, "value"},
      {WatchKind::DataWrite, "LOOP", "ZZZ", "", 0, 0, {}, {}, "value: "},
      {WatchKind::Breakpoint, "LOOP", "0090", "", 0, 0, {}, {}, "value: this kind of point takes none"},
      {WatchKind::VerticalBlank, "", "1", "", 0, 0, {}, {}, "value: this kind of point takes none"},
      {WatchKind::Report, "LOOP", "", "", 0, 0, {}, {}, "takes no address"},
      {WatchKind::Breakpoint, "LOOP", "", "R3", 0, 0, {}, {}, "condition: "},
      {WatchKind::Breakpoint, "LOOP", "", "R16=1", 0, 0, {}, {}, "condition: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + " / " + c.value + " / " + c.condition);
    const PointEntry entry = ReadPointEntry(c.kind, c.where, c.value, c.condition, symbols);
    if (*c.problem != '\0') {
      EXPECT_FALSE(entry.ok);
      EXPECT_NE(entry.problem.find(c.problem), std::string::npos) << entry.problem;
      continue;
    }
    ASSERT_TRUE(entry.ok) << entry.problem;
    EXPECT_EQ(entry.point.kind, c.kind);
    EXPECT_EQ(entry.point.address, c.first);
    EXPECT_EQ(entry.point.last, c.last);
    EXPECT_EQ(entry.point.value, c.wanted_value);
    EXPECT_EQ(entry.point.when, c.when);
  }
}

// A range typed with labels moves with them into the next build and reaches the debugger whole,
// with its value and condition.
TEST(PointEntryTest, RangeByLabelFollowsTheNextBuild) {
  const PointEntry entry =
      ReadPointEntry(WatchKind::DataWrite, "BUF..BUF+3", "0001", "R2=0004", Symbols("BUF >F000 a.asm:9\n"));
  ASSERT_TRUE(entry.ok) << entry.problem;
  ASSERT_TRUE(entry.names_a_label);
  DebugPointList list;
  list.Add(PointFromEntry(entry, " BUF..BUF+3 "));
  EXPECT_EQ(list.Points()[0].label_text, "BUF..BUF+3");
  list.FollowLabels(Symbols("BUF >F010 a.asm:9\n"));
  ASSERT_EQ(list.Points().size(), 1u);
  EXPECT_EQ(list.Points()[0].address, 0xF010);
  EXPECT_EQ(list.Points()[0].last, 0xF013);
}

// The list's ids stay with their points through deletions and through a debugger that is given
// the list again (whose own ids move on); a point at a labelled CPU address follows its label, one
// at a VRAM address that happens to equal a label does not.
TEST(DebugPointListTest, IdsAndLabelsSurviveChanges) {
  const SymbolTable symbols = Symbols("LOOP >4010 a.asm:3\n");
  DebugPointList list;
  const int first = list.AddAt(WatchKind::Breakpoint, 0x4010, symbols);
  const int vram = list.AddAt(WatchKind::VramWrite, 0x4010 & 0x3FFF, symbols);
  const int third = list.AddAt(WatchKind::DataWrite, 0xF000, symbols);
  EXPECT_EQ(list.Points()[0].label_text, "LOOP");
  EXPECT_EQ(list.Points()[1].label_text, "");
  list.Delete(static_cast<size_t>(list.IndexOf(first)));
  EXPECT_EQ(list.IndexOf(first), -1);
  EXPECT_EQ(list.IndexOf(third), 1);
  EXPECT_NE(list.AddAt(WatchKind::Breakpoint, 0x4010, symbols), first);  // ids are not reused

  Machine machine;
  Debugger debugger(machine);
  debugger.Add(WatchKind::Breakpoint, 0x4000);  // the debugger's ids no longer match the list's
  list.ReplaceIn(debugger);
  list.ReplaceIn(debugger);
  const std::vector<DebugPoint> given = debugger.Points();
  ASSERT_EQ(given.size(), 3u);
  EXPECT_EQ(list.IdOfDebuggerPoint(given[0].id), vram);
  EXPECT_EQ(list.IdOfDebuggerPoint(given[1].id), third);
  EXPECT_EQ(list.IdOfDebuggerPoint(-5), 0);
}

}  // namespace
}  // namespace tivaloren::host
