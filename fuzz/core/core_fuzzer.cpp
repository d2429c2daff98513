// The machine on any ROM image from any start state. The input is a 16-byte start state, then the
// image placed at >4000:
//   bytes 0-1   instructions to run, modulo 4096; when the top three bits are all set, the run
//               also checks a save-state round trip (one input in eight: it is the costly part)
//   bytes 2-7   WP, PC and ST (big-endian words)
//   bytes 8-15  the values written to VDP registers 0-7 through the register port
// Each run ends with the scanlines up to a vertical blank, so the renderers draw every input's tables.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "machine/machine.h"

namespace {

using namespace tivaloren;

constexpr size_t HeaderSize = 16;
constexpr uint64_t MaxInstructions = 4096;
constexpr uint8_t RoundTripBits = 0xE0;

// Checked after every run; a broken one aborts, which libFuzzer reports with the input.
void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

uint16_t WordAt(const uint8_t* data, size_t at) {
  return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
}

// Machines and snapshots are large: made once and reused by every run.
struct Bench {
  Machine machine;
  Machine twin;       // restored from the machine's saved state
  Snapshot power_on;  // holds the present input's ROM image
  Snapshot saved, loaded, after, twin_after;
};

Bench& TheBench() {
  static Bench* const bench = [] {
    auto* made = new Bench();  // the snapshots start zeroed
    made->machine.ClearToPowerOn();
    made->machine.TakeSnapshot(made->power_on);
    return made;
  }();
  return *bench;
}

// Power-on with the image at >4000 and zeros after it. Restoring the power-on snapshot that holds
// the image decodes again only the ROM words that differ from the last input's, where clearing and
// then placing the image would decode all of its words twice.
void PowerOnWith(Bench& bench, std::span<const uint8_t> image) {
  uint16_t* const rom = bench.power_on.bus.RomImage;
  std::memset(rom, 0, sizeof bench.power_on.bus.RomImage);
  const size_t count = std::min(image.size(), static_cast<size_t>(RomImageSize));
  for (unsigned i = 0; i < count; ++i) ByteOf(rom, i) = image[i];
  bench.machine.Restore(bench.power_on);
}

void SetStartState(Machine& machine, const uint8_t* header) {
  machine.Reset();
  for (uint8_t reg = 0; reg < 8; ++reg) {
    machine.cpu.bus.WriteByte(VdpWritePorts | VdpControlPortBit, header[8 + reg]);
    machine.cpu.bus.WriteByte(VdpWritePorts | VdpControlPortBit, static_cast<uint8_t>(0x80 | reg));
  }
  machine.cpu.PC = WordAt(header, 4);
  machine.cpu.ST = WordAt(header, 6);
  machine.cpu.SetWorkspacePointer(WordAt(header, 2));
}

// A status read first, as a program's would: a frame still pending holds the scanlines.
void RunToVerticalBlank(Machine& machine) {
  (void)machine.cpu.bus.ReadByte(0x8802);
  for (int line = 0; line < 2 * 262 && !machine.TickScanline(); ++line) {
  }
}

// Not a place for coverage: it would only slow every run down.
[[clang::no_sanitize("coverage")]] bool AllPaletteColours(const uint16_t* pixels, size_t count) {
  static const std::array<uint8_t, 65536> colours = [] {
    std::array<uint8_t, 65536> table{};
    for (uint16_t colour : Palette) table[colour] = 1;
    return table;
  }();
  uint8_t all = 1;
  for (size_t i = 0; i < count; ++i) all &= colours[pixels[i]];
  return all != 0;
}

// A save state holds the whole machine: decoded and encoded again it is the same file, and a second
// machine restored from it runs on exactly as the first. The renderers' caches and the table bases
// are not machine state (they are rebuilt before use), so states are compared as files.
void CheckSaveStateRoundTrip(Bench& bench) {
  bench.machine.TakeSnapshot(bench.saved);
  const std::vector<uint8_t> file = EncodeSaveState(bench.saved);
  Require(DecodeSaveState(file, bench.loaded).empty(), "a saved state loads");
  Require(EncodeSaveState(bench.loaded) == file, "a loaded state is the saved one");
  bench.twin.Restore(bench.loaded);
  RunControl more, twin_more;
  more.instruction_limit = twin_more.instruction_limit = 64;
  bench.machine.Run(more);
  bench.twin.Run(twin_more);
  bench.machine.TakeSnapshot(bench.after);
  bench.twin.TakeSnapshot(bench.twin_after);
  Require(EncodeSaveState(bench.after) == EncodeSaveState(bench.twin_after),
          "a restored machine runs on as the original");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HeaderSize) return 0;
  Bench& bench = TheBench();
  Machine& machine = bench.machine;
  PowerOnWith(bench, {data + HeaderSize, size - HeaderSize});
  SetStartState(machine, data);

  RunControl control;
  control.instruction_limit = WordAt(data, 0) % MaxInstructions;
  machine.Run(control);
  RunToVerticalBlank(machine);

  // Nothing a program does reaches the ROM image; every pixel drawn is a palette colour.
  const uint16_t* const rom = bench.power_on.bus.RomImage;
  Require(std::memcmp(rom, machine.cpu.bus.RomImage, sizeof bench.power_on.bus.RomImage) == 0,
          "the ROM image is unchanged");
  Require(AllPaletteColours(machine.screen.FrameBuffer, std::size(machine.screen.FrameBuffer)),
          "every pixel is a palette colour");
  Require(control.instructions <= control.instruction_limit, "the run keeps to its budget");

  if ((data[0] & RoundTripBits) == RoundTripBits) CheckSaveStateRoundTrip(bench);
  return 0;
}
