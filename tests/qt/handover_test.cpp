// The two hand-overs between the emulation thread and the GUI thread, without the toolkit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/qt/frame_exchange.h"
#include "host/qt/report_channel.h"

namespace tivaloren::qt {
namespace {

using std::chrono::milliseconds;

// With every pixel equal, one pixel is enough to tell which frame was published. The vector is a
// temporary that dies at the end of the calling statement, so its data() pointer is good only
// during the Publish call.
std::vector<uint16_t> Filled(uint16_t value) { return std::vector<uint16_t>(FrameExchange::Pixels, value); }

class FrameExchangeTest : public ::testing::Test {
 protected:
  std::unique_ptr<FrameExchange> exchange = std::make_unique<FrameExchange>();
};

TEST_F(FrameExchangeTest, ReaderGetsTheNewestFrameAndWakesOncePerTake) {
  EXPECT_FALSE(exchange->TakeLatest());
  EXPECT_TRUE(exchange->Publish(Filled(1).data()));   // the reader must be woken
  EXPECT_FALSE(exchange->Publish(Filled(2).data()));  // already woken, not yet taken
  ASSERT_TRUE(exchange->TakeLatest());
  EXPECT_EQ(exchange->Front()[0], 2);
  // A take that finds nothing new leaves the front frame alone: it still reads 2 to its last
  // pixel. Frame 1 was overtaken before any take and is never seen.
  EXPECT_FALSE(exchange->TakeLatest());
  EXPECT_EQ(exchange->Front()[FrameExchange::Pixels - 1], 2);
  EXPECT_TRUE(exchange->Publish(Filled(3).data()));
  ASSERT_TRUE(exchange->TakeLatest());
  EXPECT_EQ(exchange->Front()[0], 3);
}

// The frame held by the reader is never written while it reads it.
TEST_F(FrameExchangeTest, FrontStaysWhileTheWriterGoesOn) {
  exchange->Publish(Filled(1).data());
  exchange->TakeLatest();
  for (uint16_t value = 2; value < 6; ++value) exchange->Publish(Filled(value).data());
  EXPECT_EQ(std::count(exchange->Front(), exchange->Front() + FrameExchange::Pixels, 1),
            FrameExchange::Pixels);
}

TEST_F(FrameExchangeTest, ClearDropsAnUntakenFrame) {
  exchange->Publish(Filled(7).data());
  exchange->Clear();
  EXPECT_FALSE(exchange->TakeLatest());
  EXPECT_EQ(exchange->Front()[0], 0);
  // Clear also forgets the pending wake. Otherwise this Publish would return false, like a second
  // one before a take, and the reader would not be woken for frame 8.
  EXPECT_TRUE(exchange->Publish(Filled(8).data()));
}

// Two threads at full speed: every frame taken is whole, and they come in order.
TEST_F(FrameExchangeTest, ConcurrentFramesArriveWholeAndInOrder) {
  constexpr uint16_t Frames = 3000;
  std::thread writer([&] {
    std::vector<uint16_t> frame(FrameExchange::Pixels);
    for (uint16_t n = 1; n <= Frames; ++n) {
      std::fill(frame.begin(), frame.end(), n);
      exchange->Publish(frame.data());
    }
  });
  uint16_t last = 0;
  int torn = 0, out_of_order = 0;
  // The reader may skip frames but cannot miss 3000: the writer stops there, so it stays the
  // newest until taken. Numbering starts at 1 so that the first frame taken is above the initial
  // last of 0.
  while (last != Frames) {
    if (!exchange->TakeLatest()) {
      std::this_thread::yield();
      continue;
    }
    const uint16_t* front = exchange->Front();
    torn += std::count(front, front + FrameExchange::Pixels, front[0]) != FrameExchange::Pixels;
    // Equality counts too, so taking the same frame twice is an error.
    out_of_order += front[0] <= last;
    last = front[0];
  }
  writer.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(out_of_order, 0);
}

TEST(ReportChannelTest, WaiterGoesOnOnlyOnceItsBoxIsClosed) {
  ReportChannel channel;
  std::promise<uint64_t> posted;
  auto reporter = std::async(std::launch::async, [&] {
    const uint64_t id = channel.Post("Illegal opcode!");
    posted.set_value(id);
    channel.Wait(id);
  });
  // Blocks until Post has returned on the other thread, so the Take below cannot run before there
  // is a report.
  const uint64_t id = posted.get_future().get();
  uint64_t taken = 0;
  std::string text;
  ASSERT_TRUE(channel.Take(taken, text));
  EXPECT_EQ(taken, id);
  EXPECT_EQ(text, "Illegal opcode!");
  EXPECT_FALSE(channel.Take(taken, text));  // shown once
  // Taking the report does not release the reporter; only Close does.
  EXPECT_EQ(reporter.wait_for(milliseconds(50)), std::future_status::timeout);
  channel.Close(id);
  EXPECT_EQ(reporter.wait_for(milliseconds(5000)), std::future_status::ready);
}

// A stop releases a reporter whose box was never answered, and later reports do not wait.
TEST(ReportChannelTest, CancelReleasesTheWaiterAndDropsTheReport) {
  ReportChannel channel;
  std::promise<void> posted;
  auto reporter = std::async(std::launch::async, [&] {
    channel.Wait(channel.Post("Executing XOP"));
    // Reached only after the first Wait returns, so the timeout below shows that the reporter is
    // still held.
    posted.set_value();
    channel.Wait(channel.Post("Executing XOP"));
  });
  const auto first_posted = posted.get_future();
  EXPECT_EQ(first_posted.wait_for(milliseconds(50)), std::future_status::timeout);
  channel.Cancel();
  // Ready means both waits have returned, the second without any Close.
  EXPECT_EQ(reporter.wait_for(milliseconds(5000)), std::future_status::ready);
  uint64_t id;
  std::string text;
  EXPECT_FALSE(channel.Take(id, text));
  // Reopened only after the reporter has finished: a second Post landing on a reopened channel
  // would wait for a Close that never comes.
  channel.Reopen();
  EXPECT_FALSE(channel.Take(id, text));  // the cancelled run's reports stay dropped
}

TEST(ReportChannelTest, CloseOfAnOldBoxDoesNotReleaseANewReport) {
  ReportChannel channel;
  // Post itself does not block, so it can run on the test's own thread; only Wait holds the
  // caller.
  const uint64_t old_id = channel.Post("IDLE instruction encountered!");
  channel.Cancel();
  channel.Reopen();
  std::promise<uint64_t> posted;
  auto reporter = std::async(std::launch::async, [&] {
    const uint64_t id = channel.Post("IDLE instruction encountered!");
    posted.set_value(id);
    channel.Wait(id);
  });
  const uint64_t id = posted.get_future().get();
  // The id belongs to the cancelled run, so the new report with the same text must stay open.
  channel.Close(old_id);
  EXPECT_EQ(reporter.wait_for(milliseconds(50)), std::future_status::timeout);
  channel.Close(id);
  EXPECT_EQ(reporter.wait_for(milliseconds(5000)), std::future_status::ready);
}

}  // namespace
}  // namespace tivaloren::qt
