#include "machine/snapshot.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace tivaloren {
namespace {

constexpr char Magic[8] = {'T', 'I', 'V', 'A', 'L', 'S', 'A', 'V'};
constexpr size_t HeaderSize = 20;

uint32_t Checksum(std::span<const uint8_t> bytes) {
  uint32_t hash = 2166136261u;
  for (uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
  return hash;
}

// One field list serves both directions: Transfer writes each field with a Writer and reads it
// back with a Reader.
class Writer {
 public:
  void Bytes(const uint8_t* data, size_t count) { out_.insert(out_.end(), data, data + count); }
  void Word(const uint16_t& value) { Number(value, 2); }
  void Byte(const uint8_t& value) { out_.push_back(value); }
  template <size_t N>
  void Words(const uint16_t (&values)[N]) {
    for (uint16_t value : values) Word(value);
  }
  void Number(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  std::vector<uint8_t>& Output() { return out_; }

 private:
  std::vector<uint8_t> out_;
};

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

template <typename Io, typename S>
void Transfer(Io& io, S& s) {
  io.Word(s.registers.PC);
  io.Word(s.registers.WP);
  io.Word(s.registers.ST);
  io.Word(s.registers.IR);
  io.Word(s.registers.ExecutingX);
  io.Word(s.timing.scanline);
  io.Word(s.timing.line_position);
  auto& vdp = s.bus.Vdp;
  io.Bytes(vdp.VR, sizeof vdp.VR);
  io.Byte(vdp.VdpStatus);
  io.Byte(vdp.FramePending);
  io.Word(vdp.VDPADD);
  io.Byte(vdp.LatchCount);
  for (auto* base : {&vdp.SIT, &vdp.PDT, &vdp.CT, &vdp.SAL, &vdp.SDT}) io.Word(*base);
  io.Bytes(s.bus.LowRom, sizeof s.bus.LowRom);
  StoreBytes(io, s.bus.RomImage);
  StoreBytes(io, s.bus.OnChipRam);
  io.Bytes(s.cru_bits, sizeof s.cru_bits);
  io.Bytes(vdp.VRAM, sizeof vdp.VRAM);
  io.Words(s.screen.FrameBuffer);
  io.Bytes(&s.screen.PatternCache[0][0], sizeof s.screen.PatternCache);
  io.Bytes(s.screen.SpriteBuffer, sizeof s.screen.SpriteBuffer);
}

// Values no running machine can hold: a file with them was not written by this program.
std::string StateProblem(const Snapshot& s) {
  const bool flags_ok =
      s.registers.ExecutingX <= 1 && s.bus.Vdp.FramePending <= 1 && s.bus.Vdp.LatchCount <= 1;
  const bool timing_ok = s.timing.scanline < LinesPerFrame && s.timing.line_position < InstructionsPerLine;
  bool cru_ok = true;
  for (uint8_t bit : s.cru_bits) cru_ok = cru_ok && bit <= 1;
  if (flags_ok && timing_ok && cru_ok) return {};
  return "holds a state no machine can be in; the file is damaged";
}

uint32_t ReadNumber(std::span<const uint8_t> bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

size_t PayloadSize() {
  static const size_t size = [] {
    Writer writer;
    Transfer(writer, *std::make_unique<Snapshot>());
    return writer.Output().size();
  }();
  return size;
}

}  // namespace

size_t SaveStateFileSize() { return HeaderSize + PayloadSize(); }

std::vector<uint8_t> EncodeSaveState(const Snapshot& snapshot) {
  Writer payload;
  Transfer(payload, snapshot);
  Writer file;
  file.Bytes(reinterpret_cast<const uint8_t*>(Magic), sizeof Magic);
  file.Number(SaveStateVersion, 4);
  file.Number(static_cast<uint32_t>(payload.Output().size()), 4);
  file.Number(Checksum(payload.Output()), 4);
  file.Bytes(payload.Output().data(), payload.Output().size());
  return std::move(file.Output());
}

std::string DecodeSaveState(std::span<const uint8_t> file, Snapshot& snapshot) {
  if (file.size() < HeaderSize || std::memcmp(file.data(), Magic, sizeof Magic) != 0) {
    if (file.size() >= sizeof Magic && std::memcmp(file.data(), Magic, sizeof Magic) == 0) {
      return "too short to be a save state (" + std::to_string(file.size()) + " bytes)";
    }
    return "not a save state of this program";
  }
  const uint32_t version = ReadNumber(file, 8);
  if (version != SaveStateVersion) {
    return "save-state format version " + std::to_string(version) + "; this program reads version " +
           std::to_string(SaveStateVersion);
  }
  const uint32_t size = ReadNumber(file, 12);
  if (size != PayloadSize()) {
    return "the header gives a state of " + std::to_string(size) + " bytes; version " +
           std::to_string(SaveStateVersion) + " holds " + std::to_string(PayloadSize());
  }
  const std::span<const uint8_t> payload = file.subspan(HeaderSize);
  if (payload.size() != size) {
    return "holds " + std::to_string(payload.size()) + " bytes of state where the header gives " +
           std::to_string(size) + "; the file is cut short or has bytes appended";
  }
  if (Checksum(payload) != ReadNumber(file, 16)) return "checksum mismatch; the file is damaged";
  auto decoded = std::make_unique<Snapshot>(snapshot);
  Reader reader(payload);
  Transfer(reader, *decoded);
  if (std::string problem = StateProblem(*decoded); !problem.empty()) return problem;
  snapshot = *decoded;
  return {};
}

}  // namespace tivaloren
