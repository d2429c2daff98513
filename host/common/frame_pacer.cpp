#include "host/common/frame_pacer.h"

namespace tivaloren::host {

std::optional<int> FramePacer::SpeedIndexOf(std::string_view text) {
  static constexpr std::string_view Names[][2] = {{"1/4", "0.25"}, {"1/2", "0.5"}, {"1", "1"},    {"2", "2"},
                                                  {"4", "4"},      {"8", "8"},     {"max", "max"}};
  static_assert(std::size(Names) == SpeedCount);
  for (int index = 0; index < SpeedCount; ++index)
    if (text == Names[index][0] || text == Names[index][1]) return index;
  return std::nullopt;
}

std::chrono::nanoseconds FramePacer::FramesDuration(uint64_t frames, Speed speed) {
  const uint64_t nanoseconds =
      frames * 1'000'000'000ULL * static_cast<uint64_t>(speed.denominator) /
      (static_cast<uint64_t>(FramesPerSecond) * static_cast<uint64_t>(speed.numerator));
  return std::chrono::nanoseconds(nanoseconds);
}

void FramePacer::Interrupt() {
  {
    std::lock_guard lock(sleep_mutex_);
    interrupted_ = true;
  }
  wake_.notify_all();
}

void FramePacer::Resume() {
  std::lock_guard lock(sleep_mutex_);
  interrupted_ = false;
  scheduled_index_ = -1;
}

bool FramePacer::FrameDone() {
  ++frames_done_;
  const int index = SpeedIndex();
  if (index == Unlimited) {
    scheduled_index_ = -1;
    return false;
  }
  const Clock::time_point now = Clock::now();
  if (index != scheduled_index_) {
    StartSchedule(now, index);
    return true;
  }
  const Clock::time_point due = schedule_start_ + FramesDuration(++scheduled_frames_, Speeds[index]);
  if (now > due + LongestLag) {
    StartSchedule(now, index);
  } else if (now < due) {
    SleepUntil(due);
  }
  return true;
}

void FramePacer::StartSchedule(Clock::time_point now, int index) {
  scheduled_index_ = index;
  schedule_start_ = now;
  scheduled_frames_ = 0;
}

void FramePacer::SleepUntil(Clock::time_point due) {
  std::unique_lock lock(sleep_mutex_);
  wake_.wait_until(lock, due, [this] { return interrupted_; });
}

}  // namespace tivaloren::host
