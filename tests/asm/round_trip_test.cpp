// The assembler and the disassembler read one instruction table; for every instruction word the
// disassembler's text assembles back to the same words.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "cpu/disassembler.h"
#include "tools/asm/assembler.h"

namespace tivaloren {
namespace {

constexpr std::array<uint16_t, 2> Extension{0x8C02, 0x1235};
constexpr int SlotBytes = 6;  // the longest instruction
constexpr int WordsPerSource = (assembler::RomEnd - assembler::RomStart) / SlotBytes;

uint16_t SlotAddress(int slot) { return static_cast<uint16_t>(assembler::RomStart + slot * SlotBytes); }

uint8_t ImageByte(const std::vector<uint8_t>& image, int address) {
  const size_t offset = static_cast<size_t>(address - assembler::RomStart);
  return offset < image.size() ? image[offset] : 0;
}

uint16_t ImageWord(const std::vector<uint8_t>& image, int address) {
  return static_cast<uint16_t>(ImageByte(image, address) << 8 | ImageByte(image, address + 1));
}

// Each word gets a 6-byte slot of its own, so jumps are disassembled and assembled at the same
// address; a source holds as many slots as the ROM window does.
TEST(RoundTrip, EveryInstructionWordAssemblesBackFromItsText) {
  int mismatches = 0;
  for (uint32_t first = 0; first < 0x10000; first += WordsPerSource) {
    const uint32_t last = std::min<uint32_t>(first + WordsPerSource, 0x10000);
    std::string source;
    for (uint32_t word = first; word < last; ++word) {
      const uint16_t address = SlotAddress(static_cast<int>(word - first));
      char origin[32];
      std::snprintf(origin, sizeof origin, "  AORG >%04X\n", address);
      source += origin;
      source += "  " + Disassemble(address, static_cast<uint16_t>(word), Extension).text + "\n";
    }
    const assembler::AssemblyResult result = assembler::Assemble("round_trip.asm", source);
    ASSERT_TRUE(result.errors.empty()) << assembler::FormatDiagnostic(result.errors.front());

    for (uint32_t word = first; word < last && mismatches < 10; ++word) {
      const auto w = static_cast<uint16_t>(word);
      const int address = SlotAddress(static_cast<int>(word - first));
      const int length = InstructionLength(w);
      std::array<uint16_t, 3> expected{static_cast<uint16_t>(w & ~IgnoredBits(w)), Extension[0],
                                       Extension[1]};
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        const uint16_t want = i < length ? expected[i] : 0;  // nothing placed past the instruction
        same = same && ImageWord(result.image, address + 2 * i) == want;
      }
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << "word " << std::hex << word << " '" << Disassemble(address, w, Extension).text
                      << "' assembled to " << ImageWord(result.image, address) << " "
                      << ImageWord(result.image, address + 2) << " " << ImageWord(result.image, address + 4);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace tivaloren
