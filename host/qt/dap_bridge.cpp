/*
 * Runs the debug adapter inside the window's event loop, on the window's own session. A socket
 * notifier brings input to the message reader and from there to the adapter, while a timer ticks
 * the adapter between messages. Both paths end in Tick, which shuts the bridge down and quits the
 * application once the client has disconnected or gone.
 */
#include "host/qt/dap_bridge.h"

#include <unistd.h>

#include <QCoreApplication>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "host/qt/main_window.h"

namespace tivaloren::qt {
namespace {

bool WriteAll(int output, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(output, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

DapBridge::DapBridge(MainWindow& window, int input, int output)
    : window_(window),
      input_(input),
      output_(output),
      adapter_(
          window.Session(),
          [this](const std::string& body) {
            if (!client_gone_ && !WriteAll(output_, dap::FrameMessage(body))) client_gone_ = true;
          },
          [&window](int index) { window.SetSpeed(index); }),
      notifier_(input, QSocketNotifier::Read) {
  std::signal(SIGPIPE, SIG_IGN);  // a client gone is seen as a failed write
  connect(&notifier_, &QSocketNotifier::activated, this, &DapBridge::ReadInput);
  // With this object as context, the slot runs in its thread even when the signal is emitted from
  // another.
  connect(&window.Emulation(), &EmulationThread::reportArrived, this,
          [this](quint64, const QString& text) { adapter_.Report(text.toStdString()); });
  connect(&ticks_, &QTimer::timeout, this, &DapBridge::Tick);
  ticks_.start(20);
}

void DapBridge::ReadInput() {
  std::array<char, 65536> buffer{};
  const ssize_t n = read(input_, buffer.data(), buffer.size());
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n > 0) {
    reader_.Feed({buffer.data(), static_cast<size_t>(n)});
  } else {
    reader_.End();
    // A stream at its end stays readable, so the notifier would otherwise keep firing.
    notifier_.setEnabled(false);
    client_gone_ = true;
  }
  dap::Frame frame;
  while (reader_.Next(frame)) adapter_.Receive(frame);
  Tick();
}

void DapBridge::Tick() {
  adapter_.Tick();
  if (adapter_.Ended() || client_gone_) End();
}

void DapBridge::End() {
  // Timer and notifier stop first, because quit only asks the event loop to end and they could
  // still call in.
  ticks_.stop();
  notifier_.setEnabled(false);
  if (!adapter_.Ended())
    std::fprintf(stderr, "tivaloren --dap: the client went away without disconnecting\n");
  window_.Session().Stop();
  QCoreApplication::quit();
}

}  // namespace tivaloren::qt
