/*
 * Cuts a byte stream into frames with a three-state machine. Feed gathers a header block,
 * ReadHeader takes the length from it and chooses between collecting the body and skipping it, and
 * both ways lead back to the header state. Finished bodies and problems share one queue, so Next
 * returns them in stream order however the bytes were split between calls.
 */
#include "host/dap/message_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tivaloren::dap {
namespace {

constexpr std::string_view HeaderEnd = "\r\n\r\n";
// In lower case because it is looked for in a lowered copy of the header.
constexpr std::string_view LengthField = "content-length:";

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The character goes through unsigned char, since tolower is undefined for negative values other
  // than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

void MessageReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (state_ == State::Skip) {
      const size_t take = std::min(bytes.size(), length_ - skipped_);
      skipped_ += take;
      bytes.remove_prefix(take);
      if (skipped_ == length_) state_ = State::Header;
      continue;
    }
    if (state_ == State::Body) {
      const size_t take = std::min(bytes.size(), length_ - pending_.size());
      pending_.append(bytes.substr(0, take));
      bytes.remove_prefix(take);
      if (pending_.size() == length_) {
        ready_.push_back({true, std::move(pending_)});
        // A moved-from string has unspecified contents, and the next header must start from an
        // empty one.
        pending_.clear();
        state_ = State::Header;
      }
      continue;
    }
    // A header: taken a byte range at a time up to its end.
    const size_t before = pending_.size();
    pending_.append(bytes.substr(0, MaxHeaderBytes + HeaderEnd.size()));
    // The search steps back three bytes because the four-byte end mark may be split between two
    // calls.
    const size_t end = pending_.find(HeaderEnd, before >= 3 ? before - 3 : 0);
    if (end == std::string::npos) {
      bytes.remove_prefix(pending_.size() - before);
      if (pending_.size() > MaxHeaderBytes) {
        Problem("a message header longer than " + std::to_string(MaxHeaderBytes) +
                " bytes without an empty line: the input up to here is dropped");
        pending_.clear();
      }
      continue;
    }
    // Only the header's share of the new bytes is taken. With "Content-Length: 5" (17 bytes) and
    // its first "\r\n" already pending, before is 19 and end is 17, so 17 + 4 - 19 = 2 bytes go
    // and the body stays in the input.
    bytes.remove_prefix(end + HeaderEnd.size() - before);
    pending_.resize(end);
    ReadHeader();
  }
}

// The header block is in pending_, without its empty line.
void MessageReader::ReadHeader() {
  const std::string header = Lower(pending_);
  pending_.clear();
  const size_t field = header.find(LengthField);
  // The name must open the block or follow a newline, so the tail of a longer field name does not
  // count.
  if (field == std::string::npos || (field != 0 && header[field - 1] != '\n')) {
    return Problem("a message header without Content-Length: the message is dropped");
  }
  size_t start = field + LengthField.size();
  while (start < header.size() && header[start] == ' ') ++start;
  size_t length = 0;
  const char* last = header.data() + header.size();
  const auto [end, error] = std::from_chars(header.data() + start, last, length);
  // The digits must run to the end of the block or to a carriage return: "12" passes, "12x" is
  // refused.
  if (error != std::errc() || end == header.data() + start || (end != last && *end != '\r')) {
    if (error == std::errc::result_out_of_range) {
      Problem("a message of more than 16 MB cannot be read: the input up to here is dropped");
    } else {
      Problem("a Content-Length that is not a number: the message is dropped");
    }
    return;
  }
  length_ = length;
  if (length > MaxMessageBytes) {
    Problem("a message of " + std::to_string(length) +
            " bytes is longer than the 16 MB limit: it is skipped");
    skipped_ = 0;
    state_ = length == 0 ? State::Header : State::Skip;
    return;
  }
  state_ = State::Body;
  // An empty body is queued here, as Feed's loop would not reach the body branch until more bytes
  // came.
  if (length == 0) {
    ready_.push_back({true, {}});
    state_ = State::Header;
  }
}

void MessageReader::End() {
  // Anything but an empty header state means that a message was under way.
  const bool cut = state_ != State::Header || !pending_.empty();
  if (cut) Problem("the client closed the stream in the middle of a message");
  pending_.clear();
  state_ = State::Header;
}

bool MessageReader::Next(Frame& frame) {
  if (ready_.empty()) return false;
  frame = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

std::string FrameMessage(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace tivaloren::dap
