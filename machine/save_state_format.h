// The save-state format's sections and the fields in each, for snapshot.cpp and the tests that
// grow the format. One field list serves three directions: a Writer writes the fields, a Reader
// reads them back and a Sizer measures them.
//
// Every field records the format version that added it: a field list calls Since(v) before the
// fields version v appended. A section is accepted when it holds at least the fields of the
// version that added the section; a field a file does not hold, because an earlier version wrote
// it, reads as 0. Bytes past the last field this version knows are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "machine/snapshot.h"

namespace tivaloren::save_state {

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void Since(uint32_t /*version*/) {}
  void Bytes(const uint8_t* data, size_t count) { out_.insert(out_.end(), data, data + count); }
  void Word(const uint16_t& value) { Number(value, 2); }
  void Byte(const uint8_t& value) { out_.push_back(value); }
  template <size_t N>
  void Words(const uint16_t (&values)[N]) {
    for (uint16_t value : values) Word(value);
  }
  // One-bit cells, eight to a byte, the first in bit 0.
  template <size_t N>
  void Bits(const uint8_t (&cells)[N]) {
    for (size_t i = 0; i < N; i += 8) {
      uint8_t packed = 0;
      for (size_t bit = 0; bit < 8; ++bit) packed |= static_cast<uint8_t>((cells[i + bit] & 1) << bit);
      out_.push_back(packed);
    }
  }
  void Number(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads fields from the front of a section's body. A field past the body's end reads as 0; one the
// end cuts in two makes the section torn.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  void Since(uint32_t /*version*/) {}
  void Bytes(uint8_t* data, size_t count) {
    if (Holds(count)) {
      std::memcpy(data, in_.data() + at_, count);
    } else {
      std::memset(data, 0, count);
    }
    at_ += count;
  }
  void Word(uint16_t& value) {
    value = Holds(2) ? static_cast<uint16_t>(in_[at_] | in_[at_ + 1] << 8) : 0;
    at_ += 2;
  }
  void Byte(uint8_t& value) {
    value = Holds(1) ? in_[at_] : 0;
    ++at_;
  }
  template <size_t N>
  void Words(uint16_t (&values)[N]) {
    for (uint16_t& value : values) Word(value);
  }
  template <size_t N>
  void Bits(uint8_t (&cells)[N]) {
    const bool held = Holds(N / 8);
    for (size_t i = 0; i < N; ++i) cells[i] = held ? (in_[at_ + i / 8] >> (i % 8)) & 1 : 0;
    at_ += N / 8;
  }
  bool Torn() const { return torn_; }

 private:
  bool Holds(size_t count) {
    if (at_ + count <= in_.size()) return true;
    torn_ = torn_ || at_ < in_.size();
    return false;
  }

  std::span<const uint8_t> in_;
  size_t at_ = 0;
  bool torn_ = false;
};

// The bytes of a section's fields: all of them, and those of the versions up to a given one.
class Sizer {
 public:
  explicit Sizer(uint32_t up_to_version) : up_to_version_(up_to_version) {}
  void Since(uint32_t version) {
    if (version > up_to_version_) counting_older_ = false;
  }
  void Bytes(const uint8_t* /*data*/, size_t count) { Add(count); }
  void Word(const uint16_t& /*value*/) { Add(2); }
  void Byte(const uint8_t& /*value*/) { Add(1); }
  template <size_t N>
  void Words(const uint16_t (&/*values*/)[N]) {
    Add(2 * N);
  }
  template <size_t N>
  void Bits(const uint8_t (&/*cells*/)[N]) {
    Add(N / 8);
  }
  size_t All() const { return all_; }
  size_t UpToVersion() const { return older_; }

 private:
  void Add(size_t count) {
    all_ += count;
    if (counting_older_) older_ += count;
  }

  uint32_t up_to_version_;
  bool counting_older_ = true;
  size_t all_ = 0;
  size_t older_ = 0;
};

// The stores of host-order words travel as the machine's bytes, so a file is the same on every host.
template <typename Io, typename Store>
void StoreBytes(Io& io, Store& words) {
  uint8_t bytes[sizeof words];
  if constexpr (std::is_same_v<Io, Reader>) {
    io.Bytes(bytes, sizeof bytes);
    for (unsigned i = 0; i < sizeof words; ++i) ByteOf(words, i) = bytes[i];
  } else {
    for (unsigned i = 0; i < sizeof words; ++i) bytes[i] = ByteOf(words, i);
    io.Bytes(bytes, sizeof bytes);
  }
}

// The sections' fields, in the order they are written. S is Snapshot or const Snapshot.
template <typename Io, typename S>
void CpuFields(Io& io, S& s) {
  io.Word(s.registers.PC);
  io.Word(s.registers.WP);
  io.Word(s.registers.ST);
  io.Word(s.registers.IR);
  io.Word(s.registers.ExecutingX);
}
template <typename Io, typename S>
void TimingFields(Io& io, S& s) {
  io.Word(s.timing.scanline);
  io.Word(s.timing.line_position);
}
template <typename Io, typename S>
void VdpFields(Io& io, S& s) {
  auto& vdp = s.bus.Vdp;
  io.Bytes(vdp.VR, sizeof vdp.VR);
  io.Byte(vdp.VdpStatus);
  io.Byte(vdp.FramePending);
  io.Word(vdp.VDPADD);
  io.Byte(vdp.LatchCount);
}
template <typename Io, typename S>
void LowRomFields(Io& io, S& s) {
  io.Bytes(s.bus.LowRom, sizeof s.bus.LowRom);
}
template <typename Io, typename S>
void RomImageFields(Io& io, S& s) {
  StoreBytes(io, s.bus.RomImage);
}
template <typename Io, typename S>
void OnChipRamFields(Io& io, S& s) {
  StoreBytes(io, s.bus.OnChipRam);
}
template <typename Io, typename S>
void CruFields(Io& io, S& s) {
  io.Bits(s.cru_bits);
}
template <typename Io, typename S>
void VramFields(Io& io, S& s) {
  io.Bytes(s.bus.Vdp.VRAM, sizeof s.bus.Vdp.VRAM);
}
template <typename Io, typename S>
void FrameFields(Io& io, S& s) {
  io.Words(s.screen.FrameBuffer);
}

struct SectionKind {
  std::array<char, 4> tag;
  const char* name;  // for the messages
  uint32_t since;    // the format version that added the section
  void (*write)(Writer&, const Snapshot&);
  void (*read)(Reader&, Snapshot&);
  void (*measure)(Sizer&, const Snapshot&);
};

inline constexpr SectionKind Sections[] = {
    {{'C', 'P', 'U', ' '}, "CPU", 2, CpuFields, CpuFields, CpuFields},
    {{'T', 'I', 'M', 'E'}, "timing", 2, TimingFields, TimingFields, TimingFields},
    {{'V', 'D', 'P', ' '}, "VDP", 2, VdpFields, VdpFields, VdpFields},
    {{'L', 'R', 'O', 'M'}, "low ROM", 2, LowRomFields, LowRomFields, LowRomFields},
    {{'R', 'O', 'M', ' '}, "ROM image", 2, RomImageFields, RomImageFields, RomImageFields},
    {{'R', 'A', 'M', ' '}, "on-chip RAM", 2, OnChipRamFields, OnChipRamFields, OnChipRamFields},
    {{'C', 'R', 'U', ' '}, "CRU", 2, CruFields, CruFields, CruFields},
    {{'V', 'R', 'A', 'M'}, "VRAM", 2, VramFields, VramFields, VramFields},
    {{'F', 'R', 'A', 'M'}, "frame", 2, FrameFields, FrameFields, FrameFields},
};

// A version of the format: its number and its sections.
struct Format {
  uint32_t version;
  std::span<const SectionKind> sections;
};

inline constexpr Format Current{SaveStateVersion, Sections};

std::vector<uint8_t> Encode(const Snapshot& snapshot, const Format& format);
// Reads files of versions OldestSaveStateVersion up to format.version.
std::string Decode(std::span<const uint8_t> file, Snapshot& snapshot, const Format& format);
size_t FileSize(const Format& format);

}  // namespace tivaloren::save_state
