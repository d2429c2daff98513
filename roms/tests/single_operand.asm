* Single-operand instructions: ABS, NEG, INV, INC, INCT, DEC, DECT, CLR, SETO, SWPB.
*
* Each runs on R1 by X from a table after the status has been set. Checks the flags of ABS
* (from the operand before the change), the carry and overflow of INC, INCT, DEC and DECT at
* their edges, NEG and ABS of >8000, and that CLR, SETO and SWPB leave the status alone.
* Results from >F000: R1 and ST after each case.
*
* RUN: --instructions 100000
* EXPECT ram>F000 = 8000 9800  -- ABS  R1: 8000 from ST 1000: L> C OV
* EXPECT ram>F004 = 0001 8000  -- ABS  R1: FFFF: L>
* EXPECT ram>F008 = 0005 C000  -- ABS  R1: 0005: L> A>
* EXPECT ram>F00C = 0000 3000  -- NEG  R1: 0000 from ST 1000: EQ C
* EXPECT ram>F010 = 8000 8800  -- NEG  R1: 8000: L> OV
* EXPECT ram>F014 = FFFF 8000  -- NEG  R1: 0001: L>
* EXPECT ram>F018 = FF00 9C00  -- INV  R1: 00FF from ST 1C00: L> C OV OP
* EXPECT ram>F01C = 0000 3000  -- INC  R1: FFFF: EQ C
* EXPECT ram>F020 = 8000 8800  -- INC  R1: 7FFF: L> OV
* EXPECT ram>F024 = 0001 D000  -- INCT R1: FFFF: L> A> C
* EXPECT ram>F028 = 8001 8800  -- INCT R1: 7FFF: L> OV
* EXPECT ram>F02C = FFFF 8000  -- DEC  R1: 0000 from ST 1000: L>
* EXPECT ram>F030 = 7FFF D800  -- DEC  R1: 8000: L> A> C OV
* EXPECT ram>F034 = FFFF 8000  -- DECT R1: 0001 from ST 1800: L>
* EXPECT ram>F038 = 7FFF D800  -- DECT R1: 8001: L> A> C OV
* EXPECT ram>F03C = 0003 D000  -- DECT R1: 0005: L> A> C
* EXPECT ram>F040 = 0000 FFFF  -- CLR  R1: 1234 from ST FFFF: L> A> EQ C OV OP X
* EXPECT ram>F044 = FFFF 0000  -- SETO R1: 0000: -
* EXPECT ram>F048 = 3412 2000  -- SWPB R1: 1234 from ST 2000: EQ
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R10,RESULT
       LI   R5,CASES
       LI   R6,NCASES
       BL   @XTABLE
       B    @FINISH

* Instruction word, R1, R2, ST before.
CASES
       DATA >0741,>8000,>0000,>1000  ABS  R1: 8000 from ST 1000
       DATA >0741,>FFFF,>0000,>0000  ABS  R1: FFFF
       DATA >0741,>0005,>0000,>0000  ABS  R1: 0005
       DATA >0501,>0000,>0000,>1000  NEG  R1: 0000 from ST 1000
       DATA >0501,>8000,>0000,>0000  NEG  R1: 8000
       DATA >0501,>0001,>0000,>0000  NEG  R1: 0001
       DATA >0541,>00FF,>0000,>1C00  INV  R1: 00FF from ST 1C00
       DATA >0581,>FFFF,>0000,>0000  INC  R1: FFFF
       DATA >0581,>7FFF,>0000,>0000  INC  R1: 7FFF
       DATA >05C1,>FFFF,>0000,>0000  INCT R1: FFFF
       DATA >05C1,>7FFF,>0000,>0000  INCT R1: 7FFF
       DATA >0601,>0000,>0000,>1000  DEC  R1: 0000 from ST 1000
       DATA >0601,>8000,>0000,>0000  DEC  R1: 8000
       DATA >0641,>0001,>0000,>1800  DECT R1: 0001 from ST 1800
       DATA >0641,>8001,>0000,>0000  DECT R1: 8001
       DATA >0641,>0005,>0000,>0000  DECT R1: 0005
       DATA >04C1,>1234,>0000,>FFFF  CLR  R1: 1234 from ST FFFF
       DATA >0701,>0000,>0000,>0000  SETO R1: 0000
       DATA >06C1,>1234,>0000,>2000  SWPB R1: 1234 from ST 2000
NCASES EQU  ($-CASES)/8

       COPY 'lib/harness.asm'
       END
