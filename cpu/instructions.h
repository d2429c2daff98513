// Instruction handlers, grouped by the file that implements them. Each works on the CPU it is given.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu_state.h"
#include "cpu/instruction_set.h"

namespace tivaloren {

// Forms with general operands have one handler per addressing-mode combination: index Td * 4 + Ts
// for two operands, Ts for a general source; each for every path. Forms that make no data access
// (the reported controls, illegal words) have one handler for all.
using TwoOperandHandlers = PathHandlers<16>;
using SourceHandlers = PathHandlers<4>;
using SingleVariantHandlers = PathHandlers<1>;  // forms without a general operand: one a path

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
extern const SingleVariantHandlers OpLI;
extern const SingleVariantHandlers OpAI;
extern const SingleVariantHandlers OpANDI;
extern const SingleVariantHandlers OpORI;
extern const SingleVariantHandlers OpCI;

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
extern const SingleVariantHandlers OpSRA;
extern const SingleVariantHandlers OpSRL;
extern const SingleVariantHandlers OpSLA;
extern const SingleVariantHandlers OpSRC;
extern const SourceHandlers OpMPY;
extern const SourceHandlers OpDIV;

// program_flow.cpp
extern const SingleVariantHandlers OpJMP;
extern const SingleVariantHandlers OpJLT;
extern const SingleVariantHandlers OpJLE;
extern const SingleVariantHandlers OpJEQ;
extern const SingleVariantHandlers OpJHE;
extern const SingleVariantHandlers OpJGT;
extern const SingleVariantHandlers OpJNE;
extern const SingleVariantHandlers OpJNC;
extern const SingleVariantHandlers OpJOC;
extern const SingleVariantHandlers OpJNO;
extern const SingleVariantHandlers OpJL;
extern const SingleVariantHandlers OpJH;
extern const SingleVariantHandlers OpJOP;
extern const SourceHandlers OpB;
extern const SourceHandlers OpBL;
extern const SourceHandlers OpBLWP;
extern const SingleVariantHandlers OpRTWP;
extern const SourceHandlers OpX;
extern const SourceHandlers OpXOP;
extern const SingleVariantHandlers OpLWPI;
extern const SingleVariantHandlers OpLIMI;
extern const SingleVariantHandlers OpSTWP;
extern const SingleVariantHandlers OpSTST;
void OpIDLE(unsigned ir, Cpu& cpu);
void OpRSET(unsigned ir, Cpu& cpu);
void OpCKON(unsigned ir, Cpu& cpu);
void OpCKOF(unsigned ir, Cpu& cpu);
void OpLREX(unsigned ir, Cpu& cpu);
void IllegalOpcode(unsigned ir, Cpu& cpu);

// cru.cpp
void WriteCruBit(Cpu& cpu, uint16_t address, unsigned value);  // low 12 bits of the address
unsigned ReadCruBit(uint16_t address);                         // 1 for every address
extern const SingleVariantHandlers OpSBO;
extern const SingleVariantHandlers OpSBZ;
extern const SingleVariantHandlers OpTB;
extern const SourceHandlers OpLDCR;
extern const SourceHandlers OpSTCR;

}  // namespace tivaloren
