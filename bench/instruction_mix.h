// A realistic instruction mix: register and memory moves, arithmetic, a shift, a compare, jumps and
// a VDP port write per pass. It never reads the VDP status, so only one frame is ever drawn.
#pragma once

#include <array>
#include <cstdint>

namespace tivaloren::bench {

inline constexpr std::array<uint16_t, 24> InstructionMix = {
    0x0201, 0xF020,  // 4000       LI   R1,>F020
    0x0202, 0x0064,  // 4004       LI   R2,100
    0xCC42,          // 4008 LOOP  MOV  R2,*R1+
    0xA0C2,          // 400A       A    R2,R3
    0xC120, 0xF010,  // 400C       MOV  @>F010,R4
    0x6144,          // 4010       S    R4,R5
    0xD803, 0x8C00,  // 4012       MOVB R3,@>8C00
    0x0586,          // 4016       INC  R6
    0x0917,          // 4018       SRL  R7,1
    0x0281, 0xF060,  // 401A       CI   R1,>F060
    0x1602,          // 401E       JNE  SKIP
    0x0201, 0xF020,  // 4020       LI   R1,>F020
    0x0602,          // 4024 SKIP  DEC  R2
    0x16F0,          // 4026       JNE  LOOP
    0x0202, 0x0064,  // 4028       LI   R2,100
    0x10ED,          // 402C       JMP  LOOP
};

// The same kind of work with a subroutine call and a context switch per pass: BL, B, BLWP and RTWP
// make 4 of the 37 instructions of a pass, about one in ten.
inline constexpr std::array<uint16_t, 57> CallMix = {
    0x0201, 0xF020,  // 4000          LI   R1,>F020
    0x0202, 0x0064,  // 4004          LI   R2,100
    0xCC42,          // 4008 LOOP     MOV  R2,*R1+
    0xA0C2,          // 400A          A    R2,R3
    0xC120, 0xF010,  // 400C          MOV  @>F010,R4
    0x6144,          // 4010          S    R4,R5
    0x06A0, 0x404C,  // 4012          BL   @SUB
    0xD803, 0x8C00,  // 4016          MOVB R3,@>8C00
    0x0586,          // 401A          INC  R6
    0x0917,          // 401C          SRL  R7,1
    0xC306,          // 401E          MOV  R6,R12
    0xE307,          // 4020          SOC  R7,R12
    0x0B4C,          // 4022          SRC  R12,4
    0xD34C,          // 4024          MOVB R12,R13
    0xB38D,          // 4026          AB   R13,R14
    0x4382,          // 4028          SZC  R2,R14
    0x934E,          // 402A          CB   R14,R13
    0x054F,          // 402C          INV  R15
    0xC243,          // 402E          MOV  R3,R9
    0x0249, 0x0F0F,  // 4030          ANDI R9,>0F0F
    0x0420, 0x405C,  // 4034          BLWP @VEC
    0x0281, 0xF060,  // 4038          CI   R1,>F060
    0x1602,          // 403C          JNE  SKIP
    0x0201, 0xF020,  // 403E          LI   R1,>F020
    0x0602,          // 4042 SKIP     DEC  R2
    0x16E1,          // 4044          JNE  LOOP
    0x0202, 0x0064,  // 4046          LI   R2,100
    0x10DE,          // 404A          JMP  LOOP
    0xC1C4,          // 404C SUB      MOV  R4,R7
    0x0A14,          // 404E          SLA  R4,1
    0xA1C5,          // 4050          A    R5,R7
    0x05C8,          // 4052          INCT R8
    0x8288,          // 4054          C    R8,R10
    0x1301,          // 4056          JEQ  SAME
    0x058A,          // 4058          INC  R10
    0x045B,          // 405A SAME     B    *R11
    0xF080, 0x4060,  // 405C VEC      DATA >F080,HANDLER
    0xC06D, 0x0002,  // 4060 HANDLER  MOV  @2(R13),R1
    0x0581,          // 4064          INC  R1
    0xA042,          // 4066          A    R2,R1
    0x0241, 0x00FF,  // 4068          ANDI R1,>00FF
    0xCB41, 0x0006,  // 406C          MOV  R1,@6(R13)
    0x0380,          // 4070          RTWP
};

// MOVB @>8802,R0 then back: the status is read every other instruction, so every frame is drawn.
inline constexpr std::array<uint16_t, 3> StatusPoll = {0xD020, 0x8802, 0x10FD};

}  // namespace tivaloren::bench
