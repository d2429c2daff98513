// The observed path runs the plain handlers with a view that tells an observer of every access.
// For every form of the instruction table in every addressing mode, from many states, it must
// leave the machine exactly as the plain path does, and what it reports must account for the
// change: every byte that changed was reported written (with its final value), every reported read
// gave what memory held at that moment, and the bytes it did not report reading do not matter
// (changing them beforehand changes nothing the instruction touched).
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/instruction_set.h"
#include "cpu_test.h"

namespace tivaloren::testing {
namespace {

// One instruction word per addressing mode of each general operand, with the other fields chosen
// to reach the rules that depend on them: R15 as MPY/DIV's register (its low half lies past the
// workspace), byte and word LDCR/STCR counts, a shift count in the word and from R0, jump and bit
// displacements both ways.
std::vector<uint16_t> WordsOf(const InstructionInfo& info) {
  const auto word = [&info](unsigned fields) { return static_cast<uint16_t>(info.opcode | fields); };
  std::vector<uint16_t> words;
  const auto per_source_mode = [&](unsigned fields_9_6) {
    for (unsigned ts = 0; ts < 4; ++ts) words.push_back(word(fields_9_6 << 6 | ts << 4 | 3));
  };
  switch (info.format) {
    case InstructionFormat::TwoOperand:
      for (unsigned td = 0; td < 4; ++td) {
        for (unsigned ts = 0; ts < 4; ++ts) words.push_back(word(td << 10 | 5 << 6 | ts << 4 | 3));
      }
      break;
    case InstructionFormat::RegisterSource:
      per_source_mode(5);
      per_source_mode(15);
      break;
    case InstructionFormat::Xop:
      per_source_mode(2);
      break;
    case InstructionFormat::CruMultiple:
      for (unsigned count : {0u, 5u, 12u}) per_source_mode(count);
      break;
    case InstructionFormat::SingleOperand:
      per_source_mode(0);
      break;
    case InstructionFormat::Jump:
    case InstructionFormat::CruBit:
      words.push_back(word(0x05));
      words.push_back(word(0xFB));
      break;
    case InstructionFormat::Shift:
      words.push_back(word(0x03));
      words.push_back(word(0x53));
      break;
    case InstructionFormat::Immediate:
    case InstructionFormat::StoreRegister:
      words.push_back(word(3));
      break;
    case InstructionFormat::ImmediateOnly:
    case InstructionFormat::NoOperand:
      words.push_back(word(0));
      break;
  }
  return words;
}

struct VramWrite {
  uint16_t address;
  uint8_t value;
};

class Recorder final : public AccessObserver {
 public:
  void Accessed(const Access& access) override { accesses.push_back(access); }
  void VramWritten(uint16_t address, uint8_t value) override { vram_writes.push_back({address, value}); }

  std::vector<Access> accesses;
  std::vector<VramWrite> vram_writes;
};

bool IsPort(uint16_t address) { return address >= VdpReadPorts && address < VdpPortsEnd; }

// Words a register or an extension word holds: mostly on-chip addresses (odd ones too), and the
// VDP's ports, the ROM image, the low ROM's vectors and unmapped space.
uint16_t SomeAddress(std::mt19937& random) {
  constexpr uint16_t Elsewhere[] = {0x8C00, 0x8C02, 0x8800, 0x8802, 0x4000, 0x0040, 0x2000, 0xFFFC, 0xF0FA};
  if (random() % 4 != 0) return static_cast<uint16_t>(0xF000 + random() % 0xFA);
  return Elsewhere[random() % std::size(Elsewhere)];
}

// The state an instruction starts from: the workspace on chip (cached) or partly off it, registers
// and extension words pointing at memory, patterned RAM and low ROM, a VDP part-way through a
// control pair or not.
struct Start {
  uint16_t wp;
  uint16_t st;
  std::array<uint16_t, 2> extension_words;
  std::array<uint8_t, OnChipRamSize> ram;
  std::array<uint8_t, 0x100> low_rom;  // the XOP and BLWP vectors live here
  uint16_t vdp_address;
  uint8_t latch;
};

Start MakeStart(std::mt19937& random) {
  Start s{};
  s.wp = random() % 4 == 0 ? 0xF0E0 : static_cast<uint16_t>(0xF000 + 2 * (random() % 0x50));
  s.st = static_cast<uint16_t>(random());
  for (uint16_t& w : s.extension_words) w = SomeAddress(random);
  for (uint8_t& b : s.ram) b = static_cast<uint8_t>(random());
  for (size_t i = 0; i + 1 < s.ram.size(); i += 2) {
    if (random() % 2 == 0) continue;
    const uint16_t address = SomeAddress(random);
    s.ram[i] = static_cast<uint8_t>(address >> 8);
    s.ram[i + 1] = static_cast<uint8_t>(address);
  }
  for (uint8_t& b : s.low_rom) b = static_cast<uint8_t>(random());
  s.vdp_address = static_cast<uint16_t>(random());
  s.latch = random() % 2;
  return s;
}

void Prepare(Machine& m, const Start& s, uint16_t word) {
  Cpu& c = m.cpu;
  for (unsigned i = 0; i < OnChipRamSize; ++i) ByteOf(c.bus.OnChipRam, i) = s.ram[i];
  std::memcpy(c.bus.LowRom, s.low_rom.data(), s.low_rom.size());
  c.bus.RomImage[0] = word;
  c.bus.RomImage[1] = s.extension_words[0];
  c.bus.RomImage[2] = s.extension_words[1];
  VdpReset(c.bus.Vdp);
  c.bus.Vdp.VDPADD = s.vdp_address;
  c.bus.Vdp.LatchCount = s.latch;
  for (uint16_t a = 0; a < 0x40; ++a)
    c.bus.Vdp.VRAM[(s.vdp_address + a) & 0x3FFF] = static_cast<uint8_t>(a * 37);
  std::fill(std::begin(c.CruBits), std::end(c.CruBits), 0);
  static_cast<CpuRegisters&>(c) =
      CpuRegisters{.PC = 0x4000, .WP = s.wp, .ST = s.st, .IR = 0, .ExecutingX = 0};
  c.RefreshDecodedRom();
}

// The RAM byte an address reaches, or -1.
int RamIndex(uint16_t address) { return InOnChipRam(address) ? address & 0xFF : -1; }

// The RAM and low-ROM bytes the reported accesses covered, and what they did.
struct Touched {
  std::array<bool, OnChipRamSize> ram_read{};
  std::array<bool, OnChipRamSize> ram_written{};
  std::array<bool, LowRomSize> low_rom_read{};
};

Touched TouchedBy(const std::vector<Access>& accesses) {
  Touched t;
  for (const Access& a : accesses) {
    for (unsigned b = 0; b < a.width; ++b) {
      const auto address = static_cast<uint16_t>(a.address + b);
      if (const int index = RamIndex(address); index >= 0)
        (a.write ? t.ram_written : t.ram_read)[index] = true;
      if (address < LowRomSize && !a.write) t.low_rom_read[address] = true;
    }
  }
  return t;
}

class ObservedPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Machine* m : {&observed, &plain, &perturbed}) {
      m->ClearToPowerOn();
      m->Reset();
    }
    observed.SetHost(&observed_host);
    plain.SetHost(&plain_host);
    perturbed.SetHost(&perturbed_host);
  }

  // What the instruction did, as it did it.
  std::string Describe(uint16_t word, const Start& s) const {
    std::ostringstream out;
    out << std::hex << "word " << word << " (" << FindInstruction(word)->mnemonic << ") WP " << s.wp
        << ", extension words " << s.extension_words[0] << " " << s.extension_words[1] << "; reported:";
    for (const Access& a : recorder.accesses) {
      out << " " << (a.write ? "W" : "R") << int(a.width) << " " << a.address << "=" << a.value;
    }
    return out.str();
  }

  void ExpectSameAsPlain(const std::string& what) {
    EXPECT_EQ(static_cast<const CpuRegisters&>(observed.cpu), static_cast<const CpuRegisters&>(plain.cpu))
        << what;
    EXPECT_TRUE(observed.cpu.bus == plain.cpu.bus) << what << ": the stores or the VDP differ";
    EXPECT_TRUE(
        std::equal(std::begin(observed.cpu.CruBits), std::end(observed.cpu.CruBits), plain.cpu.CruBits))
        << what;
    EXPECT_EQ(observed_host.reports, plain_host.reports) << what;
  }

  // Each read gave what memory held then (RAM followed through the reported writes); each RAM and
  // VRAM byte that changed was reported written, and holds the last value reported for it.
  void ExpectAccessesExplainTheChange(const Start& s, const std::string& what) {
    std::array<uint8_t, OnChipRamSize> ram = s.ram;
    for (const Access& a : recorder.accesses) {
      for (unsigned b = 0; b < a.width; ++b) {
        const auto address = static_cast<uint16_t>(a.address + b);
        const auto byte = static_cast<uint8_t>(a.width == 2 ? a.value >> (8 - 8 * b) : a.value);
        const int index = RamIndex(address);
        if (a.write) {
          if (index >= 0) ram[index] = byte;
        } else if (!IsPort(address)) {
          const uint8_t held = index >= 0 ? ram[index] : observed.PeekByte(address);
          EXPECT_EQ(byte, held) << what << ": the read at " << std::hex << address;
        }
      }
    }
    for (unsigned i = 0; i < OnChipRamSize; ++i) {
      EXPECT_EQ(ByteOf(observed.cpu.bus.OnChipRam, i), ram[i])
          << what << ": RAM byte " << std::hex << i << " is not what the reported writes left";
    }
    const VdpChip& vdp = observed.cpu.bus.Vdp;
    std::vector<int> vram(VramSize, -1);
    for (const VramWrite& w : recorder.vram_writes) vram[w.address] = w.value;
    for (uint16_t a = 0; a < VramSize; ++a) {
      const int before = ((a - s.vdp_address) & 0x3FFF) < 0x40
                             ? static_cast<uint8_t>(((a - s.vdp_address) & 0x3FFF) * 37)
                             : 0;
      const int expected = vram[a] >= 0 ? vram[a] : before;
      EXPECT_EQ(vdp.VRAM[a], expected) << what << ": VRAM " << std::hex << a;
      if (vdp.VRAM[a] != expected) break;
    }
  }

  // Changing every RAM and low-ROM byte the instruction did not report beforehand leaves what it
  // touched (registers, the bytes it wrote, the VDP, the CRU cells, its reports) as it was.
  void ExpectUnreportedBytesDoNotMatter(const Start& s, uint16_t word, const std::string& what) {
    const Touched touched = TouchedBy(recorder.accesses);
    Start changed = s;
    for (unsigned i = 0; i < OnChipRamSize; ++i) {
      if (!touched.ram_read[i]) changed.ram[i] = static_cast<uint8_t>(~changed.ram[i]);
    }
    for (unsigned i = 0; i < changed.low_rom.size(); ++i) {
      if (!touched.low_rom_read[i]) changed.low_rom[i] = static_cast<uint8_t>(~changed.low_rom[i]);
    }
    Prepare(perturbed, changed, word);
    perturbed_host.reports.clear();
    perturbed.StepInLoop(never, XChainLimit);
    EXPECT_EQ(static_cast<const CpuRegisters&>(perturbed.cpu), static_cast<const CpuRegisters&>(plain.cpu))
        << what << ": an unreported byte changed the registers";
    for (unsigned i = 0; i < OnChipRamSize; ++i) {
      if (touched.ram_written[i]) {
        EXPECT_EQ(ByteOf(perturbed.cpu.bus.OnChipRam, i), ByteOf(plain.cpu.bus.OnChipRam, i))
            << what << ": an unreported byte changed what was written at RAM byte " << std::hex << i;
      }
    }
    EXPECT_TRUE(perturbed.cpu.bus.Vdp == plain.cpu.bus.Vdp) << what << ": an unreported byte changed the VDP";
    EXPECT_TRUE(
        std::equal(std::begin(perturbed.cpu.CruBits), std::end(perturbed.cpu.CruBits), plain.cpu.CruBits))
        << what;
    EXPECT_EQ(perturbed_host.reports, plain_host.reports) << what;
  }

  // An X chain that never reaches a target ends after this many links.
  static constexpr uint64_t XChainLimit = 16;
  const std::atomic<bool> never{false};
  Recorder recorder;
  RecordingHost observed_host, plain_host, perturbed_host;
  std::unique_ptr<Machine> owned[3] = {std::make_unique<Machine>(), std::make_unique<Machine>(),
                                       std::make_unique<Machine>()};
  Machine& observed = *owned[0];
  Machine& plain = *owned[1];
  Machine& perturbed = *owned[2];
};

TEST_F(ObservedPathTest, ReportedAccessesAccountForEveryChangeOfEveryForm) {
  constexpr int StartsPerWord = 48;
  std::mt19937 random(9900);
  int failures = 0;
  for (const InstructionInfo& info : InstructionSet()) {
    for (const uint16_t word : WordsOf(info)) {
      for (int n = 0; n < StartsPerWord && failures == 0; ++n) {
        const Start s = MakeStart(random);
        Prepare(observed, s, word);
        Prepare(plain, s, word);
        recorder = Recorder{};
        observed_host.reports.clear();
        plain_host.reports.clear();
        observed.StepInLoop(never, XChainLimit, &recorder);
        plain.StepInLoop(never, XChainLimit);
        const std::string what = Describe(word, s);
        ExpectSameAsPlain(what);
        ExpectAccessesExplainTheChange(s, what);
        ExpectUnreportedBytesDoNotMatter(s, word, what);
        failures += HasFailure() ? 1 : 0;
      }
    }
  }
}

// What the debugger relies on beyond the totals: the order, widths and register numbers of the
// accesses, and what the VDP says it did with port bytes.
struct OrderCase {
  const char* name;
  std::vector<uint16_t> program;  // at 4000, WP F000
  std::vector<Access> expected;
};

constexpr int8_t Mem = -1;

TEST_F(ObservedPathTest, AccessesComeInTheOrderTheInstructionMakesThem) {
  const OrderCase cases[] = {
      {"MOV *R1+,@>F040(R2): both addresses (the increment, the index), then the source's read and "
       "the destination's write",
       {0xC8B1, 0xF040},
       {{0xF002, 0xF010, 2, false, 1},
        {0xF002, 0xF012, 2, true, 1},
        {0xF004, 0x0002, 2, false, 2},
        {0xF010, 0x1234, 2, false, Mem},
        {0xF042, 0x1234, 2, true, Mem}}},
      {"A R3,R4 reads its destination; MOVB R3,R4 does not",
       {0xA103},
       {{0xF006, 0x0005, 2, false, 3}, {0xF008, 0x0007, 2, false, 4}, {0xF008, 0x000C, 2, true, 4}}},
      {"MOVB R3,R4", {0xD103}, {{0xF006, 0x00, 1, false, 3}, {0xF008, 0x00, 1, true, 4}}},
      {"BLWP @>F020: the vector's WP, the saves in the new workspace, then the vector's PC",
       {0x0420, 0xF020},
       {{0xF020, 0xF080, 2, false, Mem},
        {0xF09A, 0xF000, 2, true, 13},
        {0xF09C, 0x4004, 2, true, 14},
        {0xF09E, 0x0000, 2, true, 15},
        {0xF022, 0x4100, 2, false, Mem}}},
      {"X @>F024: the target word is read, then the target runs (INC R3)",
       {0x04A0, 0xF024},
       {{0xF024, 0x0583, 2, false, Mem}, {0xF006, 0x0005, 2, false, 3}, {0xF006, 0x0006, 2, true, 3}}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start s{};
    s.wp = 0xF000;
    Prepare(observed, s, c.program[0]);
    for (size_t i = 1; i < c.program.size(); ++i) observed.cpu.bus.RomImage[i] = c.program[i];
    const uint16_t ram[] = {0x0000, 0xF010, 0x0002, 0x0005, 0x0007};  // R0-R4
    for (unsigned n = 0; n < std::size(ram); ++n) observed.cpu.bus.OnChipRam[n] = ram[n];
    observed.cpu.bus.OnChipRam[0x08] = 0x1234;  // F010
    observed.cpu.bus.OnChipRam[0x10] = 0xF080;  // F020: a vector
    observed.cpu.bus.OnChipRam[0x11] = 0x4100;
    observed.cpu.bus.OnChipRam[0x12] = 0x0583;  // F024: INC R3
    observed.cpu.RefreshDecodedRom();
    recorder = Recorder{};
    observed.StepInLoop(never, XChainLimit, &recorder);
    EXPECT_EQ(recorder.accesses, c.expected);
  }
}

}  // namespace
}  // namespace tivaloren::testing
