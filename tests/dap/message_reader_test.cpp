// The framing of the debug adapter protocol: messages whole however the bytes arrive, and every
// input that cannot be a message turned into a problem, after which reading goes on.
#include "host/dap/message_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tivaloren::dap {
namespace {

std::vector<Frame> ReadAll(const std::vector<std::string>& chunks, bool end = false) {
  MessageReader reader;
  std::vector<Frame> frames;
  for (const std::string& chunk : chunks) reader.Feed(chunk);
  if (end) reader.End();
  Frame frame;
  while (reader.Next(frame)) frames.push_back(frame);
  return frames;
}

struct Expected {
  bool ok;
  std::string text;  // a body, or a word of the problem
};

struct Case {
  const char* name;
  std::vector<std::string> chunks;
  bool end;
  std::vector<Expected> frames;
};

TEST(MessageReader, FramesAndProblems) {
  const std::string two = FrameMessage("{\"a\":1}") + FrameMessage("{}");
  std::vector<std::string> bytewise;
  for (const char c : two) bytewise.emplace_back(1, c);
  const Case cases[] = {
      {"two in one chunk", {two}, false, {{true, "{\"a\":1}"}, {true, "{}"}}},
      {"one byte at a time", bytewise, false, {{true, "{\"a\":1}"}, {true, "{}"}}},
      {"other header fields", {"Content-Type: x\r\ncontent-length: 2\r\n\r\n{}"}, false, {{true, "{}"}}},
      {"no length, then a message",
       {"Content-Type: x\r\n\r\n" + FrameMessage("{}")},
       false,
       {{false, "without Content-Length"}, {true, "{}"}}},
      {"a length that is no number",
       {"Content-Length: 12x\r\n\r\n" + FrameMessage("{}")},
       false,
       {{false, "not a number"}, {true, "{}"}}},
      {"a length beyond any number",
       {"Content-Length: 99999999999999999999999\r\n\r\n"},
       false,
       {{false, "16 MB"}}},
      {"cut in the body", {"Content-Length: 10\r\n\r\n{\"a\""}, true, {{false, "middle of a message"}}},
      {"cut in the header", {"Content-Len"}, true, {{false, "middle of a message"}}},
      {"nothing left at the end", {FrameMessage("{}")}, true, {{true, "{}"}}},
      {"a header without end",
       {std::string(MaxHeaderBytes + 10, 'x') + "\r\n\r\n" + FrameMessage("{}")},
       false,
       {{false, "header longer"}, {false, "without Content-Length"}, {true, "{}"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Frame> frames = ReadAll(c.chunks, c.end);
    ASSERT_EQ(frames.size(), c.frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].ok, c.frames[i].ok);
      if (c.frames[i].ok) {
        EXPECT_EQ(frames[i].text, c.frames[i].text);
      } else {
        EXPECT_NE(frames[i].text.find(c.frames[i].text), std::string::npos) << frames[i].text;
      }
    }
  }
}

// A message past the bound is passed over as it arrives, never held, and the next one is read.
TEST(MessageReader, SkipsAnOversizedMessage) {
  MessageReader reader;
  const size_t length = MaxMessageBytes + 1;
  reader.Feed("Content-Length: " + std::to_string(length) + "\r\n\r\n");
  const std::string block(1 << 20, ' ');
  for (size_t sent = 0; sent < length; sent += block.size())
    reader.Feed(std::string_view(block).substr(0, std::min(block.size(), length - sent)));
  reader.Feed(FrameMessage("{}"));
  Frame frame;
  ASSERT_TRUE(reader.Next(frame));
  EXPECT_FALSE(frame.ok);
  EXPECT_NE(frame.text.find("16 MB"), std::string::npos);
  ASSERT_TRUE(reader.Next(frame));
  EXPECT_TRUE(frame.ok);
  EXPECT_EQ(frame.text, "{}");
  EXPECT_FALSE(reader.Next(frame));
}

}  // namespace
}  // namespace tivaloren::dap
