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

// MOVB @>8802,R0 then back: the status is read every other instruction, so every frame is drawn.
inline constexpr std::array<uint16_t, 3> StatusPoll = {0xD020, 0x8802, 0x10FD};

}  // namespace tivaloren::bench
