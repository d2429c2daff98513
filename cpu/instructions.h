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
using RegisterHandlers = PathHandlers<1>;  // immediates, shifts, jumps and the other one-word forms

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
extern const RegisterHandlers OpJMP;
extern const RegisterHandlers OpJLT;
extern const RegisterHandlers OpJLE;
extern const RegisterHandlers OpJEQ;
extern const RegisterHandlers OpJHE;
extern const RegisterHandlers OpJGT;
extern const RegisterHandlers OpJNE;
extern const RegisterHandlers OpJNC;
extern const RegisterHandlers OpJOC;
extern const RegisterHandlers OpJNO;
extern const RegisterHandlers OpJL;
extern const RegisterHandlers OpJH;
extern const RegisterHandlers OpJOP;
extern const SourceHandlers OpB;
extern const SourceHandlers OpBL;
extern const SourceHandlers OpBLWP;
extern const RegisterHandlers OpRTWP;
extern const SourceHandlers OpX;
extern const SourceHandlers OpXOP;
extern const RegisterHandlers OpLWPI;
extern const RegisterHandlers OpLIMI;
extern const RegisterHandlers OpSTWP;
extern const RegisterHandlers OpSTST;
void OpIDLE(unsigned ir, Cpu& cpu);
void OpRSET(unsigned ir, Cpu& cpu);
void OpCKON(unsigned ir, Cpu& cpu);
void OpCKOF(unsigned ir, Cpu& cpu);
void OpLREX(unsigned ir, Cpu& cpu);
void IllegalOpcode(unsigned ir, Cpu& cpu);

// cru.cpp
void WriteCruBit(Cpu& cpu, uint16_t address, unsigned value);  // low 12 bits of the address
unsigned ReadCruBit(uint16_t address);                         // 1 for every address
extern const RegisterHandlers OpSBO;
extern const RegisterHandlers OpSBZ;
extern const RegisterHandlers OpTB;
extern const SourceHandlers OpLDCR;
extern const SourceHandlers OpSTCR;

}  // namespace tivaloren
