// A machine brought back to its program-start state and reset, with a host that records what the
// machine reports and presents. The fixture names the machine's parts as the tests use them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "machine/host_interface.h"
#include "machine/machine.h"

namespace tivaloren::testing {

class RecordingHost : public MachineHost {
 public:
  void ReportMessage(const char* text) override { reports.emplace_back(text); }
  void PresentFrame(const uint16_t* frame) override {
    ++frames_presented;
    last_frame.assign(frame, frame + 256 * 192);
  }
  void YieldTimeSlice() override { ++yields; }

  std::vector<std::string> reports;
  std::vector<uint16_t> last_frame;
  int frames_presented = 0;
  int yields = 0;
};

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine.ClearToPowerOn();
    machine.Reset();
    machine.SetHost(&host);
  }
  void TearDown() override { machine.SetHost(nullptr); }

  // Places words in the ROM image (the CPU cannot write there).
  void PlaceWords(uint16_t address, std::initializer_list<uint16_t> words) {
    for (uint16_t word : words) {
      RomImage[(address - 0x4000) / 2] = word;
      address += 2;
    }
  }
  // The program starts at the reset PC, 4000.
  void LoadProgram(std::initializer_list<uint16_t> words) { PlaceWords(0x4000, words); }

  void SetRegister(unsigned n, uint16_t value) { WriteWord(static_cast<uint16_t>(cpu.WP + 2 * n), value); }
  uint16_t Register(unsigned n) { return ReadWord(static_cast<uint16_t>(cpu.WP + 2 * n)); }
  void SetRam(uint16_t address, uint16_t value) { WriteWord(address, value); }

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) machine.Step();
  }

  // The machine's operations under the names the tests use.
  uint8_t ReadByte(uint16_t address) { return bus.ReadByte(address); }
  void WriteByte(uint16_t address, uint8_t value) { bus.WriteByte(address, value); }
  uint16_t ReadWord(uint16_t address) { return bus.ReadWord(address); }
  void WriteWord(uint16_t address, uint16_t value) { bus.WriteWord(address, value); }
  uint16_t PeekWord(uint16_t address) { return machine.PeekWord(address); }
  void ResetMachine() { machine.Reset(); }
  StopReason RunLoop(RunControl& control) { return machine.Run(control); }
  bool TickScanline() { return machine.TickScanline(); }
  void SetMachineHost(MachineHost* new_host) { machine.SetHost(new_host); }

  RecordingHost host;
  std::unique_ptr<Machine> owned_machine = std::make_unique<Machine>();
  Machine& machine = *owned_machine;
  Cpu& cpu = machine.cpu;
  Bus& bus = cpu.bus;
  VdpChip& vdp = bus.Vdp;
  uint16_t (&RomImage)[RomImageSize / 2] = bus.RomImage;
  uint16_t (&OnChipRam)[OnChipRamSize / 2] = bus.OnChipRam;
  uint8_t (&LowRom)[LowRomSize] = bus.LowRom;
  uint8_t (&CruBits)[CruBitCount] = cpu.CruBits;
  uint16_t& ScanlineCounter = machine.timing.scanline;
  uint8_t& FramePending = vdp.FramePending;
};

}  // namespace tivaloren::testing
