#include "host/qt/report_channel.h"

#include <algorithm>

namespace tivaloren::qt {

uint64_t ReportChannel::Post(const char* text) {
  std::lock_guard lock(mutex_);
  text_ = text;
  return ++posted_;
}

void ReportChannel::Wait(uint64_t id) {
  std::unique_lock lock(mutex_);
  closed_changed_.wait(lock, [&] { return closed_ >= id || cancelled_; });
}

// The text is copied while the reporter is certainly still waiting for it.
bool ReportChannel::Take(uint64_t& id, std::string& text) {
  std::lock_guard lock(mutex_);
  if (cancelled_ || taken_ == posted_ || closed_ >= posted_) return false;
  taken_ = id = posted_;
  text = text_;
  return true;
}

void ReportChannel::Close(uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    closed_ = std::max(closed_, id);
  }
  closed_changed_.notify_all();
}

void ReportChannel::Cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  closed_changed_.notify_all();
}

void ReportChannel::Reopen() {
  std::lock_guard lock(mutex_);
  cancelled_ = false;
  taken_ = closed_ = posted_;
  text_ = nullptr;
}

}  // namespace tivaloren::qt
