// Instruction handlers, grouped by the file that implements them. Each works on Cpu and memory.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu_state.h"

namespace tivaloren {

// Forms with general operands have one handler per addressing-mode combination: index Td * 4 + Ts
// for two operands, Ts for a general source.
using TwoOperandHandlers = std::array<InstructionHandler, 16>;
using SourceHandlers = std::array<InstructionHandler, 4>;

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
void OpLI();
void OpAI();
void OpANDI();
void OpORI();
void OpCI();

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
void OpSRA();
void OpSRL();
void OpSLA();
void OpSRC();
extern const SourceHandlers OpMPY;
extern const SourceHandlers OpDIV;

// program_flow.cpp
void OpJMP();
void OpJLT();
void OpJLE();
void OpJEQ();
void OpJHE();
void OpJGT();
void OpJNE();
void OpJNC();
void OpJOC();
void OpJNO();
void OpJL();
void OpJH();
void OpJOP();
extern const SourceHandlers OpB;
extern const SourceHandlers OpBL;
extern const SourceHandlers OpBLWP;
void OpRTWP();
extern const SourceHandlers OpX;
extern const SourceHandlers OpXOP;
void OpLWPI();
void OpLIMI();
void OpSTWP();
void OpSTST();
void OpIDLE();
void OpRSET();
void OpCKON();
void OpCKOF();
void OpLREX();
void IllegalOpcode();

// cru.cpp
void WriteCruBit(uint16_t address, unsigned value);  // low 12 bits of the address
unsigned ReadCruBit(uint16_t address);               // 1 for every address
void OpSBO();
void OpSBZ();
void OpTB();
extern const SourceHandlers OpLDCR;
extern const SourceHandlers OpSTCR;

}  // namespace tivaloren
