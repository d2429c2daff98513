// Whole frames from the emulation thread to the GUI thread, neither side ever waiting for the
// other. Three slots: the writer fills its own and swaps it with the middle one; the reader
// swaps its own for the middle one when that holds a newer frame. The swaps are single atomic
// exchanges, so the reader never sees a half-copied frame and the writer never stops.
#pragma once

#include <atomic>
#include <cstdint>

namespace tivaloren::qt {

class FrameExchange {
 public:
  static constexpr int Width = 256;
  static constexpr int Height = 192;
  static constexpr int Pixels = Width * Height;

  // Writer. True when the reader had already taken every earlier frame, so it must be woken.
  bool Publish(const uint16_t* frame);

  // Reader. True when a newer frame has become Front().
  bool TakeLatest();
  const uint16_t* Front() const { return slots_[front_]; }

  // Drops a frame not yet taken and blanks the slots; only while no writer exists.
  void Clear();

 private:
  static constexpr unsigned Fresh = 4;  // set in middle_ while its slot holds an untaken frame

  alignas(64) uint16_t slots_[3][Pixels] = {};
  unsigned back_ = 0;   // the writer's slot
  unsigned front_ = 1;  // the reader's slot
  std::atomic<unsigned> middle_{2};
};

}  // namespace tivaloren::qt
