* Shifts: SRA, SRL, SLA and SRC, with counts in the instruction and from R0.
*
* Each shifts R1 by X from a table after the status has been set; R0 holds the count for a
* count field of 0 (its low four bits, 0 meaning 16). Checks the carry (the last bit out; for SRC
* bit 14 of the result), SLA overflow from the sign of the result against the operand, and that
* OP stays. Results from >F000: R1 and ST after each case.
*
* RUN: --instructions 100000
* EXPECT ram>F000 = C000 8000  -- SRA  R1,1: 8000: L>
* EXPECT ram>F004 = C000 9000  -- SRA  R1,1: 8001: L> C
* EXPECT ram>F008 = FFFF 9000  -- SRA  R1,0 (R0 = 0000): 8000: L> C
* EXPECT ram>F00C = 0000 2000  -- SRA  R1,0 (R0 = 0010): 4000: EQ
* EXPECT ram>F010 = 0010 C400  -- SRA  R1,0 (R0 = 0013): 0080 from ST 0400: L> A> OP
* EXPECT ram>F014 = 0001 C000  -- SRL  R1,15: 8000: L> A>
* EXPECT ram>F018 = 0001 D000  -- SRL  R1,1: 0003: L> A> C
* EXPECT ram>F01C = 8000 8800  -- SLA  R1,1: 4000: L> OV
* EXPECT ram>F020 = 0000 3000  -- SLA  R1,2: 4000: EQ C
* EXPECT ram>F024 = 8000 9000  -- SLA  R1,1: C000 from ST 0800: L> C
* EXPECT ram>F028 = 0000 2000  -- SLA  R1,3: 4000: EQ
* EXPECT ram>F02C = 8000 8000  -- SRC  R1,1: 0001: L>
* EXPECT ram>F030 = 4000 D000  -- SRC  R1,1: 8000: L> A> C
* EXPECT ram>F034 = 1234 C000  -- SRC  R1,0 (R0 = 0000): 1234: L> A>
* EXPECT ram>F038 = 4321 D000  -- SRC  R1,0 (R0 = FFF0): 4321: L> A> C
* EXPECT ram>F03C = F000 9400  -- SRC  R1,4: 000F from ST 0400: L> C OP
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
       DATA >0811,>8000,>0000,>0000  SRA  R1,1: 8000
       DATA >0811,>8001,>0000,>0000  SRA  R1,1: 8001
       DATA >0801,>8000,>0000,>0000  SRA  R1,0 (R0 = 0000): 8000
       DATA >0801,>4000,>0010,>0000  SRA  R1,0 (R0 = 0010): 4000
       DATA >0801,>0080,>0013,>0400  SRA  R1,0 (R0 = 0013): 0080 from ST 0400
       DATA >09F1,>8000,>0000,>0000  SRL  R1,15: 8000
       DATA >0911,>0003,>0000,>0000  SRL  R1,1: 0003
       DATA >0A11,>4000,>0000,>0000  SLA  R1,1: 4000
       DATA >0A21,>4000,>0000,>0000  SLA  R1,2: 4000
       DATA >0A11,>C000,>0000,>0800  SLA  R1,1: C000 from ST 0800
       DATA >0A31,>4000,>0000,>0000  SLA  R1,3: 4000
       DATA >0B11,>0001,>0000,>0000  SRC  R1,1: 0001
       DATA >0B11,>8000,>0000,>0000  SRC  R1,1: 8000
       DATA >0B01,>1234,>0000,>0000  SRC  R1,0 (R0 = 0000): 1234
       DATA >0B01,>4321,>FFF0,>0000  SRC  R1,0 (R0 = FFF0): 4321
       DATA >0B41,>000F,>0000,>0400  SRC  R1,4: 000F from ST 0400
NCASES EQU  ($-CASES)/8

       COPY 'lib/harness.asm'
       END
