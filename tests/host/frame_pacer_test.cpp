#include "host/common/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tivaloren::host {
namespace {

using std::chrono::nanoseconds;

// Exact whole schedules: rounding per frame would drift.
TEST(FramePacerTest, FramesDurationIsExactOverASecond) {
  const std::pair<int, int64_t> cases[] = {{0, 4'000'000'000}, {1, 2'000'000'000}, {2, 1'000'000'000},
                                           {3, 500'000'000},   {4, 250'000'000},   {5, 125'000'000}};
  for (const auto& [index, expected] : cases)
    EXPECT_EQ(FramePacer::FramesDuration(60, FramePacer::Speeds[index]), nanoseconds(expected)) << index;
  EXPECT_EQ(FramePacer::FramesDuration(1, FramePacer::Speeds[FramePacer::RealTime]), nanoseconds(16'666'666));
}

TEST(FramePacerTest, SpeedNamesOfTheCommandLine) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1/4", 0}, {"0.25", 0}, {"1/2", 1}, {"0.5", 1}, {"1", 2}, {"2", 3},    {"4", 4},
      {"8", 5},   {"max", 6},  {"3", {}},  {"16", {}}, {"", {}}, {"MAX", {}}, {"1/3", {}},
  };
  for (const auto& [text, index] : cases) EXPECT_EQ(FramePacer::SpeedIndexOf(text), index) << text;
}

// Unlimited never waits and asks for a yield at each frame's worth of lines; a paced speed sleeps
// there instead.
TEST(FramePacerTest, UnlimitedAsksForAYieldOncePerFrame) {
  FramePacer pacer;
  pacer.SetSpeed(FramePacer::Unlimited);
  for (int line = 1; line <= 3 * LinesPerFrame; ++line)
    ASSERT_EQ(pacer.LinesDone(1), line % LinesPerFrame == 0) << line;
  pacer.SetSpeed(FramePacer::SpeedCount - 2);
  for (int line = 0; line < 3 * LinesPerFrame; ++line) ASSERT_FALSE(pacer.LinesDone(1));
}

// The desktop program hands the lines over in stretches of any length: a frame's worth is paced
// exactly once, whether it came a line at a time, across a stretch's end or inside one stretch.
TEST(FramePacerTest, StretchesOfLinesPaceEachFrameOnce) {
  const std::vector<int> cases[] = {
      {1, LinesPerFrame - 1},
      {LinesPerFrame},
      {100, 100, 100, 100, 124},
      {LinesPerFrame - 1, 2, LinesPerFrame - 1},
      {2 * LinesPerFrame + 5, LinesPerFrame - 5},
  };
  for (const std::vector<int>& stretches : cases) {
    FramePacer pacer;
    pacer.SetSpeed(FramePacer::SpeedCount - 2);  // the fastest paced speed: short sleeps
    int lines = 0;
    for (const int count : stretches) {
      EXPECT_FALSE(pacer.LinesDone(count));
      lines += count;
      EXPECT_EQ(pacer.FramesDone(), static_cast<uint64_t>(lines / LinesPerFrame)) << lines;
    }
  }
}

}  // namespace
}  // namespace tivaloren::host
