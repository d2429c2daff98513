// The machine's past, kept while it runs: any earlier state comes back exactly.
//
// The machine has no input but its program, so every state follows from an earlier one by running
// on. The history keeps keyframes (only what defines the machine: registers, the stores, VRAM, the
// VDP's registers, the CRU cells and the line timing) every keyframe_interval instructions, taken
// where the loop stands between two stretches of lines, and the position of every frame. A state
// comes back by restoring the last keyframe before it and running on to it without drawing,
// except the last frame on the way, whose picture is drawn again; the picture is not kept (only
// a keyframe taken away from a vertical blank keeps the one on show). A keyframe's stores are
// pages of 256 bytes shared with the keyframe before it wherever they did not change, so a
// keyframe costs only the pages its program wrote. Beyond byte_limit the oldest keyframes go.
//
// Positions are the machine's: top-level instructions since it was made (Machine::Position).
// A change made from outside the loop (an edit, a reset, a state loaded) is a keyframe of its own;
// running on from before it drops what was kept after it, which no run would make again.
//
// The loop feeds the history while it runs; the history belongs to the thread that runs the
// machine, like the machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "machine/machine.h"

namespace tivaloren {

struct HistoryOptions {
  // Instructions between keyframes: half a second of emulated time. A state is at most this far
  // from a keyframe, which bounds what a step back runs.
  uint64_t keyframe_interval = uint64_t{30} * LinesPerFrame * InstructionsPerLine;
  size_t byte_limit = size_t{64} << 20;
};

class History {
 public:
  explicit History(HistoryOptions options = {});
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // From the loop: it stands after a stretch of lines, the vertical blank just raised when frame
  // is true. Notes the frame and takes a keyframe when the last lies keyframe_interval back; a
  // position already kept (a run again after going back) changes nothing.
  void Passed(const Machine& machine, bool frame);
  // From the loop: it runs on from position; a future made by a change from outside is dropped.
  void Resuming(uint64_t position);
  // The machine was changed from outside the loop at its present position.
  void Edited(const Machine& machine);
  void Clear();

  bool Empty() const { return keyframes_.empty(); }
  // The earliest position a Seek reaches, and the latest the loop has reported.
  uint64_t Oldest() const;
  uint64_t Newest() const { return newest_; }
  // The frames kept (each the position just after its vertical blank), oldest first.
  const std::deque<uint64_t>& Frames() const { return frames_; }
  // The index in Frames() of the last frame at or before position (the one on show there), or -1.
  std::ptrdiff_t FrameAt(uint64_t position) const;
  // The position of the last keyframe before position, if one is kept.
  std::optional<uint64_t> KeyframeBefore(uint64_t position) const;
  // Puts the machine in the exact state it had at position, its picture included; false (and
  // nothing changed) before Oldest. Reports and frames go to no host meanwhile.
  bool Seek(Machine& machine, uint64_t position) const;
  // What the history holds, in bytes, as byte_limit counts it.
  size_t Bytes() const { return bytes_; }
  const HistoryOptions& Options() const { return options_; }

 private:
  static constexpr size_t PageSize = 256;
  using Page = std::array<uint8_t, PageSize>;
  using Picture = std::vector<uint16_t>;

  // Pages by number, counted by the keyframes that hold them, in blocks that are never given back:
  // a page a dropped keyframe alone held is used again, so a full history allocates nothing.
  class PagePool {
   public:
    uint32_t Add(const uint8_t* bytes);
    void Share(uint32_t page) { ++uses_[page]; }
    // True when no keyframe holds the page any more.
    bool Drop(uint32_t page);
    const uint8_t* Bytes(uint32_t page) const { return blocks_[page / BlockPages][page % BlockPages].data(); }
    void Clear();

   private:
    static constexpr uint32_t BlockPages = 1024;
    std::vector<std::unique_ptr<Page[]>> blocks_;
    std::vector<uint32_t> uses_;
    std::vector<uint32_t> free_;
  };
  static constexpr size_t PageCount =
      (OnChipRamSize + RomImageSize + LowRomSize + VramSize + CruBitCount) / PageSize;

  // The VDP but its VRAM.
  struct VdpRegisters {
    uint8_t VR[8];
    uint8_t VdpStatus;
    uint8_t FramePending;
    uint16_t VDPADD;
    uint8_t LatchCount;
  };

  struct Keyframe {
    uint64_t position;
    CpuRegisters registers;
    FrameTiming timing;
    VdpRegisters vdp;
    bool edit;                              // made by a change from outside the loop
    std::array<uint32_t, PageCount> pages;  // in the pool
    // The picture on show, for a keyframe away from a vertical blank; null: drawn from the VDP.
    std::shared_ptr<const Picture> picture;
  };

  void Take(const Machine& machine, bool at_frame, bool edit);
  void DropAfter(uint64_t position);
  void DropOldest();
  void Release(const Keyframe& keyframe);
  void Restore(Machine& machine, const Keyframe& keyframe) const;

  HistoryOptions options_;
  PagePool pool_;
  std::deque<Keyframe> keyframes_;
  std::deque<uint64_t> frames_;
  uint64_t newest_ = 0;
  std::optional<uint64_t> last_edit_;  // the newest keyframe an edit made
  size_t bytes_ = 0;
};

}  // namespace tivaloren
