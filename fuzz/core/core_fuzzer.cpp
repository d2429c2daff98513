// The machine on any ROM image from any start state. The input is a 16-byte start state, then the
// image placed at >4000:
//   bytes 0-1   instructions to run, modulo 4096; the top bit also asks for the save-state check
//   bytes 2-7   WP, PC and ST (big-endian words)
//   bytes 8-15  the values written to VDP registers 0-7 through the register port
// Each run ends with the scanlines up to a vertical blank, so the renderers draw every input's tables.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "machine/machine.h"

namespace {

using namespace tivaloren;

constexpr size_t HeaderSize = 16;
constexpr uint64_t MaxInstructions = 4096;

// Checked after every run; a broken one aborts, which libFuzzer reports with the input.
void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

uint16_t WordAt(const uint8_t* data, size_t at) {
  return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
}

// Reused across runs: a machine is large, and every run starts from power-on anyway.
Machine& FreshMachine() {
  static Machine* const machine = new Machine;
  machine->ClearToPowerOn();
  return *machine;
}

void SetStartState(Machine& machine, const uint8_t* header) {
  machine.Reset();
  for (uint8_t reg = 0; reg < 8; ++reg) {
    machine.cpu.bus.WriteByte(0x8C02, header[8 + reg]);
    machine.cpu.bus.WriteByte(0x8C02, static_cast<uint8_t>(0x80 | reg));
  }
  machine.cpu.PC = WordAt(header, 4);
  machine.cpu.ST = WordAt(header, 6);
  machine.cpu.SetWorkspacePointer(WordAt(header, 2));
}

// A status read first, as a program's would: a frame still pending holds the scanlines.
void RunToVerticalBlank(Machine& machine) {
  (void)machine.cpu.bus.ReadByte(0x8802);
  for (int line = 0; line < 2 * 262 && !machine.ScanlineTick(); ++line) {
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

// A save state holds the whole machine: encoded and decoded it is the same state, and a second
// machine restored from it runs on exactly as the first. The largest part of a run's cost, so an
// input asks for it.
void CheckSaveStateRoundTrip(Machine& machine) {
  const auto before = machine.TakeSnapshot();
  const std::vector<uint8_t> file = EncodeSaveState(*before);
  auto decoded = std::make_unique<Snapshot>();
  Require(DecodeSaveState(file, *decoded).empty(), "a saved state loads");
  decoded->screen.blit_path = before->screen.blit_path;  // the host's choice, not saved
  Require(*decoded == *before, "a loaded state is the saved one");
  static Machine* const twin = new Machine;
  twin->Restore(*decoded);
  RunControl more, twin_more;
  more.instruction_limit = twin_more.instruction_limit = 64;
  machine.Run(more);
  twin->Run(twin_more);
  Require(*machine.TakeSnapshot() == *twin->TakeSnapshot(), "a restored machine runs on as the original");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HeaderSize) return 0;
  Machine& machine = FreshMachine();
  machine.PlaceRomImage({data + HeaderSize, size - HeaderSize});
  SetStartState(machine, data);
  std::vector<uint16_t> rom(std::begin(machine.cpu.bus.RomImage), std::end(machine.cpu.bus.RomImage));

  RunControl control;
  control.instruction_limit = WordAt(data, 0) % MaxInstructions;
  machine.Run(control);
  RunToVerticalBlank(machine);

  // Nothing a program does reaches the ROM image; every pixel drawn is a palette colour.
  Require(std::equal(rom.begin(), rom.end(), machine.cpu.bus.RomImage), "the ROM image is unchanged");
  Require(AllPaletteColours(machine.screen.FrameBuffer, std::size(machine.screen.FrameBuffer)),
          "every pixel is a palette colour");
  Require(control.instructions <= control.instruction_limit, "the run keeps to its budget");

  if (data[0] & 0x80) CheckSaveStateRoundTrip(machine);
  return 0;
}
