// A machine brought back to its program-start state and reset, with a host that records what the
// machine reports and presents.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/cpu_state.h"
#include "machine/host_interface.h"
#include "machine/machine.h"
#include "machine/memory_bus.h"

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
    ClearMachineToPowerOn();
    ResetMachine();
    SetMachineHost(&host);
  }
  void TearDown() override { SetMachineHost(nullptr); }

  // Places words in the ROM image (the CPU cannot write there).
  static void PlaceWords(uint16_t address, std::initializer_list<uint16_t> words) {
    for (uint16_t word : words) {
      RomImage[(address - 0x4000) / 2] = word;
      address += 2;
    }
  }
  // The program starts at the reset PC, 4000.
  static void LoadProgram(std::initializer_list<uint16_t> words) { PlaceWords(0x4000, words); }

  static void SetRegister(unsigned n, uint16_t value) {
    WriteWord(static_cast<uint16_t>(Cpu.WP + 2 * n), value);
  }
  static uint16_t Register(unsigned n) { return ReadWord(static_cast<uint16_t>(Cpu.WP + 2 * n)); }
  static void SetRam(uint16_t address, uint16_t value) { WriteWord(address, value); }

  static void Step(int count = 1) {
    for (int i = 0; i < count; ++i) ExecuteInstruction();
  }

  RecordingHost host;
};

}  // namespace tivaloren::testing
