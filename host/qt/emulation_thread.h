// The one emulation thread, and the machine's host while it runs (plainly or under the debugger).
// The thread touches nothing of the toolkit: frames reach the GUI thread through a frame exchange that
// the GUI thread reads at the display's rate, and reports through a report channel, with an eventfd
// that wakes the GUI thread's event loop. The thread is paced to a multiple of real time; what it
// runs, and when, is the session's choice.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "host/common/emulation_thread.h"
#include "host/common/frame_pacer.h"
#include "host/qt/frame_exchange.h"
#include "host/qt/report_channel.h"
#include "machine/host_interface.h"
#include "machine/machine.h"

class QSocketNotifier;

namespace tivaloren::qt {

class EmulationThread : public QObject, private MachineHost, public host::ThreadPlatform {
  Q_OBJECT

 public:
  explicit EmulationThread(QObject* parent = nullptr);
  ~EmulationThread() override;

  // The machine the thread runs; touch it only while the thread is not running.
  Machine& machine() { return *machine_; }
  MachineHost& Host() { return *this; }
  // Runs body(argument) on a new thread; false when none can be made.
  bool StartThread(void (*body)(void*), void* argument) override;
  // The run has been asked to end: a report it waits on is released (not answered) and a pacing
  // sleep cut short; returns once the thread has ended.
  void WaitForThreadEnd() override;
  // A run is about to start: reports and frames flow again.
  void RunStarting();
  // Forgets a frame not yet shown and blanks the exchange; only while idle.
  void ClearFrames();
  // The box of report `id` has been closed: the thread goes on.
  void CloseReport(uint64_t id) { reports_.Close(id); }

  // The debugger's viewers while the machine runs: a copy of the machine is asked for, made at the
  // next frame the machine presents (on the thread that runs it), and restored into `copy` here;
  // false when none has been made since the last take.
  void WantMachineCopy() { copy_wanted_.store(true, std::memory_order_relaxed); }
  bool TakeMachineCopy(Machine& copy);

  // An index of host::FramePacer::Speeds; takes effect at the next frame, running or not.
  void SetSpeed(int index) { pacer_.SetSpeed(index); }
  int SpeedIndex() const { return pacer_.SpeedIndex(); }

 signals:
  // The pixels stay valid until control returns to the event loop.
  void frameArrived(const uint16_t* pixels);
  void reportArrived(quint64 id, const QString& text);

 private:
  // Emulation thread.
  void ReportMessage(const char* text) override;
  void PresentFrame(const uint16_t* frame) override;
  void YieldTimeSlice() override;
  bool YieldsEachScanline() const override { return false; }
  bool CountsScanlines() const override { return true; }
  void ScanlinesPassed(int count) override;
  void WakeGuiThread();

  // GUI thread.
  void DeliverReport();
  void DeliverFrame();

  int wake_fd_ = -1;
  QSocketNotifier* wake_notifier_ = nullptr;
  QTimer display_timer_;
  std::thread worker_;
  host::FramePacer pacer_;
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
  FrameExchange frames_;
  std::atomic<bool> copy_wanted_{false};
  std::mutex copy_mutex_;
  std::unique_ptr<Snapshot> copy_;  // made once, on the GUI thread: a frame allocates nothing
  bool copy_fresh_ = false;
  ReportChannel reports_;
};

}  // namespace tivaloren::qt
