* CRU bits: SBO, SBZ, TB, LDCR and STCR.
*
* Nothing is attached to the CRU: output bits land in cells that only the dump shows, and every
* input bit reads 1. Checks the base R12 >> 1 (bit 0 of R12 ignored, bits 15-13 dropped, the
* displacement signed and the address wrapping at 4096), LDCR sending bit 0 of its operand to
* the base (16 bits for a count field of 0; a byte from the register's high byte for counts up to
* 8) with its flags, LDCR *R3+ stepping by 2 also for a byte, STCR writing 2^c - 1 as a byte or a
* word without touching the other byte, and TB setting EQ alone.
* Results from >F000: status words and the words STCR wrote, as listed.
*
* RUN: --instructions 100000
* EXPECT cru = 1, 37, 38, 128, 143, 256, 257, 384, 391, 4095
* EXPECT ram>F000 = 2000 FFFF  -- TB 3 from ST 0000; TB -128 from ST DFFF: EQ set, the rest kept
* EXPECT ram>F004 = 8000  -- LDCR R1,16 of 8001: L>
* EXPECT ram>F006 = 8000  -- LDCR R2,4 of the byte F3 (six bits set): L>, OP 0
* EXPECT ram>F008 = 0002 8000  -- LDCR *R3+,8 steps R3 by 2; the byte 81: L>
* EXPECT ram>F00C = FF34 8000  -- STCR @>F00C,8 over 1234: the byte FF; L>
* EXPECT ram>F010 = 7F00 C400  -- STCR @>F010,7: the byte 7F; L> A> OP
* EXPECT ram>F014 = FFFF 8000  -- STCR @>F014,16: the word FFFF; L>
* EXPECT ram>F018 = 0F34 C000  -- STCR R2,4 with R2 = 1234: high byte 0F; L> A>
* EXPECT ram>F01C = 01FF C000  -- STCR R2,9: the word 01FF; L> A>
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R12,>0040         base >20
       SBO  5                 cell 37
       SBO  7
       SBZ  7                 cell 39 back to 0
       LI   R12,>0041         the same base
       SBO  6                 cell 38
       LI   R12,>2002         base 1
       SBO  0                 cell 1
       CLR  R12
       SBO  -1                cell 4095

       CLR  R8
       BL   @SETST
       TB   3
       STST R9
       MOV  R9,@>F000
       LI   R8,>DFFF
       BL   @SETST
       TB   -128
       STST R9
       MOV  R9,@>F002

       LI   R12,>0100         base 128
       SETO R1
       LDCR R1,16             cells 128-143 set
       LI   R1,>8001
       CLR  R8
       BL   @SETST
       LDCR R1,16             128 and 143 stay, 129-142 cleared
       STST R9
       MOV  R9,@>F004

       LI   R12,>0200         base 256
       SETO R2
       LDCR R2,4              cells 256-259 set
       LI   R2,>F3AA
       CLR  R8
       BL   @SETST
       LDCR R2,4              1, 1, 0, 0
       STST R9
       MOV  R9,@>F006

       LI   R12,>0300         base 384
       LI   R3,BYTE81
       CLR  R8
       BL   @SETST
       LDCR *R3+,8            cells 384 and 391
       STST R9
       AI   R3,-BYTE81
       MOV  R3,@>F008
       MOV  R9,@>F00A

       LI   R12,>0040
       LI   R0,>1234
       MOV  R0,@>F00C
       CLR  R8
       BL   @SETST
       STCR @>F00C,8
       STST R9
       MOV  R9,@>F00E

       CLR  @>F010
       CLR  R8
       BL   @SETST
       STCR @>F010,7
       STST R9
       MOV  R9,@>F012

       CLR  R8
       BL   @SETST
       STCR @>F014,16
       STST R9
       MOV  R9,@>F016

       LI   R2,>1234
       CLR  R8
       BL   @SETST
       STCR R2,4
       STST R9
       MOV  R2,@>F018
       MOV  R9,@>F01A

       LI   R2,>1234
       CLR  R8
       BL   @SETST
       STCR R2,9
       STST R9
       MOV  R2,@>F01C
       MOV  R9,@>F01E
       B    @FINISH

BYTE81 BYTE >81

       COPY 'lib/harness.asm'
       END
