// The one emulation thread, and the machine's host while it runs. The thread touches nothing of
// the toolkit: frames and reports reach the GUI thread through a frame exchange and a report
// channel, with an eventfd that wakes the GUI thread's event loop.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <thread>

#include "host/qt/frame_exchange.h"
#include "host/qt/report_channel.h"
#include "machine/host_interface.h"
#include "machine/machine.h"

class QSocketNotifier;

namespace tivaloren::qt {

class EmulationThread : public QObject, private MachineHost {
  Q_OBJECT

 public:
  explicit EmulationThread(QObject* parent = nullptr);
  ~EmulationThread() override;

  bool Running() const { return thread_.joinable(); }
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
  void DeliverPending();

  int wake_fd_ = -1;
  QSocketNotifier* wake_notifier_ = nullptr;
  std::unique_ptr<Machine> machine_ = std::make_unique<Machine>();
  std::thread thread_;
  RunControl control_;
  FrameExchange frames_;
  ReportChannel reports_;
};

}  // namespace tivaloren::qt
