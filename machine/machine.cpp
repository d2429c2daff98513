#include "machine/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cpu/cpu_state.h"
#include "machine/frame_timing.h"
#include "machine/host_interface.h"
#include "machine/memory_bus.h"
#include "vdp/renderer.h"
#include "vdp/vdp.h"

namespace tivaloren {

uint16_t ScanlineCounter;
uint8_t FramePending;

namespace {

constexpr uint8_t ResetVector[4] = {0xF0, 0x00, 0x40, 0x00};  // WP F000, PC 4000

MachineHost* Host = nullptr;
RunControl* ActiveRun = nullptr;

}  // namespace

void SetMachineHost(MachineHost* host) { Host = host; }

namespace {

// Instructions left in the group being run, and those a stop has cut from it. The loop checks a
// stop request from another thread once per group; a stop that arrives through the machine's own
// path (an X chain, a report box) cuts the group, so the run still ends at the next instruction.
int GroupLeft;
int GroupCut;

void CutGroupIfStopping() {
  if (ActiveRun == nullptr || !ActiveRun->stop_requested.load(std::memory_order_relaxed)) return;
  if (GroupLeft > 1) {
    GroupCut += GroupLeft - 1;
    GroupLeft = 1;
  }
}

}  // namespace

void ReportMessage(const char* text) {
  if (Host) Host->ReportMessage(text);
  CutGroupIfStopping();
}

void PresentFrame() {
  if (Host) Host->PresentFrame(FrameBuffer);
}

// The on-chip RAM, the ROM image, the rest of the low ROM and the CRU cells survive a reset.
int ResetMachine() {
  std::memcpy(LowRom, ResetVector, sizeof ResetVector);
  BuildDispatchTable();
  LoadResetVector();
  VdpReset();
  ScanlineCounter = 0;
  return 0;
}

// A short file fills only its own length; a longer one contributes its first 16 KB. A file that
// opens but cannot be read (a directory, an I/O error) counts as not opened and changes nothing.
int ReadRomFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return -1;
  static uint8_t block[RomImageSize];
  const size_t count = std::fread(block, 1, sizeof block, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return -1;
  for (size_t i = 0; i < count; ++i) ByteOf(RomImage, static_cast<unsigned>(i)) = block[i];
  return 0;
}

int LoadRomImage(const char* path) {
  if (ReadRomFile(path) != 0) return -1;
  return ResetMachine();
}

void ClearMachineToPowerOn() {
  std::memset(LowRom, 0, sizeof LowRom);
  std::memset(RomImage, 0, sizeof RomImage);
  std::memset(OnChipRam, 0, sizeof OnChipRam);
  std::memset(CruBits, 0, sizeof CruBits);
  std::memset(&Cpu, 0, sizeof Cpu);
  std::memset(DispatchTable, 0, sizeof DispatchTable);
  std::memset(DirectDispatchTable, 0, sizeof DirectDispatchTable);
  WorkspaceDispatchTable = DispatchTable;
  std::memset(&Vdp, 0, sizeof Vdp);
  std::memset(PatternCache, 0, sizeof PatternCache);
  std::memset(FrameBuffer, 0, sizeof FrameBuffer);
  std::memset(SpriteBuffer, 0, sizeof SpriteBuffer);
  ScanlineCounter = 0;
  FramePending = 0;
}

bool ScanlineTick() {
  if (FramePending) return false;
  ScanlineCounter = ScanlineCounter == LinesPerFrame - 1 ? 0 : ScanlineCounter + 1;
  if (ScanlineCounter != VblankLine) return false;
  Vdp.VdpStatus |= VdpVerticalBlank;
  FramePending = 1;
  RenderFrame();
  PresentFrame();
  return true;
}

namespace {

// One loop for plain and observed runs; the plain one pays nothing for the hook. Within a group
// the instruction path touches no run counters but the group's own.
template <typename Before>
void RunLoopWith(RunControl& control, Before before) {
  ActiveRun = &control;
  WorkspaceChanged();  // WP may have been set from outside since the last run
  while (!control.stop_requested.load(std::memory_order_relaxed)) {
    const uint64_t left =
        control.instruction_limit - std::min(control.instructions, control.instruction_limit);
    const int group = static_cast<int>(std::min<uint64_t>(InstructionsPerLine - control.line_position, left));
    if (group == 0) break;
    GroupLeft = group;
    GroupCut = 0;
    do {
      before();
      FetchAndExecute();
    } while (--GroupLeft != 0);
    const int done = group - GroupCut;
    control.instructions += done;
    control.line_position += done;
    if (control.line_position < InstructionsPerLine) break;  // a limit or a stop request
    control.line_position = 0;
    if (ScanlineTick() && ++control.frames >= control.frame_limit) break;
    if (Host) Host->YieldTimeSlice();
  }
  ActiveRun = nullptr;
}

}  // namespace

void RunLoop(RunControl& control) {
  RunLoopWith(control, [] {});
}

void RunLoop(RunControl& control, InstructionObserver& observer) {
  RunLoopWith(control, [&observer] { observer.BeforeInstruction(); });
}

void RunEmulation(RunControl& control, InstructionObserver* observer) {
  ResetMachine();
  if (observer) {
    RunLoop(control, *observer);
  } else {
    RunLoop(control);
  }
}

// A chain of X instructions does not count as top-level instructions; a chain longer than the
// whole instruction budget ends the run as the budget would.
// The run then ends at the next instruction boundary.
bool XChainMustStop(uint64_t links) {
  if (ActiveRun == nullptr) return false;
  if (links >= ActiveRun->instruction_limit) ActiveRun->stop_requested = true;
  CutGroupIfStopping();
  return ActiveRun->stop_requested.load(std::memory_order_relaxed);
}

}  // namespace tivaloren
