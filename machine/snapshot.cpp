#include "machine/snapshot.h"

#include <array>
#include <cstring>
#include <memory>
#include <type_traits>

namespace tivaloren {
namespace {

constexpr char Magic[8] = {'T', 'I', 'V', 'A', 'L', 'S', 'A', 'V'};
constexpr size_t HeaderSize = 20;
constexpr size_t SectionHeaderSize = 8;

uint32_t Checksum(std::span<const uint8_t> bytes) {
  uint32_t hash = 2166136261u;
  for (uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
  return hash;
}

uint32_t ReadNumber(std::span<const uint8_t> bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// One field list serves both directions: a section's fields are written with a Writer and read
// back with a Reader.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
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

// Reads fields from the front of bytes the caller has made sure are long enough.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  void Bytes(uint8_t* data, size_t count) {
    std::memcpy(data, in_.data() + at_, count);
    at_ += count;
  }
  void Word(uint16_t& value) {
    value = static_cast<uint16_t>(in_[at_] | in_[at_ + 1] << 8);
    at_ += 2;
  }
  void Byte(uint8_t& value) { value = in_[at_++]; }
  template <size_t N>
  void Words(uint16_t (&values)[N]) {
    for (uint16_t& value : values) Word(value);
  }
  template <size_t N>
  void Bits(uint8_t (&cells)[N]) {
    for (size_t i = 0; i < N; ++i) cells[i] = (in_[at_ + i / 8] >> (i % 8)) & 1;
    at_ += N / 8;
  }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

// The stores of host-order words travel as the machine's bytes, so a file is the same on every host.
template <typename Io, typename Store>
void StoreBytes(Io& io, Store& words) {
  uint8_t bytes[sizeof words];
  if constexpr (std::is_same_v<Io, Writer>) {
    for (unsigned i = 0; i < sizeof words; ++i) bytes[i] = ByteOf(words, i);
    io.Bytes(bytes, sizeof bytes);
  } else {
    io.Bytes(bytes, sizeof bytes);
    for (unsigned i = 0; i < sizeof words; ++i) ByteOf(words, i) = bytes[i];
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
  size_t size;       // the bytes of the fields this version knows
  void (*write)(Writer&, const Snapshot&);
  void (*read)(Reader&, Snapshot&);
};

constexpr SectionKind Sections[] = {
    {{'C', 'P', 'U', ' '}, "CPU", 10, CpuFields, CpuFields},
    {{'T', 'I', 'M', 'E'}, "timing", 4, TimingFields, TimingFields},
    {{'V', 'D', 'P', ' '}, "VDP", 13, VdpFields, VdpFields},
    {{'L', 'R', 'O', 'M'}, "low ROM", LowRomSize, LowRomFields, LowRomFields},
    {{'R', 'O', 'M', ' '}, "ROM image", RomImageSize, RomImageFields, RomImageFields},
    {{'R', 'A', 'M', ' '}, "on-chip RAM", OnChipRamSize, OnChipRamFields, OnChipRamFields},
    {{'C', 'R', 'U', ' '}, "CRU", CruBitCount / 8, CruFields, CruFields},
    {{'V', 'R', 'A', 'M'}, "VRAM", VramSize, VramFields, VramFields},
    {{'F', 'R', 'A', 'M'}, "frame", sizeof Screen::FrameBuffer, FrameFields, FrameFields},
};

// Version 1, as 0.2.0 wrote it: one block that also held the table bases and the renderers'
// buffers, which are read past.
void ReadFirstVersion(Reader& in, Snapshot& s) {
  CpuFields(in, s);
  TimingFields(in, s);
  VdpFields(in, s);
  uint8_t table_bases[10];
  in.Bytes(table_bases, sizeof table_bases);
  LowRomFields(in, s);
  RomImageFields(in, s);
  OnChipRamFields(in, s);
  in.Bytes(s.cru_bits, sizeof s.cru_bits);
  VramFields(in, s);
  FrameFields(in, s);
}
constexpr size_t FirstVersionSize = 10 + 4 + 13 + 10 + LowRomSize + RomImageSize + OnChipRamSize +
                                    CruBitCount + VramSize + sizeof Screen::FrameBuffer +
                                    sizeof Screen::PatternCache + sizeof Screen::SpriteBuffer;

std::string ReadSections(std::span<const uint8_t> state, Snapshot& s) {
  unsigned seen = 0;
  while (!state.empty()) {
    if (state.size() < SectionHeaderSize) {
      return "ends inside a section header (" + std::to_string(state.size()) +
             " bytes left); the file is damaged";
    }
    const uint32_t size = ReadNumber(state, 4);
    if (size > state.size() - SectionHeaderSize) {
      return "has a section of " + std::to_string(size) + " bytes where " +
             std::to_string(state.size() - SectionHeaderSize) + " are left; the file is damaged";
    }
    const std::span<const uint8_t> body = state.subspan(SectionHeaderSize, size);
    for (unsigned i = 0; i < std::size(Sections); ++i) {
      const SectionKind& kind = Sections[i];
      if (std::memcmp(state.data(), kind.tag.data(), kind.tag.size()) != 0) continue;
      if (seen & (1u << i))
        return std::string("holds the ") + kind.name + " section twice; the file is damaged";
      if (size < kind.size) {
        return std::string("has a ") + kind.name + " section of " + std::to_string(size) +
               " bytes, fewer than its " + std::to_string(kind.size) + "; the file is damaged";
      }
      Reader reader(body);
      kind.read(reader, s);
      seen |= 1u << i;
    }
    state = state.subspan(SectionHeaderSize + size);
  }
  for (unsigned i = 0; i < std::size(Sections); ++i) {
    if (!(seen & (1u << i)))
      return std::string("lacks the ") + Sections[i].name + " section; the file is damaged";
  }
  return {};
}

// Values no running machine can hold: a file with them was not written by this program.
std::string StateProblem(const Snapshot& s) {
  const VdpChip& vdp = s.bus.Vdp;
  const bool vertical_blank = (vdp.VdpStatus & VdpVerticalBlank) != 0;
  bool cru_ok = true;
  for (uint8_t bit : s.cru_bits) cru_ok = cru_ok && bit <= 1;
  const struct {
    bool holds;
    const char* what;
  } rules[] = {
      {s.registers.ExecutingX <= 1, "an X flag other than 0 or 1"},
      {vdp.LatchCount <= 1, "a VDP latch count other than 0 or 1"},
      {(vdp.VdpStatus & ~VdpVerticalBlank) == 0, "a VDP status with bits other than the vertical blank set"},
      // The vertical blank raises the status bit and the pending frame together, and the status
      // read clears both; while a frame is pending the scanline stays where it was raised.
      {vdp.FramePending == (vertical_blank ? 1 : 0), "a pending frame that disagrees with the VDP status"},
      {s.timing.scanline < LinesPerFrame, "a scanline past the frame"},
      {s.timing.line_position < InstructionsPerLine, "more instructions in a line than a line holds"},
      {!vdp.FramePending || s.timing.scanline == VblankLine, "a pending frame away from the vertical blank"},
      {cru_ok, "a CRU cell other than 0 or 1"},
  };
  for (const auto& rule : rules) {
    if (!rule.holds)
      return std::string("holds ") + rule.what + ", which no machine can be in; the file is damaged";
  }
  return {};
}

std::string VersionsText() {
  return "versions " + std::to_string(OldestSaveStateVersion) + " to " + std::to_string(SaveStateVersion);
}

}  // namespace

size_t SaveStateFileSize() {
  size_t size = HeaderSize;
  for (const SectionKind& kind : Sections) size += SectionHeaderSize + kind.size;
  return size;
}

std::vector<uint8_t> EncodeSaveState(const Snapshot& snapshot) {
  std::vector<uint8_t> file;
  file.reserve(SaveStateFileSize());
  Writer out(file);
  out.Bytes(reinterpret_cast<const uint8_t*>(Magic), sizeof Magic);
  out.Number(SaveStateVersion, 4);
  out.Number(0, 4);  // the size and the checksum, once the state is written
  out.Number(0, 4);
  for (const SectionKind& kind : Sections) {
    out.Bytes(reinterpret_cast<const uint8_t*>(kind.tag.data()), kind.tag.size());
    const size_t size_at = file.size();
    out.Number(0, 4);
    kind.write(out, snapshot);
    const auto size = static_cast<uint32_t>(file.size() - size_at - 4);
    for (int i = 0; i < 4; ++i) file[size_at + i] = static_cast<uint8_t>(size >> (8 * i));
  }
  const std::span<const uint8_t> state = std::span(file).subspan(HeaderSize);
  const uint32_t numbers[2] = {static_cast<uint32_t>(state.size()), Checksum(state)};
  for (int n = 0; n < 2; ++n) {
    for (int i = 0; i < 4; ++i) file[12 + 4 * n + i] = static_cast<uint8_t>(numbers[n] >> (8 * i));
  }
  return file;
}

std::string DecodeSaveState(std::span<const uint8_t> file, Snapshot& snapshot) {
  if (file.size() < HeaderSize || std::memcmp(file.data(), Magic, sizeof Magic) != 0) {
    if (file.size() >= sizeof Magic && std::memcmp(file.data(), Magic, sizeof Magic) == 0) {
      return "too short to be a save state (" + std::to_string(file.size()) + " bytes)";
    }
    return "not a save state of this program";
  }
  const uint32_t version = ReadNumber(file, 8);
  if (version < OldestSaveStateVersion || version > SaveStateVersion) {
    return "save-state format version " + std::to_string(version) + "; this program reads " + VersionsText();
  }
  const uint32_t size = ReadNumber(file, 12);
  if (version == 1 && size != FirstVersionSize) {
    return "the header gives a state of " + std::to_string(size) + " bytes; version 1 holds " +
           std::to_string(FirstVersionSize);
  }
  const std::span<const uint8_t> state = file.subspan(HeaderSize);
  if (state.size() != size) {
    return "holds " + std::to_string(state.size()) + " bytes of state where the header gives " +
           std::to_string(size) + "; the file is cut short or has bytes appended";
  }
  if (Checksum(state) != ReadNumber(file, 16)) return "checksum mismatch; the file is damaged";
  auto decoded = std::make_unique<Snapshot>(snapshot);
  if (version == 1) {
    Reader reader(state);
    ReadFirstVersion(reader, *decoded);
  } else if (std::string problem = ReadSections(state, *decoded); !problem.empty()) {
    return problem;
  }
  if (std::string problem = StateProblem(*decoded); !problem.empty()) return problem;
  VdpUpdateTableBases(decoded->bus.Vdp);
  std::memset(decoded->screen.PatternCache, 0, sizeof decoded->screen.PatternCache);
  std::memset(decoded->screen.SpriteBuffer, 0, sizeof decoded->screen.SpriteBuffer);
  snapshot = *decoded;
  return {};
}

}  // namespace tivaloren
