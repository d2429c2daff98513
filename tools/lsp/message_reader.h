// The language server protocol's framing on a byte stream: header lines ("Content-Length: N"), a blank
// line, then N bytes of JSON. Every message is bounded like every other input (16 MB); a header line
// is bounded too, so a stream of garbage costs no more memory than one line.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace tivaloren::lsp {

inline constexpr size_t MaxMessageBytes = size_t{16} << 20;
inline constexpr size_t MaxHeaderLineBytes = 1024;

struct ReadResult {
  enum class Kind : uint8_t {
    Message,  // text is the body
    Skipped,  // a message that cannot be taken (text says why); the reader has passed it
    End,      // the stream ended between messages
    Broken,   // the stream ended inside a message, or its headers cannot be read (text says why)
  };
  Kind kind;
  std::string text;
};

class MessageReader {
 public:
  explicit MessageReader(std::istream& in) : in_(in) {}
  ReadResult Next();

 private:
  bool ReadLine(std::string& line, bool& too_long);
  std::istream& in_;
};

// The frame around a body, as written to the client.
std::string Frame(const std::string& body);

}  // namespace tivaloren::lsp
