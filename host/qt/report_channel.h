// A report travels from the emulation thread to the GUI thread, and the emulation thread waits
// until the GUI thread has closed the report's box or the run is being stopped. Stopping releases
// the waiting thread without any help from the GUI thread, so a stop can never wait on a box.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace tivaloren::qt {

class ReportChannel {
 public:
  // Emulation thread: Post, wake the GUI thread, then Wait with the id Post gave.
  uint64_t Post(const char* text);
  void Wait(uint64_t id);

  // GUI thread: the report to show, if one is waiting and has not been taken yet.
  bool Take(uint64_t& id, std::string& text);
  // GUI thread: the box of this report has been closed.
  void Close(uint64_t id);

  // Releases the waiting thread and drops what has not been shown; in force until Reopen.
  void Cancel();
  void Reopen();

 private:
  std::mutex mutex_;
  std::condition_variable closed_changed_;
  uint64_t posted_ = 0;  // id of the latest report
  uint64_t taken_ = 0;
  uint64_t closed_ = 0;
  const char* text_ = nullptr;
  bool cancelled_ = false;
};

}  // namespace tivaloren::qt
