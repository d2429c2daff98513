// The one emulation thread, and the machine's host while it runs. The thread touches nothing of
// the toolkit: frames reach the GUI thread through a frame exchange that the GUI thread reads at the
// display's rate, and reports through a report channel, with an eventfd that wakes the GUI thread's
// event loop. The thread is paced to a multiple of real time; its start and stop are the shared ones.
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

class QSocketNotifier;

namespace tivaloren::qt {

class EmulationThread : public QObject, private MachineHost, private host::ThreadPlatform {
  Q_OBJECT

 public:
  explicit EmulationThread(QObject* parent = nullptr);
  ~EmulationThread() override;

  bool Running() const { return thread_.Running(); }
  // The machine the thread runs; touch it only while the thread is not running.
  Machine& machine() { return *machine_; }
  // Resets and runs the machine on a new thread; false (and still idle) when none can be made.
  bool Start();
  // Returns once the thread has ended; a report it waits on is released, not answered.
  void Stop();
  // Forgets a frame not yet shown and blanks the exchange; only while idle.
  void ClearFrames();
  // The box of report `id` has been closed: the thread goes on.
  void CloseReport(uint64_t id) { reports_.Close(id); }

  // A run on a thread of the debugger's: the machine's host is this object and its reports and
  // frames flow as from the own thread; Release cuts short its report and pacing waits.
  void UseAsHost() { machine_->SetHost(this); }
  void OpenForOutsideRun();
  void ReleaseOutsideRun();
  void EndOutsideRun() { display_timer_.stop(); }

  // The debugger's viewers while the machine runs: a copy of the VDP is asked for, made at the next
  // frame the machine presents (on the thread that runs it), and taken here; false when none has
  // been made since the last take.
  void WantVdpCopy() { vdp_wanted_.store(true, std::memory_order_relaxed); }
  bool TakeVdpCopy(VdpChip& copy);

  // An index of host::FramePacer::kSpeeds; takes effect at the next frame, running or not.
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
  void WakeGuiThread();

  // GUI thread.
  bool StartThread(void (*body)(void*), void* argument) override;
  void WaitForThreadEnd() override;
  void DeliverReport();
  void DeliverFrame();

  int wake_fd_ = -1;
  QSocketNotifier* wake_notifier_ = nullptr;
  QTimer display_timer_;
  std::thread worker_;
  host::FramePacer pacer_;
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
  FrameExchange frames_;
  std::atomic<bool> vdp_wanted_{false};
  std::mutex vdp_mutex_;
  std::unique_ptr<VdpChip> vdp_copy_ = std::make_unique<VdpChip>();  // made once: a frame allocates nothing
  bool vdp_copy_fresh_ = false;
  ReportChannel reports_;
  host::EmulationThread thread_{*this, *this, *machine_};
};

}  // namespace tivaloren::qt
