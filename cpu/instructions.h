// Instruction handlers, grouped by the file that implements them. Each works on Cpu and memory.
#pragma once

#include <cstdint>

namespace tivaloren {

// two_operand.cpp
void OpSZC();
void OpSZCB();
void OpS();
void OpSB();
void OpC();
void OpCB();
void OpA();
void OpAB();
void OpMOV();
void OpMOVB();
void OpSOC();
void OpSOCB();
void OpCOC();
void OpCZC();
void OpXOR();
void OpLI();
void OpAI();
void OpANDI();
void OpORI();
void OpCI();

// single_operand.cpp
void OpCLR();
void OpNEG();
void OpINV();
void OpINC();
void OpINCT();
void OpDEC();
void OpDECT();
void OpSWPB();
void OpSETO();
void OpABS();
void OpSRA();
void OpSRL();
void OpSLA();
void OpSRC();
void OpMPY();
void OpDIV();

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
void OpB();
void OpBL();
void OpBLWP();
void OpRTWP();
void OpX();
void OpXOP();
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
void OpLDCR();
void OpSTCR();

}  // namespace tivaloren
