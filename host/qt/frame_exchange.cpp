/*
 * Trades slot indices among back_, middle_ and front_, which together stay a permutation of 0, 1
 * and 2.
 */
#include "host/qt/frame_exchange.h"

#include <cstring>

namespace tivaloren::qt {

bool FrameExchange::Publish(const uint16_t* frame) {
  std::memcpy(slots_[back_], frame, sizeof slots_[back_]);
  // The release half publishes the copied pixels. With back_ 0 and middle_ 2, middle_ becomes 4
  // and back_ 2.
  const unsigned previous = middle_.exchange(back_ | Fresh, std::memory_order_acq_rel);
  back_ = previous & ~Fresh;
  return (previous & Fresh) == 0;
}

bool FrameExchange::TakeLatest() {
  if ((middle_.load(std::memory_order_relaxed) & Fresh) == 0) return false;
  const unsigned previous = middle_.exchange(front_, std::memory_order_acq_rel);
  front_ = previous & ~Fresh;
  return true;
}

void FrameExchange::Clear() {
  middle_.fetch_and(~Fresh, std::memory_order_relaxed);
  std::memset(slots_, 0, sizeof slots_);
}

}  // namespace tivaloren::qt
