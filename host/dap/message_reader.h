// The framing of the debug adapter protocol: each message is a header block ("Content-Length: N",
// other fields ignored, ended by an empty line) and N bytes of JSON. The reader is fed bytes as they
// arrive and hands out whole messages; what cannot be a message becomes a problem to report, and
// the reader goes on with the next header block. No message may exceed the 16 MB every input of the
// program is held to: a longer one is skipped as it arrives, never held.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace tivaloren::dap {

inline constexpr size_t MaxMessageBytes = size_t{16} << 20;
inline constexpr size_t MaxHeaderBytes = 8192;

struct Frame {
  bool ok = false;
  std::string text;  // the message's body, or the problem
};

class MessageReader {
 public:
  void Feed(std::string_view bytes);
  // The stream has ended: a message cut short becomes a problem.
  void End();
  // The next message or problem, in the order they arrived; false when there is none yet.
  bool Next(Frame& frame);

 private:
  void ReadHeader();
  void Problem(std::string text) { ready_.push_back({false, std::move(text)}); }

  enum class State : uint8_t { Header, Body, Skip };
  State state_ = State::Header;
  std::string pending_;  // bytes of the header or body being read
  size_t length_ = 0;    // the body's length, in Body and Skip
  size_t skipped_ = 0;   // bytes of an oversized body already passed over
  std::deque<Frame> ready_;
};

// A message framed for sending.
std::string FrameMessage(std::string_view body);

}  // namespace tivaloren::dap
