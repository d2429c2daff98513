// `tivaloren --dap` with a display: the debug adapter drives the main window's session, so the
// window shows the picture while an editor debugs. Messages are read from the input descriptor as
// the event loop finds them there; the program ends when the client disconnects or goes away.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include "host/dap/debug_adapter.h"
#include "host/dap/message_reader.h"

namespace tivaloren::qt {

class MainWindow;

class DapBridge : public QObject {
 public:
  DapBridge(MainWindow& window, int input, int output);

 private:
  void ReadInput();
  void Tick();
  void End();

  MainWindow& window_;
  int input_;
  int output_;
  bool client_gone_ = false;
  dap::MessageReader reader_;
  dap::DebugAdapter adapter_;
  QSocketNotifier notifier_;
  QTimer ticks_;
};

}  // namespace tivaloren::qt
