/*
 * Cuts a byte stream into protocol messages. Next collects header lines through ReadLine until a
 * blank one, then takes as many body bytes as Content-Length gave; well-formed headers of other
 * names are passed over. The kind of the result tells the outcome, and the stream's position is
 * all that is kept from one call to the next. Frame does the opposite for one body.
 */
#include "tools/lsp/message_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace tivaloren::lsp {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// One header line without its CR LF (a bare LF ends one too); false at the end of the stream. A line
// longer than the bound is read to its end and reported, not kept.
bool MessageReader::ReadLine(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  for (;;) {
    const int c = in_.get();
    // A last line without its LF still counts; the call after it returns false.
    if (c == std::char_traits<char>::eof()) return !line.empty() || too_long;
    if (c == '\n') break;
    // Bytes past the bound are read but dropped, so memory stays bounded while the line's end is
    // still found.
    if (line.size() < MaxHeaderLineBytes) {
      line += static_cast<char>(c);
    } else {
      too_long = true;
    }
  }
  if (line.ends_with('\r')) line.pop_back();
  return true;
}

ReadResult MessageReader::Next() {
  std::string line;
  bool too_long = false;
  bool any_header = false;
  bool has_length = false;
  size_t length = 0;
  std::string problem;
  for (;;) {
    if (!ReadLine(line, too_long)) {
      if (!any_header) return {ReadResult::Kind::End, {}};
      return {ReadResult::Kind::Broken, "the client closed the connection inside a message's headers"};
    }
    if (line.empty() && !too_long) {
      if (!any_header) continue;  // blank lines between messages
      break;
    }
    any_header = true;
    const size_t colon = line.find(':');
    if (too_long) {
      problem = "a header line longer than " + std::to_string(MaxHeaderLineBytes) + " bytes";
    } else if (colon == std::string::npos) {
      problem = "a header line without ':' (" + line.substr(0, 60) + ")";
    } else if (Lower(Trim(std::string_view(line).substr(0, colon))) == "content-length") {
      const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
      // from_chars takes no sign or spaces here, and end must reach the last byte: "12x" stops
      // after 12 and is refused, as is a number too big for size_t.
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
        problem = "a Content-Length that is not a number (" + std::string(value.substr(0, 60)) + ")";
      } else {
        has_length = true;
      }
    }
  }
  if (!has_length && problem.empty()) problem = "a message without a Content-Length header";
  if (!problem.empty()) return {ReadResult::Kind::Skipped, problem};
  if (length > MaxMessageBytes) {
    // Passed over in pieces, so the next message is found without keeping this one.
    std::array<char, 65536> buffer;
    // With a length of 16777217, one byte over the bound, this reads 256 pieces of 65536 bytes and
    // a last one of 1.
    for (size_t left = length; left > 0;) {
      in_.read(buffer.data(), static_cast<std::streamsize>(std::min(left, buffer.size())));
      if (in_.gcount() == 0) {
        return {ReadResult::Kind::Broken, "the client closed the connection inside a message"};
      }
      left -= static_cast<size_t>(in_.gcount());
    }
    return {ReadResult::Kind::Skipped, "a message of " + std::to_string(length) + " bytes, more than the " +
                                           std::to_string(MaxMessageBytes >> 20) + " MB a message may have"};
  }
  std::string body(length, '\0');
  in_.read(body.data(), static_cast<std::streamsize>(length));
  // read comes up short only when the stream ends or fails, so a smaller count means a body cut
  // off.
  if (static_cast<size_t>(in_.gcount()) != length) {
    return {ReadResult::Kind::Broken, "the client closed the connection inside a message (" +
                                          std::to_string(in_.gcount()) + " of " + std::to_string(length) +
                                          " bytes came)"};
  }
  return {ReadResult::Kind::Message, std::move(body)};
}

// size() counts bytes, as the header must, not characters: "é" in UTF-8 counts 2.
std::string Frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace tivaloren::lsp
