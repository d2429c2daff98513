// Instruction handlers, grouped by the file that implements them. Each works on Cpu and memory.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu_state.h"
#include "cpu/instruction_set.h"

namespace tivaloren {

// Forms with general operands have one handler per addressing-mode combination: index Td * 4 + Ts
// for two operands, Ts for a general source; each for both paths.
using TwoOperandHandlers = PathHandlers<16>;
using SourceHandlers = PathHandlers<4>;
using RegisterHandlers = PathHandlers<1>;  // immediates and shifts

template <InstructionHandler Checking, InstructionHandler Direct>
constexpr RegisterHandlers ForEachPath() {
  return {{Checking}, {Direct}};
}

// two_operand.cpp
extern const TwoOperandHandlers OpSZC;
extern const TwoOperandHandlers OpSZCB;
extern const TwoOperandHandlers OpS;
extern const TwoOperandHandlers OpSB;
extern const TwoOperandHandlers OpC;
extern const TwoOperandHandlers OpCB;
extern const TwoOperandHandlers OpA;
extern const TwoOperandHandlers OpAB;
extern const TwoOperandHandlers OpMOV;
extern const TwoOperandHandlers OpMOVB;
extern const TwoOperandHandlers OpSOC;
extern const TwoOperandHandlers OpSOCB;
extern const SourceHandlers OpCOC;
extern const SourceHandlers OpCZC;
extern const SourceHandlers OpXOR;
extern const RegisterHandlers OpLI;
extern const RegisterHandlers OpAI;
extern const RegisterHandlers OpANDI;
extern const RegisterHandlers OpORI;
extern const RegisterHandlers OpCI;

// single_operand.cpp
extern const SourceHandlers OpCLR;
extern const SourceHandlers OpNEG;
extern const SourceHandlers OpINV;
extern const SourceHandlers OpINC;
extern const SourceHandlers OpINCT;
extern const SourceHandlers OpDEC;
extern const SourceHandlers OpDECT;
extern const SourceHandlers OpSWPB;
extern const SourceHandlers OpSETO;
extern const SourceHandlers OpABS;
extern const RegisterHandlers OpSRA;
extern const RegisterHandlers OpSRL;
extern const RegisterHandlers OpSLA;
extern const RegisterHandlers OpSRC;
extern const SourceHandlers OpMPY;
extern const SourceHandlers OpDIV;

// program_flow.cpp
void OpJMP(unsigned ir);
void OpJLT(unsigned ir);
void OpJLE(unsigned ir);
void OpJEQ(unsigned ir);
void OpJHE(unsigned ir);
void OpJGT(unsigned ir);
void OpJNE(unsigned ir);
void OpJNC(unsigned ir);
void OpJOC(unsigned ir);
void OpJNO(unsigned ir);
void OpJL(unsigned ir);
void OpJH(unsigned ir);
void OpJOP(unsigned ir);
extern const SourceHandlers OpB;
extern const SourceHandlers OpBL;
extern const SourceHandlers OpBLWP;
void OpRTWP(unsigned ir);
extern const SourceHandlers OpX;
extern const SourceHandlers OpXOP;
void OpLWPI(unsigned ir);
void OpLIMI(unsigned ir);
void OpSTWP(unsigned ir);
void OpSTST(unsigned ir);
void OpIDLE(unsigned ir);
void OpRSET(unsigned ir);
void OpCKON(unsigned ir);
void OpCKOF(unsigned ir);
void OpLREX(unsigned ir);
void IllegalOpcode(unsigned ir);

// cru.cpp
void WriteCruBit(uint16_t address, unsigned value);  // low 12 bits of the address
unsigned ReadCruBit(uint16_t address);               // 1 for every address
void OpSBO(unsigned ir);
void OpSBZ(unsigned ir);
void OpTB(unsigned ir);
extern const SourceHandlers OpLDCR;
extern const SourceHandlers OpSTCR;

}  // namespace tivaloren
