/*
 * Carries a debug adapter on a pair of file descriptors while the machine runs on a thread of its
 * own. The serving loop feeds input to the message reader, hands finished frames to the adapter
 * and then ticks it; answers go back through a callback that writes them framed. The platform's
 * callbacks reach the adapter only after Connect, and until then they are dropped.
 */
#include "host/dap/headless_session.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace tivaloren::dap {

bool HeadlessPlatform::StartThread(void (*body)(void*), void* argument) {
  pacer_.Resume();
  // The last thread must have been joined by now: assigning over a joinable std::thread ends the
  // program.
  worker_ = std::thread(body, argument);
  return true;
}

void HeadlessPlatform::WaitForThreadEnd() {
  // The pacer is interrupted before the join, as the thread may be inside it. Without a started
  // thread the join is left out.
  pacer_.Interrupt();
  if (worker_.joinable()) worker_.join();
}

void HeadlessPlatform::ShowProblem(const std::string& text,
                                   const std::vector<assembler::Diagnostic>& errors) {
  if (adapter_ != nullptr) adapter_->Problem(text, errors);
}

void HeadlessPlatform::ProgramLoaded(const std::string&, const std::vector<std::string>& notices, bool) {
  if (adapter_ != nullptr) adapter_->Loaded(notices);
}

// No box to wait for: the report goes to the client and the machine runs on.
void HeadlessPlatform::ReportMessage(const char* text) {
  if (adapter_ != nullptr) adapter_->Report(text);
}

void HeadlessPlatform::ScanlinesPassed(int count) {
  if (pacer_.LinesDone(count)) std::this_thread::yield();
}

namespace {

// False once the client can no longer be written to.
bool WriteAll(int output, const std::string& bytes) {
  size_t done = 0;
  // A write may take part of the bytes: of 100 with 60 written, the next call starts at byte 60
  // with 40 left.
  while (done < bytes.size()) {
    const ssize_t n = write(output, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int ServeHeadless(int input, int output, const std::string& library_dir) {
  std::signal(SIGPIPE, SIG_IGN);  // a client gone is seen as a failed write
  auto machine = std::make_unique<Machine>();
  HeadlessPlatform platform;
  bool client_gone = false;
  {
    host::MachineSession session(platform, *machine, library_dir);
    DebugAdapter adapter(
        session,
        [&](const std::string& body) {
          if (!client_gone && !WriteAll(output, FrameMessage(body))) client_gone = true;
        },
        [&platform](int index) { platform.SetSpeed(index); });
    platform.Connect(adapter);
    MessageReader reader;
    std::array<char, 65536> buffer{};
    bool input_open = true;
    while (input_open && !adapter.Ended() && !client_gone) {
      pollfd wait{.fd = input, .events = POLLIN, .revents = 0};
      // The wait ends after 20 ms even without input, so that Tick still runs while the client is
      // quiet.
      if (poll(&wait, 1, 20) > 0) {
        const ssize_t n = read(input, buffer.data(), buffer.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n > 0) {
          reader.Feed({buffer.data(), static_cast<size_t>(n)});
        } else {
          // End may queue a last problem, which the loop below still delivers before the outer
          // loop ends.
          reader.End();
          input_open = false;
        }
        Frame frame;
        while (reader.Next(frame)) adapter.Receive(frame);
      }
      adapter.Tick();
    }
    if (!adapter.Ended())
      std::fprintf(stderr, "tivaloren --dap: the client went away without disconnecting\n");
    session.Stop();  // nothing runs on to reach the adapter once it has gone
  }
  return 0;
}

}  // namespace tivaloren::dap
