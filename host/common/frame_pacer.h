// Holds the emulation thread to a chosen multiple of real time. Real time is 60 frames of 262
// scanlines per emulated second. The thread is paced once per frame, against the monotonic clock and
// towards an absolute due time, so the lateness of each sleep does not add up over a run.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>

#include "machine/frame_timing.h"

namespace tivaloren::host {

class FramePacer {
 public:
  // Times real time, as a fraction; a zero numerator is unlimited (no pacing at all).
  struct Speed {
    int numerator;
    int denominator;
  };
  // The steps of Settings > Speed, slowest first.
  static constexpr Speed Speeds[] = {{1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}, {8, 1}, {0, 1}};
  static constexpr int SpeedCount = static_cast<int>(std::size(Speeds));
  static constexpr int RealTime = 2;
  static constexpr int Unlimited = SpeedCount - 1;

  // Any thread. Indexes Speeds; a change starts a new schedule from the next frame on.
  void SetSpeed(int index) { speed_index_.store(index, std::memory_order_relaxed); }
  int SpeedIndex() const { return speed_index_.load(std::memory_order_relaxed); }

  // Emulation thread, after `count` scanlines (one at a time, or a stretch of up to a few frames):
  // sleeps at each frame's worth of lines at a paced speed. True when a frame's worth ended at
  // unlimited speed, so the caller gives up its time slice once a frame instead of sleeping.
  bool LinesDone(int count) {
    lines_ += count;
    bool unpaced = false;
    while (lines_ >= LinesPerFrame) {
      lines_ -= LinesPerFrame;
      unpaced = !FrameDone();
    }
    return unpaced;
  }

  // Emulation thread: the frames' worth of lines paced so far (a paced speed's schedule counts them).
  uint64_t FramesDone() const { return frames_done_; }

  // Any thread: a sleeping emulation thread wakes at once, and no later frame waits until Resume.
  void Interrupt();
  // Only while no emulation thread runs: frames wait again, on a new schedule.
  void Resume();

  // The index of a speed written as on the command line: 1/4, 1/2 (or 0.25, 0.5), 1, 2, 4, 8 or max.
  static std::optional<int> SpeedIndexOf(std::string_view text);

  // The time `frames` frames take at `speed` (not unlimited).
  static std::chrono::nanoseconds FramesDuration(uint64_t frames, Speed speed);

 private:
  using Clock = std::chrono::steady_clock;
  // Further behind than this (a report box was open, the host was busy) starts a new schedule
  // instead of running fast to catch up.
  static constexpr std::chrono::milliseconds LongestLag{100};

  bool FrameDone();
  void StartSchedule(Clock::time_point now, int index);
  void SleepUntil(Clock::time_point due);

  std::atomic<int> speed_index_{RealTime};
  // Emulation thread only.
  int lines_ = 0;
  uint64_t frames_done_ = 0;
  int scheduled_index_ = -1;  // the speed the schedule was made for; -1: none yet
  Clock::time_point schedule_start_;
  uint64_t scheduled_frames_ = 0;

  std::mutex sleep_mutex_;
  std::condition_variable wake_;
  bool interrupted_ = false;
};

}  // namespace tivaloren::host
