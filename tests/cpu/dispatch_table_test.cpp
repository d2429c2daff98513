#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

#include "cpu/instruction_set.h"
#include "cpu/instructions.h"
#include "cpu_test.h"
#include "vdp/vdp.h"

namespace tivaloren::testing {
namespace {

class DispatchTableTest : public CpuTest {
 protected:
  const DispatchTables& tables = DispatchTables::Get();
};

// Forms with general operands have a handler per addressing mode; the family tests run each mode.
struct Range {
  uint16_t first;
  uint16_t last;
  HandlerChoice handler;
  const char* name;
};

// The instruction-word map, written out range by range, independently of the decoder.
const Range Ranges[] = {
    {0x0000, 0x01FF, IllegalOpcode, "illegal"},
    {0x0200, 0x021F, OpLI, "LI"},
    {0x0220, 0x023F, OpAI, "AI"},
    {0x0240, 0x025F, OpANDI, "ANDI"},
    {0x0260, 0x027F, OpORI, "ORI"},
    {0x0280, 0x029F, OpCI, "CI"},
    {0x02A0, 0x02BF, OpSTWP, "STWP"},
    {0x02C0, 0x02DF, OpSTST, "STST"},
    {0x02E0, 0x02FF, OpLWPI, "LWPI"},
    {0x0300, 0x031F, OpLIMI, "LIMI"},
    {0x0320, 0x033F, IllegalOpcode, "illegal"},
    {0x0340, 0x035F, OpIDLE, "IDLE"},
    {0x0360, 0x037F, OpRSET, "RSET"},
    {0x0380, 0x039F, OpRTWP, "RTWP"},
    {0x03A0, 0x03BF, OpCKON, "CKON"},
    {0x03C0, 0x03DF, OpCKOF, "CKOF"},
    {0x03E0, 0x03FF, OpLREX, "LREX"},
    {0x0400, 0x043F, OpBLWP, "BLWP"},
    {0x0440, 0x047F, OpB, "B"},
    {0x0480, 0x04BF, OpX, "X"},
    {0x04C0, 0x04FF, OpCLR, "CLR"},
    {0x0500, 0x053F, OpNEG, "NEG"},
    {0x0540, 0x057F, OpINV, "INV"},
    {0x0580, 0x05BF, OpINC, "INC"},
    {0x05C0, 0x05FF, OpINCT, "INCT"},
    {0x0600, 0x063F, OpDEC, "DEC"},
    {0x0640, 0x067F, OpDECT, "DECT"},
    {0x0680, 0x06BF, OpBL, "BL"},
    {0x06C0, 0x06FF, OpSWPB, "SWPB"},
    {0x0700, 0x073F, OpSETO, "SETO"},
    {0x0740, 0x077F, OpABS, "ABS"},
    {0x0780, 0x07FF, IllegalOpcode, "illegal"},
    {0x0800, 0x08FF, OpSRA, "SRA"},
    {0x0900, 0x09FF, OpSRL, "SRL"},
    {0x0A00, 0x0AFF, OpSLA, "SLA"},
    {0x0B00, 0x0BFF, OpSRC, "SRC"},
    {0x0C00, 0x0FFF, IllegalOpcode, "illegal"},
    {0x1000, 0x10FF, OpJMP, "JMP"},
    {0x1100, 0x11FF, OpJLT, "JLT"},
    {0x1200, 0x12FF, OpJLE, "JLE"},
    {0x1300, 0x13FF, OpJEQ, "JEQ"},
    {0x1400, 0x14FF, OpJHE, "JHE"},
    {0x1500, 0x15FF, OpJGT, "JGT"},
    {0x1600, 0x16FF, OpJNE, "JNE"},
    {0x1700, 0x17FF, OpJNC, "JNC"},
    {0x1800, 0x18FF, OpJOC, "JOC"},
    {0x1900, 0x19FF, OpJNO, "JNO"},
    {0x1A00, 0x1AFF, OpJL, "JL"},
    {0x1B00, 0x1BFF, OpJH, "JH"},
    {0x1C00, 0x1CFF, OpJOP, "JOP"},
    {0x1D00, 0x1DFF, OpSBO, "SBO"},
    {0x1E00, 0x1EFF, OpSBZ, "SBZ"},
    {0x1F00, 0x1FFF, OpTB, "TB"},
    {0x2000, 0x23FF, OpCOC, "COC"},
    {0x2400, 0x27FF, OpCZC, "CZC"},
    {0x2800, 0x2BFF, OpXOR, "XOR"},
    {0x2C00, 0x2FFF, OpXOP, "XOP"},
    {0x3000, 0x33FF, OpLDCR, "LDCR"},
    {0x3400, 0x37FF, OpSTCR, "STCR"},
    {0x3800, 0x3BFF, OpMPY, "MPY"},
    {0x3C00, 0x3FFF, OpDIV, "DIV"},
    {0x4000, 0x4FFF, OpSZC, "SZC"},
    {0x5000, 0x5FFF, OpSZCB, "SZCB"},
    {0x6000, 0x6FFF, OpS, "S"},
    {0x7000, 0x7FFF, OpSB, "SB"},
    {0x8000, 0x8FFF, OpC, "C"},
    {0x9000, 0x9FFF, OpCB, "CB"},
    {0xA000, 0xAFFF, OpA, "A"},
    {0xB000, 0xBFFF, OpAB, "AB"},
    {0xC000, 0xCFFF, OpMOV, "MOV"},
    {0xD000, 0xDFFF, OpMOVB, "MOVB"},
    {0xE000, 0xEFFF, OpSOC, "SOC"},
    {0xF000, 0xFFFF, OpSOCB, "SOCB"},
};

// The ranges follow one another without gap from 0000 to FFFF, so the sweep covers every word and
// every boundary of the map.
TEST_F(DispatchTableTest, EveryWordReachesTheHandlerOfItsRange) {
  uint32_t next = 0;
  for (const Range& range : Ranges) {
    ASSERT_EQ(range.first, next) << range.name;
    for (uint32_t word = range.first; word <= range.last; ++word) {
      const auto w = static_cast<uint16_t>(word);
      if (tables.checking[word] != range.handler.For(w, Path::Checking) ||
          tables.direct[word] != range.handler.For(w, Path::Direct)) {
        ADD_FAILURE() << std::hex << "word " << word << " is not " << range.name;
        break;
      }
    }
    next = uint32_t{range.last} + 1;
  }
  EXPECT_EQ(next, 0x10000u);
}

// Each word runs once on each path from the same state: registers holding on-chip addresses,
// patterned RAM, extension words after it in the ROM image. Everything the instruction can change
// must come out the same.
class PathAgreementTest : public DispatchTableTest {
 protected:
  struct State {
    CpuRegisters cpu;
    uint16_t ram[OnChipRamSize / 2];
    VdpChip vdp;
    uint8_t cru[CruBitCount];
    size_t reports;
  };

  void Prepare(uint16_t word) {
    cpu.PC = 0x4002;
    cpu.IR = word;
    cpu.ST = 0x5A5F;
    cpu.WorkspacePointerWritten();
    for (unsigned i = 0; i < OnChipRamSize / 2; ++i) OnChipRam[i] = static_cast<uint16_t>(0x9C31 * (i + 7));
    for (unsigned n = 0; n < 16; ++n) SetRegister(n, static_cast<uint16_t>(0xF020 + 6 * n + (n & 1)));
    SetRegister(0, 0x0003);  // shift counts from R0
  }

  // As a run does: the result flags apart from ST while the handler runs.
  void RunHandler(InstructionHandler handler, uint16_t word) {
    cpu.BeginInstructions();
    handler(word, cpu);
    cpu.EndInstructions();
  }

  State Capture() const {
    State state{cpu, {}, vdp, {}, host.reports.size()};
    std::copy(std::begin(OnChipRam), std::end(OnChipRam), state.ram);
    std::copy(std::begin(CruBits), std::end(CruBits), state.cru);
    return state;
  }

  bool Same(const State& a, const State& b) {
    const auto registers = [](const CpuRegisters& c) {
      return std::tuple(c.PC, c.WP, c.ST, c.IR, c.ExecutingX);
    };
    const auto chip = [](const VdpChip& v) { return std::tuple(v.VdpStatus, v.VDPADD, v.LatchCount); };
    return registers(a.cpu) == registers(b.cpu) && std::equal(std::begin(a.ram), std::end(a.ram), b.ram) &&
           chip(a.vdp) == chip(b.vdp) && std::equal(std::begin(a.vdp.VR), std::end(a.vdp.VR), b.vdp.VR) &&
           std::equal(std::begin(a.vdp.VRAM), std::end(a.vdp.VRAM), b.vdp.VRAM) &&
           std::equal(std::begin(a.cru), std::end(a.cru), b.cru) && a.reports == b.reports;
  }

  void Restore(const State& state) {
    static_cast<CpuRegisters&>(cpu) = state.cpu;
    cpu.WorkspacePointerWritten();
    std::copy(std::begin(state.ram), std::end(state.ram), OnChipRam);
    vdp = state.vdp;
    std::copy(std::begin(state.cru), std::end(state.cru), CruBits);
  }
};

TEST_F(PathAgreementTest, BothPathsLeaveTheSameState) {
  PlaceWords(0x4002, {0x0012, 0xF044});  // extension words
  int differing = 0;
  for (uint32_t word = 0; word < 0x10000 && differing < 5; ++word) {
    if (tables.checking[word] == tables.direct[word]) continue;
    const auto w = static_cast<uint16_t>(word);
    Prepare(w);
    const State before = Capture();
    RunHandler(tables.checking[word], w);
    const State checking = Capture();
    Restore(before);
    RunHandler(tables.direct[word], w);
    const State direct = Capture();
    if (!Same(checking, direct)) {
      ++differing;
      ADD_FAILURE() << std::hex << "word " << word << " differs between the paths";
    }
  }
}

TEST_F(DispatchTableTest, ExactlyTheFourUndefinedRangesAreIllegal) {
  EXPECT_EQ(std::count(std::begin(tables.checking), std::end(tables.checking), IllegalOpcode), 1696);
}

// The tables are built once per process: every machine and every reset use the same pair.
TEST_F(DispatchTableTest, EveryMachineSharesTheTablesBuiltOnce) {
  ResetMachine();
  const auto other = std::make_unique<Machine>();
  EXPECT_EQ(cpu.tables, &tables);
  EXPECT_EQ(other->cpu.tables, &tables);
}

// The fetch reads the word at PC and steps PC past it, wrapping at the top of memory.
TEST_F(DispatchTableTest, FetchAtFFFEWrapsPcToZero) {
  SetRam(0xFFFE, 0x0581);  // INC R1
  cpu.PC = 0xFFFE;
  Step();
  EXPECT_EQ(cpu.PC, 0x0000);
  EXPECT_EQ(cpu.IR, 0x0581);
  EXPECT_EQ(Register(1), 1);
}

// A PC on the VDP data port shows whether a fetch happened: each read there advances VDPADD.
TEST_F(DispatchTableTest, WhileExecutingXNothingIsFetched) {
  cpu.PC = 0x8800;
  cpu.IR = 0x0581;  // INC R1
  cpu.ExecutingX = 1;
  Step();
  EXPECT_EQ(vdp.VDPADD, 0);
  EXPECT_EQ(cpu.PC, 0x8800);
  EXPECT_EQ(Register(1), 1);
  EXPECT_EQ(cpu.ExecutingX, 1);

  cpu.ExecutingX = 0;
  Step();  // fetches 0000 from the port: an illegal opcode
  EXPECT_EQ(vdp.VDPADD, 1);
  EXPECT_EQ(cpu.PC, 0x8802);
  EXPECT_EQ(host.reports, std::vector<std::string>{"Illegal opcode!"});
}

}  // namespace
}  // namespace tivaloren::testing
