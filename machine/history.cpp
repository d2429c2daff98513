#include "machine/history.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace tivaloren {
namespace {

// The stores a keyframe keeps, as bytes, in page order.
template <typename M>
auto Stores(M& machine) {
  auto& bus = machine.cpu.bus;
  using Byte = std::conditional_t<std::is_const_v<M>, const uint8_t, uint8_t>;
  auto bytes = [](auto& array) { return std::span<Byte>(reinterpret_cast<Byte*>(&array), sizeof array); };
  return std::array{bytes(bus.OnChipRam), bytes(bus.RomImage), bytes(bus.LowRom), bytes(bus.Vdp.VRAM),
                    bytes(machine.cpu.CruBits)};
}

void RunFor(Machine& machine, uint64_t instructions) {
  if (instructions == 0) return;
  RunControl control;
  control.instruction_limit = instructions;
  machine.Run(control);
}

}  // namespace

uint32_t History::PagePool::Add(const uint8_t* bytes) {
  if (free_.empty()) {
    const auto first = static_cast<uint32_t>(uses_.size());
    blocks_.push_back(std::make_unique<Page[]>(BlockPages));
    uses_.resize(uses_.size() + BlockPages, 0);
    for (uint32_t page = first + BlockPages; page-- > first;) free_.push_back(page);
  }
  const uint32_t page = free_.back();
  free_.pop_back();
  uses_[page] = 1;
  std::memcpy(blocks_[page / BlockPages][page % BlockPages].data(), bytes, PageSize);
  return page;
}

bool History::PagePool::Drop(uint32_t page) {
  if (--uses_[page] != 0) return false;
  free_.push_back(page);
  return true;
}

void History::PagePool::Clear() {
  blocks_.clear();
  uses_.clear();
  free_.clear();
}

History::History(HistoryOptions options) : options_(options) {}

History::~History() = default;

uint64_t History::Oldest() const { return keyframes_.empty() ? newest_ : keyframes_.front().position; }

void History::Passed(const Machine& machine, bool frame) {
  const uint64_t position = machine.Position();
  if (!keyframes_.empty() && position <= newest_) return;
  newest_ = position;
  if (frame) {
    frames_.push_back(position);
    bytes_ += sizeof(uint64_t);
  }
  if (keyframes_.empty() || position >= keyframes_.back().position + options_.keyframe_interval)
    Take(machine, frame, false);
}

void History::Resuming(uint64_t position) {
  if (!last_edit_ || *last_edit_ <= position) return;
  DropAfter(position);
  newest_ = position;
}

void History::Edited(const Machine& machine) {
  const uint64_t position = machine.Position();
  DropAfter(position);
  if (!keyframes_.empty() && keyframes_.back().position == position) {
    Release(keyframes_.back());
    keyframes_.pop_back();
  }
  newest_ = position;
  Take(machine, false, true);
  last_edit_ = position;
}

void History::Clear() {
  keyframes_.clear();
  pool_.Clear();
  frames_.clear();
  newest_ = 0;
  last_edit_.reset();
  bytes_ = 0;
}

std::ptrdiff_t History::FrameAt(uint64_t position) const {
  return std::upper_bound(frames_.begin(), frames_.end(), position) - frames_.begin() - 1;
}

std::optional<uint64_t> History::KeyframeBefore(uint64_t position) const {
  auto it = std::lower_bound(keyframes_.begin(), keyframes_.end(), position,
                             [](const Keyframe& k, uint64_t p) { return k.position < p; });
  if (it == keyframes_.begin()) return std::nullopt;
  return std::prev(it)->position;
}

// A page the keyframe before holds as it is now is shared with it.
void History::Take(const Machine& machine, bool at_frame, bool edit) {
  const Keyframe* before = keyframes_.empty() ? nullptr : &keyframes_.back();
  Keyframe k{};
  k.position = machine.Position();
  k.registers = machine.cpu;
  k.timing = machine.timing;
  const VdpChip& vdp = machine.cpu.bus.Vdp;
  std::memcpy(k.vdp.VR, vdp.VR, sizeof vdp.VR);
  k.vdp.VdpStatus = vdp.VdpStatus;
  k.vdp.FramePending = vdp.FramePending;
  k.vdp.VDPADD = vdp.VDPADD;
  k.vdp.LatchCount = vdp.LatchCount;
  k.edit = edit;
  size_t page = 0;
  for (std::span<const uint8_t> store : Stores(machine)) {
    for (size_t offset = 0; offset < store.size(); offset += PageSize, ++page) {
      const uint8_t* bytes = store.data() + offset;
      if (before != nullptr && std::memcmp(pool_.Bytes(before->pages[page]), bytes, PageSize) == 0) {
        k.pages[page] = before->pages[page];
        pool_.Share(k.pages[page]);
        continue;
      }
      k.pages[page] = pool_.Add(bytes);
      bytes_ += PageSize;
    }
  }
  // Away from a vertical blank the picture on show is kept: the one of the keyframe before when
  // no frame came between.
  if (!at_frame) {
    const bool frame_since = !frames_.empty() && before != nullptr && frames_.back() > before->position;
    if (before != nullptr && before->picture && !frame_since) {
      k.picture = before->picture;
    } else {
      const uint16_t* shown = machine.screen.FrameBuffer;
      k.picture = std::make_shared<const Picture>(shown, shown + FrameWidth * FrameHeight);
      bytes_ += sizeof machine.screen.FrameBuffer;
    }
  }
  bytes_ += sizeof(Keyframe);
  keyframes_.push_back(std::move(k));
  while (bytes_ > options_.byte_limit && keyframes_.size() > 1) DropOldest();
}

// What only this keyframe holds goes with it.
void History::Release(const Keyframe& keyframe) {
  bytes_ -= sizeof(Keyframe);
  for (uint32_t page : keyframe.pages) {
    if (pool_.Drop(page)) bytes_ -= PageSize;
  }
  if (keyframe.picture && keyframe.picture.use_count() == 1)
    bytes_ -= keyframe.picture->size() * sizeof(uint16_t);
}

void History::DropAfter(uint64_t position) {
  while (!keyframes_.empty() && keyframes_.back().position > position) {
    Release(keyframes_.back());
    keyframes_.pop_back();
  }
  while (!frames_.empty() && frames_.back() > position) {
    frames_.pop_back();
    bytes_ -= sizeof(uint64_t);
  }
  last_edit_.reset();
  for (auto it = keyframes_.rbegin(); it != keyframes_.rend(); ++it) {
    if (it->edit) {
      last_edit_ = it->position;
      break;
    }
  }
}

void History::DropOldest() {
  Release(keyframes_.front());
  keyframes_.pop_front();
  while (!frames_.empty() && frames_.front() < keyframes_.front().position) {
    frames_.pop_front();
    bytes_ -= sizeof(uint64_t);
  }
}

void History::Restore(Machine& machine, const Keyframe& keyframe) const {
  size_t page = 0;
  for (std::span<uint8_t> store : Stores(machine)) {
    for (size_t offset = 0; offset < store.size(); offset += PageSize, ++page)
      std::memcpy(store.data() + offset, pool_.Bytes(keyframe.pages[page]), PageSize);
  }
  static_cast<CpuRegisters&>(machine.cpu) = keyframe.registers;
  machine.timing = keyframe.timing;
  VdpChip& vdp = machine.cpu.bus.Vdp;
  std::memcpy(vdp.VR, keyframe.vdp.VR, sizeof vdp.VR);
  vdp.VdpStatus = keyframe.vdp.VdpStatus;
  vdp.FramePending = keyframe.vdp.FramePending;
  vdp.VDPADD = keyframe.vdp.VDPADD;
  vdp.LatchCount = keyframe.vdp.LatchCount;
  machine.SetPosition(keyframe.position);
  machine.cpu.WorkspacePointerWritten();
  machine.cpu.RefreshDecodedRom();
}

// From the keyframe the run draws nothing until the last vertical blank before the position, whose
// frame it draws; with none on the way, the keyframe's own picture is the one on show.
bool History::Seek(Machine& machine, uint64_t position) const {
  if (keyframes_.empty() || position < keyframes_.front().position) return false;
  const Keyframe& keyframe =
      *std::prev(std::upper_bound(keyframes_.begin(), keyframes_.end(), position,
                                  [](uint64_t p, const Keyframe& k) { return p < k.position; }));
  MachineHost* host = machine.Host();
  History* kept = machine.KeptHistory();
  machine.SetHost(nullptr);
  machine.SetHistory(nullptr);
  Restore(machine, keyframe);
  const auto frame = std::upper_bound(frames_.begin(), frames_.end(), position);
  if (frame != frames_.begin() && *std::prev(frame) > keyframe.position) {
    machine.SetDrawsFrames(false);
    RunFor(machine, *std::prev(frame) - keyframe.position);
    machine.SetDrawsFrames(true);
    RenderFrame(machine.cpu.bus.Vdp, machine.screen);
  } else if (keyframe.picture) {
    std::copy(keyframe.picture->begin(), keyframe.picture->end(), machine.screen.FrameBuffer);
  } else {
    RenderFrame(machine.cpu.bus.Vdp, machine.screen);
  }
  RunFor(machine, position - machine.Position());
  machine.SetHost(host);
  machine.SetHistory(kept);
  return true;
}

}  // namespace tivaloren
