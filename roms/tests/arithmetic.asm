* Two-operand and immediate word instructions: results and status bits.
*
* A, S, C, SOC, SZC, MOV, XOR, COC and CZC on registers, run by X from a table (XTABLE in
* lib/harness.asm) after the status has been set to a known value; then LI, AI, ANDI, ORI and
* CI. Checks the carry and overflow of add and subtract, the operand order of C (source against
* destination) and CI (register against immediate), that COC and CZC change EQ alone, and that
* bits an instruction does not own (C, OV, OP, X, the mask) keep their values.
* Results from >F000: R1 and ST after each case, in table order, then the immediate forms.
*
* RUN: --instructions 100000
* EXPECT ram>F000 = 8000 8800  -- A    R2,R1: 7FFF, 0001: L> OV
* EXPECT ram>F004 = 0000 3000  -- A    R2,R1: FFFF, 0001: EQ C
* EXPECT ram>F008 = 0000 3800  -- A    R2,R1: 8000, 8000: EQ C OV
* EXPECT ram>F00C = 0003 C7FF  -- A    R2,R1: 0001, 0002 from ST FFFF: L> A> OP X
* EXPECT ram>F010 = 0000 3000  -- S    R2,R1: 0001, 0001: EQ C
* EXPECT ram>F014 = FFFF 8000  -- S    R2,R1: 0000, 0001: L>
* EXPECT ram>F018 = 7FFF D800  -- S    R2,R1: 8000, 0001: L> A> C OV
* EXPECT ram>F01C = 0005 D000  -- S    R2,R1: 0005, 0000: L> A> C
* EXPECT ram>F020 = 8000 8800  -- S    R2,R1: 7FFF, FFFF: L> OV
* EXPECT ram>F024 = FFFF 5C00  -- C    R2,R1: 0001 against FFFF from ST 1C00: A> C OV OP
* EXPECT ram>F028 = 1234 2000  -- C    R2,R1: 1234 against 1234: EQ
* EXPECT ram>F02C = 7FFF 8000  -- C    R2,R1: 8000 against 7FFF: L>
* EXPECT ram>F030 = F00F 9800  -- SOC  R2,R1: F000, 000F from ST 1800: L> C OV
* EXPECT ram>F034 = 00F0 C000  -- SZC  R2,R1: F0F0, F000: L> A>
* EXPECT ram>F038 = 0000 2000  -- SZC  R2,R1: 1234, FFFF from ST C000: EQ
* EXPECT ram>F03C = 0000 3C00  -- MOV  R2,R1: 0000 from ST 1C00: EQ C OV OP
* EXPECT ram>F040 = 8000 8000  -- MOV  R2,R1: 8000 from ST 2000: L>
* EXPECT ram>F044 = F0F0 8000  -- XOR  R2,R1: 0FF0, FF00: L>
* EXPECT ram>F048 = 0000 2000  -- XOR  R2,R1: 5555, 5555 from ST 8000: EQ
* EXPECT ram>F04C = 00FF E000  -- COC  R2,R1: 000F, 00FF from ST C000: L> A> EQ
* EXPECT ram>F050 = 00FF 0000  -- COC  R2,R1: 0F00, 00FF from ST 2000: -
* EXPECT ram>F054 = 1234 2000  -- COC  R2,R1: 0000, 1234: EQ
* EXPECT ram>F058 = 00FF A000  -- CZC  R2,R1: 0F00, 00FF from ST 8000: L> EQ
* EXPECT ram>F05C = 00FF 0000  -- CZC  R2,R1: 0001, 00FF from ST 2000: -
* EXPECT ram>F060 = 0000 3FFF  -- LI R1,>0000 from ST FFFF: EQ C OV OP X
* EXPECT ram>F064 = 8000 8800  -- AI R1,>0001 on 7FFF: L> OV
* EXPECT ram>F068 = FFFE 9000  -- AI R1,>FFFF on FFFF: L> C
* EXPECT ram>F06C = 00F0 D000  -- ANDI R1,>0FFF on F0F0 from ST 1000: L> A> C
* EXPECT ram>F070 = 8001 8000  -- ORI R1,>0001 on 8000: L>
* EXPECT ram>F074 = 8000 8000  -- CI R1,>0001 on 8000: L>
* EXPECT ram>F078 = 0001 4400  -- CI R1,>8000 on 0001 from ST 0400: A> OP
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R10,RESULT
       LI   R5,CASES
       LI   R6,NCASES
       BL   @XTABLE

* Immediate forms, one at a time (X would take the immediate from the word after the X).
       LI   R1,>AAAA
       LI   R8,>FFFF
       BL   @SETST
       LI   R1,>0000
       BL   @SAVE
       LI   R1,>7FFF
       LI   R8,>0000
       BL   @SETST
       AI   R1,>0001
       BL   @SAVE
       LI   R1,>FFFF
       LI   R8,>0000
       BL   @SETST
       AI   R1,>FFFF
       BL   @SAVE
       LI   R1,>F0F0
       LI   R8,>1000
       BL   @SETST
       ANDI R1,>0FFF
       BL   @SAVE
       LI   R1,>8000
       LI   R8,>0000
       BL   @SETST
       ORI  R1,>0001
       BL   @SAVE
       LI   R1,>8000
       LI   R8,>0000
       BL   @SETST
       CI   R1,>0001
       BL   @SAVE
       LI   R1,>0001
       LI   R8,>0400
       BL   @SETST
       CI   R1,>8000
       BL   @SAVE
       B    @FINISH

* Instruction word, R1, R2, ST before.
CASES
       DATA >A042,>7FFF,>0001,>0000  A    R2,R1: 7FFF, 0001
       DATA >A042,>FFFF,>0001,>0000  A    R2,R1: FFFF, 0001
       DATA >A042,>8000,>8000,>0000  A    R2,R1: 8000, 8000
       DATA >A042,>0001,>0002,>FFFF  A    R2,R1: 0001, 0002 from ST FFFF
       DATA >6042,>0001,>0001,>0000  S    R2,R1: 0001, 0001
       DATA >6042,>0000,>0001,>0000  S    R2,R1: 0000, 0001
       DATA >6042,>8000,>0001,>0000  S    R2,R1: 8000, 0001
       DATA >6042,>0005,>0000,>0000  S    R2,R1: 0005, 0000
       DATA >6042,>7FFF,>FFFF,>0000  S    R2,R1: 7FFF, FFFF
       DATA >8042,>FFFF,>0001,>1C00  C    R2,R1: 0001 against FFFF from ST 1C00
       DATA >8042,>1234,>1234,>0000  C    R2,R1: 1234 against 1234
       DATA >8042,>7FFF,>8000,>0000  C    R2,R1: 8000 against 7FFF
       DATA >E042,>F000,>000F,>1800  SOC  R2,R1: F000, 000F from ST 1800
       DATA >4042,>F0F0,>F000,>0000  SZC  R2,R1: F0F0, F000
       DATA >4042,>1234,>FFFF,>C000  SZC  R2,R1: 1234, FFFF from ST C000
       DATA >C042,>FFFF,>0000,>1C00  MOV  R2,R1: 0000 from ST 1C00
       DATA >C042,>0000,>8000,>2000  MOV  R2,R1: 8000 from ST 2000
       DATA >2842,>FF00,>0FF0,>0000  XOR  R2,R1: 0FF0, FF00
       DATA >2842,>5555,>5555,>8000  XOR  R2,R1: 5555, 5555 from ST 8000
       DATA >2042,>00FF,>000F,>C000  COC  R2,R1: 000F, 00FF from ST C000
       DATA >2042,>00FF,>0F00,>2000  COC  R2,R1: 0F00, 00FF from ST 2000
       DATA >2042,>1234,>0000,>0000  COC  R2,R1: 0000, 1234
       DATA >2442,>00FF,>0F00,>8000  CZC  R2,R1: 0F00, 00FF from ST 8000
       DATA >2442,>00FF,>0001,>2000  CZC  R2,R1: 0001, 00FF from ST 2000
NCASES EQU  ($-CASES)/8

       COPY 'lib/harness.asm'
       END
