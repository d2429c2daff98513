* Context switches and branches: BLWP, RTWP, B, BL, LWPI, LIMI, STWP and STST.
*
* Checks that BLWP takes WP and PC from its vector and leaves the old WP, PC and ST in R13-R15
* of the new workspace with ST unchanged; that RTWP restores all 16 bits of ST from R15; that BL
* leaves the return address in R11, also for BL *R11+, which steps R11 before overwriting it;
* that B *R3+ after a byte instruction steps R3 by 2; that B R5 runs the word in R5 itself; that
* LIMI sets only the interrupt mask; and that LWPI takes an odd workspace address as it is.
*
* RUN: --instructions 100000
* EXPECT ram>F000 = F0C0 0000 8401  -- in the BLWP routine: R13 = old WP, R14 = RETPT, R15 = old ST
* EXPECT ram>F006 = 8401 F0A0  -- ... its ST (unchanged by BLWP) and its WP
* EXPECT ram>F00A = FFFF F0C0  -- after RTWP: ST from R15 (all bits), WP from R13
* EXPECT ram>F00E = 0000  -- BL: R11 = the return address
* EXPECT ram>F010 = 0000  -- BL *R11+: R11 = the return address
* EXPECT ram>F012 = 0002  -- B *R3+ after a MOVB: R3 stepped by 2
* EXPECT ram>F014 = FFFF  -- B R5 ran B *R11 held in R5
* EXPECT ram>F016 = C3F4  -- LIMI >1234 from ST C3F0: only the mask changes
* EXPECT ram>F018 = F0A1  -- LWPI >F0A1, STWP R0, then R0 read back
* EXPECT ram>F09E = 600D  -- ran to its end

       AORG >4000
       LWPI WS
       LI   R8,>8401
       BL   @SETST
       BLWP @VECTOR
RETPT  STST R9
       MOV  R9,@>F00A
       STWP R3
       MOV  R3,@>F00C

       BL   @SUB2
RET2   MOV  R1,@>F00E           R1 = R11 - RET2
       LI   R11,SUB3
       BL   *R11+
RET3   MOV  R1,@>F010           R1 = R11 - RET3

       LI   R3,TARGET
       MOVB R0,R0
       B    *R3+
TARGET AI   R3,-TARGET
       MOV  R3,@>F012

       LI   R5,>045B          B *R11
       LI   R11,BACK
       B    R5
BACK   SETO @>F014

       LI   R8,>C3F0
       BL   @SETST
       LIMI >1234
       STST R9
       MOV  R9,@>F016

       LWPI >F0A1
       STWP R0
       LWPI WS
       MOV  @>F0A0,@>F018
       B    @FINISH

VECTOR DATA WS2,SUB
SUB    STST R5
       MOV  R13,@>F000
       MOV  R14,R1
       AI   R1,-RETPT
       MOV  R1,@>F002
       MOV  R15,@>F004
       MOV  R5,@>F006
       STWP R4
       MOV  R4,@>F008
       SETO R15
       RTWP

SUB2   MOV  R11,R1
       AI   R1,-RET2
       RT
SUB3   MOV  R11,R1
       AI   R1,-RET3
       RT

       COPY 'lib/harness.asm'
       END
